/*
 * Builds frameshift's converter variant and the program around it. The constructor makes the list
 * menu first. It then makes a splash whose loader lambda creates the converter window when the
 * splash calls it. That window gets an engine from the factory (or none), the same factory for its
 * range picker, and a program end that unloads the splash and then calls the caller's end. start()
 * hands control to the splash, and Form1() reaches the loaded window through the splash.
 */
#include "Frameshift.h"

#include "convert/FrmVMain.h"
#include "engine/IVideoEdit.h"
#include "shell/FrmVlvMenu.h"
#include "shell/Frmin.h"

// The first entry joins every listed pattern so the dialog can open on all of them at once; the
// last entry lets any file through.
QList<FileFilter> frameshiftAddFilter()
{
    return {
        {QStringLiteral("All Video Formats"),
         QStringLiteral("*.mov; *.mp4; *.vob; *.dat; *.m4v; *.flv; *.3gp; *.mpg; *.avi; *.wmv; "
                        "*.asf; *.jpg; *.bmp; *.gif; *.rm; *.rmvb")},
        {QStringLiteral("QuickTime (*.MOV)"), QStringLiteral("*.mov")},
        {QStringLiteral("MP4 Files (*.MP4)"), QStringLiteral("*.mp4")},
        {QStringLiteral("3GP Files (*.3GP)"), QStringLiteral("*.3gp")},
        {QStringLiteral("MPG Files (*.MPG)"), QStringLiteral("*.mpg")},
        {QStringLiteral("VOB Files (*.VOB)"), QStringLiteral("*.vob")},
        {QStringLiteral("FLV Files (*.FLV)"), QStringLiteral("*.flv")},
        {QStringLiteral("AVI Files (*.AVI)"), QStringLiteral("*.avi")},
        {QStringLiteral("WMV Files (*.WMV)"), QStringLiteral("*.wmv")},
        {QStringLiteral("ASF Files (*.ASF)"), QStringLiteral("*.asf")},
        {QStringLiteral("Real Media Files (*.RMVB)"), QStringLiteral("*.rmvb")},
        {QStringLiteral("JPEG Files (*.JPEG)"), QStringLiteral("*.jpg")},
        {QStringLiteral("Bitmap Files (*.BMP)"), QStringLiteral("*.bmp")},
        {QStringLiteral("Gif Files (*.Gif)"), QStringLiteral("*.gif")},
        {QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")},
    };
}

ConverterVariant frameshiftConverter()
{
    // The shared one-window base supplies the name, width, window kind and title label; the lines
    // after it override only what differs for frameshift.
    ConverterVariant v = oneWindowConverter(
        QStringLiteral("frameshift"), Design::Frameshift::Width, Form2::Frameshift,
        TitleLabel{QStringLiteral("Label73"), QStringLiteral("Vozuv Ezivavavu"), QStringLiteral("Courier New"),
                   9.75, true, Design::Frameshift::Label73, Design::TitleTextColor});
    v.display = Design::Frameshift::VideoEdit1;
    v.controlFont = QStringLiteral("MS Sans Serif");
    v.add.filters = frameshiftAddFilter();
    v.picker.fontFamily = QStringLiteral("MS Sans Serif");
    return v;
}

FrameshiftProgram::FrameshiftProgram(EngineFactory makeEngine, std::function<void()> end,
                                     int interval)
    : m_menu(std::make_unique<FrmVlvMenu>(FrmVlvMenu::Kind::Form3))
{
    // Taken as a raw pointer for the lambda; it stays valid because the destructor drops the
    // splash, and the window with it, before m_menu.
    FrmVlvMenu* menu = m_menu.get();
    m_splash = std::make_unique<Frmin>(
        frameshiftSplash(),
        [this, menu, makeEngine = std::move(makeEngine), end = std::move(end)]() -> QWidget* {
            // With no factory the window is built without an engine.
            IVideoEdit* engine = makeEngine ? makeEngine(nullptr) : nullptr;
            auto* window = new FrmVMain(engine, frameshiftConverter(), menu);
            // Parenting hands the engine to the window, so Qt deletes it together with the window.
            if (engine)
                engine->setParent(window);
            window->pickerEngines = makeEngine;
            Frmin* splash = m_splash.get();
            window->setProgramEnd([splash, end] {
                // The null check covers a loader that runs before m_splash is set.
                if (splash)
                    splash->Unload();
                if (end)
                    end();
            });
            return window;
        },
        interval);
}

FrameshiftProgram::~FrameshiftProgram()
{
    // Form1 goes before the menu it points to.
    m_splash.reset();
}

void FrameshiftProgram::start()
{
    m_splash->Form_Load();
}

FrmVMain* FrameshiftProgram::Form1() const
{
    return qobject_cast<FrmVMain*>(m_splash->Form1());
}
