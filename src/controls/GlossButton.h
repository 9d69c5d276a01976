#pragma once
// GlossButton: the owner-drawn push button of every window.
//
// Making one. A button is usable once it has taken its properties, either
//   - from a window's design (the stored properties; this arms hover):
//       auto* b = GlossButton::fromDesign(this, "cmdStart", {
//           {"Caption", "Start"}, {"Style", 4}, {"ColorButtonUp", 0xE99950},
//           {"ColorBright", 0x0080FF}, {"Font", QFont("Tahoma", 10)}});
//       b->setGeometry(twipsRect(...));
//     or `new GlossButton(parent, name)` followed by ReadProperties(design);
//   - or as a new control with InitProperties() (no hover; at run time its
//     colours start at 0 and Enabled at false, as a designer-less new control).
// Keys of the design are the property names below, matched without regard to
// case; a missing key takes its stored default. Colours are &HBBGGRR numbers
// (or &H800000nn system colours; a QColor is accepted too), "Font" a QFont,
// "Picture" a QImage, QPixmap or a file path.
//
// Enabled is the button's own flag (Enabled()/setEnabled()): the widget itself
// stays enabled, so a disabled button still hovers and takes the focus. The
// setter hides QWidget::setEnabled; a call through a QWidget* (which also
// disables the widget itself) sets the same flag, and setEnabled(true) undoes
// either, so both paths end with the same Enabled() and look. (Qt reports no
// change for QWidget::setEnabled(true) on a widget that is enabled, so that
// call cannot lift the button's own disable: use setEnabled(true).)
// Style() and setStyle(int) likewise stand beside QWidget's style objects.
//
// Events are the signals Click, DblClick, MouseEnter, MouseLeave, MouseMove,
// MouseUp, MouseDown (Button 1 left, 2 right, 4 middle; Shift 1 shift, 2 ctrl,
// 4 alt; X, Y in pixels), raised synchronously. Every property write is
// announced through PropertyChanged(name); the colours use the "m_" names.

#include <QFont>
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class SubclassHook;

class GlossButton : public QWidget
{
    Q_OBJECT
public:
    // Drawing states.
    enum State { StateUp = 0, StatePressed = 1, StateFocused = 2, StateHover = 3, StateChecked = 4 };

    explicit GlossButton(QWidget* parent = nullptr, const QString& name = QString());
    ~GlossButton() override;

    // A button made from a window's design: constructor + ReadProperties.
    static GlossButton* fromDesign(QWidget* parent, const QString& name, const QVariantMap& design);

    // Stored properties. ReadProperties takes the values as they stand (no
    // clamping, no preset), then sets pointer and text colour and, unless
    // designMode, arms hover tracking; last the button becomes ready to paint.
    void ReadProperties(const QVariantMap& design, bool designMode = false);
    // New-control defaults; the colours and Enabled only when designMode.
    void InitProperties(bool designMode = false);
    // The keys whose value differs from their default, plus the eight keys
    // that are always written.
    QVariantMap WriteProperties() const;

