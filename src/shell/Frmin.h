#pragma once
// The start-up splash of frameshift, soundshift and launchpad: it shapes and
// shows itself, loads the program's main window hidden behind it, and when
// its timer fires, once, hides itself and shows that window. The splash
// stays loaded, hidden, until the program ends.

#include "FrmSplash.h"

#include <QPointer>

#include <functional>

class Frmin : public FrmSplash
{
    Q_OBJECT
public:
    // Makes the program's main window; the window is created hidden and
    // owned by the splash from then on.
    using WindowFactory = std::function<QWidget*()>;

    // interval: Timer1's interval in ms; 0 keeps the design's (tests shorten it).
    Frmin(const SplashDesign& design, WindowFactory mainWindow, int interval = 0,
          QWidget* parent = nullptr);
    ~Frmin() override;

    // Shape, show, start the timer, then load the main window hidden. The
    // timer counts from here; its tick is served only after the load.
    void Form_Load();
    // Hides the splash for good (the main window's close and unload).
    void Unload();

    QWidget* Form1() const { return m_form1.data(); }
    bool handedOver() const { return m_handedOver; }

signals:
    // The main window was shown in the splash's place.
    void handOver();

private:
    void Timer1_Timer();

    WindowFactory m_factory;
    QPointer<QWidget> m_form1;
    bool m_handedOver = false;
    bool m_unloaded = false;
};
