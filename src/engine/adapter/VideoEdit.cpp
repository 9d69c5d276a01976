#include "VideoEdit.h"

#include "BusyWait.h"
#include "engine/core/Collections.h"
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "engine/core/MediaInput.h"
#include "engine/core/Pipeline.h"
#include "PreviewPlayer.h"
#include "QueuedCall.h"
#include "engine/transitions/Transitions.h"

#include <QFile>
#include <QPointer>

namespace {

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QStringList toQt(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& n : names)
        list << QString::fromStdString(n);
    return list;
}

} // namespace

VideoEdit::VideoEdit(QObject* parent)
    : IVideoEdit(parent), m_core(std::make_unique<EngineCore>()),
      m_preview(std::make_unique<PreviewPlayer>())
{
    connect(m_preview.get(), &PreviewPlayer::tick, this, &IVideoEdit::FrameTick);
    connect(m_preview.get(), &PreviewPlayer::finished, this,
            [this](bool succeeded, const QString& reason) {
                if (!succeeded)
                    deliverPlayFailed(m_lastPlay, reason);
            });
}

EngineFactory VideoEdit::factory()
{
    return [](QObject* parent) -> IVideoEdit* { return new VideoEdit(parent); };
}

VideoEdit::~VideoEdit()
{
    m_preview->stop();
    CancelRender();
}

// A timeline changed during playback stops the old playback first.
void VideoEdit::stopPreview()
{
    ++m_lastPlay;   // a refusal still on its way is dropped
    m_preview->stop();
}

bool VideoEdit::refuse(const std::string& why)
{
    m_lastError = QString::fromStdString(why);
    return false;
}

// A clip's file is read before the clip is added: where that takes long it
// is read on a thread of its own and the windows keep painting meanwhile
// (see BusyWait.h); then the timeline finds it known. False, with the
// reason, when the file cannot be used, or the engine was destroyed while
// it waited.
bool VideoEdit::readClipFile(const std::string& path)
{
    if (probeRemembered(path))
        return true;
    QPointer<VideoEdit> alive(this);
    const MediaInfo info = runWhileBusy([path] { return probeMedia(path); });
    if (!alive)
        return false;
    return info.usable || refuse(info.why);
}

// ---------------------------------------------------------------- settings

bool VideoEdit::setSetting(const char* name, const QVariant& value)
{
    if (!name || !value.isValid())
        return false;
    // Numbers and texts alike reach the engine as C-locale text.
    const QString text = value.toString();
    return applySetting(m_core->settings(), name, text.toStdString());
}

bool VideoEdit::SettingFits(const char* name, const QVariant& value, QString* takes) const
{
    if (!name)
        return false;
    // An export argument, else a settings member under the format in force.
    std::string held;
    const std::string text = value.isValid() ? value.toString().toStdString() : std::string();
    bool fits = exportArgumentFits(name, text, held);
    if (!fits && held.empty())
        fits = settingFits(m_core->settings(), name, text, held);
    if (takes)
        *takes = QString::fromStdString(held);
    return fits && value.isValid();
}

QVariant VideoEdit::setting(const char* name) const
{
    if (!name)
        return {};
    std::optional<std::string> text = settingText(m_core->settings(), name);
    return text ? QVariant(QString::fromStdString(*text)) : QVariant();
}

// ---------------------------------------------------------------- timeline

void VideoEdit::ClearTimeline()
{
    stopPreview();
    m_core->timeline().clear();
}

bool VideoEdit::AddVideoClip(const QString& path, double start, double stop, int flags)
{
    return AddVideoClipWithTransition(path, start, stop, flags, -1, 0);
}

bool VideoEdit::AddAudioClip(const QString& path, double start, double stop)
{
    return AddAudioClipWithTransition(path, start, stop, 0);
}