    // Properties.
    bool Enabled() const;
    void setEnabled(bool value);
    // Whether the face shows the button live: its own flag on and no parent
    // disabled (a button inside a disabled frame takes no input either).
    bool looksEnabled() const { return m_enabled && isEnabled(); }
    QFont Font() const;
    void setFont(const QFont& font);
    // The font size given as text ("14"); an unusable text changes nothing.
    void setFontSize(const QString& sizeText);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool IconHighLite() const { return m_iconHighLite; }
    void setIconHighLite(bool value);
    quint32 IconHighLiteColor() const { return m_iconHighLiteColor; }
    void setIconHighLiteColor(quint32 color);
    bool CaptionHighLite() const { return m_captionHighLite; }
    void setCaptionHighLite(bool value);
    quint32 CaptionHighLiteColor() const { return m_captionHighLiteColor; }
    void setCaptionHighLiteColor(quint32 color);
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 color);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    int PictureAlignment() const { return m_pictureAlignment; }
    void setPictureAlignment(int value);
    int Style() const { return m_style; }
    void setStyle(int value);
    bool Checked() const { return m_checked; }
    void setChecked(bool value);
    quint32 ColorButtonHover() const { return m_colorHover; }
    void setColorButtonHover(quint32 color);
    quint32 ColorButtonUp() const { return m_colorUp; }
    void setColorButtonUp(quint32 color);
    quint32 ColorButtonDown() const { return m_colorDown; }
    void setColorButtonDown(quint32 color);
    int BorderBrightness() const { return m_borderBrightness; }
    void setBorderBrightness(int value);
    quint32 ColorBright() const { return m_colorBright; }
    void setColorBright(quint32 color);
    bool DisplayHand() const { return m_displayHand; }
    void setDisplayHand(bool value);
    int ColorScheme() const { return m_colorScheme; }
    void setColorScheme(int value);
    // Whether a glossy face keeps its ColorBright glow when disabled, so a
    // mark made with that colour stays readable while the button is locked.
    // Off by default: a disabled glossy face glows white. Not stored.
    bool disabledKeepsBright() const { return m_disabledKeepsBright; }
    void setDisabledKeepsBright(bool value);

    // Methods.
    void DrawIconWCaption(int state);
    // Paints a drawing state; turns it into 4 while Checked.
    void PaintButtonState(int& state);
    void PaintButtonState(int&& state) { PaintButtonState(state); }
    // Blends Color1 towards Color2 by Percentage (clamped in place to 0..100).
    static quint32 BlendColors(quint32 color1, quint32 color2, int& percentage);
    static quint32 BlendColors(quint32 color1, quint32 color2, int&& percentage)
    {
        return BlendColors(color1, color2, percentage);
    }
    static void GetRGB(int& r, int& g, int& b, quint32 color);
    static int ClampValue(int value, int low, int high);
    // Rebuilds corner radius, window region (mask) and inner shape.
    void BuildButtonRegion();

    // Internal state, for the windows' tests and the gallery.
    bool isHovering() const { return m_hover; }
    bool hoverArmed() const { return m_hoverArmed; }
    int cornerRadius() const { return m_radius; }
    int lastPaintedState() const { return m_lastState; }
    // The persistent image the button paints into.
    const QImage& image() const { return m_image; }
    // Paints the face of a drawing state into an image of the button's size,
    // as the button paints its own image.
    void paintFace(QImage& target, int state) const;

    // Whether the platform offers leave tracking; false leaves every button
    // armed afterwards without hover (tests).
    static void setLeaveTrackingAvailable(bool available);
    static bool leaveTrackingAvailable();

signals:
    void Status(const QString& text);
    void Click();
    void DblClick();
    void MouseEnter();
    void MouseLeave();
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    void MouseDown(short Button, short Shift, float X, float Y);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void announce(const QString& name);
    void resetSchemeForColour();
    void pressHandling(short button, short shift, float x, float y);
    void releaseHandling(short button, short shift, float x, float y);
    void onHookedMessage(bool before, bool& handled, qintptr& result, QWidget* window,
                         quint32 message, QEvent* event, qintptr& userParam);
    void setUpHoverTracking();
    void startLeaveTracking();
    void pointerLeft();
    void applyPointer();
    void ensureImage();

    // Properties.
    bool m_enabled = true;
    bool m_forcedDisabled = false; // last seen QWidget::setEnabled(false) on this button
    QString m_caption;
    bool m_iconHighLite = false;
    quint32 m_iconHighLiteColor = 0;
    bool m_captionHighLite = false;
    quint32 m_captionHighLiteColor = 0;
    quint32 m_foreColor = 0;
    QImage m_picture;
    int m_pictureAlignment = 0;
    int m_style = 0;
    bool m_checked = false;
    quint32 m_colorHover = 0xFFC090;
    quint32 m_colorUp = 0xE99950;
    quint32 m_colorDown = 0xE99950;
    int m_borderBrightness = 0;
    quint32 m_colorBright = 0xFFEDB0;
    bool m_displayHand = false;
    int m_colorScheme = 0;
    bool m_disabledKeepsBright = false;

    // Internal state.
    bool m_hover = false;
    bool m_focus = false;
    bool m_ready = false;
    bool m_shown = false;
    int m_radius = 0;
    int m_lastState = -1;
    bool m_hoverArmed = false;
    bool m_leaveRequested = false;
    bool m_pressedInside = false;
    bool m_swallowClick = false;
    std::vector<std::uint8_t> m_inner; // inner shape, W x H, 1 = inside
    QImage m_image;
    std::unique_ptr<SubclassHook> m_hook;
};
