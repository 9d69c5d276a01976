#include "convert/ConversionQueue.h"

#include "controls/ControlReporter.h"
#include "convert/FailureReason.h"
#include "convert/SettingsCheck.h"
#include "engine/IVideoEdit.h"
#include "shell/MessageService.h"
#include "shell/RangeTag.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

const QString Com = QStringLiteral("com");

// Seconds rounded to 2 decimals (halves to even), written without trailing zeros.
QString secondsText(double seconds)
{
    const double r = std::nearbyint(seconds * 100.0) / 100.0;
    QString t = QString::number(r, 'f', 2);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

bool toNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.toDouble(&ok);
    return ok;
}

QString pathKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString QueueHost::takeJobSettings(IVideoEdit&)
{
    return QString();
}

bool QueueHost::outputWritten(const QString& path) const
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.size() > 0;
}

bool QueueHost::inputReadable(const QString& path) const
{
    return listedFileReadable(path);
}

bool QueueHost::makeFolder(const QString& path)
{
    return !path.trimmed().isEmpty() && QDir().mkpath(path);
}

void QueueHost::dismissQuestion(const QString& text)
{
    MessageService::current().dismiss(text);
}

void QueueHost::logError(const QString& entry)
{
    controlReporter().logError(entry);
}

ConversionQueue::ConversionQueue(IVideoEdit* engine, QueueRows* rows, QueueHost* host, QObject* parent)
    : QObject(parent), m_engine(engine), m_rows(rows), m_host(host)
{
    if (engine) {
        connect(engine, &IVideoEdit::RenderFinished, this, &ConversionQueue::onRenderFinished);
        connect(engine, &IVideoEdit::RenderProgress, this, &ConversionQueue::onRenderProgress);
        connect(engine, &IVideoEdit::FrameTick, this, &ConversionQueue::onFrameTick);
    }
}

QString ConversionQueue::ItemCount() const
{
    return QString::number(m_rows->rowCount());
}

QString ConversionQueue::skippedText() { return QStringLiteral("Skipped"); }
QString ConversionQueue::failedText() { return QStringLiteral("Failed"); }
QString ConversionQueue::noLengthReason()
{
    return ::noLengthReason();
}

QString ConversionQueue::cancelQuestion()
{
    return QStringLiteral("Are you sure to Cancel conversion process?");
}

QString ConversionQueue::failedBatchText(int failed, int total, const QList<Unconverted>& groups)
{
    QString text;
    if (failed < total)
        text = QStringLiteral("%1 of %2 files could not be converted:").arg(failed).arg(total);
    else if (total == 1)
        text = QStringLiteral("The file could not be converted:");
    else
        text = QStringLiteral("None of the %1 files could be converted:").arg(total);
    // Every row is named; a long list of one reason is cut short, its count kept.
    constexpr int ShownNames = 6;
    for (const Unconverted& g : groups) {
        QStringList names = g.names.mid(0, ShownNames);
        if (g.names.size() > ShownNames)
            names << QStringLiteral("and %1 more").arg(g.names.size() - ShownNames);
        // An all-failed single file needs no name before its reason.
        const bool named = total > 1;
        text += QLatin1Char('\n') + (named ? failureLine(names.join(QStringLiteral(", ")), g.reason) : g.reason);
    }
    if (failed < total)
        text += QStringLiteral("\n\nDo you want to open the output folder?");
    return text;
}

QString ConversionQueue::renamedText(const QList<Renamed>& renamed)
{
    if (renamed.isEmpty())
        return QString();
    QString text = renamed.size() == 1
                       ? QStringLiteral("Its name was taken, so this file was written under a new name:")
                       : QStringLiteral("Their names were taken, so these files were written under new names:");
    constexpr int ShownNames = 6;
    for (int i = 0; i < renamed.size() && i < ShownNames; ++i)
        text += QStringLiteral("\n%1 as %2").arg(renamed[i].input, renamed[i].written);
    if (renamed.size() > ShownNames)
        text += QStringLiteral("\nand %1 more").arg(renamed.size() - ShownNames);
    return text + QStringLiteral("\n\n");
}

