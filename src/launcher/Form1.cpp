/*
 * Builds the launcher window from a fixed design in twips and wires up its controls. These are
 * five launch buttons taken from the launch table, a description label, five preview pictures that
 * follow the pointer, two command buttons and two caption buttons. Hovering a launch button first
 * hides every preview, then shows that row's description and the picture named by its preview
 * number. Moving over the bare window hides the previews and clears the text. Form_Load must run
 * after construction, because it only sets icons on buttons the constructor made.
 */
#include "Form1.h"

#include "LaunchTable.h"
#include "ThemeButton.h"
#include "controls/ControlReporter.h"
#include "controls/GlossButton.h"
#include "controls/Twips.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "shell/DesktopService.h"
#include "shell/Form2.h"
#include "shell/WindowFrame.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace launchpad {

namespace {

// Left, top, width and height in twips; rectOf turns a box into a pixel rectangle.
struct Box { int left, top, width, height; };

// The window's design, in twips.
constexpr int kWidth = 11610;
constexpr int kHeight = 9015;
// Indexed by button number like ThemeButtons, so entry 0 is an empty box that is never read; entry
// 5 is laid out even though that button is hidden.
constexpr Box kThemeButtons[6] = {
    {}, {5520, 1680, 6000, 1300}, {5520, 4320, 6000, 1305}, {5520, 5640, 6000, 1305},
    {5520, 3000, 6000, 1305}, {5520, 6000, 6000, 1080}};
constexpr Box kLabel1 {240, 5040, 5055, 2175};
// Indexed by a launch row's preview number, not by button number; pictures 4 and 5 sit 120 twips
// higher than pictures 1 to 3.
constexpr Box kImages[6] = {
    {}, {480, 2040, 4500, 3000}, {480, 2040, 4500, 3000}, {480, 2040, 4500, 3000},
    {480, 1920, 4500, 3000}, {480, 1920, 4500, 3000}};
constexpr Box kAbout {9600, 720, 1575, 495};
constexpr Box kHomePage {7920, 720, 1575, 495};
constexpr Box kMinimise {10800, 60, 300, 300};
constexpr Box kClose {11160, 60, 300, 300};

QRect rectOf(const Box& b) { return twipsRect(b.left, b.top, b.width, b.height); }

// The stored settings every launch button shares.
QVariantMap launchButtonDesign(const QString& caption)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(18);
    font.setBold(true);
    return {{"Caption", caption},
            {"ForeColor", 0x602909},
            {"CaptionDisableColor", 0xBAB6B7},
            {"CaptionEffectColor", 0xFFFFFF},
            {"CaptionEffect", 4},
            {"Theme", 4},
            {"Font", font},
            {"RoundedValue", 1},
            {"IconAlignment", 2}};
}

// Design of the minimise and close captions; only the caption text and the hover colour differ
// between the two.
QVariantMap glossDesign(const QString& caption, quint32 hover)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    return {{"Caption", caption}, {"Font", font}, {"ForeColor", 16777215}, {"Style", 2},
            {"ColorButtonHover", hover}, {"ColorButtonUp", 0}, {"ColorButtonDown", 0},
            {"BorderBrightness", 0}, {"ColorBright", 4210752}, {"DisplayHand", false},
            {"ColorScheme", 0}, {"Checked", false}, {"IconHighLiteColor", 0},
            {"CaptionHighLiteColor", 0}};
}

// The new button is a child of parent, so it is destroyed with the window and nothing here deletes
// it.
VkCommand* makeCommand(QWidget* parent, const QString& name, const QString& caption, const Box& box)
{
    auto* b = new VkCommand(caption, parent);
    b->setObjectName(name);
    b->setGeometry(rectOf(box));
    // Tab focus only, so clicking the button does not move keyboard focus onto it.
    b->setFocusPolicy(Qt::TabFocus);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    b->setFont(font);
    // White to RGB(221,218,201), pushed RGB(236,233,216) to white, border and text #404040.
    b->setStyleSheet(QStringLiteral(
        "QPushButton { color: #404040; border: 1px solid #404040; border-radius: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dddac9); }"
        "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #ece9d8, stop:1 #ffffff); }"
        "QPushButton:disabled { background: #f4f3e5; }"));
    return b;
}

} // namespace

