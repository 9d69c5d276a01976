/*
 * Builds the merge window on top of ListWindow. It lays out the frame, the clip list, the list
 * buttons, the display and the format panel, and wires them to a ClipList model drawn by a
 * ClipListView. Adding files goes through addClipOne, which asks the engine for each file's
 * duration and appends a row to the model. Removal, clearing and moves change only the model and
 * leave the drawing to ClipListView. A click on the list records SelectedRow, and a double-click
 * or Split opens the range picker on the selected row through ClipRangeRow, which finds the row
 * again by id.
 */
#include "merge/FrmVMerger.h"

#include "controls/GlossButton.h"
#include "convert/BusyState.h"
#include "convert/FileList.h"
#include "convert/FormatButtons.h"
#include "convert/FormatTable.h"
#include "convert/RangePicker.h"
#include "convert/SettingsPanel.h"
#include "engine/IVideoEdit.h"
#include "merge/ClipListView.h"
#include "merge/FrmTrans.h"
#include "merge/MergeJob.h"
#include "merge/MergeFormats.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "shell/DesktopService.h"
#include "shell/DialogService.h"
#include "shell/Errors.h"
#include "shell/Form2.h"
#include "shell/MessageService.h"
#include "shell/RangeTag.h"
#include "shell/Utilities.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>

#include <cmath>

namespace {

namespace D = Design::Merger;

// Builds one of the list's command buttons at its design box, with the shared Arial 8.25 face and
// grey text. It is not auto-default, so focus on it does not make it the default button.
VkCommand* listButton(QWidget* parent, const QString& name, const QString& caption,
                      const Design::TwipsBox& box)
{
    auto* b = new VkCommand(caption, parent);
    b->setObjectName(name);
    b->setGeometry(designRect(box));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    b->setFont(arial);
    b->setStyleSheet(QStringLiteral("VkCommand { color: #404040; }"));
    b->setAutoDefault(false);
    return b;
}

// One row of the list as the range picker edits it: the clip's path with
// its Start and End columns; a row removed or moved since the picker opened
// is written nowhere.
class ClipRangeRow : public RangeRow
{
public:
    ClipRangeRow(merge::ClipList* rows, quint64 id) : m_rows(rows), m_id(id) {}
    // A row is alive while the model exists and still holds its id, wherever the row has since
    // moved.
    bool alive() const override { return m_rows && m_rows->indexOfId(m_id) >= 0; }
    // The position plus one, so the first row is 1; 0 when the model is gone.
    int rowNumber() const override { return m_rows ? m_rows->indexOfId(m_id) + 1 : 0; }
    QString tag() const override
    {
        if (!alive())
            return QString();
        const merge::ClipRow& r = m_rows->row(m_rows->indexOfId(m_id));
        // The Tag holds a plain path; the range comes from the two columns.
        return MakeRangeTag(r.tag(), r.start, r.end);
    }
    void setStartEnd(const QString& start, const QString& end) override
    {
        // Goes by id, so the range lands on the same row even after moves.
        if (m_rows)
            m_rows->setRange(m_id, start, end);
    }
    // Ignored, because the range lives in the Start and End columns, not in the tag.
    void setTag(const QString&) override {}

private:
    QPointer<merge::ClipList> m_rows;
    quint64 m_id;
};

} // namespace

FrmVMerger::FrmVMerger(IVideoEdit* engine, FrmVlvMenu* menu, QWidget* parent)
    : ListWindow(engine, menu, FrmVlvMenu::Kind::Splicer, QStringLiteral("splicer-guide.html"),
                 Form2::Splicer, parent),
      m_clips(std::make_unique<merge::ClipList>())
{
    setupDesign();
    // Order matters: Form_Initialize and Form_Load use controls that setupDesign created.
    Form_Initialize();
    Form_Load();
}

FrmVMerger::~FrmVMerger() = default;