QString ConversionQueue::durationText(double end)
{
    const qint64 minutes = qint64(std::floor(end / 60.0));
    const qint64 seconds = qint64(std::floor(end)) - minutes * 60;
    return QStringLiteral("%1 : %2").arg(minutes).arg(seconds);
}

void ConversionQueue::setQueueIndex(const QString& value)
{
    m_queueIndex = value;
    LoadQueueItem();
}

void ConversionQueue::LoadQueueItem()
{
    bool ok = false;
    const int row = m_queueIndex.toInt(&ok);
    if (!ok || row < 1 || row > m_rows->rowCount())
        return; // "0" and "com" name no row: both fields keep their values
    m_currentPath = m_rows->rowTag(row);
    const QString name = m_rows->rowFileName(row);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    m_currentName = dot >= 0 ? name.left(dot) : name;
}

void ConversionQueue::PrepareCurrentItem()
{
    m_prepared = false;
    bool numeric = false;
    const int index = m_queueIndex.toInt(&numeric);
    if (!numeric || index == 0)
        setQueueIndex(QStringLiteral("1"));
    if (!numeric) {
        m_videoFile.clear();
        return;
    }
    // The row was loaded when the previous one started; a range saved on it
    // since then counts, so it is read again now that its turn has come.
    LoadQueueItem();

    const RangeTag tag = ParseRangeTag(m_currentPath);
    m_videoFile = tag.path;
    m_videoStart = QStringLiteral("0");
    if (tag.hasStart && tag.start != NotSelected)
        m_videoStart = tag.start;

    QString end = m_engine ? secondsText(m_engine->MediaDuration(m_videoFile)) : QString();
    if (tag.hasEnd && tag.end != NotSelected)
        end = tag.end;

    double endValue = 0;
    if (!toNumber(end, endValue) || endValue == 0) {
        // Nothing usable to convert. The audio fields are left alone, but the
        // row is never converted with them: the run skips it.
        m_videoStop = QStringLiteral("1");
        return;
    }
    m_videoStop = end;
    m_audioStart = m_videoStart;
    m_audioStop = end;
    m_rows->setRowDuration(m_queueIndex.toInt(), durationText(endValue));
    m_audioFile = m_videoFile;
    m_prepared = true;
}

bool ConversionQueue::advance()
{
    const int index = m_queueIndex.toInt();
    if (index < m_rows->rowCount()) {
        setQueueIndex(QString::number(index + 1));
        return true;
    }
    m_lastIndex = m_queueIndex;
    setQueueIndex(Com);
    return false;
}

void ConversionQueue::ConvertCurrentItem()
{
    // One render at a time: a second start while one runs does nothing.
    if (m_rendering || m_inConvert || !m_engine)
        return;
    m_inConvert = true;

    // A folder typed as a relative path would land in the program's working
    // folder, where nobody looks: only a full path is used (and created).
    const QString folder = m_host->outputFolder();
    const bool absolute = !folder.trimmed().isEmpty() && QDir::isAbsolutePath(folder);
    const bool folderReady =
        absolute && (QFileInfo(folder).isDir() || m_host->makeFolder(folder));

    bool numeric = false;
    const int count = ItemCount().toInt(&numeric);
    if (!numeric || count < 1) {
        m_host->message(QStringLiteral("Please Add Files First"), QueueHost::Icon::Critical);
        m_inConvert = false;
        return;
    }
    if (!absolute) {
        m_host->message(QStringLiteral("Please give the output folder as a full path, such as %1\n"
                                       "It now reads: %2")
                            .arg(QDir::toNativeSeparators(QDir::homePath()
                                                          + QStringLiteral("/Quillon Converted Files")),
                                 folder),
                        QueueHost::Icon::Critical);
        m_inConvert = false;
        return;
    }
    if (!folderReady) {
        m_host->message(QStringLiteral("The output folder cannot be created:\n%1").arg(folder),
                        QueueHost::Icon::Critical);
        m_inConvert = false;
        return;
    }

    if (m_queueIndex == QLatin1String("0")) {
        if (!readyToStart()) {
            m_inConvert = false;
            return;
        }
        m_outputSet.clear();
        m_outputList.clear();
        m_failed.clear();
        m_failedCount = 0;
        m_adjustments.clear();
        m_renamed.clear();
        m_renderCount = 0;
        ++m_batch;
    }

    for (;;) {
        const Step step = convertOne();
        if (step != Step::Skipped)
            break;
        if (!advance()) {
            // The skipped row was the last one: the batch ends here.
            m_inConvert = false;
            finishBatch();
            return;
        }
    }
    m_inConvert = false;
}

