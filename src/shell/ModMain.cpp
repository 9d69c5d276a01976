/*
 * Main keeps the command line as the start word and shows the splash; the splash's first timer
 * tick removes it and calls the factory that the word selects. When no window comes out, ended()
 * is emitted. A window that does open is held through QPointer, so the destructor deletes it only
 * while it still exists.
 */
#include "ModMain.h"

#include "AppState.h"
#include "Errors.h"
#include "FrmSplash.h"

#include <QTimer>

ModMain::ModMain(WindowFactory converter, WindowFactory merger, QObject* parent)
    : QObject(parent), m_converter(std::move(converter)), m_merger(std::move(merger))
{
}

ModMain::~ModMain()
{
    delete m_window.data();
}

bool ModMain::Main(const QString& commandLine)
{
    if (commandLine.isEmpty())
        return false;
    StartWord = commandLine;
    tryStep([this] {
        m_splash = std::make_unique<FrmSplash>();
        m_splash->Timer1->setInterval(m_interval);
        connect(m_splash.get(), &FrmSplash::Timer1Tick, this, &ModMain::Timer1Tick);
        m_splash->Form_Load();
        m_splash->show();
        m_splash->Timer1->start();
    });
    return true;
}

void ModMain::Timer1Tick()
{
    // The splash goes, its timer with it: the tick happens once. Deleted
    // later because this runs inside the splash's own timer signal.
    if (m_splash) {
        m_splash->Timer1->stop();
        m_splash->hide();
        m_splash.release()->deleteLater();
    }

    QWidget* window = nullptr;
    tryStep([&] {
        // Words are matched exactly and case-sensitively, and a word whose factory is empty opens
        // nothing.
        if (StartWord == QLatin1String("Conv") && m_converter)
            window = m_converter();
        else if (StartWord == QLatin1String("MRG") && m_merger)
            window = m_merger();
    });
    if (!window) {
        emit ended();
        return;
    }
    m_window = window;
    window->show();
}

QString CommandLineOf(const QStringList& arguments)
{
    // E.g. {"app", "Conv"} gives "Conv", while the program path alone gives "", which Main
    // refuses.
    return arguments.mid(1).join(QLatin1Char(' '));
}
