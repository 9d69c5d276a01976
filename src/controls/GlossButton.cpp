/*
 * Draws a skinned button into an off-screen RGB32 image, m_image, which paintEvent copies to the
 * widget. Properties come from a design map through ReadProperties or InitProperties and go back
 * through WriteProperties; setters store a value, emit PropertyChanged and usually repaint. Every
 * repaint goes through PaintButtonState, which forces the checked face, does nothing until
 * m_ready, paints the face with GlossPaint for the style and then places picture and caption in
 * DrawIconWCaption. Hover entry and leave come from a SubclassHook on this widget's mouse-move and
 * leave messages. The mouse, key and focus handlers track m_hover, m_focus, m_pressedInside and
 * m_swallowClick to pick the face and decide when Click fires.
 */
#include "GlossButton.h"
#include "ControlReporter.h"
#include "DesignValues.h"

#include "GlossPaint.h"
#include "OleColor.h"
#include "SubclassHook.h"
#include "Twips.h"
#include "WindowShaping.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// A process-wide switch read by setUpHoverTracking. When it is false, no hook is installed, so the
// hook path never emits MouseEnter or MouseLeave.
bool g_leaveTracking = true;

// The highlight colour ReadProperties uses when the map lacks one, and the value WriteProperties
// treats as default and leaves out.
constexpr quint32 StoredHighLiteColor = 65280; // &HFF00


// A string is a file path loaded through loadPicture, which reports failures and yields a null
// image. An empty string, or any other type, means no picture.
QImage pictureFrom(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QImage: return v.value<QImage>();
    case QMetaType::QPixmap: return v.value<QPixmap>().toImage();
    case QMetaType::QString: return v.toString().isEmpty() ? QImage() : loadPicture(v.toString());
    default: return QImage();
    }
}

// The caption as shown: "&x" shows x, "&&" shows "&".
QString visibleCaption(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size())
                out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

// The picture's one-colour mask: opaque pixels; for pictures without alpha
// only their darker pixels, so a plain light background drops out.
QImage monoOf(const QImage& picture, const QColor& color, bool darkOnly)
{
    QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const bool hasAlpha = picture.hasAlphaChannel();
    const QRgb fill = color.rgb();
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            bool set = qAlpha(in[x]) >= 128;
            if (set && darkOnly && !hasAlpha)
                set = qGray(in[x]) < 192;
            if (set)
                o[x] = fill;
        }
    }
    return out;
}

} // namespace

GlossButton::GlossButton(QWidget* parent, const QString& name)
    : QWidget(parent)
{
    setObjectName(name);
    // Strong focus lets Enter work the button and lets the focus face appear.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // MouseMove is raised for every pointer move, buttons or not.
    setMouseTracking(true);
}

GlossButton::~GlossButton()
{
    // The hook's callback captures this, so it is detached before the widget goes away.
    if (m_hook)
        m_hook->UnsubclassAll();
}

GlossButton* GlossButton::fromDesign(QWidget* parent, const QString& name, const QVariantMap& design)
{
    auto* button = new GlossButton(parent, name);
    button->ReadProperties(design);
    return button;
}

void GlossButton::setLeaveTrackingAvailable(bool available)
{
    g_leaveTracking = available;
}

bool GlossButton::leaveTrackingAvailable()
{
    return g_leaveTracking;
}