ConversionQueue::Step ConversionQueue::convertOne()
{
    m_busy = true;
    m_host->busyOnFirst();
    PrepareCurrentItem();
    m_host->busyOnSecond();

    // A file removed or made unreadable since it was listed fails here with
    // its reason, and the batch goes on: a trimmed row would otherwise reach
    // the engine and stop the batch on "Audio format fail".
    if (!m_videoFile.isEmpty() && !m_host->inputReadable(m_videoFile)) {
        m_rows->setRowProgress(m_queueIndex.toInt(), failedText());
        noteFailure(unreadableFileReason());
        return Step::Skipped;
    }
    if (!m_prepared) {
        m_rows->setRowProgress(m_queueIndex.toInt(), skippedText());
        noteFailure(noLengthReason());
        return Step::Skipped;
    }
    return startRow();
}

ConversionQueue::Step ConversionQueue::startRow()
{
    const QString extension = m_host->applySettings(*m_engine);
    if (!extension.isNull())
        m_outputExtension = extension;
    m_engine->setColorDepth(24);
    m_engine->ClearTimeline();

    double start = 0, stop = 0;
    if (!m_videoFile.isEmpty() && toNumber(m_videoStart, start) && toNumber(m_videoStop, stop))
        m_engine->AddVideoClip(m_videoFile, start, stop, 0);

    bool audioOk = false;
    if (!m_audioFile.isEmpty() && toNumber(m_audioStart, start) && toNumber(m_audioStop, stop))
        audioOk = m_engine->AddAudioClip(m_audioFile, start, stop);
    if (!audioOk) {
        m_host->message(QStringLiteral("Audio format fail"), QueueHost::Icon::None);
        stopPreview();
        return Step::Stopped;
    }
    if (m_engine->TimelineDuration() == 0) {
        m_host->message(QStringLiteral("Timeline empty,cannot process"), QueueHost::Icon::None);
        stopPreview();
        return Step::Stopped;
    }

    const QString output = freeOutputPath(m_host->outputFolder(), m_currentName, m_outputExtension);
    if (!m_engine->RenderToFile(output)) {
        // The batch stops on this row; say why once.
        QString why = m_engine->lastError();
        if (why.isEmpty())
            why = QStringLiteral("the engine refused to start");
        m_rows->setRowProgress(m_queueIndex.toInt(), failedText());
        m_host->logError(QStringLiteral("Conversion of %1 into %2 could not start: %3")
                             .arg(m_videoFile, output, why));
        m_host->message(QStringLiteral("%1 could not be converted:\n%2")
                            .arg(m_rows->rowFileName(m_queueIndex.toInt()), why),
                        QueueHost::Icon::Critical);
        return Step::Stopped;
    }
    rowStarted(output);
    return Step::Started;
}

bool ConversionQueue::readyToStart()
{
    m_host->showJobFormat();
    const QString why = m_host->takeJobSettings(*m_engine);
    if (why.isEmpty())
        return true;
    m_host->message(why, QueueHost::Icon::Warning);
    return false;
}

