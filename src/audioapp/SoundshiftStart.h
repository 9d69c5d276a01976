#pragma once
// soundshift's start: the start word chooses the input mode for the life of
// the process, then the shared splash loads the main window hidden and shows
// it when its timer fires. Without a word the program ends at once.

#include "shell/Frmin.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class SoundshiftStart : public QObject
{
    Q_OBJECT
public:
    using WindowFactory = std::function<QWidget*()>;
    explicit SoundshiftStart(WindowFactory form1, QObject* parent = nullptr);
    ~SoundshiftStart() override;

    // Main: false when the command line is empty (no window, no message).
    bool Main(const QString& commandLine);

    // 11000 ms unless a test shortens it; set before Main.
    void setSplashInterval(int milliseconds) { m_interval = milliseconds; }
    Frmin* splash() const { return m_splash.data(); }

private:
    WindowFactory m_form1;
    int m_interval = 0;
    QPointer<Frmin> m_splash;
};
