/*
 * Builds the splash windows from a SplashDesign. Four functions give each program's object name,
 * timer interval, first label text, label boxes and picture file. The constructor sizes the
 * frameless window, loads the picture, places the labels and creates a timer whose timeout is
 * passed on as Timer1Tick. Form_Load shapes the window by its picture, and paintEvent draws the
 * picture under the labels.
 */
#include "FrmSplash.h"

#include "AppState.h"
#include "WindowFrame.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {
// The two label colours are the same in every design.
const quint32 Label1Color = 0x954F15;
const quint32 Label2Color = 0x0000FF;
} // namespace

SplashDesign splicerSplash()
{
    return {QStringLiteral("frmSplash"), 5000, QStringLiteral("Rozov Uredu Dizorovuz"),
            Design::Splash::Label1, Design::Splash::Label2, QStringLiteral("splash.png")};
}

SplashDesign frameshiftSplash()
{
    namespace D = Design::Frmin;
    return {QStringLiteral("frmin"), 11000, QStringLiteral("Video Converter"),
            D::FrameshiftLabel1, D::FrameshiftLabel2, QStringLiteral("frameshift-splash.png")};
}

SplashDesign soundshiftSplash()
{
    namespace D = Design::Frmin;
    return {QStringLiteral("frmin"), 11000,
            QStringLiteral("Audio 2 Audio Converter /  Video  2 Audio Converter"),
            D::SoundshiftLabel1, D::Label2, QStringLiteral("soundshift-splash.png")};
}

SplashDesign launchpadSplash()
{
    // The empty label text makes the constructor skip Label1, which stays null.
    return {QStringLiteral("frmin"), 7000, QString(), {}, Design::Frmin::Label2,
            QStringLiteral("launchpad-splash.png")};
}

FrmSplash::FrmSplash(const QString& picture, QWidget* parent)
    : FrmSplash(splicerSplash(), picture, parent)
{
}

// The size comes from Design::Splash for every design, including the frmin ones.
FrmSplash::FrmSplash(const SplashDesign& design, const QString& picture, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    namespace D = Design::Splash;
    setObjectName(design.objectName);
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(designSize(D::Width, D::Height));
    setAutoFillBackground(false);
    m_picture = loadBackground(picture.isEmpty() ? ProgramFolder() + QLatin1Char('/') + design.picture
                                                 : picture);

    // A design without label text gets no Label1 at all.
    if (!design.label1Text.isEmpty())
        Label1 = makeLabel(this, QStringLiteral("Label1"), design.label1Text, design.label1,
                           Label1Color, QStringLiteral("MS Sans Serif"), 8.25, true);
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Tarn "), design.label2,
                       Label2Color, QStringLiteral("Verdana"), 8.25, true);

    // The timer is only set up here; nothing in this class starts it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(design.interval);
    // The timeout is passed on as a signal, so a subclass connects to Timer1Tick instead of the
    // timer.
    connect(Timer1, &QTimer::timeout, this, &FrmSplash::Timer1Tick);

    centreOnScreen(this);
}

void FrmSplash::Form_Load()
{
    shapeByPicture(this, m_picture);
}

void FrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBackground(p, this, m_picture);
}
