// splicer: start word, splash, then the converter or the merge window.
#include "convert/FrmVMain.h"
#include "engine/adapter/VideoEdit.h"
#include "engine/adapter/VideoEditSignals.h"
#include "merge/FrmVMerger.h"
#include "shell/FrmVlvMenu.h"
#include "shell/ModMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("splicer"));
    app.setQuitOnLastWindowClosed(false);   // the windows end the program themselves
    quitCleanlyOnSignals();

    // One factory, copied into both window builders below, makes every engine; each window also
    // keeps it in pickerEngines, and the merge window in transitionEngines, to make more.
    const EngineFactory makeEngine = VideoEdit::factory();
    // The menu lives on main's stack until app.exec() returns, and both windows are given its
    // address.
    FrmVlvMenu menu;
    // ModMain gets two builders, the converter window first and the merge window second; each
    // hands its new engine to its window as parent.
    ModMain modMain([&menu, makeEngine]() -> QWidget* {
        IVideoEdit* engine = makeEngine(nullptr);
        auto* window = new FrmVMain(engine, &menu);
        engine->setParent(window);
        window->pickerEngines = makeEngine;
        return window;
    }, [&menu, makeEngine]() -> QWidget* {
        IVideoEdit* engine = makeEngine(nullptr);
        auto* window = new FrmVMerger(engine, &menu);
        engine->setParent(window);
        window->pickerEngines = makeEngine;
        window->transitionEngines = makeEngine;
        return window;
    });
    // Queued, so the exit runs only after the handler emitting ended has returned.
    QObject::connect(&modMain, &ModMain::ended, &app, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    if (!modMain.Main(CommandLineOf(app.arguments())))
        return 0;
    return app.exec();
}