bool VideoEdit::AddVideoClipWithTransition(const QString& path, double start, double stop,
                                           int /*flags*/, int transition, double seconds)
{
    stopPreview();
    const std::string file = localPath(path);
    if (!readClipFile(file))
        return false;
    std::string why;
    if (!m_core->timeline().addVideo(file, start, stop, transition, seconds, why))
        return refuse(why);
    return true;
}

bool VideoEdit::AddAudioClipWithTransition(const QString& path, double start, double stop,
                                           double seconds)
{
    stopPreview();
    const std::string file = localPath(path);
    if (!readClipFile(file))
        return false;
    std::string why;
    if (!m_core->timeline().addAudio(file, start, stop, seconds, why))
        return refuse(why);
    return true;
}

double VideoEdit::TimelineDuration() const { return m_core->timeline().duration(); }

QList<TimelineTransition> VideoEdit::TimelineTransitions() const
{
    QList<TimelineTransition> out;
    OutputPlan plan;
    std::string why;
    double fps = 0;
    const Timeline& timeline = m_core->timeline();
    if (!resolveOutputPlan(m_core->settings(), plan, why)
        || !plannedFrameRate(timeline, plan, fps, why))
        return out;
    for (const TransitionPlan& t : planTransitions(timeline.videoClips(), fps))
        out << TimelineTransition{int(t.clip), t.asked, t.given, t.shortened};
    return out;
}

// ---------------------------------------------------------------- jobs

bool VideoEdit::startJob(const OutputPlan& plan, const QString& path)
{
    m_lastError.clear();
    if (isRendering())
        return refuse("a render is running");
    const quint64 job = ++m_lastJob;
    RenderEvents events;
    // Each callback comes from the worker thread; it is queued to ours and
    // dropped there unless its job is still the current one.
    events.progress = [this, job](double position, double total) {
        queueCall(this, [this, job, position, total] {
            if (job == m_activeJob)
                emit RenderProgress(position, total);
        });
    };
    events.tick = [this, job](double time) {
        queueCall(this, [this, job, time] {
            if (job == m_activeJob)
                emit FrameTick(time);
        });
    };
    events.finished = [this, job](bool ok, const std::string& why) {
        const QString reason = QString::fromStdString(why);
        queueCall(this, [this, job, ok, reason] { deliverFinished(job, ok, reason); });
    };
    events.deliveredLater = true;
    std::string why;
    if (!m_core->render(plan, localPath(path), std::move(events), why))
        return refuse(why);
    m_activeJob = job;
    m_adjustments.clear();
    for (const std::string& note : plan.adjustments)
        m_adjustments << QString::fromStdString(note);
    return true;
}

// A job's end, once no wait for a file is running (see BusyWait.h): its
// handler may start the next job.
void VideoEdit::deliverFinished(quint64 job, bool ok, const QString& reason)
{
    if (job != m_activeJob)
        return;
    if (busyWaitRunning()) {
        afterBusyWaits(this, [this, job, ok, reason] { deliverFinished(job, ok, reason); });
        return;
    }
    m_core->finishDelivered();
    m_core->joinFinished();
    m_activeJob = 0;
    m_lastJobOk = ok;
    m_lastError = ok ? QString() : reason;
    emit RenderFinished(ok, m_lastError);
}

bool VideoEdit::RenderToFile(const QString& path)
{
    OutputPlan plan;
    std::string why;
    if (!resolveOutputPlan(m_core->settings(), plan, why))
        return refuse(why);
    return startJob(plan, path);
}

void VideoEdit::CancelRender()
{
    // The core removes what the job wrote, also when it had ended and its
    // end was still on its way here; that end is dropped (job no longer active).
    m_core->cancel();
    m_activeJob = 0;
}

namespace {
// Exports render the timeline's sound only.
OutputPlan soundOnly(OutputPlan plan)
{
    plan.video.enabled = false;
    plan.audio.enabled = true;
    return plan;
}
} // namespace

