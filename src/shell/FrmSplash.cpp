#include "FrmSplash.h"

#include "AppState.h"
#include "WindowDesigns.h"
#include "WindowFrame.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

FrmSplash::FrmSplash(const QString& picture, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    namespace D = Design::Splash;
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(designSize(D::Width, D::Height));
    setAutoFillBackground(false);
    m_picture = loadBackground(picture.isEmpty() ? ProgramFolder() + QStringLiteral("/splash.png")
                                                 : picture);

    Label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Rozov Uredu Dizorovuz"),
                       D::Label1, 0x954F15, QStringLiteral("MS Sans Serif"), 8.25, true);
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Tarn "), D::Label2, 0x0000FF,
                       QStringLiteral("Verdana"), 8.25, true);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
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