// Frameless top-level window: the "-" and "X" gloss buttons in the top right corner stand in for
// the title bar's buttons.
Form1::Form1(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora launchpad - Studio Tarn Version"));
    // The size is fixed from the design, so every control rectangle below can be computed once
    // from twips and never needs relayout.
    setFixedSize(designSize(kWidth, kHeight));
    setMouseTracking(true);
    m_picture = loadBackground(ProgramFolder() + QStringLiteral("/launcher.png"));
    // A missing or unreadable icon file leaves the default window icon, since only a non-null
    // image is applied.
    const QImage icon = loadPicture(ProgramFolder() + QStringLiteral("/j.png"));
    if (!icon.isNull())
        setWindowIcon(QPixmap::fromImage(icon));

    // Every preview starts hidden; only hovering a launch button shows one of them.
    for (int i = 1; i <= 5; ++i) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image%1").arg(i));
        image->setGeometry(rectOf(kImages[i]));
        image->setPixmap(QPixmap::fromImage(
            loadPicture(ProgramFolder() + QStringLiteral("/preview%1.png").arg(i))));
        image->hide();
        Images[size_t(i)] = image;
    }
    Label1 = makeLabel(this, QStringLiteral("Label1"), QString(),
                       {kLabel1.left, kLabel1.top, kLabel1.width, kLabel1.height}, 0xFFFFFF,
                       QStringLiteral("Courier New"), 9.75, true);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Tab order follows the design: the buttons top to bottom.
    for (int i : {1, 4, 2, 3, 5}) {
        const LaunchRow& row = launchRow(i);
        // The hover signal's position and button arguments are ignored; only the captured button
        // number reaches the handler.
        auto* b = new ThemeButton(this, QString::fromLatin1(row.button));
        b->setGeometry(rectOf(kThemeButtons[i]));
        b->ReadProperties(launchButtonDesign(row.caption));
        ThemeButtons[size_t(i)] = b;
        connect(b, &ThemeButton::MouseMove, this,
                [this, i](short&, short&, float&, float&) { ThemeButton_MouseMove(i); });
        // Button 5 gets no click handler and is hidden just below, and its row names no program,
        // so it can never start anything.
        if (i != 5)
            connect(b, &ThemeButton::Click, this, [this, i] { ThemeButton_Click(i); });
    }
    ThemeButtons[5]->hide();

    vkCommand1 = makeCommand(this, QStringLiteral("vkCommand1"), QStringLiteral("About"), kAbout);
    vkCommand2 = makeCommand(this, QStringLiteral("vkCommand2"), QStringLiteral("Home Page"), kHomePage);
    connect(vkCommand1, &VkCommand::Click, this, &Form1::vkCommand1_Click);
    connect(vkCommand2, &VkCommand::Click, this, &Form1::vkCommand2_Click);

    GlossButton1 = GlossButton::fromDesign(this, QStringLiteral("GlossButton1"),
                                           glossDesign(QStringLiteral("-"), 16711680));
    GlossButton1->setGeometry(rectOf(kMinimise));
    GlossButton2 = GlossButton::fromDesign(this, QStringLiteral("GlossButton2"),
                                           glossDesign(QStringLiteral("X"), 192));
    GlossButton2->setGeometry(rectOf(kClose));
    connect(GlossButton1, &GlossButton::Click, this, &Form1::GlossButton1_Click);
    connect(GlossButton2, &GlossButton::Click, this, &Form1::GlossButton2_Click);

    // The About box runs as a modal dialog on the stack and is destroyed when exec returns.
    showAbout = [] {
        Form2 about(Form2::Launchpad);
        about.exec();
    };
    centreOnScreen(this);
}

void Form1::Form_Load()
{
    // In the order the design gives them: 1, 2, 4, 3, 5.
    for (int i : {1, 2, 4, 3, 5}) {
        // Dereferences every entry from 1 to 5, so the constructor must have filled them all; the
        // hidden button 5 gets its icon too.
        ThemeButton* b = ThemeButtons[size_t(i)];
        b->setIconSource(ProgramFolder() + QLatin1Char('/') + launchRow(i).icon);
        b->setIcon(true);
    }
}

void Form1::unv()
{
    for (int i = 1; i <= 5; ++i)
        Images[size_t(i)]->hide();
}

void Form1::ThemeButton_Click(int button)
{
    // StartSibling reports any failure to the user itself, so its answer is not needed here.
    StartSibling(ProgramFolder(), launchRow(button));
}

void Form1::ThemeButton_MouseMove(int button)
{
    const LaunchRow& row = launchRow(button);
    // Hiding everything first keeps at most one preview visible. For example, hovering button 1
    // shows Image2, because row 1 has preview 2.
    unv();
    Label1->setText(row.description);
    Images[size_t(row.preview)]->show();
}

void Form1::Form_MouseMove()
{
    // Undoes whatever the last hover over a launch button showed.
    unv();
    Label1->setText(QString());
}

void Form1::vkCommand1_Click()
{
    // Calling an empty std::function would throw, so a cleared showAbout does nothing.
    if (showAbout)
        showAbout();
}

void Form1::vkCommand2_Click()
{
    OpenUrlOrSay(QUrl(Form2::siteUrl()), this);
}

void Form1::GlossButton1_Click()
{
    showMinimized();
}

void Form1::GlossButton2_Click()
{
    // The window does not close itself; whatever is connected to ended decides how the program
    // stops.
    emit ended();
}

void Form1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBackground(p, this, m_picture);
}

void Form1::mouseMoveEvent(QMouseEvent* event)
{
    // Moves over child controls go to those controls, so this runs only over the bare window.
    // Mouse tracking makes it run even with no button pressed, and accepting the event keeps it
    // from reaching the parent.
    event->accept();
    Form_MouseMove();
}

} // namespace launchpad