void GlossButton::ReadProperties(const QVariantMap& map, bool designMode)
{
    // Keys match without regard to case. Absent keys take the defaults listed here: the
    // container's font, the object name as caption, and the current value for Checked.
    const DesignValues d(map);
    const QFont containerFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    m_enabled = d.boolean("Enabled", true);
    QWidget::setFont(d.has("Font") ? d.get("Font").value<QFont>() : containerFont);
    m_caption = d.has("Caption") ? d.get("Caption").toString() : objectName();
    m_captionHighLite = d.boolean("CaptionHighLite", false);
    m_captionHighLiteColor = d.color("CaptionHighLiteColor", StoredHighLiteColor);
    m_iconHighLite = d.boolean("IconHighLite", false);
    m_iconHighLiteColor = d.color("IconHighLiteColor", StoredHighLiteColor);
    m_foreColor = d.color("ForeColor", 0);
    m_picture = d.has("Picture") ? pictureFrom(d.get("Picture")) : QImage();
    m_pictureAlignment = d.integer("PictureAlignment", 0);
    m_style = d.integer("Style", 0);
    m_checked = d.boolean("Checked", m_checked);
    m_colorHover = d.color("ColorButtonHover", 0xFFC090);
    m_colorUp = d.color("ColorButtonUp", 0xE99950);
    m_colorDown = d.color("ColorButtonDown", 0xE99950);
    m_colorBright = d.color("ColorBright", 0xFFEDB0);
    m_borderBrightness = d.integer("BorderBrightness", 0);
    m_displayHand = d.boolean("DisplayHand", false);
    m_colorScheme = d.integer("ColorScheme", 0);

    applyPointer();
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, oleColor(m_foreColor));
    setPalette(pal);
    // Design mode never installs the hover hook.
    if (!designMode)
        setUpHoverTracking();
    m_ready = true;
    // Before the first show there is nothing to shape or paint; showEvent does both later.
    if (m_shown) {
        BuildButtonRegion();
        PaintButtonState(StateUp);
    }
}

void GlossButton::InitProperties(bool designMode)
{
    // Outside design mode, the button starts disabled and all four face colours are zero.
    m_enabled = designMode;
    QWidget::setFont(parentWidget() ? parentWidget()->font() : QApplication::font());
    m_caption = objectName();
    m_iconHighLite = false;
    m_iconHighLiteColor = 0;
    m_captionHighLite = false;
    m_captionHighLiteColor = 0;
    m_foreColor = 0;
    m_picture = QImage();
    m_pictureAlignment = 0;
    m_style = 0;
    m_checked = false;
    m_borderBrightness = 0;
    m_displayHand = false;
    m_colorScheme = 0;
    if (designMode) {
        m_colorHover = 0xFFC090;
        m_colorUp = 0xE99950;
        m_colorDown = 0xE99950;
        m_colorBright = 0xFFEDB0;
    } else {
        m_colorHover = m_colorUp = m_colorDown = m_colorBright = 0;
    }
    m_ready = true;
    if (m_shown) {
        BuildButtonRegion();
        PaintButtonState(StateUp);
    }
}

// Optional keys are written only when they differ from the defaults ReadProperties applies, so
// reading the map back restores the same state. The last eight keys are written unconditionally.
QVariantMap GlossButton::WriteProperties() const
{
    QVariantMap out;
    const QFont containerFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    if (!m_enabled)
        out.insert("Enabled", m_enabled);
    if (font() != containerFont)
        out.insert("Font", font());
    if (m_caption != objectName())
        out.insert("Caption", m_caption);
    if (m_iconHighLite)
        out.insert("IconHighLite", m_iconHighLite);
    if (m_iconHighLiteColor != StoredHighLiteColor)
        out.insert("IconHighLiteColor", m_iconHighLiteColor);
    if (m_captionHighLite)
        out.insert("CaptionHighLite", m_captionHighLite);
    if (m_captionHighLiteColor != StoredHighLiteColor)
        out.insert("CaptionHighLiteColor", m_captionHighLiteColor);
    if (m_foreColor != 0)
        out.insert("ForeColor", m_foreColor);
    if (!m_picture.isNull())
        out.insert("Picture", m_picture);
    if (m_pictureAlignment != 0)
        out.insert("PictureAlignment", m_pictureAlignment);
    if (m_style != 0)
        out.insert("Style", m_style);
    out.insert("Checked", m_checked);
    out.insert("ColorButtonHover", m_colorHover);
    out.insert("ColorButtonUp", m_colorUp);
    out.insert("ColorButtonDown", m_colorDown);
    out.insert("BorderBrightness", m_borderBrightness);
    out.insert("ColorBright", m_colorBright);
    out.insert("DisplayHand", m_displayHand);
    out.insert("ColorScheme", m_colorScheme);
    return out;
}

void GlossButton::announce(const QString& name)
{
    emit PropertyChanged(name);
}

bool GlossButton::Enabled() const
{
    const_cast<GlossButton*>(this)->update();
    return m_enabled;
}