bool VideoEdit::Save2MP3(const QString& path, qint32 sampleRate, qint16 bitRate)
{
    OutputPlan plan;
    std::string why;
    if (!planMp3Export(sampleRate, bitRate, plan, why))
        return refuse(why);
    return startJob(soundOnly(plan), path);
}

bool VideoEdit::Save2WAV(const QString& path, qint16 channels, qint32 sampleRate,
                         qint16 bytesPerSample)
{
    OutputPlan plan;
    std::string why;
    if (!planWavExport(channels, sampleRate, bytesPerSample, plan, why))
        return refuse(why);
    return startJob(soundOnly(plan), path);
}

bool VideoEdit::Save2WMA(const QString& path)
{
    OutputPlan plan;
    std::string why;
    if (!planWmaExport(m_core->settings(), plan, why))
        return refuse(why);
    return startJob(soundOnly(plan), path);
}

bool VideoEdit::Save2AMR(const QString& path)
{
    OutputPlan plan;
    std::string why;
    if (!planAmrExport(plan, why))
        return refuse(why);
    return startJob(soundOnly(plan), path);
}

bool VideoEdit::Save2M4a(const QString& path, const QString& bitRate, const QString& sampleRate,
                         const QString& channels)
{
    OutputPlan plan;
    std::string why;
    if (!planM4aExport(bitRate.toStdString(), sampleRate.toStdString(), channels.toStdString(),
                       plan, why))
        return refuse(why);
    return startJob(soundOnly(plan), path);
}

double VideoEdit::MediaDuration(const QString& path)
{
    const std::string file = localPath(path);
    if (probeRemembered(file))
        return EngineCore::mediaDuration(file);
    return runWhileBusy([file] { return EngineCore::mediaDuration(file); });
}

// ---------------------------------------------------------------- preview

void VideoEdit::setDisplayArea(QWidget* area)
{
    m_displayArea = area;
    m_preview->setArea(area);
}

void VideoEdit::Play()
{
    std::string why;
    const quint64 play = ++m_lastPlay;
    if (m_preview->start(m_core->timeline(), why))
        return;
    m_lastError = QString::fromStdString(why);
    // Told once Play() has returned, unless the timeline changed or another
    // preview started meanwhile.
    queueCall(this, [this, play, reason = m_lastError] { deliverPlayFailed(play, reason); });
}

// Told once no wait for a file is running, unless the timeline changed or
// another preview started meanwhile.
void VideoEdit::deliverPlayFailed(quint64 play, const QString& reason)
{
    if (play != m_lastPlay)
        return;
    if (busyWaitRunning()) {
        afterBusyWaits(this, [this, play, reason] { deliverPlayFailed(play, reason); });
        return;
    }
    emit PlayFailed(reason);
}

void VideoEdit::Stop() { stopPreview(); }

// ---------------------------------------------------------------- collections

EngineCollection VideoEdit::SystemProfiles() const
{
    QStringList names;
    std::vector<bool> audioOnly;
    for (const ProfileEntry& p : systemProfiles()) {
        names << QString::fromStdString(p.name);
        audioOnly.push_back(p.audioOnly);
    }
    return EngineCollection(names, audioOnly);
}

EngineCollection VideoEdit::VideoCompressors() const
{
    return EngineCollection(toQt(videoCompressorNames()));
}

EngineCollection VideoEdit::AudioCompressors() const
{
    return EngineCollection(toQt(audioCompressorNames()));
}

EngineCollection VideoEdit::Transitions() const { return EngineCollection(toQt(transitionNames())); }

void VideoEdit::LoadRealMediaProfiles()
{
    const std::string folder = settingText(m_core->settings(), "RealMediaFolder").value_or("");
    m_realMediaProfiles = toQt(loadRealMediaProfiles(folder));
}

qint16 VideoEdit::RealMediaProfileCount() const { return qint16(m_realMediaProfiles.size()); }

QString VideoEdit::RealMediaProfileName(int index) const { return m_realMediaProfiles.value(index); }
