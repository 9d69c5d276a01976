#pragma once
// splicer's start: keep the start word, show the splash, and when its timer
// fires open the converter window ("Conv") or the merge window ("MRG");
// any other word opens nothing and the program ends.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class FrmSplash;

class ModMain : public QObject
{
    Q_OBJECT
public:
    using WindowFactory = std::function<QWidget*()>;

    // Each factory makes its (hidden) window; a missing one opens nothing.
    explicit ModMain(WindowFactory converter, WindowFactory merger = {}, QObject* parent = nullptr);
    ~ModMain() override;

    // The program's entry. False: the command line was empty and the program
    // ends at once without a window.
    bool Main(const QString& commandLine);

    // 5000 ms unless a test shortens it; set before Main.
    void setSplashInterval(int milliseconds) { m_interval = milliseconds; }

    FrmSplash* splash() const { return m_splash.get(); }
    QWidget* mainWindow() const { return m_window.data(); }

signals:
    // The splash is gone and no window was opened: nothing is left to run.
    void ended();

private:
    void Timer1Tick();

    WindowFactory m_converter;
    WindowFactory m_merger;
    int m_interval = 5000;
    std::unique_ptr<FrmSplash> m_splash;
    QPointer<QWidget> m_window;
};

// The command line after the program's own path: the arguments joined by blanks.
QString CommandLineOf(const QStringList& arguments);
