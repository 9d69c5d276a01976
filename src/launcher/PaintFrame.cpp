/*
 * Paints one themed button onto a PaintSurface from the values in ButtonFields, and keeps a
 * decoded icon in ButtonIcon so that each paint only draws it. PaintButton raises the corner value
 * to at least 1 and applies the font. It then hands control to runTheme when themeLooks finds
 * looks for the theme. runTheme calls the theme's look functions, which draw back through the
 * frame's helpers, and then adds the icon and the caption. Icon and caption placement and the
 * window region are static functions that read only their arguments. The frame holds references to
 * the fields and the surface, so both must outlive it.
 */
#include "PaintFrame.h"

#include "Themes.h"
#include "controls/ControlReporter.h"
#include "controls/OleColor.h"
#include "imaging/AlphaBitmap.h"

#include <algorithm>
#include <cmath>

// --- ButtonIcon -------------------------------------------------------------

ButtonIcon::ButtonIcon() = default;
ButtonIcon::~ButtonIcon() = default;

// Returns early only when this same path was already tried, so a failing path is not read again on
// every paint. A new path clears the old image and bitmap first, so a failure leaves nothing
// loaded. m_loads counts every read, whether it succeeds or fails.
void ButtonIcon::ensureLoaded(const QString& path)
{
    if (m_tried && path == m_path)
        return;
    m_path = path;
    m_tried = true;
    m_image = QImage();
    m_bitmap = std::make_unique<AlphaBitmap>();
    ++m_loads;
    // On failure the bitmap is dropped, so Width and Height report 0. A failure is reported only
    // when the path is not empty.
    if (!m_bitmap->LoadPicture_File(path, 256, 256, false)) {
        m_bitmap.reset();
        if (!path.isEmpty())
            reportPictureFailure(path);
        return;
    }
    // A null conversion also drops the bitmap, so isLoaded and Width agree on whether an icon is
    // held.
    m_image = m_bitmap->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        m_bitmap.reset();
}

// Clears m_tried as well as the path, so the next ensureLoaded reads the file again even for the
// same path. m_loads is kept.
void ButtonIcon::invalidate()
{
    m_tried = false;
    m_path.clear();
    m_image = QImage();
    m_bitmap.reset();
}

int ButtonIcon::Width() const { return m_bitmap ? m_bitmap->Width() : 0; }
int ButtonIcon::Height() const { return m_bitmap ? m_bitmap->Height() : 0; }

void ButtonIcon::ScaleImage(int boxWidth, int boxHeight, int& fittedWidth, int& fittedHeight) const
{
    // The outputs are zeroed first, so with no bitmap the fitted size is 0 x 0.
    fittedWidth = 0;
    fittedHeight = 0;
    if (m_bitmap)
        m_bitmap->ScaleImage(boxWidth, boxHeight, fittedWidth, fittedHeight, 1);
}

// --- PaintFrame -------------------------------------------------------------

PaintFrame::PaintFrame(ButtonFields& fields, PaintSurface& surface, const ButtonIcon* icon)
    : m_f(fields), m_s(surface), m_icon(icon)
{
}

// std::nearbyint rounds in the current mode, which by default sends halves to even: 2.5 gives 2
// and 3.5 gives 4. NaN and infinities give 0. Values beyond the int range are clamped to its ends,
// so the conversion cannot overflow.
int PaintFrame::nearest(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v);
    return int(std::clamp(r, -2147483648.0, 2147483647.0));
}

void PaintFrame::PaintButton()
{
    // The corner value is raised in the fields themselves, so R() reads at least 1 after this.
    // With no looks for the theme, only the dotted focus is drawn, and only while the mouse is
    // over the button.
    if (m_f.RoundedValue < 1)
        m_f.RoundedValue = 1;
    // The window region is not set here: the button sets it when its size or
    // corner value changes.
    if (m_f.FontSet)
        m_s.setFont(m_f.Font);
    if (const ThemeLooks* looks = themeLooks(m_f.Theme)) {
        runTheme(*looks);
        return;
    }
    if (m_f.IsMouseOver && m_f.FocusDottedRect)
        PaintDottedFocus();
}

