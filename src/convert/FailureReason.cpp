/*
 * Words why a listed file failed. The file on disk is checked first, then the engine's length, and
 * only when both pass does the engine's own reason apply, with a fixed text when that reason is
 * empty.
 */
#include "convert/FailureReason.h"

#include "engine/IVideoEdit.h"

#include <QFile>
#include <QFileInfo>

bool listedFileReadable(const QString& path)
{
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

QString unreadableFileReason()
{
    return QStringLiteral("the file is gone or cannot be read");
}

QString fileFailureReason(bool readable, const QString& engineReason)
{
    if (!readable)
        return unreadableFileReason();
    return engineReason.isEmpty() ? QStringLiteral("the engine gave no reason") : engineReason;
}

QString noLengthReason()
{
    return QStringLiteral("no length could be read (not a media file?)");
}

QString listedFileFailure(const QString& path, IVideoEdit* engine, const QString& engineReason)
{
    const bool readable = listedFileReadable(path);
    // A duration that is 0, negative or NaN fails the > 0 test and counts as no length; with no
    // engine this check is skipped.
    if (readable && engine && !(engine->MediaDuration(path) > 0))
        return noLengthReason();
    return fileFailureReason(readable, engineReason);
}

QString failureLine(const QString& names, const QString& reason)
{
    return names + QStringLiteral(": ") + reason;
}
