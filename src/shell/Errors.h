#pragma once
// Run-time errors of the window code, with the number and description that
// the windows show to the user, and the skip-on-error helper of the long
// handlers: each step runs through tryStep, a failing step is skipped.

#include <QString>
#include <exception>
#include <stdexcept>
#include <utility>

class RuntimeError : public std::runtime_error
{
public:
    RuntimeError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}
    int number() const { return m_number; }
    QString description() const { return m_description; }

    // The errors the windows tell apart.
    static RuntimeError fileNotFound(const QString& path)
    {
        return RuntimeError(53, QStringLiteral("File not found: %1").arg(path));
    }
    static RuntimeError invalidArgument()
    {
        return RuntimeError(5, QStringLiteral("Invalid procedure call or argument"));
    }
    static RuntimeError noObject()
    {
        return RuntimeError(91, QStringLiteral("Object variable not set"));
    }

private:
    int m_number;
    QString m_description;
};

// Runs one step; any exception is swallowed. Returns whether the step ran through.
template <class F>
bool tryStep(F&& step) noexcept
{
    try {
        std::forward<F>(step)();
        return true;
    } catch (...) {
        return false;
    }
}
