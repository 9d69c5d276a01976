/*
 * Holds the fixed table behind the five launch buttons and starts a row's program as a detached
 * process. The table is built on the first call and returned by reference, so its rows live for
 * the rest of the program. Starting goes through ProcessStarter::current, which uses a
 * QProcess-based starter unless setCurrent has installed another one. StartSibling checks the file
 * before starting it and reports every failure in a message box.
 */
#include "LaunchTable.h"

#include "shell/MessageService.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// Pads a caption with trailing spaces; for example, "Video Merge" with 18 spaces gives a caption
// of 29 characters.
QString withSpaces(const char* text, int spaces)
{
    return QString::fromLatin1(text) + QString(spaces, QLatin1Char(' '));
}

class QtProcessStarter : public ProcessStarter
{
public:
    bool startDetached(const QString& program, const QStringList& arguments,
                       QString& error) override
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // The member startDetached passes the program and its argument list straight to the new
        // process, with no shell to split or expand them.
        if (process.startDetached())
            return true;
        // Only reached on failure, where errorString supplies the reason for the message box.
        error = process.errorString();
        return false;
    }
};

// Null means the built-in QProcess starter; it changes only through setCurrent.
ProcessStarter* g_starter = nullptr;

} // namespace

const std::array<LaunchRow, 5>& launchTable()
{
    // Row 5 has an empty program and start word, so StartSibling refuses it.
    static const std::array<LaunchRow, 5> rows = {{
        {"ThemeButton1", withSpaces("Video To Video", 13), QStringLiteral("frameshift"),
         QStringLiteral("Conv"), QStringLiteral("j.png"), 2,
         QStringLiteral("Quillon video Converter is a very powerful video conversion program. It supports all common video and audio formats including MP4, AVI, WMV, MOV, RM, RMVB, MPG, MPEG, 3GP, 3GPP, MPG, ASF, FLV, VOB, WMA, M4A, MP3, AC3, WAV and so forth.")},
        {"ThemeButton2", withSpaces("Video To Audio", 14), QStringLiteral("soundshift"),
         QStringLiteral("Video"), QStringLiteral("a.png"), 4,
         QStringLiteral("Quillon video Merge is a very easy tool to Extract the audio from any video formats, convert WMV to MP3, AVI to MP3, and MOV to MP3")},
        {"ThemeButton3", withSpaces("Audio To Audio", 14), QStringLiteral("soundshift"),
         QStringLiteral("Audio"), QStringLiteral("aa.png"), 5,
         QStringLiteral("Quillon Audio Converter is a powerful easy to use audio conversion tool that helps you convert audio files to any desired audio format, suck as convert WAV to MP3 or MP3 to WAV, convert WMA to MP3 and so on. It supports all common audio formats, for instance: MP3, WMA, WAV, M4A, etc.")},
        {"ThemeButton4", withSpaces("Video Merge", 18), QStringLiteral("splicer"),
         QStringLiteral("MRG"), QStringLiteral("m.png"), 3,
         QStringLiteral("Quillon video Merge is a very easy tool to  merge the added video files into one file. ")},
        {"ThemeButton5", withSpaces("Audio Merge", 16), QString(), QString(),
         QStringLiteral("ss.png"), 1,
         QStringLiteral("Quillon Audio Merge is a very easy tool to  merge the added Audio files into one file. ")},
    }};
    return rows;
}

const LaunchRow& launchRow(int button)
{
    // at() throws std::out_of_range for a number outside 1..5; for button 0 the index wraps to the
    // largest size_t.
    return launchTable().at(size_t(button - 1));
}

ProcessStarter& ProcessStarter::current()
{
    // Built on first use and kept until the program exits, so the reference returned stays valid.
    static QtProcessStarter real;
    return g_starter ? *g_starter : real;
}

void ProcessStarter::setCurrent(ProcessStarter* starter) { g_starter = starter; }

QString startFailureText(const QString& path, const QString& reason)
{
    return QStringLiteral("The program could not be started:\n%1\n\n%2").arg(path, reason);
}

bool StartSibling(const QString& folder, const LaunchRow& row)
{
    // Returns false without any message, since an empty program is not treated as an error to
    // report.
    if (row.program.isEmpty())
        return false;
    const QString path = folder + QLatin1Char('/') + row.program;
    const QFileInfo info(path);
    QString reason;
    // The checks run in order: missing, then not a runnable file, then a failed start. Each one
    // sets reason and falls through to the message box.
    if (!info.exists())
        reason = QStringLiteral("The file is missing.");
    else if (!info.isFile() || !info.isExecutable())
        reason = QStringLiteral("The file is not a program that can be run.");
    else if (ProcessStarter::current().startDetached(info.absoluteFilePath(), {row.startWord}, reason))
        return true;
    // Shows the absolute path, so the user sees exactly which file was tried.
    MsgBox(startFailureText(info.absoluteFilePath(), reason), MessageService::Ok,
           MessageService::Warning);
    return false;
}