void GlossButton::setEnabled(bool value)
{
    // A disable through QWidget::setEnabled is lifted here too.
    if (value && testAttribute(Qt::WA_ForceDisabled))
        QWidget::setEnabled(true);
    // m_enabled is the button's own flag and gates the mouse and key handlers. The
    // QWidget::setEnabled call above reaches changeEvent first, so Enabled can be announced twice.
    m_enabled = value;
    announce("Enabled");
    PaintButtonState(StateUp);
}

void GlossButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // QWidget::setEnabled on this button (not on a parent) sets the flag too.
    if (event->type() == QEvent::EnabledChange) {
        // m_forcedDisabled holds the last seen value of this widget's own disable flag. Only a
        // change in it rewrites m_enabled; a parent's change just repaints.
        const bool forced = testAttribute(Qt::WA_ForceDisabled);
        if (forced != m_forcedDisabled) {
            m_forcedDisabled = forced;
            m_enabled = !forced;
            announce("Enabled");
            PaintButtonState(StateUp);
        } else {
            // A parent locked or freed: the face follows what a click would do.
            PaintButtonState(StateUp);
        }
    }
}

QFont GlossButton::Font() const
{
    return font();
}

void GlossButton::setFont(const QFont& f)
{
    QWidget::setFont(f);
    announce("Font");
    PaintButtonState(StateUp);
}

void GlossButton::setFontSize(const QString& sizeText)
{
    bool ok = false;
    // Parsing in the C locale accepts "10.5" whatever the user's locale is. Non-numbers, NaN, zero
    // or negative sizes, and anything above 1000 are ignored without notice.
    const double size = QLocale::c().toDouble(sizeText.trimmed(), &ok);
    if (!ok || !(size > 0) || size > 1000)
        return;
    QFont f = font();
    f.setPointSizeF(size);
    setFont(f);
}

void GlossButton::setCaption(const QString& caption)
{
    m_caption = caption;
    announce("Caption");
    PaintButtonState(StateUp);
}

void GlossButton::setIconHighLite(bool value)
{
    // The highlight setters do not repaint; the new value shows on the next hover paint.
    m_iconHighLite = value;
    announce("IconHighLite");
}

void GlossButton::setIconHighLiteColor(quint32 color)
{
    m_iconHighLiteColor = color;
    announce("IconHighLiteColor");
}

void GlossButton::setCaptionHighLite(bool value)
{
    m_captionHighLite = value;
    announce("CaptionHighLite");
}

void GlossButton::setCaptionHighLiteColor(quint32 color)
{
    m_captionHighLiteColor = color;
    announce("CaptionHighLiteColor");
}

void GlossButton::setForeColor(quint32 color)
{
    m_foreColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, oleColor(color));
    setPalette(pal);
    announce("ForeColor");
    PaintButtonState(StateUp);
}

void GlossButton::setPicture(const QImage& picture)
{
    m_picture = picture;
    announce("Picture");
    PaintButtonState(StateUp);
}

void GlossButton::setPictureAlignment(int value)
{
    // Setting the same alignment again neither announces nor repaints.
    if (value == m_pictureAlignment)
        return;
    m_pictureAlignment = value;
    announce("PictureAlignment");
    PaintButtonState(StateUp);
}

void GlossButton::setStyle(int value)
{
    if (value == m_style)
        return;
    m_style = value;
    announce("Style");
    // The style decides whether the window is rounded, so the region and image are rebuilt before
    // painting.
    BuildButtonRegion();
    PaintButtonState(StateUp);
}

void GlossButton::setChecked(bool value)
{
    m_checked = value;
    // Unchecking returns to the hover face when the pointer is inside, otherwise to the up face.
    PaintButtonState(value ? StateChecked : (m_hover ? StateHover : StateUp));
    announce("Checked");
}

void GlossButton::resetSchemeForColour()
{
    // Any explicit colour drops the scheme to 0, announcing only when it actually changes.
    if (m_colorScheme != 0) {
        m_colorScheme = 0;
        announce("m_ColorScheme");
    }
}

