#include "InputMode.h"

qint32 InputModeFor(const QString& startWord)
{
    return startWord == QLatin1String("Video") ? InputModeVideo : InputModeAudio;
}

QString VideoModeCaption() { return QStringLiteral("Video to Audio"); }
QString AudioModeCaption() { return QStringLiteral("Audio to Audio"); }

QList<FileFilter> VideoFilters()
{
    return {
        {QStringLiteral("All Video Formats"),
         QStringLiteral("*.mov; *.dat; *.ra; *.mp4; *.flv; *.3gp; *.mpg; *.avi; *.wmv; *.asf; "
                        "*.jpg; *.bmp; *.gif; *.rm; *.rmvb;*.vob")},
        {QStringLiteral("QuickTime (*.MOV)"), QStringLiteral("*.mov")},
        {QStringLiteral("MP4 Files (*.MP4)"), QStringLiteral("*.mp4")},
        {QStringLiteral("3GP Files (*.3GP)"), QStringLiteral("*.3gp")},
        {QStringLiteral("MPG Files (*.MPG)"), QStringLiteral("*.mpg")},
        {QStringLiteral("FLV Files (*.FLV)"), QStringLiteral("*.flv")},
        {QStringLiteral("AVI Files (*.AVI)"), QStringLiteral("*.avi")},
        {QStringLiteral("WMV Files (*.WMV)"), QStringLiteral("*.wmv")},
        {QStringLiteral("ASF Files (*.ASF)"), QStringLiteral("*.asf")},
        {QStringLiteral("VOB Files (*.vob)"), QStringLiteral("*.VOB")},
        {QStringLiteral("Real Media (*.RM)"), QStringLiteral("*.RM")},
        {QStringLiteral("Real Media Files (*.RMVB)"), QStringLiteral("*.rmvb")},
        {QStringLiteral("JPEG Files (*.JPG)"), QStringLiteral("*.jpg")},
        {QStringLiteral("Bitmap Files (*.BMP)"), QStringLiteral("*.bmp")},
        {QStringLiteral("All File (*.*)"), QStringLiteral("*.*")},
    };
}

QList<FileFilter> AudioFilters()
{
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
