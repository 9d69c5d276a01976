/*
 * Plays GIF frames onto an off-screen RGB32 image, m_display, which paintEvent copies to the
 * widget unscaled. LoadFile reads the file and splits it with SplitGifFrames. It then resizes the
 * widget to the logical screen and either shows one step or starts the timer. Each timeout runs
 * tick, which applies the previous frame's disposal, composites the current frame through
 * CopyTransImage and sets the timer to that frame's delay. Frame numbers are 1-based, and 0 means
 * nothing is shown yet. A deferred StopAnimate and FinishCycleFast only set m_stopPending and
 * m_fastFinish, which tick acts on when the count wraps back to frame 1.
 */
#include "AniGif.h"
#include "DesignValues.h"

#include "OleColor.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

// A file larger than this is not read at all, so LoadFile leaves the control with no frames and a
// blank display.
constexpr qint64 MaxGifFileSize = qint64(64) * 1024 * 1024;

} // namespace

AniGif::AniGif(QWidget* parent)
    : QWidget(parent)
{
    m_timer = new QTimer(this);
    // This is only a starting value; the first tick replaces it with the shown frame's delay.
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &AniGif::tick);
    // paintEvent covers every pixel, either with the display or with the back colour, so Qt need
    // not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

AniGif::~AniGif() = default;

// The display is reallocated only when the widget size has changed. A zero-sized widget gets a
// null display, which CopyTransImage and tick then leave untouched.
void AniGif::clearDisplay()
{
    if (m_display.size() != size())
        m_display = (width() > 0 && height() > 0) ? QImage(size(), QImage::Format_RGB32) : QImage();
    if (!m_display.isNull())
        m_display.fill(oleColor(m_backColor));
    update();
}

void AniGif::LoadFile(const QString& FileName, bool DoNotStart)
{
    // Pending-stop and fast-finish flags left over from the previous file are dropped, so they
    // cannot stop the new animation.
    m_stopPending = false;
    m_fastFinish = false;
    clearDisplay();
    // The timer is stopped before the frame list is replaced, so no tick runs against an old or
    // half-built list.
    m_timer->stop();
    m_fileName = FileName.trimmed();
    if (m_fileName.isEmpty()) {
        m_frames.clear();
        return;
    }
    m_frames.clear();
    QFile file(m_fileName);
    // An unopenable, oversized or unsplittable file leaves m_frames empty and the timer stopped,
    // so later ticks return at once.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxGifFileSize)
        return;
    const GifSplit split = SplitGifFrames(file.readAll());
    if (split.frames.empty())
        return;
    m_frames = split.frames;
    m_screenWidth = split.screenWidth;
    m_screenHeight = split.screenHeight;
    // Resizing reaches resizeEvent, which reallocates the display; clearDisplay then wipes it to
    // the back colour.
    resize(m_screenWidth, m_screenHeight);
    clearDisplay();
    // Starting from 0 makes the next tick advance to frame 1.
    m_currentFrame = 0;
    // A still image, or a caller asking not to start, gets frame 1 drawn once by a direct tick,
    // with the timer left off.
    if (m_frames.size() < 2 || DoNotStart)
        tick();
    else
        m_timer->start();
}

void AniGif::tick()
{
    const int n = int(m_frames.size());
    if (n == 0)
        return;
    // Wrap example: with 3 frames, frame 3 advances to 4, which becomes 1, and the previous frame
    // is 3. On the very first tick (from 0), the previous frame is likewise the last one.
    ++m_currentFrame;
    if (m_currentFrame > n)
        m_currentFrame = 1;
    const int previous = m_currentFrame == 1 ? n : m_currentFrame - 1;
    const GifFrame& prev = m_frames[size_t(previous - 1)];
    // Disposal 0 or 1 draws straight over what is there. Disposal 2 first paints the previous
    // frame's rectangle in the back colour. Higher values leave the display unchanged for this
    // step.
    if (prev.disposal <= 1) {
        CopyTransImage();
    } else if (prev.disposal == 2) {
        if (!m_display.isNull() && !prev.image.isNull()) {
            QPainter p(&m_display);
            p.fillRect(QRect(prev.pos, prev.image.size()), oleColor(m_backColor));
        }
        CopyTransImage();
    }
    update();
    // The delay is that of the frame now shown. Fast finish runs the remaining frames at 1 ms each
    // until the wrap.
    const int delay = m_fastFinish ? 1 : m_frames[size_t(m_currentFrame - 1)].delayMs;
    if (m_timer->interval() != delay)
        m_timer->setInterval(delay);
    // A deferred stop takes effect once the loop has come round and frame 1 is on screen.
    if (m_stopPending && m_currentFrame == 1) {
        m_timer->stop();
        m_stopPending = false;
        m_fastFinish = false;
    }
    // A single frame has nothing to animate, so the timer is never left running for it.
    if (n == 1) {
        m_timer->setInterval(1);
        m_timer->stop();
    }
}

