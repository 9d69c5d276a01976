// frameshift: its splash, then the converter window. The command line is not read.
#include "engine/adapter/VideoEdit.h"
#include "engine/adapter/VideoEditSignals.h"
#include "videoapp/Frameshift.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("frameshift"));
    app.setQuitOnLastWindowClosed(false);   // the window ends the program itself
    quitCleanlyOnSignals();

    FrameshiftProgram program(VideoEdit::factory(), [] { QCoreApplication::exit(0); });
    program.start();
    return app.exec();
}
