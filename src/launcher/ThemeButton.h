#pragma once
// ThemeButton: the large owner-drawn push button of launchpad, painted in one
// of the themes (Themes.h) with an optional icon and a caption effect.
//
// Making one: `new ThemeButton(parent, name)` then either ReadProperties(the
// window's stored design; a missing key takes its stored default) or
// InitProperties() (a newly placed button). Both run every value through
// its writer, as a designer would, and then start the 50 ms hover poll
// unless designMode.
//
// Enabled is the button's own flag: the widget stays enabled, takes the
// focus and gets input, which the handlers ignore while the flag is false.
// Every property write announces itself through PropertyChanged(name) and
// repaints at once into the button's persistent image.

#include "PaintFrame.h"
#include "PaintSurface.h"

#include <QFont>
#include <QPoint>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QTimer;

// Where the pointer is and which widget lies under it; the hover poll asks
// this, so tests can move a pretend pointer.
class PointerProbe
{
public:
    virtual ~PointerProbe() = default;
    virtual QPoint position() = 0;                       // screen pixels
    virtual QWidget* widgetAt(const QPoint& global) = 0;  // topmost, masks respected

    // The probe every button uses; nullptr restores the real pointer.
    static PointerProbe& current();
    static void setCurrent(PointerProbe* probe);
};

class ThemeButton : public QWidget
{
    Q_OBJECT
public:
    explicit ThemeButton(QWidget* parent = nullptr, const QString& name = QString());
    ~ThemeButton() override;

    void ReadProperties(const QVariantMap& stored, bool designMode = false);
    void InitProperties(bool designMode = false);
    // The stored form: only keys whose value differs from the stored default.
    QVariantMap WriteProperties() const;

    // Properties.
    qint32 CaptionAlignment() const { return m_f.CaptionAlignment; }
    void setCaptionAlignment(qint32 value);
    qint32 IconAlignment() const { return m_f.IconAlignment; }
    void setIconAlignment(qint32 value);
    QString Caption() const { return m_f.Caption; }
    void setCaption(const QString& value);
    QString IconSource() const { return m_f.IconSource; }
    void setIconSource(const QString& value);
    quint32 ForeColor() const { return m_f.ForeColor; }
    void setForeColor(quint32 value);
    quint32 CaptionDisableColor() const { return m_f.CaptionDisableColor; }
    void setCaptionDisableColor(quint32 value);
    quint32 CaptionEffectColor() const { return m_f.CaptionEffectColor; }
    void setCaptionEffectColor(quint32 value);
    qint32 CaptionEffect() const { return m_f.CaptionEffect; }
    void setCaptionEffect(qint32 value);
    qint16 CaptionOffsetX() const { return m_f.CaptionOffsetX; }
    void setCaptionOffsetX(qint16 value);
    qint16 CaptionOffsetY() const { return m_f.CaptionOffsetY; }
    void setCaptionOffsetY(qint16 value);
    qint16 ShadowOffsetX() const { return m_f.ShadowOffsetX; }
    void setShadowOffsetX(qint16 value);
    qint16 ShadowOffsetY() const { return m_f.ShadowOffsetY; }
    void setShadowOffsetY(qint16 value);
    qint32 Theme() const { return m_f.Theme; }
    void setTheme(qint32 value);
    bool FocusDottedRect() const { return m_f.FocusDottedRect; }
    void setFocusDottedRect(bool value);
    bool Enabled() const { return m_f.Enabled; }
    void setEnabled(bool value);   // the button's flag; hides QWidget::setEnabled on purpose
    QFont Font() const { return m_f.Font; }
    void setFont(const QFont& value);
    bool Icon() const { return m_f.Icon; }
    void setIcon(bool value);
    int TransparencyICO() const { return m_f.TransparencyICO; }
    void setTransparencyICO(int value);
    qint32 RoundedValue() const { return m_f.RoundedValue; }
    void setRoundedValue(qint32 value);

    // Methods.
    void DrawGradientFourColour(PaintSurface& target, int left, int top, int Width, int Height,
                                quint32 TopLeftColour, quint32 TopRightColour,
                                quint32 BottomLeftColour, quint32 BottomRightColour);
    void About() {}

    // State the painting reads.
    bool IsPressed() const { return m_f.IsPressed; }
    bool IsMouseOver() const { return m_f.IsMouseOver; }
    bool HasFocus() const { return m_f.HasFocus; }
    const ButtonFields& fields() const { return m_f; }
    const QImage& image() const { return m_surface.image(); }
    const ButtonIcon& icon() const { return m_icon; }
    bool hoverPollRunning() const;
    int paints() const { return m_paints; }

    // Redraws the whole button into its image and asks for a blit.
    void PaintButton();
    // One tick of the hover poll (the 50 ms timer calls it).
    void tmrCheck_Timer();

    // The shared texts.
    static QString iconMessageTitle();
    static QString iconMessageText(const QString& source);

signals:
    void Click();
    void DoubleClick();
    void KeyDown(short& KeyCode, short& Shift);
    void KeyPress(short& KeyAscii);
    void KeyUp(short& KeyCode, short& Shift);
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);
    void MouseEnters(int X, int Y);
    void MouseLeaves(int X, int Y);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void changed(const char* name);   // announce + repaint
    void updateRegion();
    void resizeSurface();
    void startPoll(bool designMode);
    bool insideButton(const QPoint& local) const;

    ButtonFields m_f;
    ImageSurface m_surface;
    ButtonIcon m_icon;
    QTimer* m_tmrCheck = nullptr;
    QPoint m_pointer;            // last position read by the hover poll
    bool m_fresh = false;        // the image is newer than the last blit
    bool m_afterDoubleClick = false;
    bool m_pressedInside = false;
    // Enter's hold: down since its last true release, and the time of the
    // last release seen (a repeat's release and press share one time).
    bool m_enterDown = false;
    quint64 m_enterReleaseTime = 0;
    int m_paints = 0;
};

// The toolkit key code of a key (letters and digits as their capitals and
// digits, Enter 13, Space 32, ...); 0 for keys without one.
short keyCodeOf(int qtKey);
