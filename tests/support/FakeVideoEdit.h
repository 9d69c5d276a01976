#pragma once
// A recording stand-in for the media engine, for window tests only. Every
// call is appended to calls() in order; answers are configurable; events are
// raised on demand.

#include "engine/EngineFactory.h"
#include "engine/IVideoEdit.h"

#include <QHash>
#include <QMap>
#include <functional>

#include <initializer_list>

class FakeVideoEdit : public IVideoEdit
{
    Q_OBJECT
public:
    using IVideoEdit::IVideoEdit;
    // Makes fresh fakes, for windows whose pickers make their own engine.
    static EngineFactory factory();

    // What was called, in order, e.g. "set OutputFormat=8", "ClearTimeline()",
    // "AddVideoClip(/a b.avi,0,10,0)", "RenderToFile(/out/a.mp4)".
    QStringList calls;
    void clearCalls() { calls.clear(); }
    int count(const QString& prefix) const;

    // Answers.
    QHash<QString, double> durations;          // MediaDuration by path; absent = 0
    bool addVideoResult = true;
    bool addAudioResult = true;
    bool renderResult = true;
    bool exportResult = true;
    QStringList refusedSettings;                // names whose setter answers false
    EngineCollection systemProfiles, videoCompressors, audioCompressors, transitions;
    QStringList realMediaProfiles;
    bool rendering = false;
    QString error;                              // what lastError() answers
    // SettingFits: every value fits unless this says otherwise (and fills takes).
    std::function<bool(const QString& name, const QVariant& value, QString& takes)> fits;
    QStringList adjustments;                    // what JobAdjustments() answers
    QList<TimelineTransition> timelineTransitions;  // what TimelineTransitions() answers

    // Events on demand.
    void emitProgress(double position, double total) { emit RenderProgress(position, total); }
    void emitFinished() { rendering = false; emit RenderFinished(true, QString()); }
    void emitFailed(const QString& reason) { rendering = false; emit RenderFinished(false, reason); }
    void emitTick(double time) { emit FrameTick(time); }
    void emitPlayFailed(const QString& reason) { emit PlayFailed(reason); }

    bool setSetting(const char* name, const QVariant& value) override;
    QVariant setting(const char* name) const override { return m_settings.value(name); }
    bool SettingFits(const char* name, const QVariant& value, QString* takes) const override
    {
        QString held;
        const bool ok = !fits || fits(QString::fromLatin1(name), value, held);
        if (takes)
            *takes = held;
        return ok;
    }
    QStringList JobAdjustments() const override { return adjustments; }
    QList<TimelineTransition> TimelineTransitions() const override { return timelineTransitions; }

    void ClearTimeline() override;
    bool AddVideoClip(const QString& path, double start, double stop, int flags = 0) override;
    bool AddAudioClip(const QString& path, double start, double stop) override;
    bool AddVideoClipWithTransition(const QString& path, double start, double stop, int flags,
                                    int transition, double seconds) override;
    bool AddAudioClipWithTransition(const QString& path, double start, double stop,
                                    double seconds) override;
    double TimelineDuration() const override { return m_timeline; }

    bool RenderToFile(const QString& path) override;
    void CancelRender() override;
    QString lastError() const override { return error; }
    bool Save2MP3(const QString& path, qint32 sampleRate, qint16 bitRate) override;
    bool Save2WAV(const QString& path, qint16 channels, qint32 sampleRate,
                  qint16 bytesPerSample) override;
    bool Save2WMA(const QString& path) override;
    bool Save2AMR(const QString& path) override;
    bool Save2M4a(const QString& path, const QString& bitRate, const QString& sampleRate,
                  const QString& channels) override;

    double MediaDuration(const QString& path) override;

    void setDisplayArea(QWidget* area) override;
    void Play() override { calls << "Play()"; }
    void Stop() override { calls << "Stop()"; }

    EngineCollection SystemProfiles() const override { return systemProfiles; }
    EngineCollection VideoCompressors() const override { return videoCompressors; }
    EngineCollection AudioCompressors() const override { return audioCompressors; }
    EngineCollection Transitions() const override { return transitions; }
    void LoadRealMediaProfiles() override { calls << "LoadRealMediaProfiles()"; }
    qint16 RealMediaProfileCount() const override { return qint16(realMediaProfiles.size()); }
    QString RealMediaProfileName(int index) const override { return realMediaProfiles.value(index); }

    QWidget* displayArea = nullptr;

private:
    bool startJob(const QString& call, bool result);
    QMap<QString, QVariant> m_settings;
    double m_timeline = 0;
};

// Writes `bytes` bytes as `name` into `folder` and has each engine given
// answer `seconds` as its length (0: a file they cannot use). Its path, or
// an empty text when the file cannot be written.
QString fakeMediaFile(const QString& folder, const QString& name, qint64 bytes, double seconds,
                      std::initializer_list<FakeVideoEdit*> engines);
