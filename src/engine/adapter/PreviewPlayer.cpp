#include "PreviewPlayer.h"

#include "engine/core/Pipeline.h"
#include "engine/core/PictureMemory.h"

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
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

constexpr int kPicturesAhead = 8;       // decoded pictures waiting to be shown
constexpr double kSoundAhead = 1.0;     // seconds of decoded sound waiting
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

struct SoundChunk
{
    double pts = 0;        // seconds
    double seconds = 0;
    QByteArray bytes;      // interleaved 32-bit float
    qsizetype used = 0;    // bytes already given to the device
};

// What the worker hands over to the UI thread.
struct PreviewFeed
{
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> cancel{false};
    RenderFormat format;
    std::deque<std::pair<double, QImage>> pictures;
    std::deque<SoundChunk> sound;
    double soundQueued = 0;   // seconds in `sound`
    double decodedEnd = 0;    // seconds of timeline decoded so far
    bool ended = false;
    // The playback's length: the planned one, or where the data ended when
    // a clip's data ran out early (known once the worker has ended).
    double length() const { return ended ? decodedEnd : format.duration; }
    std::thread worker;
};

struct PreviewPlayer::Clock
{
    QTimer timer;
    QElapsedTimer elapsed;
    bool running = false;
    double lastTick = -1;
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

QByteArray interleave(const AVFrame* frame, int channels)
{
    QByteArray bytes(qsizetype(frame->nb_samples) * channels * qsizetype(sizeof(float)), Qt::Uninitialized);
    auto* out = reinterpret_cast<float*>(bytes.data());
    for (int i = 0; i < frame->nb_samples; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = reinterpret_cast<const float*>(frame->extended_data[c])[i];
    return bytes;
}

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
    plan.audio.enabled = !timeline.audioClips().empty();
    plan.audio.encoder = "pcm_f32le";
    plan.audio.sampleRate = 44100;
    plan.audio.channels = 2;
    auto feed = std::make_shared<PreviewFeed>();
    if (!planRender(timeline, plan, feed->format, why))
        return false;

    feed->worker = std::thread([feed, timeline] {
        PreviewFeed& f = *feed;
        PreviewImages images;
        const int channels = f.format.channels;
        FrameCallbackSink sink;
        auto waitFor = [&f](auto roomLeft) {
            std::unique_lock<std::mutex> guard(f.lock);
            f.changed.wait(guard, [&] { return f.cancel.load() || roomLeft(); });
            return !f.cancel.load();
        };
        sink.onVideo = [&](const AVFrame* frame) {
            if (!waitFor([&f] { return f.pictures.size() < size_t(kPicturesAhead); }))
                return false;
            const double pts = double(frame->pts) * av_q2d(av_inv_q(f.format.frameRate));
            QImage image = images.convert(frame);
            std::lock_guard<std::mutex> guard(f.lock);
            f.pictures.emplace_back(pts, std::move(image));
            f.decodedEnd = std::max(f.decodedEnd, double(frame->pts + 1) * av_q2d(av_inv_q(f.format.frameRate)));
            return true;
        };
        sink.onAudio = [&](const AVFrame* frame) {
            if (!waitFor([&f] { return f.soundQueued < kSoundAhead; }))
                return false;
            SoundChunk chunk;
            chunk.pts = double(frame->pts) / f.format.sampleRate;
            chunk.seconds = double(frame->nb_samples) / f.format.sampleRate;
            chunk.bytes = interleave(frame, channels);
            std::lock_guard<std::mutex> guard(f.lock);
            f.soundQueued += chunk.seconds;
            f.decodedEnd = std::max(f.decodedEnd, chunk.pts + chunk.seconds);
            f.sound.push_back(std::move(chunk));
            return true;
        };
        RenderControl control;
        control.cancel = &f.cancel;
        std::string reason;
        runRender(timeline, f.format, sink, control, reason);
        std::lock_guard<std::mutex> guard(f.lock);
        f.ended = true;   // complete or not: what was decoded still plays
    });
    m_feed = feed;
    m_clock->running = false;
    m_clock->lastTick = -1;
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
    {
        std::lock_guard<std::mutex> guard(feed->lock);
        feed->cancel = true;
    }
    feed->changed.notify_all();
    if (feed->worker.joinable())
        feed->worker.join();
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
    bool consumed = false;
    std::lock_guard<std::mutex> guard(f.lock);
    while (!f.sound.empty()) {
        SoundChunk& c = f.sound.front();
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
        f.soundQueued -= c.seconds;
        f.sound.pop_front();
        consumed = true;
    }
    if (consumed)
        f.changed.notify_all();
}

void PreviewPlayer::onTimer()
{
    if (!m_feed)
        return;
    const std::shared_ptr<PreviewFeed> feed = m_feed;
    PreviewFeed& f = *feed;
    if (!m_clock->running) {
        // Start the clock once a few pictures (or some sound) are ready.
        bool ready;
        {
            std::lock_guard<std::mutex> guard(f.lock);
            ready = f.ended || (f.format.hasVideo ? f.pictures.size() >= 3 : f.soundQueued >= 0.25);
        }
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
    bool drained = false;
    double length = 0;
    {
        std::lock_guard<std::mutex> guard(f.lock);
        while (!f.pictures.empty() && f.pictures.front().first <= now) {
            pictureTime = f.pictures.front().first;
            picture = std::move(f.pictures.front().second);
            f.pictures.pop_front();
        }
        drained = f.ended && f.pictures.empty();
        length = f.length();
    }
    if (pictureTime >= 0) {
        f.changed.notify_all();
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
        bool soundLeft;
        {
            std::lock_guard<std::mutex> guard(f.lock);
            soundLeft = !f.sound.empty() && m_clock->sinkIo;
        }
        if (!soundLeft)
            finishPlayback();
    }
}

void PreviewPlayer::finishPlayback()
{
    const std::shared_ptr<PreviewFeed> feed = m_feed;
    double length;
    {
        std::lock_guard<std::mutex> guard(feed->lock);
        length = feed->length();
    }
    stop();
    emit tick(length);
    if (!m_feed)
        emit finished();
}
