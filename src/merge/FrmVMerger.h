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

#include "convert/ListWindow.h"
#include "engine/EngineFactory.h"
#include "merge/ClipList.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class FrmTransChooser;
class MergeJob;
class QueueHost;
class QLabel;
class MergeJobRows;
class RangePicker;
class TransitionRows;
class VkCommand;
class VkTextBox;

namespace merge {
class ClipListView;
}

class FrmVMerger : public ListWindow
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

    // Format buttons: CurrExt and the Save dialog's filter, then the shared steps.
    void formatButtonClicked(int index);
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
    void FilesListLV_DblClick() override;
    void FilesListLV_MouseUp(int button, const QPoint& globalPos) override;
    void FilesListLV_OLEDragDrop(const QStringList& paths) override;
    void OpenRangePicker();             // double-click and "Split"

    // The row the last click on the list named (from 1; 0 before the first
    // click). Only a click writes it.
    qint16 SelectedRow = 0;
    // SelectedRow as an index into clips(); -1 when it names no row (never
    // clicked, or past the end of the list after rows went).
    int selectedRowIndex() const;
    QString ItemCount() const { return m_clips->ItemCount(); }

    merge::ClipList* clips() const { return m_clips.get(); }

    // ---- transitions and merge job (FrmVMergerJob.cpp) ----
    void AddTran() override;            // btnAddTran, "Add Transaction"
    void StartMergeJob();               // cmdStart
    void CancelConversion();            // GlossButton3
    MergeJob* job() const { return m_job; }
    FrmTransChooser* transitionChooser() const { return m_chooser.get(); }
    // Makes the transition picker's own engine; the program's main passes its engine's.
    EngineFactory transitionEngines;
    // ---- end of transitions and merge job ----

    // Controls beside the shared ones.
    QLabel* Label73 = nullptr;          // "Video Merge"
    VkCommand* vkCommand1 = nullptr;    // "    UP"
    VkCommand* vkCommand2 = nullptr;    // "Down"
    VkCommand* btnAddTran = nullptr;    // "Transaction"
    VkCommand* vkCommand3 = nullptr;    // "Split"
    VkTextBox* savepath = nullptr;      // hidden: the output file of the last Start
    RangePicker* frmVSplitter = nullptr; // made at the first opening

private:
    void setupDesign();
    void setupJob();
    void reportBatch(bool refused);
    bool addClipOne(const QString& folder, const QString& name);

    std::unique_ptr<merge::ClipList> m_clips;
    std::unique_ptr<merge::ClipListView> m_clipView;
    // Transitions and merge job.
    std::unique_ptr<TransitionRows> m_transitionRows;
    std::unique_ptr<MergeJobRows> m_jobRows;
    std::unique_ptr<QueueHost> m_jobHost;
    std::unique_ptr<FrmTransChooser> m_chooser;
    MergeJob* m_job = nullptr;
};
