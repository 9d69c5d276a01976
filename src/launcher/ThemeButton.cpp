/*
 * A themed push-button widget: its look state lives in m_f, and each repaint hands that state, an
 * off-screen surface and the cached icon to PaintFrame, after which paintEvent copies the surface
 * to the screen. Each property setter stores its value, emits PropertyChanged and repaints.
 * ReadProperties and InitProperties set every property, then start or stop a 50 ms timer that
 * polls the pointer through PointerProbe; hover, MouseEnters and MouseLeaves come only from that
 * poll. Mouse and key events are re-emitted as signals with numeric codes, and Click comes from a
 * left press and release inside the button or from a first Enter press. WriteProperties keeps only
 * values that differ from their defaults.
 */
#include "ThemeButton.h"

#include "Themes.h"
#include "controls/DesignValues.h"
#include "controls/OleColor.h"
#include "shell/MessageService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVersionNumber>

// --- pointer probe ----------------------------------------------------------

namespace {

// Default probe: the real cursor position in global coordinates and the widget under it.
class ScreenPointer : public PointerProbe
{
public:
    QPoint position() override { return QCursor::pos(); }
    QWidget* widgetAt(const QPoint& global) override { return QApplication::widgetAt(global); }
};

// Null selects the screen probe; setCurrent stores the pointer without taking ownership, so a
// probe set there must outlive its use, and passing null restores the default.
PointerProbe* g_probe = nullptr;

// Stored defaults.
constexpr quint32 kDisableColorDefault = 0xD4D4D4;   // RGB(212,212,212)
constexpr quint32 kEffectColorDefault = 0xC8C8C8;    // RGB(200,200,200)

} // namespace

PointerProbe& PointerProbe::current()
{
    static ScreenPointer screen;
    return g_probe ? *g_probe : screen;
}

void PointerProbe::setCurrent(PointerProbe* probe) { g_probe = probe; }

