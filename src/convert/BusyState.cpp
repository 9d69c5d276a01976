/*
 * Drives the busy look of the conversion window in two halves. busyOnFirst shows the animated GIF,
 * the Working label and the progress bar. busyOnSecond shows a blinking Busy button over cmdStart
 * and locks the controls given to setLockables. busyOffFirst and busyOffSecond undo these. Every
 * part is created hidden in the constructor at its design position in twips, and Timer1 toggles
 * the cancel button's colour every 300 ms.
 */
#include "convert/BusyState.h"

#include "controls/AniGif.h"
#include "controls/GlossButton.h"
#include "controls/Twips.h"
#include "shell/ControlPack.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

namespace {

constexpr quint32 StartUp = 0x4080;
constexpr quint32 StartHover = 0x40C0;
constexpr quint32 StartBright = 0x80FF;
constexpr quint32 BusyRed = 0xFF;
constexpr quint32 BusyDarkRed = 0xC0;

QVariantMap startDesign(const QString& caption)
{
    QFont font(QStringLiteral("Tahoma"), 14);
    font.setBold(true);
    return {{"Caption", caption},         {"Style", 4},
            {"ForeColor", 0xFFFFFF},      {"ColorButtonHover", StartHover},
            {"ColorButtonUp", StartUp},   {"ColorButtonDown", StartUp},
            {"ColorBright", StartBright}, {"Font", font}};
}

} // namespace

BusyState::BusyState(QWidget* window, const QString& programFolder, QObject* parent)
    : QObject(parent), m_window(window), m_programFolder(programFolder)
{
    cmdStart = window->findChild<GlossButton*>(QStringLiteral("cmdStart"));
    if (!cmdStart) {
        // Design 10100, 7780, 1050, 1050 twips becomes QRect(673, 519, 70, 70).
        cmdStart = GlossButton::fromDesign(window, QStringLiteral("cmdStart"), startDesign("Start"));
        cmdStart->setGeometry(twipsRect(10100, 7780, 1050, 1050));
    }

    QVariantMap cancel = startDesign(QStringLiteral("Start"));
    cancel.insert("PictureAlignment", 3);
    cancel.insert("DisplayHand", true);
    GlossButton3 = GlossButton::fromDesign(window, QStringLiteral("GlossButton3"), cancel);
    // 7785 twips also rounds to 519, so the cancel button lies exactly over cmdStart and is raised
    // above it when shown.
    GlossButton3->setGeometry(twipsRect(10100, 7785, 1050, 1050));
    GlossButton3->setToolTip(QStringLiteral("Click me to cancel all conversion processes"));
    GlossButton3->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &BusyState::Timer1_Timer);

    // Image1 is where the GIF goes when busy: QRect(16, 504, 134, 96).
    Image1 = twipsRect(240, 7560, 2010, 1440);
    g = new AniGif(window);
    g->setObjectName(QStringLiteral("g"));
    // Until then the GIF sits hidden at x = -133, 9 by 9 pixels.
    g->setGeometry(-twipsToPixels(2000), 0, twipsToPixels(135), twipsToPixels(135));
    g->hide();

    Label72 = new QLabel(QStringLiteral("Working........"), window);
    Label72->setObjectName(QStringLiteral("Label72"));
    Label72->setGeometry(twipsRect(2280, 8205, 1215, 375));
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(9.75);
    verdana.setBold(true);
    Label72->setFont(verdana);
    Label72->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    // Where Verdana is missing the stand-in font runs wider: let the text show whole.
    Label72->resize(qMax(Label72->width(), Label72->sizeHint().width()), Label72->height());
    Label72->hide();

    ProgressBar1 = new VkBar(window);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twipsRect(360, 3490, 11055, 200));
    ProgressBar1->setColors(0xC0C0C0, 0xC0C0C0, 0x404040, 0x4B84ED);
    ProgressBar1->setValue(1);
    ProgressBar1->hide();
}

void BusyState::setLockables(const QList<QWidget*>& widgets, const QList<QAction*>& actions)
{
    m_widgets.clear();
    m_actions.clear();
    // QPointer lets setLocked skip widgets and actions deleted since this call; each call replaces
    // the previous lists.
    for (QWidget* w : widgets)
        m_widgets << QPointer<QWidget>(w);
    for (QAction* a : actions)
        m_actions << QPointer<QAction>(a);
}

void BusyState::setLocked(bool locked)
{
    m_locked = locked;
    for (const QPointer<QWidget>& w : m_widgets) {
        if (!w)
            continue;
        // A GlossButton keeps its own Enabled flag.
        if (auto* b = qobject_cast<GlossButton*>(w.data()))
            b->setEnabled(!locked);
        else
            w->setEnabled(!locked);
    }
    for (const QPointer<QAction>& a : m_actions)
        if (a)
            a->setEnabled(!locked);
}

void BusyState::basy() { setLocked(true); }
void BusyState::unbasy() { setLocked(false); }

void BusyState::busyOnFirst()
{
    Timer1->start();
    g->show();
    Label72->show();
    g->LoadFile(m_programFolder + QStringLiteral("/l.gif"), false);
    g->setGeometry(Image1);
    // Loading clears the display and the first frame would come only with
    // the timer: draw it now, so a reload for the next row never shows a
    // blank box. The animation still restarts from its first frame.
    g->NextFrame();
    g->raise();
    ProgressBar1->show();
}

void BusyState::busyOnSecond()
{
    // QTimer::start on a running timer restarts its interval, so a timer already blinking is left
    // alone.
    if (!Timer1->isActive())
        Timer1->start();
    GlossButton3->setColorBright(BusyRed);
    GlossButton3->setCaption(QStringLiteral("Busy"));
    GlossButton3->show();
    GlossButton3->raise();
    basy();
}

void BusyState::busyOffFirst()
{
    g->hide();
    // busyOffFirst leaves the timer, the progress bar and the cancel button to busyOffSecond.
    g->StopAnimate(true, true);
    Label72->hide();
}

void BusyState::busyOffSecond()
{
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    Timer1->stop();
    // Puts cmdStart's caption and colours back to the design's Start look, then unlocks.
    cmdStart->setCaption(QStringLiteral("Start"));
    cmdStart->setColorButtonUp(StartUp);
    cmdStart->setColorButtonDown(StartUp);
    cmdStart->setColorBright(StartBright);
    GlossButton3->hide();
    unbasy();
}

// Hides everything busy except the progress bar, which hideProgress handles.
void BusyState::hideBusyIndicators()
{
    GlossButton3->hide();
    g->hide();
    g->StopAnimate(true, true);
    Label72->hide();
    // Nothing blinks once the cancel button is gone.
    Timer1->stop();
}

void BusyState::hideProgress()
{
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
}

void BusyState::Timer1_Timer()
{
    // Any colour other than BusyRed goes to BusyRed, so the button alternates every 300 ms and a
    // full blink takes 600 ms.
    GlossButton3->setColorButtonUp(GlossButton3->ColorButtonUp() == BusyRed ? BusyDarkRed : BusyRed);
}

void BusyState::showProgress(double minimum, double maximum, double value)
{
    // Only sets the range and value; the bar is shown by busyOnFirst.
    ProgressBar1->setMin(minimum);
    ProgressBar1->setMax(maximum);
    ProgressBar1->setValue(value);
}
