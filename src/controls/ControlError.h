#pragma once
// The run-time error a control reports to its caller for an invalid value of
// an enumerated property. Controls answer such writes with false and fill a
// ControlError; they never throw.

#include <QString>

struct ControlError
{
    int number = 0;          // 380: invalid property value
    QString description;     // "Invalid property value"
    QString source;          // the control's name

    bool isSet() const { return number != 0; }
};

constexpr int InvalidPropertyValue = 380;

inline ControlError invalidPropertyValue(const QString& source)
{
    return ControlError{InvalidPropertyValue, QStringLiteral("Invalid property value"), source};
}
