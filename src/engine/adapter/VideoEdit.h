#pragma once
// The media engine the programs use: IVideoEdit on top of EngineCore.
//
// Every job (render or export) gets a number; the worker's callbacks come
// back to this object's thread as queued calls carrying that number, and
// only the current job's events are emitted. So events always arrive after
// RenderToFile/Save2* returned, RenderFinished comes exactly once per job
// (also when the job failed: the event and lastError() then say why and no
// file is left),
// the next job may be started from inside the RenderFinished handler, and
// after CancelRender no event of the cancelled job is emitted.
//
// Reading a file to measure it or to add it as a clip may take seconds (a
// recording read whole): it is read on a thread of its own while the windows
// keep painting, and the call answers when it is done (see BusyWait.h).
// Meanwhile the ends of jobs are held, so RenderFinished and PlayFailed never
// come inside such a call.

#include "engine/EngineFactory.h"
#include "engine/IVideoEdit.h"

#include <memory>

class EngineCore;
class PreviewPlayer;
struct OutputPlan;

class VideoEdit : public IVideoEdit
{
    Q_OBJECT
public:
    explicit VideoEdit(QObject* parent = nullptr);
    ~VideoEdit() override;
    // Makes VideoEdit engines: what a program's main hands to its windows.
    static EngineFactory factory();

    bool setSetting(const char* name, const QVariant& value) override;
    QVariant setting(const char* name) const override;
    bool SettingFits(const char* name, const QVariant& value, QString* takes) const override;
    QStringList JobAdjustments() const override { return m_adjustments; }

    void ClearTimeline() override;
    bool AddVideoClip(const QString& path, double start, double stop, int flags = 0) override;
    bool AddAudioClip(const QString& path, double start, double stop) override;
    bool AddVideoClipWithTransition(const QString& path, double start, double stop, int flags,
                                    int transition, double seconds) override;
    bool AddAudioClipWithTransition(const QString& path, double start, double stop,
                                    double seconds) override;
    double TimelineDuration() const override;
    QList<TimelineTransition> TimelineTransitions() const override;

    bool RenderToFile(const QString& path) override;
    void CancelRender() override;
    bool Save2MP3(const QString& path, qint32 sampleRate, qint16 bitRate) override;
    bool Save2WAV(const QString& path, qint16 channels, qint32 sampleRate,
                  qint16 bytesPerSample) override;
    bool Save2WMA(const QString& path) override;
    bool Save2AMR(const QString& path) override;
    bool Save2M4a(const QString& path, const QString& bitRate, const QString& sampleRate,
                  const QString& channels) override;

    double MediaDuration(const QString& path) override;

    // Preview of the built timeline in the display area (PreviewPlayer).
    void setDisplayArea(QWidget* area) override;
    void Play() override;
    void Stop() override;

    EngineCollection SystemProfiles() const override;
    EngineCollection VideoCompressors() const override;
    EngineCollection AudioCompressors() const override;
    EngineCollection Transitions() const override;
    void LoadRealMediaProfiles() override;
    qint16 RealMediaProfileCount() const override;
    QString RealMediaProfileName(int index) const override;

    // Why the last refused call or the last failed job failed ("" when it did not).
    QString lastError() const override { return m_lastError; }
    // The last finished job wrote its file.
    bool lastJobSucceeded() const { return m_lastJobOk; }
    // A job is running or its RenderFinished is still to come.
    bool isRendering() const { return m_activeJob != 0; }

private:
    bool startJob(const OutputPlan& plan, const QString& path);
    bool refuse(const std::string& why);
    bool readClipFile(const std::string& path);
    void deliverFinished(quint64 job, bool ok, const QString& reason);
    void deliverPlayFailed(quint64 play, const QString& reason);

    void stopPreview();

    std::unique_ptr<EngineCore> m_core;
    std::unique_ptr<PreviewPlayer> m_preview;
    QWidget* m_displayArea = nullptr;
    quint64 m_lastJob = 0;
    quint64 m_lastPlay = 0;   // counts Play() calls and preview stops
    quint64 m_activeJob = 0;
    QString m_lastError;
    QStringList m_adjustments;
    bool m_lastJobOk = false;
    QStringList m_realMediaProfiles;
};