void PaintFrame::runTheme(const ThemeLooks& looks)
{
    // A theme may leave any look null. That look then draws nothing, but the frame's own steps
    // still run.
    auto draw = [this](void (*look)(PaintFrame&)) {
        if (look)
            look(*this);
    };
    if (m_f.Enabled) {
        draw(looks.normal);
        // Hover wins over focus while the button is not pressed. So a focused button under the
        // mouse gets the hover look and no dots.
        if (m_f.IsMouseOver && !m_f.IsPressed) {
            draw(looks.hover);
        } else if (m_f.HasFocus && !m_f.IsPressed) {
            draw(looks.focus);
            if (m_f.FocusDottedRect)
                PaintDottedFocus();
        } else if (m_f.IsPressed) {
            draw(looks.pressed);
            if (m_f.HasFocus && m_f.FocusDottedRect)
                PaintDottedFocus();
        }
        // The icon goes over the looks and under the caption. ForeColor is set after the looks,
        // which may change it, and the caption is drawn in it.
        PaintIcon();
        m_s.setForeColor(m_f.ForeColor);
    } else {
        draw(looks.disabled);
        PaintIcon();
        // PaintCaption draws disabled text plain, in this colour, with no effect.
        m_s.setForeColor(m_f.CaptionDisableColor);
    }
    PaintCaption(m_f.Caption, m_f.CaptionAlignment);
}

void PaintFrame::SetPaintRect(int left, int top, int right, int bottom)
{
    m_f.PaintRect = {left, top, right, bottom};
}

// Fills the rectangle last stored by SetPaintRect or band.
void PaintFrame::FillRectGradient(int mode, quint32 colour1, quint32 colour2)
{
    const auto& r = m_f.PaintRect;
    m_s.gradientRect(r.left, r.top, r.right, r.bottom, mode, colour1, colour2);
}

void PaintFrame::band(int left, int top, int right, int bottom, quint32 colour1, quint32 colour2)
{
    SetPaintRect(left, top, right, bottom);
    FillRectGradient(1, colour1, colour2);
}

void PaintFrame::DrawGradientFourColour(int left, int top, int width, int height, quint32 topLeft,
                                        quint32 topRight, quint32 bottomLeft, quint32 bottomRight)
{
    ::DrawGradientFourColour(m_s, left, top, width, height, topLeft, topRight, bottomLeft,
                             bottomRight);
}

void DrawGradientFourColour(PaintSurface& target, int left, int top, int width, int height,
                            quint32 topLeft, quint32 topRight, quint32 bottomLeft,
                            quint32 bottomRight)
{
    target.fourColourBlock(left, top, width, height, topLeft, topRight, bottomLeft, bottomRight);
}

void PaintFrame::RoundRect(int left, int top, int right, int bottom)
{
    RoundRect(left, top, right, bottom, R(), R());
}

void PaintFrame::RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                           int ellipseHeight)
{
    m_s.roundRect(left, top, right, bottom, ellipseWidth, ellipseHeight);
}

QPoint PaintFrame::iconPlace(int W, int H, int iw, int ih, int fw, int fh, qint32 alignment)
{
    // Alignments 1 and 2 centre the icon vertically on its unscaled height and sit 5 pixels in
    // from the left or right edge. For W 100, H 30 and a 16 x 16 icon, y is nearest(15 - 8) = 7,
    // and alignment 2 gives x 79. Any other alignment returns the fitted size as the corner.
    const int y = nearest(H / 2.0 - ih / 2.0);
    switch (alignment) {
    case 1: return {5, y};
    case 2: return {nearest(double(W) - iw - 5), y};
    default: return {fw, fh};
    }
}

void PaintFrame::PaintIcon()
{
    if (!m_f.Icon || !m_icon || !m_icon->isLoaded())
        return;
    int fw = 0, fh = 0;
    // The fitted size, worked out in a W by W box, is used only by the default icon alignment.
    m_icon->ScaleImage(W(), W(), fw, fh);
    const QPoint at = iconPlace(W(), H(), m_icon->Width(), m_icon->Height(), fw, fh,
                                m_f.IconAlignment);
    // An alpha of 0 or less skips the draw entirely.
    const int alpha = AlphaBitmap::ConstantAlpha(m_f.TransparencyICO);
    if (alpha > 0)
        m_s.image(at.x(), at.y(), m_icon->image(), alpha);
}

bool PaintFrame::captionPlace(int W, int H, int tw, int th, qint32 alignment, int offsetX,
                              int offsetY, int& x, int& y)
{
    // Alignments 1..9 form three groups of three. (alignment - 1) / 3 picks a left, centre or
    // right x, and (alignment - 1) % 3 picks a top, middle or bottom y. For alignment 5, W 100, H
    // 30, a 40 x 14 text and offsets 0, x = nearest(50 - 20 - 1) = 29 and y = nearest(15 - 7 - 1)
    // = 7. Outside 1..9 the corner is 0, 0 and the offsets are not added.
    if (offsetX < 0 || offsetX > 255 || offsetY < 0 || offsetY > 255)
        return false;
    if (alignment < 1 || alignment > 9) {
        x = 0;
        y = 0;
        return true;
    }
    switch ((alignment - 1) / 3) {
    case 0: x = offsetX + 1; break;
    case 1: x = nearest(W / 2.0 - tw / 2.0 - 1 + offsetX); break;
    default: x = nearest(double(W) - tw - 3 + offsetX); break;
    }
    switch ((alignment - 1) % 3) {
    case 0: y = offsetY; break;
    case 1: y = nearest(H / 2.0 - th / 2.0 - 1 + offsetY); break;
    default: y = nearest(double(H) - th - 1 + offsetY); break;
    }
    return true;
}

