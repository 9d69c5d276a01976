// launchpad: the shared splash for 7000 ms, then the launcher window.
#include "launcher/Form1.h"
#include "shell/Frmin.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("launchpad"));
    app.setApplicationVersion(QStringLiteral("1.1.2"));
    app.setQuitOnLastWindowClosed(false);   // "X" ends the program

    Frmin frmin(launchpadSplash(), [] {
        auto* window = new launchpad::Form1;
        QObject::connect(window, &launchpad::Form1::ended, qApp,
                         [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        window->Form_Load();
        return window;
    });
    frmin.Form_Load();
    return app.exec();
}