void ConversionQueue::rowStarted(const QString& output)
{
    collectAdjustments(*m_engine, m_adjustments);
    const QString wanted = m_currentName + m_outputExtension;
    const QString written = QFileInfo(output).fileName();
    if (written != wanted)
        m_renamed << Renamed{m_rows->rowFileName(m_queueIndex.toInt()), written};
    m_rendering = true;
    m_currentOutput = output;
    m_outputSet.insert(pathKey(output));
    m_outputList << output;
    advance();
}

QString ConversionQueue::freeOutputPath(const QString& folder, const QString& name,
                                        const QString& extension) const
{
    // Every input of the list is off limits, whether or not it exists yet.
    QSet<QString> inputs;
    for (int row = 1; row <= m_rows->rowCount(); ++row) {
        const QString path = ParseRangeTag(m_rows->rowTag(row)).path;
        inputs.insert(pathKey(path));
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            inputs.insert(canonical);
    }
    auto taken = [&](const QString& candidate) {
        const QFileInfo fi(candidate);
        const QString key = pathKey(candidate);
        return fi.exists() || fi.isSymLink() || m_outputSet.contains(key) || inputs.contains(key);
    };

    // The folder is used as typed: a trailing separator doubles, which the file system accepts.
    const QString base = folder + QLatin1Char('/') + name;
    QString candidate = base + extension;
    for (int n = 2; taken(candidate) && n < 1000000; ++n)
        candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
    return candidate;
}

void ConversionQueue::stopPreview()
{
    if (m_engine)
        m_engine->Stop();
    m_host->stopPreview();
}

int ConversionQueue::renderingRow() const
{
    bool ok = false;
    const int row = m_queueIndex != Com ? m_queueIndex.toInt(&ok) - 1 : m_lastIndex.toInt(&ok);
    return ok && row >= 1 && row <= m_rows->rowCount() ? row : 0;
}

void ConversionQueue::ShowRowProgress()
{
    QString text;
    if (m_progMax != 0)
        text = QString::number(qint64(std::floor(m_progValue / m_progMax * 100.0)))
               + QStringLiteral(" %");
    if (text == QLatin1String("100 %"))
        text = QStringLiteral("Completed");
    if (const int row = renderingRow())
        m_rows->setRowProgress(row, text);
}

void ConversionQueue::setProgressValue(double value)
{
    m_progValue = value;
    m_host->progressChanged(0, m_progMax, m_progValue);
    ShowRowProgress();
}

void ConversionQueue::onRenderProgress(double position, double total)
{
    if (!m_rendering)
        return; // a late event of a cancelled render
    if (total != 0)
        m_progMax = total;
    if (position < total)
        setProgressValue(position);
    else
        m_host->progressChanged(0, m_progMax, m_progValue);
}

void ConversionQueue::onFrameTick(double time)
{
    m_time = QString::number(std::nearbyint(time * 100.0) / 100.0, 'f', 2);
}

void ConversionQueue::onRenderFinished(bool succeeded, const QString& reason)
{
    // Only the end of our own running render counts: a late event after a
    // cancel or a failed step must never start the batch again.
    if (!m_rendering)
        return;
    m_rendering = false;
    stopPreview();
    setProgressValue(m_progMax);
    emit itemFinished();
    ++m_renderCount;
    QString why;
    if (!succeeded)
        why = fileFailureReason(m_videoFile.isEmpty() || m_host->inputReadable(m_videoFile), reason);
    else if (!m_host->outputWritten(m_currentOutput))
        why = QStringLiteral("no output file was written");
    if (!why.isEmpty()) {
        const int row = renderingRow();
        if (row)
            m_rows->setRowProgress(row, failedText());
        // Nothing was written under its new name.
        const QString written = QFileInfo(m_currentOutput).fileName();
        if (!m_renamed.isEmpty() && m_renamed.last().written == written)
            m_renamed.removeLast();
        noteRowFailure(row ? m_rows->rowFileName(row) : m_videoFile, why);
    }
    if (m_queueIndex != Com) {
        ConvertCurrentItem();
        return;
    }
    if (startLateRow())
        return;
    finishBatch();
}

