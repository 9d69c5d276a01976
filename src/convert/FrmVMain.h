#pragma once
// The converter window: borderless, picture-backed and shaped by the key
// colour; dragged by its surface; the file list with its buttons and pop-up
// menu; the output folder; the window buttons.
//
// The window is thin: setupDesign() places every control from the design
// table, Form_Load() runs the loading steps, and the handlers call the file
// list, the services and the engine. The output settings panel and the
// conversion run hook in at the places marked "panel" and "run".

#include "convert/ConverterVariant.h"
#include "convert/ListWindow.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ConversionQueue;
class FileList;
class RangePicker;
class WindowQueueHost;
class QLabel;
class VkTextBox;

class FrmVMain : public ListWindow
{
    Q_OBJECT
public:
    // engine: the window's own media engine (not owned; the program parents
    // it to the window). menu: splicer's shared list pop-up menu; without
    // one the window makes its own.
    explicit FrmVMain(IVideoEdit* engine, FrmVlvMenu* menu = nullptr, QWidget* parent = nullptr);
    // The converter window as a program describes it (frameshift's Form1 ...).
    FrmVMain(IVideoEdit* engine, const ConverterVariant& variant, FrmVlvMenu* menu = nullptr,
             QWidget* parent = nullptr);
    ~FrmVMain() override;

    // Loading.
    void Form_Initialize();
    void Form_Load();

    // File list (the pop-up menu calls these too).
    void btnAddFiles_Click() override;
    void btnRemoveSel_Click() override;
    void btnClearList_Click() override;
    void FilesListLV_DblClick() override;
    void FilesListLV_OLEDragDrop(const QStringList& paths) override;

    // Output folder.
    QString BrowseForFolder();
    void GlossButton2_Click();          // "Browse ..."
    void Label71_Click();               // "Output Folder :"

    // Window buttons (Help and About are the shared window's).
    void GlossButton7_Click();          // second "Add Files"

    FileList* list() const { return m_list.get(); }
    const ConverterVariant& variant() const { return m_variant; }

    // Controls beside the shared ones (the frame buttons are the frame's).
    GlossButton* GlossButton7 = nullptr;  // none where the variant has no second "Add Files"
    // Output folder row: Label71, savepath and GlossButton2 in one
    // container, locked with the format buttons while a job runs.
    QWidget* fraOutputFolder = nullptr;
    QLabel* Label71 = nullptr;
    VkTextBox* savepath = nullptr;
    GlossButton* GlossButton2 = nullptr;
    // The program's title label (frameshift's Label73); null where none.
    QLabel* titleLabel = nullptr;

    // ---- run: the conversion queue and range picker ----
    ConversionQueue* queue = nullptr;
    // Made at the first double-click; frameshift's (Form4) goes away when
    // done and is made afresh at the next.
    QPointer<RangePicker> frmVSplitter;
    // A program's own run in place of the video run (the variant without
    // video formats); the window does not own it.
    void setRun(ConversionQueue* run);
    // The run's host: the busy look, the questions, the output folder.
    WindowQueueHost* queueHost() const { return m_queueHost.get(); }
    void cmdStart_Click();
    void CancelConversion();            // GlossButton3
    void OpenRangePicker();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupDesign();
    // RenderFinished's added step: an open About box closes.
    void itemFinished();

    ConverterVariant m_variant;
    std::unique_ptr<FileList> m_list;
    std::unique_ptr<WindowQueueHost> m_queueHost;
};