void GlossButton::setColorButtonHover(quint32 color)
{
    resetSchemeForColour();
    m_colorHover = color;
    announce("m_ColorButtonHover");
    PaintButtonState(StateUp);
}

void GlossButton::setColorButtonUp(quint32 color)
{
    resetSchemeForColour();
    m_colorUp = color;
    announce("m_ColorButtonUp");
    PaintButtonState(StateUp);
}

void GlossButton::setColorButtonDown(quint32 color)
{
    resetSchemeForColour();
    m_colorDown = color;
    announce("m_ColorButtonDown");
    PaintButtonState(StateUp);
}

void GlossButton::setColorBright(quint32 color)
{
    resetSchemeForColour();
    m_colorBright = color;
    announce("m_ColorBright");
    PaintButtonState(StateUp);
}

void GlossButton::setBorderBrightness(int value)
{
    m_borderBrightness = ClampValue(value, -100, 100);
    announce("m_BorderBrightness");
    PaintButtonState(StateUp);
}

void GlossButton::setDisplayHand(bool value)
{
    m_displayHand = value;
}

void GlossButton::setDisabledKeepsBright(bool value)
{
    m_disabledKeepsBright = value;
    PaintButtonState(StateUp);
}

void GlossButton::setColorScheme(int value)
{
    struct Preset
    {
        quint32 up, hover, down, bright;
    };
    static const Preset presets[6] = {
        {0xD06720, 0xE99950, 0xA06710, 0xFFEDB0}, {0xD09060, 0xE06000, 0xA98050, 0xFFFAFA},
        {0x800000, 0xA00000, 0xF00000, 0xFF0000}, {0x80, 0xA0, 0xF0, 0xFF},
        {0x8000, 0xA000, 0xC000, 0xFF00},         {0x8080, 0xA0A0, 0xC0C0, 0xFFFF},
    };
    // Values 1 to 6 pick presets[value - 1]; for example, 3 uses the third row. Each colour setter
    // resets the scheme to 0, so the value is stored after them. Other values are stored with the
    // colours left unchanged.
    if (value >= 1 && value <= 6) {
        const Preset& p = presets[value - 1];
        setColorButtonUp(p.up);
        setColorButtonHover(p.hover);
        setColorButtonDown(p.down);
        setColorBright(p.bright);
    }
    m_colorScheme = value;
    announce("m_ColorScheme");
    PaintButtonState(StateUp);
}

quint32 GlossButton::BlendColors(quint32 color1, quint32 color2, int& percentage)
{
    return GlossPaint::blendColors(color1, color2, percentage);
}

void GlossButton::GetRGB(int& r, int& g, int& b, quint32 color)
{
    const QColor c = oleColor(color);
    r = c.red();
    g = c.green();
    b = c.blue();
}