void FrmVMerger::setupDesign()
{
    setupFrame(QStringLiteral("frmVMerger"), ProgramFolder() + QStringLiteral("/splicer.png"),
               designSize(D::Width, D::Height), ProgramFolder() + QStringLiteral("/merger.png"));

    addListButtons();

    Label73 = makeLabel(this, QStringLiteral("Label73"), QStringLiteral("Video Merge\n"), D::Label73,
                        0xFFFFFF, QStringLiteral("Courier New"), 9.75, true);
    Label73->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label73->setAttribute(Qt::WA_TransparentForMouseEvents);

    addList(D::Shape1, D::FilesListLV);
    // The view gets the list widget created by addList, together with the model, and redraws on
    // each model change.
    m_clipView = std::make_unique<merge::ClipListView>(FilesListLV, m_clips.get());

    vkCommand1 = listButton(this, QStringLiteral("vkCommand1"), QStringLiteral("    UP"), D::vkCommand1);
    vkCommand2 = listButton(this, QStringLiteral("vkCommand2"), QStringLiteral("Down"), D::vkCommand2);
    btnAddTran = listButton(this, QStringLiteral("btnAddTran"), QStringLiteral("Transaction"),
                            D::btnAddTran);
    btnAddTran->setToolTip(QStringLiteral("Add Transaction"));
    vkCommand3 = listButton(this, QStringLiteral("vkCommand3"), QStringLiteral("Split"), D::vkCommand3);
    connect(vkCommand1, &VkCommand::Click, this, &FrmVMerger::MoveSelectedUp);
    connect(vkCommand2, &VkCommand::Click, this, &FrmVMerger::MoveSelectedDown);
    connect(btnAddTran, &VkCommand::Click, this, [this] { AddTran(); });
    connect(vkCommand3, &VkCommand::Click, this, &FrmVMerger::OpenRangePicker);

    // The output file of the last Start; never shown.
    savepath = new VkTextBox(QString(), this);
    savepath->setObjectName(QStringLiteral("savepath"));
    savepath->hide();

    addDisplay(D::VideoEdit1);
    addFormats(D::vkFrame12, &D::SSTab1);
    connect(formatButtons, &FormatButtons::clicked, this, &FrmVMerger::formatButtonClicked);

    // UP, Down, Transaction and Split stay usable during a job.
    addBusyState({});
    busy->ProgressBar1->setGeometry(designRect(D::ProgressBar1));
    connect(busy->cmdStart, &GlossButton::Click, this, [this] { StartMergeJob(); });
    connect(busy->GlossButton3, &GlossButton::Click, this, [this] { CancelConversion(); });
    setupJob();

    centreOnScreen(this);
}

void FrmVMerger::Form_Initialize()
{
    frmVlvMenu->mmiAddTran->setVisible(true);
    panel->EnableTabControls(0);
}

void FrmVMerger::Form_Load()
{
    tryStep([this] {
        WindowMode = 2;
        frmVlvMenu->setMergeWindow(this);
    });
    tryStep([this] {
        // Saving defaults to WMV until a format button picks another format.
        SaveDialogSettings().filters = {merge::wmvSaveFilter()};
        CurrExt = QStringLiteral("wmv");
    });
    loadFrameAndFormats();
    tryStep([this] { CreateListColumns(); });
}

// ---- format buttons ----

void FrmVMerger::formatButtonClicked(int index)
{
    const merge::SaveFormat* f = merge::saveFormat(index);
    // An index with no save format changes nothing.
    if (!f)
        return;
    CurrExt = QString::fromLatin1(f->extension);
    // The save dialog then offers only that format's filter.
    SaveDialogSettings().filters = {{QString::fromLatin1(f->label), QString::fromLatin1(f->pattern)}};
    if (index == fmt::buttonIndexByName(QStringLiteral("GlossButton27"))) {
        // "DVD" here leaves the MPEG type and frame-rate lists enabled.
        panel->cboMpegType->setEnabled(true);
        panel->cboMpegFrameRate->setEnabled(true);
    }
}

// ---- the clip list ----

void FrmVMerger::CreateListColumns()
{
    m_clipView->CreateListColumns();
}

bool FrmVMerger::IsInList(const QString& path) const
{
    return m_clips->IsInList(path);
}

int FrmVMerger::selectedRowIndex() const
{
    // SelectedRow is one-based (see FilesListLV_Click), and the model turns it into a row index.
    return m_clips->indexOfRowNumber(SelectedRow);
}

