/*
 * Turns a background picture into a widget mask. shapeRegion paints a one-bit mask of the non-key
 * pixels, and applyWindowRegion sets it, using an off-widget square when the region is empty.
 * clsTransparency supplies the picture, either as given or rendered from the widget's own
 * background.
 */
#include "WindowShaping.h"

#include "OleColor.h"

#include <QBitmap>
#include <QPainter>
#include <QWidget>

#include <cstring>

QRegion shapeRegion(const QImage& picture, int w, int h, quint32 keyColor)
{
    // A window 1 pixel wide or high has no pixels in column or row 1 onward, so the shape is empty
    // and applyWindowRegion hides it whole.
    if (w <= 1 || h <= 1)
        return QRegion();
    const bool keyMatches = !isSystemColor(keyColor);
    // The key as a 0xRRGGBB pixel value.
    const quint32 key = olePixel(keyColor) & 0xFFFFFF;
    // RGB32 lets each scan line be read as 32-bit pixels; the top byte is masked off before
    // comparing.
    const QImage img = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    auto isKey = [&](int x, int y) {
        if (!keyMatches || x >= img.width() || y >= img.height())
            return false;
        return (reinterpret_cast<const quint32*>(img.constScanLine(y))[x] & 0xFFFFFF) == key;
    };

    // One bit per pixel, rows 0..h (row h is taken by runs that reach the bottom).
    QImage mask(w, h + 1, QImage::Format_MonoLSB);
    mask.setColorCount(2);
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    // Index 1 is black, which QBitmap takes as set, so set bits form the region; row 0 and column
    // 0 stay 0 and so lie outside it.
    mask.fill(0);
    for (int y = 1; y < h; ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = 1; x < w; ++x)
            if (!isKey(x, y))
                row[x >> 3] |= uchar(1u << (x & 7));
    }
    const uchar* last = mask.constScanLine(h - 1);
    std::memcpy(mask.scanLine(h), last, size_t(mask.bytesPerLine()));
    return QRegion(QBitmap::fromImage(mask, Qt::MonoOnly | Qt::ThresholdDither));
}

void applyWindowRegion(QWidget* widget, const QRegion& region)
{
    if (!widget)
        return;
    if (region.isEmpty()) {
        // A region wholly outside the widget: nothing shows, nothing is hit.
        widget->setMask(QRegion(-2, -2, 1, 1));
        return;
    }
    widget->setMask(region);
}

bool clsTransparency::DoTransparency(QWidget* frm, quint32 TransColor)
{
    if (!frm || frm->width() <= 0 || frm->height() <= 0)
        return false;
    QImage background(frm->size(), QImage::Format_RGB32);
    background.fill(Qt::white);
    {
        QPainter p(&background);
        // Only the window background is drawn, no children; parts it leaves unpainted keep the
        // white fill.
        frm->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    }
    return DoTransparency(frm, background, TransColor);
}

bool clsTransparency::DoTransparency(QWidget* frm, const QImage& picture, quint32 TransColor)
{
    if (!frm)
        return false;
    if (picture.isNull()) {
        frm->clearMask();
        return false;
    }
    applyWindowRegion(frm, shapeRegion(picture, frm->width(), frm->height(), TransColor));
    return true;
}
