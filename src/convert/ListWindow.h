#pragma once
// What the converter window and the merge window share: the frame, the
// engine and the list pop-up menu; the Add Files / Remove / Clear / Help /
// About row; the framed list; the engine's display; the output settings
// panel with its format buttons; the busy state and what it locks. Each
// window places its own parts through the add...() steps, passing the places
// and what differs.

#include "engine/EngineFactory.h"
#include "shell/Form2.h"
#include "shell/FrmVlvMenu.h"
#include "shell/WindowFrame.h"

#include <QList>
#include <QPointer>

#include <memory>

class BusyState;
class FileListView;
class FormatButtons;
class GlossButton;
class IVideoEdit;
class SettingsPanel;
class VkFrame;

class ListWindow : public FramedWindow, public ListMenuTarget
{
    Q_OBJECT
public:
    // engine: the window's own media engine (not owned). menu: splicer's
    // shared list pop-up menu; without one the window makes its own of
    // ownMenu's kind. helpFile: the guide in the program folder; about: the
    // About box's program.
    ListWindow(IVideoEdit* engine, FrmVlvMenu* menu, FrmVlvMenu::Kind ownMenu,
               const QString& helpFile, Form2::Program about, QWidget* parent);
    ~ListWindow() override;

    // Window buttons.
    void GlossButton9_Click();          // "Help"
    void GlossButton10_Click();         // "About"
    // The About box while it is open.
    Form2* aboutBox() const { return m_about.data(); }

    // The list's mouse: a right button release opens the pop-up menu.
    virtual void FilesListLV_MouseUp(int button, const QPoint& globalPos);
    virtual void FilesListLV_DblClick() = 0;
    virtual void FilesListLV_OLEDragDrop(const QStringList& paths) = 0;

    // The format buttons' shared steps.
    void frms();

    // The engine and the shared menu.
    IVideoEdit* VideoEdit1 = nullptr;
    FrmVlvMenu* frmVlvMenu = nullptr;

    GlossButton* btnAddFiles = nullptr;
    GlossButton* btnRemoveSel = nullptr;
    GlossButton* btnClearList = nullptr;
    GlossButton* GlossButton9 = nullptr;
    GlossButton* GlossButton10 = nullptr;
    FileListView* FilesListLV = nullptr;
    // The engine's display area.
    QWidget* VideoEdit1Display = nullptr;
    SettingsPanel* panel = nullptr;     // SSTab1 and the eleven settings frames; none without video formats
    VkFrame* vkFrame12 = nullptr;       // the format buttons' strip
    FormatButtons* formatButtons = nullptr;
    BusyState* busy = nullptr;          // cmdStart, GlossButton3, Timer1, g, Label72, ProgressBar1
    // Makes the range picker's own engine; the program's main passes its engine's.
    EngineFactory pickerEngines;

protected:
    IVideoEdit* frameEngine() const override { return VideoEdit1; }

    // A large button on the window.
    GlossButton* addLargeButton(const QString& name, const QString& caption,
                                const Design::TwipsBox& box);
    // The large button row at the converter window's places.
    void addListButtons();
    // The list with its frame line (the mouse passes through the line).
    void addList(const Design::TwipsBox& frame, const Design::TwipsBox& list);
    // The black display area, handed to the engine.
    void addDisplay(const Design::TwipsBox& box);
    // The format buttons' strip, and with a panel place the settings panel
    // with the format buttons in the strip.
    void addFormats(const Design::TwipsBox& strip, const Design::TwipsBox* panelBox);
    // The busy state; while busy it locks the settings frames, the strip,
    // more, the list buttons and their menu items.
    void addBusyState(const QList<QWidget*>& more);
    // Loading: the window takes its picture's shape; the panel loads and
    // "WMV" is clicked.
    void loadFrameAndFormats();

private:
    QString m_helpFile;
    Form2::Program m_aboutProgram;
    std::unique_ptr<FrmVlvMenu> m_ownMenu;
    QPointer<Form2> m_about;
};
