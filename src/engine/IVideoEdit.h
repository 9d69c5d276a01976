#pragma once
// The media engine as the windows see it. The real engine (VideoEdit) and the
// recording fake used by window tests both implement this interface.
//
// Properties follow one pattern: a property X is read with X() and written
// with setX(value). Settings arrive as the windows hold them (an index, a
// number or a box's unparsed text) in a QVariant; the engine converts texts
// in the C locale, and a value it cannot use leaves the setting unchanged and
// makes the setter answer false.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QWidget;

// Every settings member, in one list; IVideoEdit gets X()/setX() for each.
#define VIDEOEDIT_SETTINGS(X)                                                     \
    X(OutputFormat) X(OutputWidth) X(OutputHeight) X(ColorDepth)                  \
    X(MpegScale16x9) X(MpegFrameRate) X(MpegAudioSampleRate) X(MpegAudioBitRate)  \
    X(MpegAudioChannels) X(MpegVideoBitRate)                                      \
    X(UseVideoCompressor) X(UseAudioCompressor)                                   \
    X(VideoCompressorIndex) X(AudioCompressorIndex)                               \
    X(ProfileFile) X(ProfileIndex)                                                \
    X(QuickTimeVideoCompressor) X(QuickTimeAudioCompressor)                       \
    X(QuickTimeAudioChannels) X(QuickTimeAudioSampleRate)                         \
    X(RealMediaFolder) X(RealMediaProfile)                                        \
    X(Mp4Profile) X(PspProfile)                                                   \
    X(FlvAudioBitRate) X(FlvAudioChannels) X(FlvAudioSampleRate) X(FlvVideoBitRate) \
    X(ThreeGpVideoCodec) X(ThreeGpAudioCodec) X(ThreeGpVideoBitRate)              \
    X(ThreeGpAudioSampleRate)                                                     \
    X(SwfAudioBitRate) X(SwfAudioChannels) X(SwfAudioSampleRate) X(SwfVideoBitRate) \
    X(GifWidth) X(GifHeight) X(GifMaxColors) X(GifQuantizer) X(GifLoop) X(GifQuality) \
    X(MobileInputMode) X(MobileInputOption)

// A read-only collection of named items (profiles, compressors, transitions).
class EngineCollection
{
public:
    EngineCollection() = default;
    explicit EngineCollection(QStringList names, std::vector<bool> audioOnly = {})
        : m_names(std::move(names)), m_audioOnly(std::move(audioOnly)) {}

    int Count() const { return int(m_names.size()); }
    QString Name(int index) const { return valid(index) ? m_names.at(index) : QString(); }
    // Position of the item with exactly this name, -1 when none.
    int IndexOf(const QString& name) const { return int(m_names.indexOf(name)); }
    bool IsAudioOnly(int index) const
    {
        return valid(index) && size_t(index) < m_audioOnly.size() && m_audioOnly[size_t(index)];
    }
    // No compressor of ours has a property page.
    bool ShowPropertyPage(int) const { return false; }
    const QStringList& names() const { return m_names; }

private:
    bool valid(int index) const { return index >= 0 && index < m_names.size(); }
    QStringList m_names;
    std::vector<bool> m_audioOnly;
};

// A transition of the built timeline as a render with the current settings
// draws it: the video clip (from 0) that passes into the next one, the
// seconds asked, and the seconds it gets (less when a clip is too short to
// hold it; 0 is a cut).
struct TimelineTransition
{
    int clip = 0;
    double asked = 0;
    double given = 0;
    bool shortened = false;
};

class IVideoEdit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IVideoEdit() override = default;

    // Settings: generic access by member name; the named accessors below wrap it.
    virtual bool setSetting(const char* name, const QVariant& value) = 0;
    virtual QVariant setting(const char* name) const = 0;
    // Whether the output format in force can take `value` for the settings
    // member `name`, or an export can take it for one of its arguments
    // (Mp3SampleRate, Mp3BitRate, WavChannels, WavSampleRate,
    // WavBytesPerSample, M4aBitRate, M4aSampleRate, M4aChannels); an invalid
    // value is no number. `takes` gets what it takes ("1 or 2").
    virtual bool SettingFits(const char* name, const QVariant& value, QString* takes) const
    {
        Q_UNUSED(name);
        Q_UNUSED(value);
        Q_UNUSED(takes);
        return true;
    }
    // The values of the last job started that its encoders hold only as
    // other values, one sentence each ("Picture size 320x240 is written as
    // 352x288: ...").
    virtual QStringList JobAdjustments() const { return {}; }

#define VIDEOEDIT_DECLARE_SETTING(Name)                                             \
    bool set##Name(const QVariant& value) { return setSetting(#Name, value); }      \
    QVariant Name() const { return setting(#Name); }
    VIDEOEDIT_SETTINGS(VIDEOEDIT_DECLARE_SETTING)
#undef VIDEOEDIT_DECLARE_SETTING

    // Timeline.
    virtual void ClearTimeline() = 0;
    virtual bool AddVideoClip(const QString& path, double start, double stop, int flags = 0) = 0;
    virtual bool AddAudioClip(const QString& path, double start, double stop) = 0;
    virtual bool AddVideoClipWithTransition(const QString& path, double start, double stop,
                                            int flags, int transition, double seconds) = 0;
    virtual bool AddAudioClipWithTransition(const QString& path, double start, double stop,
                                            double seconds) = 0;
    virtual double TimelineDuration() const = 0;
    // Every transition of the built timeline, as a render with the current
    // settings would draw it.
    virtual QList<TimelineTransition> TimelineTransitions() const { return {}; }

    // Rendering and exports: each starts a job and returns at once; the job
    // ends with RenderFinished (never after CancelRender), which says whether
    // the file was written and, when it was not, why.
    virtual bool RenderToFile(const QString& path) = 0;
    virtual void CancelRender() = 0;
    // Why the last refused call or failed job failed ("" when it did not).
    virtual QString lastError() const { return QString(); }
    virtual bool Save2MP3(const QString& path, qint32 sampleRate, qint16 bitRate) = 0;
    virtual bool Save2WAV(const QString& path, qint16 channels, qint32 sampleRate,
                          qint16 bytesPerSample) = 0;
    virtual bool Save2WMA(const QString& path) = 0;
    virtual bool Save2AMR(const QString& path) = 0;
    virtual bool Save2M4a(const QString& path, const QString& bitRate, const QString& sampleRate,
                          const QString& channels) = 0;

    // Media facts.
    virtual double MediaDuration(const QString& path) = 0;

    // Preview of the built timeline inside the display area. A preview that
    // cannot start, or whose file fails while it plays, ends with
    // PlayFailed (after Play() has returned); one stopped by Stop(), or by
    // a change of the timeline, says nothing more.
    virtual void setDisplayArea(QWidget* area) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;

    // Collections.
    virtual EngineCollection SystemProfiles() const = 0;
    virtual EngineCollection VideoCompressors() const = 0;
    virtual EngineCollection AudioCompressors() const = 0;
    virtual EngineCollection Transitions() const = 0;
    virtual void LoadRealMediaProfiles() = 0;
    virtual qint16 RealMediaProfileCount() const = 0;
    virtual QString RealMediaProfileName(int index) const = 0;

signals:
    void RenderFinished(bool succeeded, const QString& reason);
    void RenderProgress(double position, double total);
    void FrameTick(double time);
    void PlayFailed(const QString& reason);
};