void PaintFrame::PaintCaption(const QString& text, qint32 alignment)
{
    int X = 0, Y = 0;
    // The text is measured before placement; a rejected offset draws nothing at all.
    const int tw = m_s.textWidth(text);
    const int th = m_s.textHeight(text);
    if (!captionPlace(W(), H(), tw, th, alignment, m_f.CaptionOffsetX, m_f.CaptionOffsetY, X, Y))
        return;
    if (!m_f.Enabled) {
        m_s.text(X, Y, text);
        return;
    }
    auto at = [&](quint32 colour, int x, int y) {
        m_s.setForeColor(colour);
        m_s.text(x, y, text);
    };
    // Effect 1 draws the text once in the current colour. Effects 2 to 5 first draw copies in
    // CaptionEffectColor or grey, then the text in ForeColor on top. Any other value draws no
    // caption.
    switch (m_f.CaptionEffect) {
    case 1:
        m_s.text(X, Y, text);
        break;
    case 2:
        at(m_f.CaptionEffectColor, X - 1, Y - 1);
        at(rgbOle(128, 128, 128), X + 1, Y + 1);
        at(m_f.ForeColor, X, Y);
        break;
    case 3:
        at(m_f.CaptionEffectColor, X + 1, Y + 1);
        at(rgbOle(128, 128, 128), X - 1, Y);
        at(m_f.ForeColor, X, Y);
        break;
    case 4:
        // Four copies one pixel off on each side form an outline around the text.
        m_s.setForeColor(m_f.CaptionEffectColor);
        m_s.text(X + 1, Y, text);
        m_s.text(X - 1, Y, text);
        m_s.text(X, Y - 1, text);
        m_s.text(X, Y + 1, text);
        at(m_f.ForeColor, X, Y);
        break;
    case 5:
        m_s.setForeColor(m_f.CaptionEffectColor);
        // A shadow offset outside 0..255 returns after the colour change, so neither the shadow
        // nor the caption is drawn.
        if (m_f.ShadowOffsetX < 0 || m_f.ShadowOffsetX > 255 || m_f.ShadowOffsetY < 0
            || m_f.ShadowOffsetY > 255)
            return;
        m_s.text(X + m_f.ShadowOffsetX, Y + m_f.ShadowOffsetY, text);
        at(m_f.ForeColor, X, Y);
        break;
    default:
        break;
    }
}

void PaintFrame::PaintDottedFocus()
{
    // Every second pixel is set in colour 0 along an inset rectangle. The top and bottom rows are
    // y 2 and h - 4, over x 3..w - 5. The sides are x 2 and w - 4, over y 4..h - 4. Below 8 pixels
    // wide or high, the matching loops run zero times.
    const int w = W(), h = H();
    for (int x = 3; x <= w - 5; x += 2)
        m_s.setPixel(x, 2, 0);
    for (int y = 4; y <= h - 4; y += 2)
        m_s.setPixel(2, y, 0);
    for (int x = 3; x <= w - 5; x += 2)
        m_s.setPixel(x, h - 4, 0);
    for (int y = 4; y <= h - 4; y += 2)
        m_s.setPixel(w - 4, y, 0);
}

QRegion PaintFrame::buttonRegion(int width, int height, int roundedValue)
{
    if (width <= 0 || height <= 0)
        return QRegion();
    // The ellipse side e is the corner value less 1, capped at the width and height; below 2 the
    // region is the whole rectangle.
    const int e = std::min({std::max(roundedValue, 1) - 1, width, height});
    if (e < 2)
        return QRegion(0, 0, width, height);
    // Rows inside the corner ellipse (e x e) are shortened at both ends.
    QRegion region(0, e / 2, width, height - 2 * (e / 2));
    const double a = e / 2.0;
    // Each of the first e / 2 rows, mirrored at the bottom, is inset by the ellipse's horizontal
    // gap at the row's centre. For e 10 and a 5, row 0 has dy 4.5 and dx = 5 * sqrt(0.19), about
    // 2.18, so the inset is lround(2.82) = 3.
    for (int row = 0; row < e / 2; ++row) {
        const double dy = a - (row + 0.5);
        const double dx = a * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (a * a)));
        const int inset = int(std::lround(a - dx));
        const int span = width - 2 * inset;
        if (span <= 0)
            continue;
        region += QRect(inset, row, span, 1);
        region += QRect(inset, height - 1 - row, span, 1);
    }
    return region;
}