// Bounds are inclusive: 150 within −100..100 gives 100, and −100 stays −100.
int GlossButton::ClampValue(int value, int low, int high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

void GlossButton::BuildButtonRegion()
{
    const int W = width();
    const int H = height();
    m_inner.clear();
    // Styles 2 to 7 are rounded. The radius comes from GlossPaint, is kept at least 1, shapes the
    // window, and builds m_inner for the area inset by one pixel. Other styles drop any mask.
    if (m_style >= 2 && m_style <= 7) {
        const int r = GlossPaint::cornerRadius(m_style, W, H, m_radius);
        m_radius = r < 1 ? 1 : r;
        applyWindowRegion(this, GlossPaint::CreateRoundedRegion(0, 0, W, H, m_radius));
        m_inner = GlossPaint::roundedMap(W, H, 1, 1, W - 2, H - 2, m_radius);
    } else {
        clearMask();
    }
    // The image is reset to white, so callers repaint through PaintButtonState afterwards.
    if (W > 0 && H > 0) {
        m_image = QImage(W, H, QImage::Format_RGB32);
        m_image.fill(QColor(255, 255, 255));
    } else {
        m_image = QImage();
    }
    update();
}

void GlossButton::ensureImage()
{
    if (m_image.size() != size()) {
        if (width() > 0 && height() > 0) {
            m_image = QImage(width(), height(), QImage::Format_RGB32);
            m_image.fill(QColor(255, 255, 255));
        } else {
            m_image = QImage();
        }
    }
    const size_t need = size_t(std::max(width(), 0)) * size_t(std::max(height(), 0));
    // For a rounded style, m_inner is rebuilt whenever its entry count no longer matches the pixel
    // count. An 80×24 button needs 1920 entries.
    if (m_style >= 2 && m_style <= 7 && m_inner.size() != need)
        m_inner = GlossPaint::roundedMap(width(), height(), 1, 1, width() - 2, height() - 2,
                                         std::max(m_radius, 1));
}

void GlossButton::paintFace(QImage& target, int state) const
{
    GlossPaint::Face face;
    face.W = width();
    face.H = height();
    face.r = m_radius;
    face.state = state;
    face.up = m_colorUp;
    face.hover = m_colorHover;
    face.down = m_colorDown;
    face.bright = m_colorBright;
    face.borderBrightness = m_borderBrightness;
    face.enabled = looksEnabled();
    face.disabledKeepsBright = m_disabledKeepsBright;
    face.inner = &m_inner;
    // The container's background colour is passed to GlossPaint as the face background; without a
    // parent, none is passed.
    if (QWidget* container = parentWidget()) {
        face.hasBackground = true;
        face.background = toOleColor(container->palette().color(container->backgroundRole()));
    } else {
        face.hasBackground = false;
    }
    switch (m_style) {
    case 0: GlossPaint::PaintLightStyle(target, face); break;
    case 1: GlossPaint::PaintFlatStyle(target, face); break;
    case 6: GlossPaint::PaintGradientStyle(target, face); break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 7: GlossPaint::PaintGlossStyle(target, face, m_style); break;
    // Any other style paints no face, leaving the image as it was.
    default: break;
    }
}

void GlossButton::PaintButtonState(int& state)
{
    // The checked face overrides the requested one and is written back to the caller's variable.
    if (m_checked)
        state = StateChecked;
    if (!m_ready)
        return;
    ensureImage();
    // The state is recorded even when there is no image to paint.
    m_lastState = state;
    if (m_image.isNull())
        return;
    paintFace(m_image, state);
    DrawIconWCaption(state);
}

void GlossButton::DrawIconWCaption(int state)
{
    if (m_image.isNull()) {
        update();
        return;
    }
    const int pw = m_picture.isNull() ? 0 : m_picture.width();
    const int ph = m_picture.isNull() ? 0 : m_picture.height();
    const QString shown = visibleCaption(m_caption);
    const QFontMetrics fm(font());
    const int tw = m_caption.isEmpty() ? 0 : fm.horizontalAdvance(shown);
    const int th = m_caption.isEmpty() ? 0 : fm.height();
    const int SW = width();
    const int SH = height();
    const int r = m_radius;

    int px = 0, py = 0, cx = 0, cy = 0;
    // Example for alignment 0 with a 100×40 button, a 16×16 picture and 30×14 text: px = 84/2 + 1
    // = 43, py = 10/2 + 1 = 6, cx = |50 − 15| = 35, cy = |20 + 8 − 7| = 21, so the picture sits
    // above the caption. Alignment 1 puts the caption above the picture. Alignments 2 and 3 pin
    // the picture left or right, inset by the radius or 8 px. Any other value draws both at the
    // origin.
    switch (m_pictureAlignment) {
    case 0:
        px = (SW - pw) / 2 + 1;
        py = (SH - (ph + th)) / 2 + 1;
        cx = std::abs(SW / 2 - tw / 2);
        cy = std::abs(SH / 2 + ph / 2 - th / 2);
        break;
    case 1:
        px = (SW - pw) / 2;
        py = (SH - (ph - th)) / 2 + 1;
        cx = std::abs(SW / 2 - tw / 2);
        cy = std::abs(SH / 2 - (ph + th) / 2);
        break;
    case 2:
        px = r == 0 ? 8 : r;
        py = (SH - ph) / 2 + 1;
        cx = std::abs(SW / 2 - tw / 2);
        cy = std::abs(SH / 2 - th / 2);
        break;
    case 3:
        px = r == 0 ? SW - 8 - pw : SW - r - pw;
        py = (SH - ph) / 2 + 1;
        cx = std::abs(SW / 2 - tw / 2);
        cy = std::abs(SH / 2 - th / 2);
        break;
    default: break;
    }
    // The pressed face shifts picture and caption one pixel right and down.
    if (state == StatePressed) {
        ++px;
        ++py;
        ++cx;
        ++cy;
    }

    QPainter p(&m_image);
    p.setFont(font());
    if (!m_caption.isEmpty()) {
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
        // The box is widened by four average character widths plus 4, and given 2 px of extra
        // height, so the drawn text is not clipped.
        const QRect box(cx, cy, std::max(tw, 1) + 4 * fm.averageCharWidth() + 4, th + 2);
        // The disabled look draws the highlight copy offset by one pixel, with the shadow copy
        // over it.
        if (!looksEnabled()) {
            p.setPen(oleColor(SysColor::ButtonHighlight));
            p.drawText(box.translated(1, 1), flags, m_caption);
            p.setPen(oleColor(SysColor::ButtonShadow));
            p.drawText(box, flags, m_caption);
        } else {
            const quint32 color = (state == StateHover && m_captionHighLite) ? m_captionHighLiteColor
                                                                              : m_foreColor;
            p.setPen(oleColor(color));
            p.drawText(box, flags, m_caption);
        }
    }
    if (!m_picture.isNull()) {
        if (!looksEnabled()) {
            p.drawImage(px + 1, py + 1, monoOf(m_picture, oleColor(SysColor::ButtonHighlight), true));
            p.drawImage(px, py, monoOf(m_picture, oleColor(SysColor::ButtonShadow), true));
        } else if (state == StateHover && m_iconHighLite) {
            p.drawImage(px, py, monoOf(m_picture, oleColor(m_iconHighLiteColor), false));
        } else {
            p.drawImage(px, py, m_picture);
        }
    }
    p.end();
    update();
}

void GlossButton::applyPointer()
{
    setCursor(m_displayHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GlossButton::setUpHoverTracking()
{
    // The hook is installed once. A failed subclass leaves it unarmed, so a later call tries
    // again.
    if (m_hoverArmed || !g_leaveTracking)
        return;
    if (!m_hook)
        m_hook = std::make_unique<SubclassHook>(QStringLiteral("GlossButton"));
    const bool ok = m_hook->sc_Subclass(
        this, 0,
        [this](bool before, bool& handled, qintptr& result, QWidget* window, quint32 message,
               QEvent* event, qintptr& user) {
            onHookedMessage(before, handled, result, window, message, event, user);
        });
    if (!ok)
        return;
    m_hook->AddHookMessages(this, WindowMessage::MouseMove, SubclassHook::After);
    m_hook->AddHookMessages(this, WindowMessage::MouseLeave, SubclassHook::After);
    m_hoverArmed = true;
}

void GlossButton::startLeaveTracking()
{
    // Qt reports every leave; keep to one report per request.
    if (m_hoverArmed)
        m_leaveRequested = true;
}

void GlossButton::onHookedMessage(bool before, bool&, qintptr&, QWidget*, quint32 message,
                                  QEvent* event, qintptr&)
{
    if (before)
        return;
    if (message == WindowMessage::MouseMove) {
        // Entry is reported only once until pointerLeft clears m_hover, and not while
        // mouseKeyState reports 1.
        if (mouseKeyState(event) == 1 || m_hover)
            return;
        const auto* me = static_cast<QMouseEvent*>(event);
        const int x = qRound(me->position().x());
        const int y = qRound(me->position().y());
        // The bounds are strict: on an 80-pixel-wide button, x = 0 and x = 80 do not count as
        // inside.
        if (x > 0 && x < width() && y > 0 && y < height()) {
            m_hover = true;
            startLeaveTracking();
            emit MouseEnter();
            PaintButtonState(StateHover);
        }
    } else if (message == WindowMessage::MouseLeave) {
        if (!m_leaveRequested)
            return;
        m_leaveRequested = false;
        pointerLeft();
    }
}

void GlossButton::pointerLeft()
{
    m_hover = false;
    emit MouseLeave();
    // A checked button keeps its checked face when the pointer leaves.
    if (!m_checked)
        PaintButtonState(m_focus ? StateFocused : StateUp);
}

void GlossButton::pressHandling(short button, short shift, float x, float y)
{
    // A press sets the button's own focus flag, which releaseHandling and pointerLeft use to pick
    // the face.
    m_focus = true;
    PaintButtonState(StatePressed);
    emit MouseDown(button, shift, x, y);
}

void GlossButton::releaseHandling(short button, short shift, float x, float y)
{
    // With neither hover nor focus set, the pressed face stays until something else repaints.
    if (!m_checked) {
        if (m_hover)
            PaintButtonState(StateHover);
        else if (m_focus)
            PaintButtonState(StateFocused);
    }
    emit MouseUp(button, shift, x, y);
}

void GlossButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Before the first ready paint, the widget shows plain white.
    if (m_image.isNull() || !m_ready) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    p.drawImage(0, 0, m_image);
}

void GlossButton::resizeEvent(QResizeEvent*)
{
    BuildButtonRegion();
    PaintButtonState(StateUp);
}

void GlossButton::showEvent(QShowEvent*)
{
    // Only the first show shapes and paints; later size changes go through resizeEvent.
    if (m_shown)
        return;
    m_shown = true;
    BuildButtonRegion();
    PaintButtonState(StateUp);
}

void GlossButton::mousePressEvent(QMouseEvent* event)
{
    // Cleared on every press, so a single click after a double-click fires Click again.
    m_swallowClick = false;
    if (!m_enabled)
        return;
    m_pressedInside = true;
    pressHandling(buttonCode(event->button()), shiftCode(event->modifiers()),
                  float(event->position().x()), float(event->position().y()));
}

void GlossButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_enabled) {
        m_pressedInside = false;
        return;
    }
    releaseHandling(buttonCode(event->button()), shiftCode(event->modifiers()),
                    float(event->position().x()), float(event->position().y()));
    // Click needs the left button, a press that began on this button, no swallowing, and a release
    // inside the rectangle. The flags survive while other buttons are still held.
    const bool click = event->button() == Qt::LeftButton && m_pressedInside && !m_swallowClick
        && rect().contains(event->position().toPoint());
    if (event->buttons() == Qt::NoButton) {
        m_pressedInside = false;
        m_swallowClick = false;
    }
    if (click)
        emit Click();
}

