// soundshift: start word to input mode, the splash, then the audio converter window.
#include "audioapp/Form1.h"
#include "audioapp/SoundshiftStart.h"
#include "engine/adapter/VideoEdit.h"
#include "engine/adapter/VideoEditSignals.h"
#include "shell/ModMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("soundshift"));
    app.setQuitOnLastWindowClosed(false);   // the window ends the program itself
    quitCleanlyOnSignals();

    const EngineFactory makeEngine = VideoEdit::factory();
    SoundshiftStart start([makeEngine]() -> QWidget* {
        IVideoEdit* engine = makeEngine(nullptr);
        auto* window = new Form1(engine);
        engine->setParent(window);
        window->pickerEngines = makeEngine;
        return window;
    });
    if (!start.Main(CommandLineOf(app.arguments())))
        return 0;
    return app.exec();
}