void ConversionQueue::rowFailed(int row, const QString& reason)
{
    m_rows->setRowProgress(row, failedText());
    ++m_renderCount;
    m_currentOutput.clear();
    noteRowFailure(m_rows->rowFileName(row), reason);
}

void ConversionQueue::noteFailure(const QString& reason)
{
    // The row ended here without a job: nothing of it was written.
    ++m_renderCount;
    m_currentOutput.clear();
    noteRowFailure(m_rows->rowFileName(m_queueIndex.toInt()), reason);
}

void ConversionQueue::noteRowFailure(const QString& name, const QString& reason)
{
    m_host->logError(m_currentOutput.isEmpty()
                         ? QStringLiteral("Conversion of %1 failed: %2").arg(m_videoFile, reason)
                         : QStringLiteral("Conversion of %1 into %2 failed: %3")
                               .arg(m_videoFile, m_currentOutput, reason));
    ++m_failedCount;
    for (Unconverted& g : m_failed) {
        if (g.reason == reason) {
            g.names << name;
            return;
        }
    }
    m_failed << Unconverted{reason, {name}};
}

QString ConversionQueue::closingText(const QString& text) const
{
    return withAdjustmentsNote(m_adjustments, renamedText(m_renamed) + text);
}

bool ConversionQueue::startLateRow()
{
    // Rows may be dropped on the list while the last one renders: they are
    // converted in this batch too, never left behind unconverted.
    bool ok = false;
    const int last = m_lastIndex.toInt(&ok);
    if (m_queueIndex != Com || !ok || last >= m_rows->rowCount())
        return false;
    setQueueIndex(QString::number(last + 1));
    ConvertCurrentItem();
    return true;
}

void ConversionQueue::finishBatch()
{
    m_host->busyOffFirst();
    // A cancel question left open over the finished batch answers nothing.
    if (m_cancelAsked)
        m_host->dismissQuestion(cancelQuestion());
    if (m_failedCount == 0) {
        if (m_host->ask(closingText(m_closingQuestion), QueueHost::Icon::Information, true))
            m_host->openFolder(m_host->outputFolder());
    } else {
        const QString text = closingText(failedBatchText(m_failedCount, m_renderCount, m_failed));
        if (m_failedCount >= m_renderCount)
            m_host->message(text, QueueHost::Icon::Critical);
        else if (m_host->ask(text, QueueHost::Icon::Warning, true))
            m_host->openFolder(m_host->outputFolder());
    }
    setQueueIndex(QStringLiteral("0"));
    m_videoFile.clear();
    m_audioFile.clear();
    setProgressValue(0);
    m_host->busyOffSecond();
    m_busy = false;
}

void ConversionQueue::CancelConversion()
{
    const quint64 batch = m_batch;
    m_cancelAsked = true;
    const bool ok = m_host->ask(cancelQuestion(), QueueHost::Icon::Critical, false);
    m_cancelAsked = false;
    // The run goes on while the question is open: when its batch ended
    // meanwhile, the answer is too late to cancel anything.
    if (!ok || !m_busy || batch != m_batch)
        return;
    const bool wasRendering = m_rendering;
    m_rendering = false;
    if (m_engine)
        m_engine->CancelRender();
    m_host->unlockControls();
    // "0 %" goes only into a row whose render was running. After a failed
    // step no render runs, and the row before the failed one is finished:
    // it keeps "Completed" (or its own note).
    if (wasRendering) {
        setProgressValue(0);
    } else {
        m_progValue = 0;
        m_host->progressChanged(0, m_progMax, m_progValue);
    }
    m_host->hideBusyIndicators();
    setQueueIndex(QStringLiteral("0"));
    m_videoFile.clear();
    m_audioFile.clear();
    setProgressValue(0);
    m_host->hideProgress();
    m_busy = false;
}
