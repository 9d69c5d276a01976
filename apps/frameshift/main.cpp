// frameshift: its splash, then the converter window. The command line is not read.
#include "videoapp/Frameshift.h"

#include <QApplication>

#ifdef QUILLON_HAVE_ENGINE
#include "engine/VideoEdit.h"
#include "engine/VideoEditSignals.h"
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("frameshift"));
    app.setQuitOnLastWindowClosed(false);   // the window ends the program itself
#ifdef QUILLON_HAVE_ENGINE
    quitCleanlyOnSignals();
#endif

    FrameshiftProgram program(
        []() -> IVideoEdit* {
#ifdef QUILLON_HAVE_ENGINE
            return new VideoEdit;
#else
            return nullptr;
#endif
        },
        [] { QCoreApplication::exit(0); });
    program.start();
    return app.exec();
}
