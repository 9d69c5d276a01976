/*
 * Runs one merge. StartMergeJob takes the tab's settings, asks for the output file through
 * ChooseOutputFile, reads the rows, puts on the busy look, builds the timeline with
 * AssembleTimeline and starts one render. After that, engine signals drive the progress bar, and
 * onRenderFinished offers to play the file and returns to idle. m_busy spans the whole job until
 * backToIdle or a cancel, while m_rendering spans only a started render, so signals from other
 * renders are ignored.
 */
#include "merge/MergeJob.h"

#include "convert/FailureReason.h"
#include "convert/SettingsCheck.h"
#include "engine/IVideoEdit.h"
#include "shell/DesktopService.h"
#include "shell/DialogService.h"
#include "shell/MessageService.h"
#include "shell/Utilities.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <cmath>

namespace {

// canonicalFilePath() resolves links but is empty for a file that does not exist, so a new output
// name falls back to its cleaned absolute path; "a/../b.avi" and "b.avi" then give the same key.
QString pathKey(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}

} // namespace

QString EngineFailureReason(IVideoEdit* engine)
{
    return engine ? engine->lastError() : QString();
}

MergeJob::MergeJob(IVideoEdit* engine, MergeJobRows* rows, QueueHost* host, QWidget* owner,
                   QObject* parent)
    : QObject(parent), m_engine(engine), m_rows(rows), m_host(host), m_owner(owner)
{
    // Reads the engine only when it is called; once the engine is destroyed the QPointer is null
    // and the reason is empty.
    m_refusalReason = [this] { return EngineFailureReason(m_engine); };
    // Without an engine nothing is connected, and StartMergeJob returns at once.
    if (engine) {
        connect(engine, &IVideoEdit::RenderFinished, this, &MergeJob::onRenderFinished);
        connect(engine, &IVideoEdit::RenderProgress, this, &MergeJob::onRenderProgress);
        connect(engine, &IVideoEdit::FrameTick, this, &MergeJob::onFrameTick);
    }
}

// Rows are read fresh on each call; transition rows and clips with an empty tag are never matched.
bool MergeJob::isInput(const QString& path) const
{
    const QString key = pathKey(path);
    for (const MergeRow& row : m_rows->mergeRows())
        if (!row.transition && !row.tag.isEmpty() && pathKey(row.tag) == key)
            return true;
    return false;
}

// Leaves savepath untouched on Cancel, on a clip chosen as output, or on a No to replacing;
// StartMergeJob clears savepath first, so an empty savepath after the call means no file was
// chosen.
void MergeJob::ChooseOutputFile()
{
    DialogSettings& settings = SaveDialogSettings();
    settings.title = QStringLiteral("Destination File:");
    QString path;
    for (;;) {
        // The loop repeats only while the chosen name with ".CurrExt" added names a folder; with
        // CurrExt "mp4", a name ending in clip is checked as clip.mp4.
        const FileDialogResult result = ShowSaveDialog(m_owner, QString());
        if (result.Cancelled)
            return;
        // The extension goes on before anything is asked about the file, so
        // the file asked about is the file written.
        path = TrimNull(settings.file) + QLatin1Char('.') + CurrExt;
        // A folder of that name cannot be written: say so and ask again
        // (the dialog's Cancel stops).
        if (!QFileInfo(path).isDir())
            break;
        m_host->message(QStringLiteral("%1 is a folder, so no file can be written there.\n"
                                       "Please choose another name.")
                            .arg(QDir::toNativeSeparators(path)),
                        QueueHost::Icon::Warning);
    }
    if (isInput(path)) {
        m_host->message(QStringLiteral("The output file cannot be one of the clips:\n%1").arg(path),
                        QueueHost::Icon::Critical);
        return;
    }
    const QFileInfo fi(path);
    // exists() follows links and is false for a broken one, so isSymLink() also covers a link
    // whose target is gone.
    if (fi.exists() || fi.isSymLink()) {
        if (!m_host->ask(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
                         QueueHost::Icon::Warning, true))
            return;
    }
    savepath = path;
}

