/*
 * Keeps the program-folder override that tests set.
 */
#include "AppState.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_programFolder;
}

QString DefaultOutputFolder()
{
    return QDir::homePath() + QStringLiteral("/Quillon Converted Files");
}

QString ProgramFolder()
{
    // An empty override, which is how it starts, falls back to the executable's folder.
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder)
{
    g_programFolder = folder;
}
