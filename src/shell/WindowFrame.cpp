/*
 * Shared pieces of the frameless, picture-shaped windows: design twips turned into pixels, the
 * background loaded and widened to the window, shaping by the key colour, caption labels, and
 * FramedWindow, the base that puts minimise and close buttons on the frame. setupFrame loads
 * m_picture, which paintEvent then draws. Mouse events go first to SurfaceDrag, which moves the
 * window when its bare surface is dragged. Closing runs Form_Unload once, cancelling the engine's
 * render and then calling m_programEnd.
 */
#include "WindowFrame.h"

#include "Errors.h"
#include "engine/IVideoEdit.h"
#include "WindowDesigns.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "controls/ControlReporter.h"
#include "controls/GlossButton.h"
#include "controls/OleColor.h"
#include "controls/Twips.h"
#include "controls/WindowShaping.h"


QSize designSize(int widthTwips, int heightTwips)
{
    return QSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
}

QRect designRect(const Design::TwipsBox& box)
{
    return twipsRect(box.left, box.top, box.width, box.height);
}

QImage loadBackground(const QString& path)
{
    const QImage image = loadPicture(path);
    if (image.isNull())
        return QImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage coverWindow(const QImage& picture, const QSize& window)
{
    // A picture at least as large as the window both ways is returned unchanged, never cropped.
    if (picture.isNull() || (picture.width() >= window.width() && picture.height() >= window.height()))
        return picture;
    const int w = std::max(picture.width(), window.width());
    const int h = std::max(picture.height(), window.height());
    QImage out(w, h, QImage::Format_RGB32);
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    // The picture's last column and row are repeated into the missing strip: a 770×600 picture on
    // a 778×600 window repeats column 769 eight times.
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const quint32*>(src.constScanLine(std::min(y, src.height() - 1)));
        auto* to = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            to[x] = from[std::min(x, src.width() - 1)];
    }
    return out;
}

void paintBackground(QPainter& painter, QWidget* window, const QImage& picture)
{
    if (picture.isNull()) {
        // Without a picture the face is a flat dark fill rather than left unpainted.
        painter.fillRect(window->rect(), QColor(38, 42, 52));
        return;
    }
    painter.drawImage(0, 0, picture);
}

void shapeByPicture(QWidget* window, const QImage& picture)
{
    if (picture.isNull())
        return;
    clsTransparency shaper;
    // The picture goes to clsTransparency with Design::KeyColor, the magenta the designs mark as
    // see-through.
    shaper.DoTransparency(window, picture, Design::KeyColor);
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Centred on the primary screen's available area, which excludes task bars, using the window's
    // current size.
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void setCaptionColor(QLabel* label, quint32 color)
{
    QPalette pal = label->palette();
    // Active and inactive text take the design colour, and disabled text the system button-shadow
    // colour, so a disabled caption looks greyed.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::WindowText, oleColor(color));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, oleColor(SysColor::ButtonShadow));
    label->setPalette(pal);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text,
                  const Design::TwipsBox& box, quint32 color, const QString& family,
                  double pointSize, bool bold, bool italic)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(designRect(box));
    // Translucent and unfilled, the label shows the window's picture behind its text.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    label->setFont(font);
    setCaptionColor(label, color);
    // The design's fonts may be missing here; a wider stand-in font grows
    // the label to the right instead of cutting its text.
    const int needed = label->sizeHint().width();
    if (needed > label->width())
        label->resize(needed, label->height());
    return label;
}

bool SurfaceDrag::press(QWidget* window, QMouseEvent* event)
{
    m_manual = false;
    // Only a press of the left button alone on the bare surface, not on a child control, arms a
    // drag; m_grab is the pointer's offset from the frame's corner. False is returned, so the
    // press still reaches QWidget.
    m_armed = event->buttons() == Qt::LeftButton && !window->childAt(event->position().toPoint());
    if (m_armed)
        m_grab = event->globalPosition().toPoint() - window->frameGeometry().topLeft();
    return false;
}

