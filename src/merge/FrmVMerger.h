#pragma once
// splicer's merge window: the converter window's frame, output settings
// panel and busy look, with the clip list (clip rows and transition rows)
// in place of the file list, buttons to move rows and open the range
// picker, and one output file chosen at Start instead of an output folder.
//
// The window is thin: setupDesign() places the controls from the design
// table, Form_Load() runs the loading steps, and the handlers call the clip
// list, the services and the engine. The transition picker and the merge
// job hook in at the section marked "transitions and merge job".

#include "engine/EngineFactory.h"
#include "merge/ClipList.h"
#include "shell/FrmVlvMenu.h"
#include "shell/WindowFrame.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class BusyState;
class FrmTransChooser;
class MergeJob;
class QueueHost;
class FileListView;
class FormatButtons;
class GlossButton;
class IVideoEdit;
class QLabel;
class MergeJobRows;
class QueueRows;
class RangePicker;
class TransitionRows;
class SettingsPanel;
class VkCommand;
class VkFrame;
class VkTextBox;

namespace merge {
class ClipListView;
class ClipQueueRows;
}

class FrmVMerger : public FramedWindow, public ListMenuTarget
{
    Q_OBJECT
public:
    // engine: the window's own media engine (not owned). menu: splicer's
    // shared list pop-up menu; without one the window makes its own.
    explicit FrmVMerger(IVideoEdit* engine, FrmVlvMenu* menu = nullptr, QWidget* parent = nullptr);
    ~FrmVMerger() override;

    // Loading.
    void Form_Initialize();
    void Form_Load();

    // Window buttons.
    void GlossButton9_Click();          // "Help"
    void GlossButton10_Click();         // "About"

    // Format buttons: CurrExt and the Save dialog's filter, then the shared steps.
    void formatButtonClicked(int index);
    void frms();
    QString CurrExt;                    // the output file's extension, no dot

    // The clip list (the pop-up menu calls the first three too).
    void btnAddFiles_Click() override;
    void btnRemoveSel_Click() override;
    void btnClearList_Click() override;
    // Adds one clip. True: added or already listed; false: refused.
    bool AddClip(const QString& folder, const QString& name);
    bool IsInList(const QString& path) const;
    void CreateListColumns();
    void MoveSelectedUp();              // "    UP"
    void MoveSelectedDown();            // "Down"
    void FilesListLV_Click();
    void FilesListLV_DblClick();
    void FilesListLV_MouseUp(int button, const QPoint& globalPos);
    void FilesListLV_OLEDragDrop(const QStringList& paths);
    void OpenRangePicker();             // double-click and "Split"

    // The row the last click on the list named (from 1; 0 before the first
    // click). Only a click writes it.
    qint16 SelectedRow = 0;
    // SelectedRow as an index into clips(); -1 when it names no row (never
    // clicked, or past the end of the list after rows went).
    int selectedRowIndex() const;
    QString ItemCount() const { return m_clips->ItemCount(); }

    merge::ClipList* clips() const { return m_clips.get(); }
    merge::ClipListView* clipView() const { return m_clipView.get(); }
    // The clip list as the conversion queue's rows.
    QueueRows* queueRows() const;

    // ---- transitions and merge job (FrmVMergerJob.cpp) ----
    void AddTran() override;            // btnAddTran, "Add Transaction"
    void StartMergeJob();               // cmdStart
    void CancelConversion();            // GlossButton3
    MergeJob* job() const { return m_job; }
    FrmTransChooser* transitionChooser() const { return m_chooser.get(); }
    // Makes the transition picker's own engine; the program's main passes its engine's.
    EngineFactory transitionEngines;
    // ---- end of transitions and merge job ----

    // The engine and the shared menu.
    IVideoEdit* VideoEdit1 = nullptr;
    FrmVlvMenu* frmVlvMenu = nullptr;

    // Controls.
    GlossButton* btnAddFiles = nullptr;
    GlossButton* btnRemoveSel = nullptr;
    GlossButton* btnClearList = nullptr;
    GlossButton* GlossButton9 = nullptr;
    GlossButton* GlossButton10 = nullptr;
    QLabel* Label73 = nullptr;          // "Video Merge"
    FileListView* FilesListLV = nullptr;
    VkCommand* vkCommand1 = nullptr;    // "    UP"
    VkCommand* vkCommand2 = nullptr;    // "Down"
    VkCommand* btnAddTran = nullptr;    // "Transaction"
    VkCommand* vkCommand3 = nullptr;    // "Split"
    VkTextBox* savepath = nullptr;      // hidden: the output file of the last Start
    QWidget* VideoEdit1Display = nullptr;
    SettingsPanel* panel = nullptr;     // SSTab1 and the eleven settings frames
    VkFrame* vkFrame12 = nullptr;       // the format buttons' strip
    FormatButtons* formatButtons = nullptr;
    BusyState* busy = nullptr;          // cmdStart, GlossButton3, Timer1, g, Label72, ProgressBar1
    RangePicker* frmVSplitter = nullptr; // made at the first opening
    // Makes the range picker's own engine; the program's main passes its engine's.
    EngineFactory pickerEngines;

protected:
    IVideoEdit* frameEngine() const override { return VideoEdit1; }

private:
    void setupDesign();
    void setupJob();
    void reportBatch(bool refused);
    bool addClipOne(const QString& folder, const QString& name);

    std::unique_ptr<FrmVlvMenu> m_ownMenu;
    std::unique_ptr<merge::ClipList> m_clips;
    std::unique_ptr<merge::ClipListView> m_clipView;
    std::unique_ptr<merge::ClipQueueRows> m_queueRows;
    // Transitions and merge job.
    std::unique_ptr<TransitionRows> m_transitionRows;
    std::unique_ptr<MergeJobRows> m_jobRows;
    std::unique_ptr<QueueHost> m_jobHost;
    std::unique_ptr<FrmTransChooser> m_chooser;
    MergeJob* m_job = nullptr;
};