void AniGif::CopyTransImage()
{
    // Frame numbers outside 1..count, or a null display, leave the display as it is.
    if (m_currentFrame < 1 || m_currentFrame > int(m_frames.size()) || m_display.isNull())
        return;
    const GifFrame& frame = m_frames[size_t(m_currentFrame - 1)];
    if (frame.image.isNull())
        return;
    // Opaque pixels replace the display; transparent ones leave it.
    const QImage& src = frame.image;
    for (int y = 0; y < src.height(); ++y) {
        const int dy = frame.pos.y() + y;
        if (dy < 0 || dy >= m_display.height())
            continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(m_display.scanLine(dy));
        for (int x = 0; x < src.width(); ++x) {
            const int dx = frame.pos.x() + x;
            if (dx < 0 || dx >= m_display.width())
                continue;
            // Alpha at or above 128 counts as opaque. The alpha byte is forced to full because the
            // display is RGB32, and pixels falling outside the display are clipped.
            if (qAlpha(in[x]) >= 128)
                out[dx] = in[x] | 0xFF000000u;
        }
    }
    update();
}

// When the timer is idle, only the flags are reset. Otherwise: without StopAtFirstFrame, the
// animation halts on the current frame; with it but not at once, the stop is deferred to the next
// frame 1; with both, the display is wiped and frame 1 is drawn straight away.
void AniGif::StopAnimate(bool StopAtFirstFrame, bool StopAtOnce)
{
    m_stopPending = false;
    m_fastFinish = false;
    if (!m_timer->isActive())
        return;
    if (!StopAtFirstFrame) {
        m_timer->stop();
    } else if (!StopAtOnce) {
        m_stopPending = true;
    } else {
        m_timer->stop();
        m_currentFrame = 0;
        clearDisplay();
        tick();
    }
}

// Resumes from the current frame without rewinding; does nothing when no file is loaded.
void AniGif::RestartAnimate()
{
    if (m_frames.empty())
        return;
    m_stopPending = false;
    m_fastFinish = false;
    m_timer->start();
}

// Advances one step by hand. A running timer keeps going afterwards.
void AniGif::NextFrame()
{
    if (m_frames.empty())
        return;
    m_stopPending = false;
    m_fastFinish = false;
    tick();
}

// Only a running animation can be hurried: tick switches to 1 ms delays and stops at frame 1.
void AniGif::FinishCycleFast()
{
    if (!m_timer->isActive())
        return;
    m_stopPending = true;
    m_fastFinish = true;
}

// The display is wiped, and frames reappear as later ticks draw them.
void AniGif::setBackColor(quint32 color)
{
    m_backColor = color;
    clearDisplay();
}

bool AniGif::TimerStatus() const
{
    return m_timer->isActive();
}

int AniGif::timerInterval() const
{
    return m_timer->interval();
}

void AniGif::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_display.isNull())
        p.fillRect(rect(), oleColor(m_backColor));
    else
        p.drawImage(0, 0, m_display);
}

void AniGif::resizeEvent(QResizeEvent*)
{
    // Old content is kept at the top left and any new area gets the back colour; shrinking crops.
    // A zero size leaves a null display.
    QImage next = (width() > 0 && height() > 0) ? QImage(size(), QImage::Format_RGB32) : QImage();
    if (!next.isNull()) {
        next.fill(oleColor(m_backColor));
        if (!m_display.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, m_display);
        }
    }
    m_display = next;
}

void AniGif::mouseReleaseEvent(QMouseEvent* event)
{
    emit DisplayMouseUp(buttonCode(event->button()), shiftCode(event->modifiers()),
                        float(event->position().x()), float(event->position().y()));
}