void MergeJob::StartMergeJob()
{
    // One job at a time: the busy button covers Start while one runs.
    if (m_busy || !m_engine)
        return;
    // Typed settings the format cannot take are refused before anything is asked.
    m_host->showJobFormat();
    // An empty string means every setting was taken; any other text is the refusal shown to the
    // user.
    const QString refused = m_host->takeJobSettings(*m_engine);
    if (!refused.isEmpty()) {
        m_host->message(refused, QueueHost::Icon::Warning);
        return;
    }
    savepath.clear();
    ChooseOutputFile();
    if (savepath.isEmpty())
        return;

    // The rows are read after the file is chosen, so an empty list is reported only after the
    // dialog.
    const QList<MergeRow> rows = m_rows->mergeRows();
    if (rows.isEmpty()) {
        m_host->message(QStringLiteral("Please Add Files First"), QueueHost::Icon::Critical);
        return;
    }

    // From here on, each return either leaves the job busy (the assembly refusal below, which the
    // busy button ends through CancelConversion) or goes through backToIdle.
    m_busy = true;
    m_host->busyOnFirst();
    prepareFirstRow();
    m_host->busyOnSecond();

    m_host->applySettings(*m_engine);
    m_engine->setColorDepth(24);
    m_engine->ClearTimeline();

    const AssemblyResult built = AssembleTimeline(*m_engine, rows);
    if (built.outcome != AssemblyResult::Ready) {
        // The busy look stays; the busy button leads back to idle.
        QueueHost::Icon icon = QueueHost::Icon::None;
        if (built.icon() == MessageService::Information)
            icon = QueueHost::Icon::Information;
        else if (built.icon() == MessageService::Critical)
            icon = QueueHost::Icon::Critical;
        QString text = built.message();
        // A refused clip is named with the reason, as the converter names it.
        if ((built.outcome == AssemblyResult::VideoRefused
             || built.outcome == AssemblyResult::AudioRefused)
            && built.row >= 1 && built.row <= rows.size()) {
            const QString path = rows.at(built.row - 1).tag;
            const QString why = listedFileFailure(
                path, m_engine, m_refusalReason ? m_refusalReason() : QString());
            text += QLatin1Char('\n') + failureLine(QFileInfo(path).fileName(), why);
        }
        m_host->message(text, icon);
        return;
    }

    // A transition the job left out, or one a clip is too short to hold, is
    // named before anything is written; the user goes on with the lengths it
    // gets, or back to the list.
    const QString shortened = ShortenedTransitionsText(
        built, m_engine->TimelineTransitions(), m_engine->Transitions().names());
    if (!shortened.isEmpty() && !m_host->ask(shortened, QueueHost::Icon::Warning, true)) {
        stopPreview();
        m_host->busyOffFirst();
        backToIdle();
        return;
    }

    // On refusal, the engine's reason is shown, or the output path when it gives none.
    if (!m_engine->RenderToFile(savepath)) {
        QString why = m_refusalReason ? m_refusalReason() : QString();
        m_host->message(QStringLiteral("The output file could not be made:\n%1")
                            .arg(why.isEmpty() ? savepath : why),
                        QueueHost::Icon::Critical);
        stopPreview();
        m_host->busyOffFirst();
        backToIdle();
        return;
    }
    m_adjustments.clear();
    collectAdjustments(*m_engine, m_adjustments);
    // Set only after RenderToFile succeeded; onRenderProgress and onRenderFinished ignore
    // everything while it is false.
    m_rendering = true;
}

void MergeJob::prepareFirstRow()
{
    // "0" is the idle index that backToIdle and CancelConversion set; a job marks itself "1".
    if (m_queueIndex == QLatin1String("0"))
        m_queueIndex = QStringLiteral("1");
    const QList<MergeRow> rows = m_rows->mergeRows();
    if (rows.isEmpty())
        return;
    // The first row's tag is kept even when that row is a transition, but only a clip row gets its
    // duration written.
    m_currentPath = rows.first().tag;
    if (rows.first().transition)
        return;
    const double length = m_engine->MediaDuration(m_currentPath);
    if (length > 0)
        m_rows->setRowDuration(1, ConversionQueue::durationText(length));
}

void MergeJob::stopPreview()
{
    if (m_engine)
        m_engine->Stop();
    m_host->stopPreview();
}

void MergeJob::setProgress(double value)
{
    m_progValue = value;
    m_host->progressChanged(0, m_progMax, m_progValue);
}

void MergeJob::backToIdle()
{
    m_queueIndex = QStringLiteral("0");
    setProgress(0);
    m_host->busyOffSecond();
    m_busy = false;
}

// A total of 0 keeps the previous maximum. For example, position 50 with total 200 shows 50 of
// 200, while a position at or past the total leaves the value as it was and only repaints the bar.
void MergeJob::onRenderProgress(double position, double total)
{
    if (!m_rendering)
        return;
    if (total != 0)
        m_progMax = total;
    if (position < total)
        setProgress(position);
    else
        m_host->progressChanged(0, m_progMax, m_progValue);
}

void MergeJob::onFrameTick(double time)
{
    // Rounds to hundredths: 3.14159 gives 314.159, then 314, shown as "3.14".
    m_time = QString::number(std::nearbyint(time * 100.0) / 100.0, 'f', 2);
}

static QString cancelQuestion()
{
    return QStringLiteral("Are you sure that you want to Cancel conversion process?");
}

void MergeJob::onRenderFinished(bool succeeded, const QString& reason)
{
    // Only the end of our own running render counts.
    if (!m_rendering)
        return;
    // Cleared first, so that signals arriving during the question below are ignored; the bar is
    // filled to its maximum before the user is asked.
    m_rendering = false;
    stopPreview();
    setProgress(m_progMax);
    m_host->busyOffFirst();
    // A cancel question left open over the finished job answers nothing.
    if (m_cancelAsked)
        m_host->dismissQuestion(cancelQuestion());
    if (succeeded) {
        const QString question = withAdjustmentsNote(
            m_adjustments,
            QStringLiteral("All Conversion Processes Finished! Do you want play output file?"));
        if (m_host->ask(question, QueueHost::Icon::Information, true))
            OpenFileOrSay(savepath, m_owner);
    } else {
        m_host->message(QStringLiteral("The output file could not be made:\n%1")
                            .arg(reason.isEmpty() ? savepath : reason),
                        QueueHost::Icon::Critical);
    }
    backToIdle();
}

void MergeJob::CancelConversion()
{
    // The flag stays true only while the question is open, so that onRenderFinished can dismiss
    // the question if the render ends in the meantime; in that case m_busy is false by the time
    // the user answers, and a Yes does nothing.
    m_cancelAsked = true;
    const bool yes = m_host->ask(cancelQuestion(), QueueHost::Icon::Critical, false);
    m_cancelAsked = false;
    if (!yes)
        return;
    if (!m_busy)
        return; // the job ended while the question was open
    m_rendering = false;
    if (m_engine)
        m_engine->CancelRender();
    m_host->unlockControls();
    setProgress(0);
    m_host->hideBusyIndicators();
    m_queueIndex = QStringLiteral("0");
    setProgress(0);
    m_host->hideProgress();
    m_busy = false;
}
