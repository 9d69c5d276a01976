/*
 * Runs the shared conversion queue with audio exports. readyToStart copies the window's settings
 * once per run and refuses to start when they give no export arguments or the engine rejects the
 * typed values. startRow then rebuilds the arguments from that copy for each row, puts the row's
 * file on a cleared timeline and starts the export; it reads only the copy that readyToStart made.
 */
#include "AudioRun.h"

#include "convert/SettingsCheck.h"
#include "engine/IVideoEdit.h"


AudioRun::AudioRun(IVideoEdit* engine, QueueRows* rows, QueueHost* host, SettingsReader settings,
                   QObject* parent)
    : ConversionQueue(engine, rows, host, parent), m_settings(std::move(settings))
{
    setClosingQuestion(closingQuestion());
}

QString AudioRun::closingQuestion()
{
    return QStringLiteral(
        "All Conversion Processes Finished! Do you want to explorer the output folder?");
}

bool AudioRun::readyToStart()
{
    // The snapshot that every row of this run uses.
    m_jobSettings = m_settings();
    const Settings& s = m_jobSettings;
    audio::ExportArgs args;
    QString why;
    // The engine is asked only after parsing succeeds, so a parse refusal is what the user sees.
    // format is not null here, because exportArgs succeeds only for the tabs in the table.
    if (audio::exportArgs(s.tab, s.texts, args, why)) {
        const audio::AudioFormat* format = audio::formatForTab(s.tab);
        why = settingsRefusal(*engine(), QString::fromLatin1(format->name),
                              audio::typedSettings(s.tab, s.texts));
    }
    if (why.isEmpty())
        return true;
    host()->message(why, QueueHost::Icon::Warning);
    return false;
}

ConversionQueue::Step AudioRun::startRow()
{
    IVideoEdit& e = *engine();
    const int row = QueueIndex().toInt();
    const Settings& s = m_jobSettings;
    const audio::AudioFormat* format = audio::formatForTab(s.tab);
    audio::ExportArgs args;
    QString why;
    // If the copy gives no arguments, only this row is marked failed and skipped; the run moves
    // on.
    if (!format || !audio::exportArgs(s.tab, s.texts, args, why)) {
        rows()->setRowProgress(row, failedText());
        host()->message(format ? QString::fromLatin1(format->failureText) : why,
                        QueueHost::Icon::None);
        noteFailure(why);
        return Step::Skipped;
    }

    // Mobile inputs, told by the last three characters of the name, exactly.
    const QString file = VideoFile();
    // The match is case-sensitive and needs no dot: "clip.AMR" does not match, but "xamr" does.
    if (file.endsWith(QLatin1String("amr")) || file.endsWith(QLatin1String("3gp"))) {
        e.setMobileInputMode(1);
        e.setMobileInputOption(0);
    }
    if (s.tab == audio::TabWma) {
        // When the profile is not found, the engine keeps its current profile.
        const int n = e.SystemProfiles().IndexOf(args.wmaProfile);
        if (n != -1)
            e.setProfileIndex(qint16(n));
    }
    e.ClearTimeline();

    // An empty file name adds no clip; the duration check below then stops the run.
    if (!file.isEmpty()) {
        bool startOk = false, stopOk = false;
        const double start = VideoStart().toDouble(&startOk);
        const double stop = VideoStop().toDouble(&stopOk);
        // Start and stop texts that do not parse count as a failed clip and stop the whole run,
        // not just this row.
        if (!startOk || !stopOk || !e.AddAudioClip(file, start, stop)) {
            host()->message(QStringLiteral("audio format fail"), QueueHost::Icon::None);
            stopPreview();
            return Step::Stopped;
        }
    }
    setOutputExtension(QString::fromLatin1(format->extension));
    if (e.TimelineDuration() == 0) {
        host()->message(QStringLiteral("Timeline empty,cannot process"), QueueHost::Icon::None);
        stopPreview();
        return Step::Stopped;
    }

    const QString out = freeOutputPath(host()->outputFolder(), CurrentName(), OutputExtension());
    if (!audio::startExport(e, args, out)) {
        // The row is done with: it never reads "Completed" and is not tried
        // again; the closing text says why (a file without sound, say).
        const QString why = e.lastError().isEmpty() ? QStringLiteral("the engine gave no reason")
                                                    : e.lastError();
        // The engine's own error text is recorded with the row, and the generic failure text is
        // shown to the user.
        rowFailed(row, why);
        host()->message(QString::fromLatin1(format->failureText), QueueHost::Icon::None);
        return Step::Skipped;
    }
    rowStarted(out);
    return Step::Started;
}