bool SurfaceDrag::move(QWidget* window, QMouseEvent* event)
{
    // Exactly the left button: a right button, or both, never drags.
    if (event->buttons() != Qt::LeftButton) {
        m_manual = m_armed = false;
        return false;
    }
    if (m_manual) {
        window->move(event->globalPosition().toPoint() - m_grab);
        return true;
    }
    if (!m_armed) {
        // The press went unseen (it began on the surface before the window
        // took the pointer): grab here.
        if (window->childAt(event->position().toPoint()))
            return false;
        m_grab = event->globalPosition().toPoint() - window->frameGeometry().topLeft();
    }
    m_armed = false;
    // A system move is tried first; where the platform refuses it, the window follows the pointer
    // itself on this and each later move, using m_grab.
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove())
        return true;
    m_manual = true;
    window->move(event->globalPosition().toPoint() - m_grab);
    return true;
}

bool SurfaceDrag::release(QMouseEvent* event)
{
    // buttons() lists what is still held: releasing the left button ends the drag, while releasing
    // another button with the left still down keeps it.
    if (event->buttons() != Qt::LeftButton)
        m_manual = m_armed = false;
    return false;
}

FramedWindow::FramedWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Closing exits the event loop with code 0 through m_programEnd, which Form_Unload calls.
    m_programEnd = [] { QCoreApplication::exit(0); };
}

namespace {
QVariantMap frameButtonDesign(const QString& caption, quint32 hover, quint32 down)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    font.setBold(true);
    // Same look as the large buttons, but with a smaller font and the hover and pressed colours
    // chosen per button.
    return {{"Caption", caption}, {"Style", 3}, {"Font", font}, {"ForeColor", 0xFFFFFF},
            {"ColorButtonUp", 0x000000}, {"ColorButtonHover", hover},
            {"ColorButtonDown", down}, {"ColorBright", 0x404040}};
}
} // namespace

QVariantMap largeButtonDesign(const QString& caption)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    return {{"Caption", caption}, {"Style", 3}, {"Font", font}, {"ForeColor", 0xFFFFFF},
            {"ColorButtonUp", 0x000000}, {"ColorButtonHover", 0x404040},
            {"ColorButtonDown", 0x404040}, {"ColorBright", 0x808080}, {"DisplayHand", true}};
}

void FramedWindow::setupFrame(const QString& objectName, const QString& iconPath, const QSize& size,
                              const QString& backgroundPath)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Velmora launchpad"));
    setWindowIcon(QIcon(QPixmap::fromImage(loadPicture(iconPath))));
    setFixedSize(size);
    // A picture a pixel short of the window would leave a strip of bare face.
    m_picture = coverWindow(loadBackground(backgroundPath), size);

    namespace D = Design::Converter;
    GlossButton4 = GlossButton::fromDesign(this, QStringLiteral("GlossButton4"),
                                           frameButtonDesign(QStringLiteral("-"), 0xFF0000, 0xC00000));
    GlossButton4->setGeometry(designRect(D::GlossButton4));
    GlossButton5 = GlossButton::fromDesign(this, QStringLiteral("GlossButton5"),
                                           frameButtonDesign(QStringLiteral("X"), 0x0000C0, 0x000080));
    GlossButton5->setGeometry(designRect(D::GlossButton5));
    connect(GlossButton4, &GlossButton::Click, this, &FramedWindow::GlossButton4_Click);
    connect(GlossButton5, &GlossButton::Click, this, &FramedWindow::GlossButton5_Click);
}

void FramedWindow::GlossButton4_Click()
{
    setWindowState(windowState() | Qt::WindowMinimized);
}

void FramedWindow::GlossButton5_Click()
{
    close();
}

void FramedWindow::Form_Unload()
{
    // The guard makes unloading happen once, even when close comes again or Form_Unload was
    // already called directly.
    if (m_unloading)
        return;
    m_unloading = true;
    tryStep([this] {
        // When frameEngine gives null, no render is cancelled and only the program end runs.
        if (IVideoEdit* engine = frameEngine())
            engine->CancelRender();
    });
    if (m_programEnd)
        m_programEnd();
}

void FramedWindow::closeEvent(QCloseEvent* event)
{
    // The close is accepted unconditionally; nothing can keep the window open.
    event->accept();
    Form_Unload();
}

void FramedWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBackground(p, this, m_picture);
}

void FramedWindow::mousePressEvent(QMouseEvent* event)
{
    // A true result means SurfaceDrag consumed the event; press and release always return false,
    // so QWidget still sees them.
    if (!m_drag.press(this, event))
        QWidget::mousePressEvent(event);
}

void FramedWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.move(this, event))
        QWidget::mouseMoveEvent(event);
}

void FramedWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag.release(event))
        QWidget::mouseReleaseEvent(event);
}