// Letters and digits keep their Qt value, which equals the ASCII code of the upper-case letter or
// digit (Key_A gives 65); F1 to F12 give 112 to 123, so F5 gives 116; any key not listed gives 0.
short keyCodeOf(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return short(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return short(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Space: return 32;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

// --- construction and stored form -------------------------------------------

ThemeButton::ThemeButton(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    // StrongFocus takes focus by tab and by click; mouse tracking lets MouseMove fire with no
    // button held; the opaque-paint flag holds because paintEvent covers the whole widget with the
    // surface image.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 134);   // the design size, 3000 x 2010 twips
    m_surface.resize(size());
    // The poll is created stopped; startPoll, called at the end of ReadProperties and
    // InitProperties, decides whether it runs.
    m_tmrCheck = new QTimer(this);
    m_tmrCheck->setInterval(50);
    connect(m_tmrCheck, &QTimer::timeout, this, &ThemeButton::tmrCheck_Timer);
}

ThemeButton::~ThemeButton()
{
    m_tmrCheck->stop();
    m_f.IsPressed = m_f.IsMouseOver = m_f.HasFocus = false;
}

// Default font: the parent's font, or the application font when there is no parent;
// WriteProperties compares against the same value, so a font equal to it is not stored.
static QFont containerFont(const QWidget* w)
{
    return w->parentWidget() ? w->parentWidget()->font() : QApplication::font();
}

void ThemeButton::ReadProperties(const QVariantMap& stored, bool designMode)
{
    // Every setter below emits PropertyChanged and repaints, so reading fires one signal per
    // property.
    const DesignValues v(stored);
    setCaption(v.has("Caption") ? v.get("Caption").toString() : QString());
    setIconSource(v.has("IconSource") ? v.get("IconSource").toString() : QString());
    setCaptionDisableColor(v.color("CaptionDisableColor", kDisableColorDefault));
    setCaptionEffectColor(v.color("CaptionEffectColor", kEffectColorDefault));
    setCaptionEffect(qint32(v.integer("CaptionEffect", 1)));
    setCaptionOffsetY(qint16(v.integer("CaptionOffsetY", 0)));
    setCaptionOffsetX(qint16(v.integer("CaptionOffsetX", 0)));
    setShadowOffsetY(qint16(v.integer("ShadowOffsetY", 2)));
    setShadowOffsetX(qint16(v.integer("ShadowOffsetX", 2)));
    setForeColor(v.color("ForeColor", 0));
    setTheme(qint32(v.integer("Theme", 1)));
    setFocusDottedRect(v.boolean("FocusDottedRect", true));
    setEnabled(v.boolean("Enabled", true));
    setFont(v.has("Font") ? v.get("Font").value<QFont>() : containerFont(this));
    // setIcon checks the length of IconSource, so IconSource has to be set before it, as it is
    // above.
    setIcon(v.boolean("Icon", false));
    setRoundedValue(qint32(v.integer("RoundedValue", 5)));
    // An out-of-range stored value shows a message box and becomes 100.
    setTransparencyICO(int(v.integer("TransparencyICO", 100)));
    setCaptionAlignment(qint32(v.integer("CaptionAlignment", 5)));
    setIconAlignment(qint32(v.integer("IconAlignment", 1)));
    startPoll(designMode);
}

void ThemeButton::InitProperties(bool designMode)
{
    setCaption(objectName());
    setIconSource(QString());
    setForeColor(0);
    setTheme(1);
    setFocusDottedRect(true);
    setEnabled(true);
    setFont(containerFont(this));
    setIcon(false);
    setRoundedValue(5);
    setTransparencyICO(100);
    setCaptionAlignment(5);
    setCaptionOffsetX(0);
    setCaptionOffsetY(0);
    setShadowOffsetX(2);
    setShadowOffsetY(2);
    setCaptionEffectColor(0xFFFFFF);
    setCaptionEffect(1);
    setIconAlignment(1);
    setCaptionDisableColor(kDisableColorDefault);
    startPoll(designMode);
}

QVariantMap ThemeButton::WriteProperties() const
{
    QVariantMap out;
    // Adds a key only when the value differs from its default, so defaults are left out of the
    // stored form.
    auto put = [&out](const char* key, const QVariant& value, const QVariant& def) {
        if (value != def)
            out.insert(QString::fromLatin1(key), value);
    };
    put("Caption", m_f.Caption, QString());
    put("IconSource", m_f.IconSource, QString());
    put("ForeColor", m_f.ForeColor, quint32(0));
    put("CaptionDisableColor", m_f.CaptionDisableColor, kDisableColorDefault);
    put("CaptionEffectColor", m_f.CaptionEffectColor, kEffectColorDefault);
    put("CaptionEffect", m_f.CaptionEffect, qint32(1));
    put("CaptionOffsetX", m_f.CaptionOffsetX, qint16(0));
    put("CaptionOffsetY", m_f.CaptionOffsetY, qint16(0));
    put("ShadowOffsetX", m_f.ShadowOffsetX, qint16(2));
    put("ShadowOffsetY", m_f.ShadowOffsetY, qint16(2));
    put("Theme", m_f.Theme, qint32(1));
    put("FocusDottedRect", m_f.FocusDottedRect, true);
    put("Enabled", m_f.Enabled, true);
    put("Font", m_f.Font, containerFont(this));
    put("Icon", m_f.Icon, false);
    put("RoundedValue", m_f.RoundedValue, qint32(5));
    put("TransparencyICO", int(m_f.TransparencyICO), 100);
    put("CaptionAlignment", m_f.CaptionAlignment, qint32(5));
    put("IconAlignment", m_f.IconAlignment, qint32(1));
    return out;
}

void ThemeButton::startPoll(bool designMode)
{
    // In design mode the poll stays off, so no hover look and no enter or leave signals occur
    // there.
    if (designMode)
        m_tmrCheck->stop();
    else
        m_tmrCheck->start();
}

bool ThemeButton::hoverPollRunning() const { return m_tmrCheck->isActive(); }

// --- property writers ---------------------------------------------------------

void ThemeButton::changed(const char* name)
{
    // Every setter ends here: the signal goes out before the repaint.
    emit PropertyChanged(QString::fromLatin1(name));
    PaintButton();
}

void ThemeButton::setCaptionAlignment(qint32 value)
{
    m_f.CaptionAlignment = value;
    // Changing the alignment resets both caption offsets to 0 without emitting their own change
    // signals.
    m_f.CaptionOffsetX = 0;
    m_f.CaptionOffsetY = 0;
    changed("CaptionAlignment");
}

void ThemeButton::setIconAlignment(qint32 value) { m_f.IconAlignment = value; changed("IconAlignment"); }
void ThemeButton::setCaption(const QString& value) { m_f.Caption = value; changed("Caption"); }

void ThemeButton::setIconSource(const QString& value)
{
    m_f.IconSource = value;
    // Drops the cached icon so the next paint with Icon on loads the new source.
    m_icon.invalidate();
    changed("IconSource");
}

void ThemeButton::setForeColor(quint32 value) { m_f.ForeColor = value; changed("ForeColor"); }

void ThemeButton::setCaptionDisableColor(quint32 value)
{
    m_f.CaptionDisableColor = value;
    changed("CaptionDisableColor");
}

void ThemeButton::setCaptionEffectColor(quint32 value)
{
    m_f.CaptionEffectColor = value;
    changed("CaptionEffectColor");
}

void ThemeButton::setCaptionEffect(qint32 value) { m_f.CaptionEffect = value; changed("CaptionEffect"); }
void ThemeButton::setCaptionOffsetX(qint16 value) { m_f.CaptionOffsetX = value; changed("CaptionOffsetX"); }
void ThemeButton::setCaptionOffsetY(qint16 value) { m_f.CaptionOffsetY = value; changed("CaptionOffsetY"); }
void ThemeButton::setShadowOffsetX(qint16 value) { m_f.ShadowOffsetX = value; changed("ShadowOffsetX"); }
void ThemeButton::setShadowOffsetY(qint16 value) { m_f.ShadowOffsetY = value; changed("ShadowOffsetY"); }

void ThemeButton::setTheme(qint32 value)
{
    quint32 colour = 0;
    // While disabled, a theme may supply its own disabled caption colour, which replaces the
    // current one; when themeDisabledCaptionColour returns false the colour is kept.
    if (!m_f.Enabled && themeDisabledCaptionColour(value, colour))
        m_f.CaptionDisableColor = colour;
    m_f.Theme = value;
    changed("Theme");
}

void ThemeButton::setFocusDottedRect(bool value)
{
    m_f.FocusDottedRect = value;
    changed("FocusDottedRect");
}

void ThemeButton::setEnabled(bool value) { m_f.Enabled = value; changed("Enabled"); }

void ThemeButton::setFont(const QFont& value)
{
    m_f.Font = value;
    // FontSet records that a font was set; the surface gets the font too, so captions drawn on it
    // use it.
    m_f.FontSet = true;
    m_surface.setFont(value);
    changed("Font");
}

QString ThemeButton::iconMessageTitle()
{
    // Missing version parts read as 0.
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("Theme Button 2007 Ver.%1.%2.%3.")
        .arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

QString ThemeButton::iconMessageText(const QString& source)
{
    const QString nl = QStringLiteral("\r\n");
    // An empty source and a rejected non-empty one get different first lines; the extension list
    // and the example follow in both.
    QString text = source.isEmpty()
        ? QStringLiteral("Null Value!") + nl + nl + QStringLiteral("Plaese Enter Icon Image Source in IconSource.")
        : QStringLiteral("Incorrect Source!") + nl + nl + QStringLiteral("Plaese Enter Correct Source in IconSource.");
    text += nl + QStringLiteral("Icon Image Extention is: ") + nl
        + QStringLiteral("*.bmp / *.gif / *.jpg / *.ico / *.png / *.wmf / *.emf / *.cur / *.jpeg") + nl
        + nl + QStringLiteral("For Example:") + nl + QStringLiteral("C:\\My Pic.bmp");
    return text;
}

void ThemeButton::setIcon(bool value)
{
    // A source shorter than 8 characters, such as a.bmp, is rejected with a message and Icon is
    // forced off; the change signal and repaint still happen.
    if (value && m_f.IconSource.size() < 8) {
        MsgBox(iconMessageText(m_f.IconSource), MessageService::Ok, MessageService::NoIcon,
               iconMessageTitle(), this);
        m_f.Icon = false;
    } else {
        m_f.Icon = value;
        if (value)
            m_icon.invalidate();   // read the file afresh once
    }
    changed("Icon");
}

void ThemeButton::setTransparencyICO(int value)
{
    // Accepts 0 to 100; anything else, such as 150, shows a message titled with the executable's
    // base name and stores 100.
    if (value < 0 || value > 100) {
        MsgBox(QStringLiteral("Please Enter Between 0 TO 100 Value"), MessageService::Ok,
               MessageService::Critical,
               QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), this);
        value = 100;
    }
    m_f.TransparencyICO = quint8(value);
    changed("TransparencyICO");
}

void ThemeButton::setRoundedValue(qint32 value)
{
    m_f.RoundedValue = value;
    // The mask is rebuilt before the repaint so the new corner rounding takes effect at once.
    updateRegion();
    changed("RoundedValue");
}

void ThemeButton::DrawGradientFourColour(PaintSurface& target, int left, int top, int Width,
                                         int Height, quint32 TopLeftColour,
                                         quint32 TopRightColour, quint32 BottomLeftColour,
                                         quint32 BottomRightColour)
{
    ::DrawGradientFourColour(target, left, top, Width, Height, TopLeftColour, TopRightColour,
                             BottomLeftColour, BottomRightColour);
}

// --- painting ---------------------------------------------------------------

void ThemeButton::PaintButton()
{
    ++m_paints;
    // A size change that resizeEvent has not yet handled resizes the surface and mask first.
    if (m_surface.image().size() != size())
        resizeSurface();
    if (m_f.Icon)
        m_icon.ensureLoaded(m_f.IconSource);
    PaintFrame(m_f, m_surface, &m_icon).PaintButton();
    // Marks the surface current so the paintEvent that update() schedules copies it without
    // drawing again.
    m_fresh = true;
    update();
}

void ThemeButton::updateRegion()
{
    // The widget is masked to the rounded shape from buttonRegion, so Qt shows it and delivers
    // mouse input to it only inside that shape.
    setMask(PaintFrame::buttonRegion(width(), height(), m_f.RoundedValue));
}

void ThemeButton::paintEvent(QPaintEvent*)
{
    if (m_surface.image().size() != size())
        resizeSurface();
    if (!m_fresh) {
        // A repaint the platform asked for: clear, then draw afresh.
        m_surface.clear();
        if (m_f.Icon)
            m_icon.ensureLoaded(m_f.IconSource);
        PaintFrame(m_f, m_surface, &m_icon).PaintButton();
    }
    // Cleared so the next paint event that no PaintButton preceded redraws.
    m_fresh = false;
    QPainter p(this);
    p.drawImage(0, 0, m_surface.image());
}

void ThemeButton::resizeSurface()
{
    m_surface.resize(size());
    updateRegion();
}

void ThemeButton::resizeEvent(QResizeEvent*)
{
    resizeSurface();
    PaintButton();
}

// --- hover poll -------------------------------------------------------------

void ThemeButton::tmrCheck_Timer()
{
    // A disabled button keeps whatever hover state it had and polls nothing.
    if (!m_f.Enabled)
        return;
    // The timer is stopped while this tick paints and emits, and restarted afterwards only if it
    // was running when the tick began.
    const bool running = m_tmrCheck->isActive();
    m_tmrCheck->stop();
    PointerProbe& probe = PointerProbe::current();
    m_pointer = probe.position();
    // Hover means the widget under the pointer is this button itself, so a child or another widget
    // on top counts as outside; each change repaints before its signal, which carries the probe's
    // position.
    const bool overMe = probe.widgetAt(m_pointer) == this;
    if (m_f.IsMouseOver && !overMe) {
        m_f.IsMouseOver = false;
        PaintButton();
        emit MouseLeaves(m_pointer.x(), m_pointer.y());
    } else if (!m_f.IsMouseOver && overMe) {
        m_f.IsMouseOver = true;
        PaintButton();
        emit MouseEnters(m_pointer.x(), m_pointer.y());
    }
    if (running)
        m_tmrCheck->start();
}

// --- input ------------------------------------------------------------------

bool ThemeButton::insideButton(const QPoint& local) const
{
    // An empty mask means none is set, so the whole rectangle counts.
    if (!rect().contains(local))
        return false;
    return mask().isEmpty() || mask().contains(local);
}

void ThemeButton::mousePressEvent(QMouseEvent* event)
{
    // Accepted even when disabled, so the event does not pass on to the parent.
    event->accept();
    if (!m_f.Enabled)
        return;
    short button = buttonCode(event->button());
    short shift = shiftCode(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    // Every press clears the double-click flag, so only the release right after a double-click is
    // affected.
    m_afterDoubleClick = false;
    emit MouseDown(button, shift, x, y);
    if (event->button() == Qt::LeftButton)
        m_pressedInside = true;
    if (button == 1) {
        m_f.IsPressed = true;
        PaintButton();
    }
}

void ThemeButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_f.Enabled)
        return;
    short button = buttonCode(event->button());
    short shift = shiftCode(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseUp(button, shift, x, y);
    if (button == 1) {
        m_f.IsPressed = false;
        PaintButton();
    }
    // A click: the left button pressed and let go over the button. The
    // release that ends a double-click raises none (its first click did).
    const bool click = event->button() == Qt::LeftButton && m_pressedInside
        && !m_afterDoubleClick && insideButton(event->position().toPoint());
    // Trace of a double-click: press, release (Click), double-click event (flag set, pressedInside
    // cleared), release (no Click); both flags are reset here after each left release.
    if (event->button() == Qt::LeftButton) {
        m_pressedInside = false;
        m_afterDoubleClick = false;
    }
    // Enabled is checked again because slots connected to MouseUp may have disabled the button.
    if (click && m_f.Enabled)
        emit Click();
}

void ThemeButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_f.Enabled)
        return;
    // DoubleClick goes out for any button, but only the left one suppresses the Click of the
    // release that follows.
    if (event->button() == Qt::LeftButton) {
        m_afterDoubleClick = true;
        m_pressedInside = false;
    }
    emit DoubleClick();
}

void ThemeButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_f.Enabled)
        return;
    short buttons = buttonsCode(event->buttons());
    short shift = shiftCode(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseMove(buttons, shift, x, y);
}

