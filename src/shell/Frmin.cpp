/*
 * A splash that, on Form_Load, starts its single-shot timer and makes the main window through the
 * factory. On the tick it hides itself and shows that window, once only.
 */
#include "Frmin.h"

#include "Errors.h"

#include <QTimer>

Frmin::Frmin(const SplashDesign& design, WindowFactory mainWindow, int interval, QWidget* parent)
    : FrmSplash(design, QString(), parent), m_factory(std::move(mainWindow))
{
    // A zero or negative interval keeps the design's.
    if (interval > 0)
        Timer1->setInterval(interval);
    Timer1->setSingleShot(true);
    connect(this, &FrmSplash::Timer1Tick, this, &Frmin::Timer1_Timer);
}

Frmin::~Frmin()
{
    // QPointer yields null if the window is already gone, so this delete then does nothing.
    delete m_form1.data();
}

void Frmin::Form_Load()
{
    tryStep([this] { FrmSplash::Form_Load(); });
    show();
    Timer1->start();
    tryStep([this] {
        if (m_factory)
            m_form1 = m_factory();
    });
}

void Frmin::Timer1_Timer()
{
    // One hand-over only: after it nothing here touches the main window.
    Timer1->stop();
    if (m_handedOver || m_unloaded)
        return;
    m_handedOver = true;
    hide();
    if (m_form1)
        m_form1->show();
    emit handOver();
}

void Frmin::Unload()
{
    m_unloaded = true;
    Timer1->stop();
    hide();
}
