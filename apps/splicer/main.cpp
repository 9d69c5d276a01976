// splicer: start word, splash, then the converter or the merge window.
#include "convert/FrmVMain.h"
#include "shell/FrmVlvMenu.h"
#include "shell/ModMain.h"

#ifdef QUILLON_HAVE_MERGE
#include "merge/FrmVMerger.h"
#endif

#include <QApplication>

#ifdef QUILLON_HAVE_ENGINE
#include "engine/VideoEdit.h"
#include "engine/VideoEditSignals.h"
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("splicer"));
    app.setQuitOnLastWindowClosed(false);   // the windows end the program themselves
#ifdef QUILLON_HAVE_ENGINE
    quitCleanlyOnSignals();
#endif

    FrmVlvMenu menu;
    ModMain modMain([&menu]() -> QWidget* {
#ifdef QUILLON_HAVE_ENGINE
        auto* engine = new VideoEdit;
        auto* window = new FrmVMain(engine, &menu);
        engine->setParent(window);
        return window;
#else
        return nullptr;
#endif
    }, [&menu]() -> QWidget* {
#if defined(QUILLON_HAVE_ENGINE) && defined(QUILLON_HAVE_MERGE)
        auto* engine = new VideoEdit;
        auto* window = new FrmVMerger(engine, &menu);
        engine->setParent(window);
        return window;
#else
        return nullptr;
#endif
    });
    QObject::connect(&modMain, &ModMain::ended, &app, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    if (!modMain.Main(CommandLineOf(app.arguments())))
        return 0;
    return app.exec();
}
