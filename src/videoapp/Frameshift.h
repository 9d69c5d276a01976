#pragma once
// frameshift: the converter window run as a program of its own. Its window
// Form1 is the converter window with frameshift's differences; its list
// menu is Form3; it starts from the shared splash frmin and never reads its
// command line.

#include "convert/ConverterVariant.h"
#include "engine/EngineFactory.h"

#include <functional>
#include <memory>

class FrmVMain;
class FrmVlvMenu;
class Frmin;
class IVideoEdit;

// frameshift's converter window: its add rules (no length asked, every
// readable file listed, "Not selected" ranges), filter, title, display,
// picker Form4, Help and About.
ConverterVariant frameshiftConverter();
QList<FileFilter> frameshiftAddFilter();

// The program's windows: the splash, the menu Form3 and, once the splash
// loads it, Form1. Closing Form1 ("X" or any unload) hides the splash and
// ends the program through `end`.
class FrameshiftProgram
{
public:
    // makeEngine: Form1's engine and its range picker's.
    // interval: the splash's, 0 = its design's 11000 ms.
    FrameshiftProgram(EngineFactory makeEngine, std::function<void()> end, int interval = 0);
    ~FrameshiftProgram();

    // Shows the splash and loads Form1 hidden behind it.
    void start();

    Frmin* frmin() const { return m_splash.get(); }
    FrmVlvMenu* Form3() const { return m_menu.get(); }
    FrmVMain* Form1() const;

private:
    std::unique_ptr<FrmVlvMenu> m_menu;
    std::unique_ptr<Frmin> m_splash;
};