void GlossButton::mouseDoubleClickEvent(QMouseEvent*)
{
    if (!m_enabled)
        return;
    // The release that follows raises MouseUp but no second Click.
    m_swallowClick = true;
    // Qt sends press, release, double-click, release. Marking this sequence swallowed suppresses
    // the Click on the final release.
    m_pressedInside = true;
    PaintButtonState(StatePressed);
    emit DblClick();
}

void GlossButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_enabled)
        return;
    const float x = float(event->position().x());
    const float y = float(event->position().y());
    emit MouseMove(buttonsCode(event->buttons()), shiftCode(event->modifiers()), x, y);
    // Dragging outside with only the left button held clears hover and restores the up face. x
    // equal to width() still counts as inside here.
    if (event->buttons() == Qt::LeftButton
        && (x < 0 || x > width() || y < 0 || y > height())) {
        m_hover = false;
        PaintButtonState(StateUp);
    }
}

void GlossButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        // Other keys are ignored so they propagate to the parent.
        event->ignore();
        return;
    }
    // Enter raises MouseDown and MouseUp as a left press at (0,0), but no Click.
    if (m_enabled)
        pressHandling(1, 0, 0, 0);
}

void GlossButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->ignore();
        return;
    }
    // Auto-repeat releases are skipped, while the repeated presses each raise MouseDown again.
    if (m_enabled && !event->isAutoRepeat())
        releaseHandling(1, 0, 0, 0);
}

void GlossButton::focusInEvent(QFocusEvent*)
{
    m_focus = true;
    // When the pointer is over the button, the hover face wins over the focus face.
    if (m_enabled && !m_checked && !m_hover)
        PaintButtonState(StateFocused);
}

void GlossButton::focusOutEvent(QFocusEvent*)
{
    m_focus = false;
    if (m_enabled && !m_checked)
        PaintButtonState(StateUp);
}