bool FrmVMerger::AddClip(const QString& folder, const QString& name)
{
    return FileList::addReporting(this, [&] { return addClipOne(folder, name); });
}

bool FrmVMerger::addClipOne(const QString& folder, const QString& name)
{
    const QString path = JoinFolderAndName(folder, name);
    if (IsInList(path)) {
        // A duplicate counts as handled, so it is not reported as refused. DuplicateSeen makes
        // reportBatch warn once for the whole batch.
        DuplicateSeen = true;
        return true;
    }
    if (!VideoEdit1)
        throw RuntimeError::noObject();
    // Rounded to two decimals with halves to even, so 3.125 becomes 3.12.
    const double length = RoundHalfEven(VideoEdit1->MediaDuration(path), 2);
    // A length the engine cannot give counts as 0: refused without a box.
    if (!std::isfinite(length) || length <= 0)
        return false;
    const QString size = FormatFileSize(path, 2, SizeAuto, true);
    m_clips->appendClip(path, name, size, ShortNumber(length));
    // The Name column is resized after each added clip, so the longest name shows.
    m_clipView->autoSizeName();
    return true;
}

void FrmVMerger::btnAddFiles_Click()
{
    // Cleared for each batch, so a duplicate from an earlier batch is not reported again.
    DuplicateSeen = false;

    DialogSettings& settings = OpenDialogSettings();
    settings.title = QStringLiteral("Add Video files");
    settings.filters = merge::addFilesFilters();

    const bool allAdded = FileList::addChosenFiles(this, [this](const QString& folder, const QString& name) {
        return AddClip(folder, name);
    });
    // A false result, meaning not every file was added, turns into the refused-files box.
    reportBatch(!allAdded);
}

void FrmVMerger::FilesListLV_OLEDragDrop(const QStringList& paths)
{
    DuplicateSeen = false;
    // Here the helper's result is passed straight as the refused flag, unlike the dialog path,
    // which negates its result.
    reportBatch(FileList::addDroppedFiles(paths, [this](const QString& folder, const QString& name) {
        return AddClip(folder, name);
    }));
}

void FrmVMerger::reportBatch(bool refused)
{
    // Both boxes can show for one batch, the duplicate warning first.
    if (DuplicateSeen)
        MsgBox(QStringLiteral("File or more already exists in the list."), MessageService::Ok,
               MessageService::Warning, QString(), this);
    if (refused)
        MsgBox(QStringLiteral("Some file or more were corrupted or were in appropriate format"),
               MessageService::Ok, MessageService::Information, QString(), this);
}

void FrmVMerger::btnRemoveSel_Click()
{
    m_clips->removeSelected();
}

void FrmVMerger::btnClearList_Click()
{
    m_clips->clear();
}

void FrmVMerger::MoveSelectedUp()
{
    m_clips->moveSelectedUp();
}

void FrmVMerger::MoveSelectedDown()
{
    m_clips->moveSelectedDown();
}

void FrmVMerger::FilesListLV_Click()
{
    // With no row selected the click leaves SelectedRow as it was.
    const int index = m_clipView->selectedIndex();
    if (index >= 0)
        SelectedRow = qint16(index + 1);
}

void FrmVMerger::FilesListLV_MouseUp(int button, const QPoint& globalPos)
{
    // Button 1 acts as a click; any other button goes to ListWindow's handling.
    if (button == 1)
        FilesListLV_Click();
    else
        ListWindow::FilesListLV_MouseUp(button, globalPos);
}

void FrmVMerger::FilesListLV_DblClick()
{
    OpenRangePicker();
}

void FrmVMerger::OpenRangePicker()
{
    tryStep([this] {
        WindowMode = 2;
        const int index = m_clipView->selectedIndex();
        if (!frmVSplitter)
            frmVSplitter = new RangePicker(pickerEngines, this);
        if (index < 0) {
            // No row: the picker shows as it is.
            frmVSplitter->show();
            frmVSplitter->raise();
            return;
        }
        // The picker gets a row handle by id, not by position, so moving or removing rows while it
        // is open cannot redirect its writes.
        frmVSplitter->open(std::make_unique<ClipRangeRow>(m_clips.get(), m_clips->row(index).id),
                           false);
    });
}