void ThemeButton::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (!m_f.Enabled)
        return;
    short keyCode = keyCodeOf(event->key());
    short shift = shiftCode(event->modifiers());
    emit KeyDown(keyCode, shift);
    // Space shows the pressed look once; repeats find IsPressed already set and skip the repaint.
    if (keyCode == 32 && !m_f.IsPressed) {
        m_f.IsPressed = true;
        PaintButton();
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = event->text();
    // KeyPress is raised only for Enter or for text whose first character is Latin-1 (code 255 or
    // less); Enter always gives 13.
    if (!enter && (text.isEmpty() || text.at(0).unicode() > 255))
        return;
    short keyAscii = enter ? 13 : short(text.at(0).unicode());
    emit KeyPress(keyAscii);
    // A held Enter repeats its key press; only the first one clicks. Not
    // every repeat is marked as one: a server without detectable repeats
    // sends release/press pairs of one time, which a busy client may read
    // apart, and a server with them sends presses without releases.
    const bool enterHeld = enter
        && (m_enterDown || (event->timestamp() != 0 && event->timestamp() == m_enterReleaseTime));
    // Set after enterHeld is computed, so the first press still sees it clear.
    if (enter)
        m_enterDown = true;
    // Enabled is checked again since slots of KeyDown or KeyPress may have disabled the button.
    if (keyAscii == 13 && !event->isAutoRepeat() && !enterHeld && m_f.Enabled)
        emit Click();
}

void ThemeButton::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    // Enter's state is updated before the Enabled check, so a disabled button still sees the
    // release; the stored timestamp lets a later press with the same time be taken as a repeat.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_enterDown = false;
        m_enterReleaseTime = event->timestamp();
    }
    // Only a real release raises KeyUp; auto-repeat releases are skipped.
    if (!m_f.Enabled || event->isAutoRepeat())
        return;
    short keyCode = keyCodeOf(event->key());
    short shift = shiftCode(event->modifiers());
    emit KeyUp(keyCode, shift);
    if (keyCode == 32) {
        m_f.IsPressed = false;
        PaintButton();
    }
}

void ThemeButton::focusInEvent(QFocusEvent*)
{
    if (!m_f.Enabled)
        return;
    m_f.HasFocus = true;
    PaintButton();
}

void ThemeButton::focusOutEvent(QFocusEvent*)
{
    // Enter's release now goes elsewhere: the next press here is a new one.
    m_enterDown = false;
    if (!m_f.Enabled)
        return;
    m_f.HasFocus = false;
    PaintButton();
}
