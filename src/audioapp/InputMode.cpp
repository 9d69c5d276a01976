/*
 * Maps the start word to an input mode and supplies each mode's caption and Add Files filters.
 */
#include "InputMode.h"

#include "convert/ConverterVariant.h"

qint32 InputModeFor(const QString& startWord)
{
    // The comparison is exact and case-sensitive, so "video" or " Video" give the audio mode.
    return startWord == QLatin1String("Video") ? InputModeVideo : InputModeAudio;
}

QString VideoModeCaption() { return QStringLiteral("Video to Audio"); }
QString AudioModeCaption() { return QStringLiteral("Audio to Audio"); }

QList<FileFilter> VideoFilters()
{
    return videoAddFilter(QStringLiteral("*.mov; *.dat; *.ra; *.mp4; *.flv; *.3gp; *.mpg; *.avi; *.wmv; *.asf; "
                                         "*.jpg; *.bmp; *.gif; *.rm; *.rmvb;*.vob"),
                          QStringLiteral("JPEG Files (*.JPG)"));
}

QList<FileFilter> AudioFilters()
{
    // The first entry gathers all audio patterns, and the last accepts any file.
    return {
        {QStringLiteral("All Audio Formats"),
         QStringLiteral("*.wav; *.mp3; *.wma; *.m4a; *.amr; *.ra; *.rm")},
        {QStringLiteral("WAV Files (*.WAV)"), QStringLiteral("*.wav")},
        {QStringLiteral("MP3 Files (*.MP3)"), QStringLiteral("*.mp3")},
        {QStringLiteral("WMA Files (*.WMA)"), QStringLiteral("*.wma")},
        {QStringLiteral("M4A Files (*.M4A)"), QStringLiteral("*.m4a")},
        {QStringLiteral("AMR Files (*.AMR)"), QStringLiteral("*.amr")},
        {QStringLiteral("RM Files (*.RM)"), QStringLiteral("*.rm")},
        {QStringLiteral("All File (*.*)"), QStringLiteral("*.*")},
    };
}
