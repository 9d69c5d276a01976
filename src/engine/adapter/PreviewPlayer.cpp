#include "PreviewPlayer.h"

#include "engine/core/ClipPace.h"
#include "engine/core/Pipeline.h"
#include "engine/core/PictureMemory.h"
#include "engine/core/Stage.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QMediaDevices>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>
#include <utility>

namespace {

constexpr int kPicturesAhead = 8;       // decoded pictures waiting to be shown
constexpr int kPicturesToStart = 3;     // pictures waiting when the clock starts
constexpr double kSoundChunk = 0.05;    // seconds of sound in one hand-over
constexpr int kSoundAhead = 20;         // chunks waiting: a second
constexpr int kSoundToStart = 5;        // chunks waiting when a preview without pictures starts
constexpr int kMaxPreviewWidth = 960;   // the preview is drawn no larger than this
constexpr int kMaxPreviewHeight = 540;

} // namespace

// Paints the current picture, fitted and centred on black, over the whole
// display area; follows the area's size.
class PreviewDisplay : public QWidget
{
public:
    explicit PreviewDisplay(QWidget* area) : QWidget(area)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(area->rect());
        area->installEventFilter(this);
        show();
    }

    void setImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }
    const QImage& image() const { return m_image; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (m_image.isNull())
            return;
        QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

struct Picture
{
    double time = 0;       // seconds
    QImage image;
};

struct SoundChunk
{
    double pts = 0;        // seconds
    double seconds = 0;
    QByteArray bytes;      // interleaved 32-bit float
    qsizetype used = 0;    // bytes already given to the device
};

// What the worker hands over to the UI thread, through two stages. The
// render gives each picture once the sound has reached its time, so with
// few pictures a second the sound stage fills before the pictures do: the
// clock then starts and drains it (see onTimer).
struct PreviewFeed
{
    std::atomic<bool> cancel{false};
    RenderFormat format;
    Stage<Picture> pictures{kPicturesAhead};
    Stage<SoundChunk> sound{kSoundAhead};
    std::atomic<double> decodedEnd{0};   // seconds of timeline decoded so far
    std::atomic<bool> ended{false};      // the worker has handed over all it will
    std::string failure;                 // why the render failed ("" when it did not); set before `ended`
    // The playback's length: the planned one, or where the data ended when
    // a clip's data ran out early (known once the worker has ended).
    double length() const { return ended ? decodedEnd.load() : format.duration; }
    std::thread worker;
};

struct PreviewPlayer::Clock
{
    QTimer timer;
    QElapsedTimer elapsed;
    bool running = false;
    double lastTick = -1;
    std::optional<Picture> next;       // taken from the stage, not yet due
    std::optional<SoundChunk> playing; // taken from the stage, partly played
    std::unique_ptr<QAudioSink> sink;
    QIODevice* sinkIo = nullptr;
};

PreviewPlayer::PreviewPlayer(QObject* parent) : QObject(parent), m_clock(std::make_unique<Clock>())
{
    m_clock->timer.setInterval(10);
    m_clock->timer.setTimerType(Qt::PreciseTimer);
    connect(&m_clock->timer, &QTimer::timeout, this, &PreviewPlayer::onTimer);
}

PreviewPlayer::~PreviewPlayer()
{
    stop();
    delete m_display.data();
}

void PreviewPlayer::setArea(QWidget* area)
{
    if (area == m_area)
        return;
    QImage last = displayWidget() ? displayWidget()->image() : QImage();
    delete m_display.data();
    m_area = area;
    if (area) {
        auto* display = new PreviewDisplay(area);
        display->setImage(std::move(last));
        m_display = display;
    }
}

PreviewDisplay* PreviewPlayer::displayWidget() const
{
    return static_cast<PreviewDisplay*>(m_display.data());
}

QWidget* PreviewPlayer::display() const { return m_display.data(); }

namespace {

// The preview's picture size: the first clip's shape, fitted into the area
// (or a small box when there is none), even sides.
void previewSize(const Timeline& timeline, const QWidget* area, int& w, int& h)
{
    const auto& clips = timeline.videoClips();
    int srcW = 640, srcH = 360;
    if (!clips.empty() && clips.front().media.width > 0 && clips.front().media.height > 0) {
        srcW = clips.front().media.width;
        srcH = clips.front().media.height;
    }
    int boxW = area ? std::max(2, area->width()) : 320;
    int boxH = area ? std::max(2, area->height()) : 240;
    boxW = std::min({boxW, kMaxPreviewWidth, srcW});
    boxH = std::min({boxH, kMaxPreviewHeight, srcH});
    const double scale = std::min(double(boxW) / srcW, double(boxH) / srcH);
    w = std::max(2, int(srcW * scale) / 2 * 2);
    h = std::max(2, int(srcH * scale) / 2 * 2);
}

// The preview's frame rate: the clips' own (the highest in a join), or a
// whole multiple of it of at least 25 a second. Each output frame shows the
// picture due by its middle, so at a clip's own low rate (a picture a
// second) a range's last picture would be left out while less than half of
// it lay inside, though a file at the usual rates shows it; a multiple
// shows every picture for the same number of frames.
void previewRate(const Timeline& timeline, int& num, int& den)
{
    const AVRational rate = previewFrameRate(clipsFrameRate(timeline.videoClips()));
    if (rate.num > 0 && rate.den > 0) {
        num = rate.num;
        den = rate.den;
    }
}

// Converts the worker's pictures into images for the display. libswscale's
// RGB writers work in blocks of 16 pixels, and on the last line a block runs
// past the picture's end (up to 56 bytes where the width leaves 8 to 14
// pixels of a block): an image of Qt's own, its lines packed end to end,
// has no room for that. The images' lines here are a multiple of 64 bytes
// long, in buffers from a picture pool.
class PreviewImages
{
public:
    PreviewImages() = default;
    ~PreviewImages() { av_buffer_pool_uninit(&m_pool); }
    PreviewImages(const PreviewImages&) = delete;
    PreviewImages& operator=(const PreviewImages&) = delete;

    // A null image when the picture cannot be converted.
    QImage convert(const AVFrame* frame)
    {
        const int w = frame->width, h = frame->height;
        if (w <= 0 || h <= 0)
            return QImage();
        if (!m_pool || w != m_width || h != m_height) {
            av_buffer_pool_uninit(&m_pool);   // images still shown keep their buffers
            m_width = w;
            m_height = h;
            m_stride = (qsizetype(w) * 4 + 63) / 64 * 64;
            m_pool = makePicturePool(size_t(m_stride) * size_t(h));
            if (!m_pool)
                return QImage();
        }
        m_sws.reset(sws_getCachedContext(m_sws.release(), w, h, AVPixelFormat(frame->format), w, h,
                                         AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
        AVBufferRef* buffer = m_sws ? av_buffer_pool_get(m_pool) : nullptr;
        if (!buffer)
            return QImage();
        uint8_t* dst[4] = {buffer->data, nullptr, nullptr, nullptr};
        int dstStride[4] = {int(m_stride), 0, 0, 0};
        if (sws_scale(m_sws.get(), frame->data, frame->linesize, 0, h, dst, dstStride) <= 0) {
            av_buffer_unref(&buffer);
            return QImage();
        }
        // The image hands the buffer back to the pool when its last copy goes.
        return QImage(buffer->data, w, h, m_stride, QImage::Format_RGB32, giveBack, buffer);
    }

private:
    static void giveBack(void* buffer)
    {
        auto* ref = static_cast<AVBufferRef*>(buffer);
        av_buffer_unref(&ref);
    }

    SwsPtr m_sws;
    AVBufferPool* m_pool = nullptr;
    int m_width = 0, m_height = 0;
    qsizetype m_stride = 0;
};

// Cuts the render's sound frames, whatever their size, into chunks of equal
// length, so that the sound stage holds a fixed time.
class SoundChunker
{
public:
    SoundChunker(Stage<SoundChunk>& stage, int sampleRate, int channels)
        : m_stage(stage), m_rate(sampleRate), m_channels(channels),
          m_chunkFrames(std::max(1, int(sampleRate * kSoundChunk)))
    {
    }

    // False once the stage takes no more.
    bool add(const AVFrame* frame)
    {
        if (m_bytes.isEmpty())
            m_first = frame->pts;
        const qsizetype frameBytes = qsizetype(m_channels) * qsizetype(sizeof(float));
        const qsizetype had = m_bytes.size();
        m_bytes.resize(had + qsizetype(frame->nb_samples) * frameBytes);
        auto* out = reinterpret_cast<float*>(m_bytes.data() + had);
        for (int i = 0; i < frame->nb_samples; ++i)
            for (int c = 0; c < m_channels; ++c)
                out[i * m_channels + c] = reinterpret_cast<const float*>(frame->extended_data[c])[i];
        const qsizetype chunkBytes = qsizetype(m_chunkFrames) * frameBytes;
        qsizetype at = 0;
        for (; m_bytes.size() - at >= chunkBytes; at += chunkBytes)
            if (!hand(m_bytes.mid(at, chunkBytes), m_chunkFrames))
                return false;
        m_bytes.remove(0, at);
        return true;
    }

    // The rest, shorter than a chunk.
    bool flush()
    {
        const qsizetype frameBytes = qsizetype(m_channels) * qsizetype(sizeof(float));
        const int frames = int(m_bytes.size() / frameBytes);
        if (frames == 0)
            return true;
        return hand(std::exchange(m_bytes, {}), frames);
    }

private:
    bool hand(QByteArray bytes, int frames)
    {
        SoundChunk chunk;
        chunk.pts = double(m_first) / m_rate;
        chunk.seconds = double(frames) / m_rate;
        chunk.bytes = std::move(bytes);
        m_first += frames;
        return m_stage.push(std::move(chunk));
    }

    Stage<SoundChunk>& m_stage;
    const int m_rate, m_channels, m_chunkFrames;
    QByteArray m_bytes;     // interleaved, from sample m_first on
    int64_t m_first = 0;
};

} // namespace

bool PreviewPlayer::start(const Timeline& timeline, std::string& why)
{
    stop();
    // A timeline without pictures (none added, or sound alone) shows none,
    // not the last picture of what played before.
    if (timeline.videoClips().empty())
        if (PreviewDisplay* display = displayWidget())
            display->setImage(QImage());
    OutputPlan plan;
    plan.muxer = "null";
    plan.video.enabled = !timeline.videoClips().empty();
    plan.video.encoder = "rawvideo";
    previewSize(timeline, m_area, plan.video.width, plan.video.height);
    previewRate(timeline, plan.video.frameRateNum, plan.video.frameRateDen);
    plan.audio.enabled = !timeline.audioClips().empty();
    plan.audio.encoder = "pcm_f32le";
    plan.audio.sampleRate = 44100;
    plan.audio.channels = 2;
    auto feed = std::make_shared<PreviewFeed>();
    if (!planJob(timeline, plan, feed->format, why))
        return false;

    feed->worker = std::thread([feed, timeline] {
        PreviewFeed& f = *feed;
        PreviewImages images;
        SoundChunker sound(f.sound, f.format.sampleRate, f.format.channels);
        double decoded = 0;
        FrameCallbackSink sink;
        sink.onVideo = [&](const AVFrame* frame) {
            if (!f.pictures.waitForRoom())
                return false;   // stopped
            const double frameSeconds = av_q2d(av_inv_q(f.format.frameRate));
            Picture picture{double(frame->pts) * frameSeconds, images.convert(frame)};
            decoded = std::max(decoded, double(frame->pts + 1) * frameSeconds);
            f.decodedEnd = decoded;
            return f.pictures.push(std::move(picture));
        };
        sink.onAudio = [&](const AVFrame* frame) {
            decoded = std::max(decoded, double(frame->pts + frame->nb_samples) / f.format.sampleRate);
            f.decodedEnd = decoded;
            return sound.add(frame);
        };
        RenderControl control;
        control.cancel = &f.cancel;
        std::string reason;
        if (!runRender(timeline, f.format, sink, control, reason))
            f.failure = reason.empty() ? "the preview stopped without a reason" : reason;
        sound.flush();   // complete or not: what was decoded still plays
        f.ended = true;
        f.pictures.close();
        f.sound.close();
    });
    m_feed = feed;
    m_clock->running = false;
    m_clock->lastTick = -1;
    m_clock->next.reset();
    m_clock->playing.reset();
    m_clock->timer.start();
    return true;
}

void PreviewPlayer::stop()
{
    if (!m_feed)
        return;
    const std::shared_ptr<PreviewFeed> feed = std::move(m_feed);
    m_feed.reset();
    m_clock->timer.stop();
    m_clock->running = false;
    feed->cancel = true;
    feed->pictures.cancel();
    feed->sound.cancel();
    if (feed->worker.joinable())
        feed->worker.join();
    m_clock->next.reset();
    m_clock->playing.reset();
    if (m_clock->sink)
        m_clock->sink->stop();
    m_clock->sink.reset();
    m_clock->sinkIo = nullptr;
}

void PreviewPlayer::startSound()
{
    const RenderFormat& format = m_feed->format;
    if (!format.hasAudio)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;   // no sound device: a silent preview
    QAudioFormat wanted;
    wanted.setSampleRate(format.sampleRate);
    wanted.setChannelCount(format.channels);
    wanted.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(wanted))
        return;
    auto sink = std::make_unique<QAudioSink>(device, wanted);
    QIODevice* io = sink->start();
    if (!io || sink->error() != QAudio::NoError)
        return;
    m_clock->sink = std::move(sink);
    m_clock->sinkIo = io;
}

void PreviewPlayer::feedSound(double now)
{
    PreviewFeed& f = *m_feed;
    std::optional<SoundChunk>& playing = m_clock->playing;
    for (;;) {
        if (!playing && !(playing = f.sound.tryPop()))
            break;
        SoundChunk& c = *playing;
        if (m_clock->sinkIo) {
            const qsizetype frameBytes = qsizetype(f.format.channels) * qsizetype(sizeof(float));
            const qsizetype room = m_clock->sink->bytesFree() / frameBytes * frameBytes;
            const qsizetype n = std::min(room, c.bytes.size() - c.used);
            if (n <= 0)
                break;
            const qint64 written = m_clock->sinkIo->write(c.bytes.constData() + c.used, n);
            if (written <= 0)
                break;
            c.used += written;
            if (c.used < c.bytes.size())
                break;
        } else if (c.pts + c.seconds > now) {
            break;   // silent: sound is dropped as its time passes
        }
        playing.reset();
    }
}

void PreviewPlayer::onTimer()
{
    if (!m_feed)
        return;
    const std::shared_ptr<PreviewFeed> feed = m_feed;
    PreviewFeed& f = *feed;
    if (!m_clock->running) {
        // Start the clock once a few pictures (or, without pictures, some
        // sound) are ready, or once the worker can go no further without it:
        // its sound a second ahead of the first pictures, or its end.
        const bool ready = f.ended
            || (f.format.hasVideo ? f.pictures.size() >= size_t(kPicturesToStart)
                                  : f.sound.size() >= size_t(kSoundToStart))
            || f.sound.size() >= f.sound.capacity();
        if (!ready)
            return;
        startSound();
        m_clock->elapsed.start();
        m_clock->running = true;
    }
    const double now = m_clock->elapsed.elapsed() / 1000.0;

    // The newest picture whose time has come.
    QImage picture;
    double pictureTime = -1;
    // Read first: once the worker has ended, every picture is in the stage.
    const bool ended = f.ended;
    std::optional<Picture>& next = m_clock->next;
    while ((next || (next = f.pictures.tryPop())) && next->time <= now) {
        pictureTime = next->time;
        picture = std::move(next->image);
        next.reset();
    }
    const bool drained = ended && !next && f.pictures.size() == 0;
    const double length = f.length();
    if (pictureTime >= 0) {
        if (PreviewDisplay* display = displayWidget())
            display->setImage(std::move(picture));
        m_clock->lastTick = pictureTime;
        emit tick(pictureTime);
        if (m_feed != feed)
            return;   // stopped or restarted from the handler
    } else if (!f.format.hasVideo && now - m_clock->lastTick >= 0.1) {
        m_clock->lastTick = now;
        emit tick(std::min(now, length));
        if (m_feed != feed)
            return;
    }
    feedSound(now);
    if (drained && now >= length) {
        const bool soundLeft = m_clock->sinkIo && (m_clock->playing || f.sound.size() > 0);
        if (!soundLeft)
            finishPlayback();
    }
}

void PreviewPlayer::finishPlayback()
{
    const double length = m_feed->length();
    const QString failure = QString::fromStdString(m_feed->failure);
    stop();
    emit tick(length);
    if (!m_feed)
        emit finished(failure.isEmpty(), failure);
}
