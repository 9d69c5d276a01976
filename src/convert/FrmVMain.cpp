/*
 * Builds the converter window from a ConverterVariant, which decides the title, the optional Split
 * or second Add Files button, whether a settings panel and video queue exist, and the picker's
 * look. The constructor runs setupDesign(), Form_Initialize() and Form_Load() in that order,
 * because the later steps use the panel and controls the first one creates. Handlers mostly
 * forward: list buttons go to FileList, Start and Cancel go to the queue when one is set, and a
 * double-click opens a RangePicker on the selected row.
 */
#include "FrmVMain.h"

#include "FileList.h"

#include "controls/GlossButton.h"
#include "convert/BusyState.h"
#include "convert/ConversionQueue.h"
#include "convert/FormatButtons.h"
#include "convert/FormatTable.h"
#include "convert/RangePicker.h"
#include "convert/SettingsPanel.h"
#include "convert/WindowQueueHost.h"
#include "engine/IVideoEdit.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "shell/DesktopService.h"
#include "shell/DialogService.h"
#include "shell/Errors.h"
#include "shell/Form2.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

namespace {

namespace D = Design::Converter;

// "Browse ...": the light face with a dark caption.
QVariantMap browseButton(const QString& caption)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return {{"Caption", caption}, {"Style", 0}, {"Font", font}, {"ForeColor", 0x000000},
            {"DisplayHand", true}};
}

// Sets the button's geometry and hands the same pointer back, so creating and placing fit in one
// expression.
GlossButton* place(GlossButton* button, const Design::TwipsBox& box)
{
    button->setGeometry(designRect(box));
    return button;
}

} // namespace

// Delegates with the variant returned by splicerConverter().
FrmVMain::FrmVMain(IVideoEdit* engine, FrmVlvMenu* menu, QWidget* parent)
    : FrmVMain(engine, splicerConverter(), menu, parent)
{
}

// windowMode picks which kind of pop-up menu the base builds when no shared menu is passed.
FrmVMain::FrmVMain(IVideoEdit* engine, const ConverterVariant& variant, FrmVlvMenu* menu,
                   QWidget* parent)
    : ListWindow(engine, menu, variant.windowMode ? FrmVlvMenu::Kind::Splicer : FrmVlvMenu::Kind::Form3,
                 variant.helpFile, variant.about, parent),
      m_variant(variant)
{
    setupDesign();
    Form_Initialize();
    Form_Load();
}

FrmVMain::~FrmVMain() = default;

void FrmVMain::setupDesign()
{
    const QString folder = ProgramFolder() + QLatin1Char('/');
    setupFrame(m_variant.objectName, folder + m_variant.icon, designSize(m_variant.widthTwips, D::Height),
               folder + m_variant.background);
    // A variant without a title leaves titleLabel null.
    if (const auto& t = m_variant.title)
        titleLabel = makeLabel(this, t->name, t->text, t->box, t->color, t->family, t->pointSize, t->bold);

    addListButtons();
    // A Split button takes precedence over a second Add Files button; with neither, GlossButton7
    // stays null, which the lock list below checks.
    if (m_variant.splitButton) {
        GlossButton7 = addLargeButton(QStringLiteral("GlossButton7"), QStringLiteral("Split"),
                                      *m_variant.splitButton);
        connect(GlossButton7, &GlossButton::Click, this, &FrmVMain::OpenRangePicker);
    } else if (m_variant.secondAddButton) {
        GlossButton7 = addLargeButton(QStringLiteral("GlossButton7"), QStringLiteral("Add Files"),
                                      D::GlossButton7);
        connect(GlossButton7, &GlossButton::Click, this, &FrmVMain::GlossButton7_Click);
    }

    addList(D::Shape1, D::FilesListLV);
    // Made only after addList, because it wraps FilesListLV.
    m_list = std::make_unique<FileList>(FilesListLV, VideoEdit1, this);
    m_list->setRules(m_variant.add);

    fraOutputFolder = new QWidget(this);
    fraOutputFolder->setObjectName(QStringLiteral("fraOutputFolder"));
    fraOutputFolder->setGeometry(designRect(D::fraOutputFolder));
    Label71 = makeLabel(fraOutputFolder, QStringLiteral("Label71"), QStringLiteral("Output Folder :"),
                        D::Label71, 0xFFFFFF, QStringLiteral("Verdana"), 8.25, true);
    Label71->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter turns a left-button release here into
    // Label71_Click.
    Label71->installEventFilter(this);
    savepath = new VkTextBox(DefaultOutputFolder(), fraOutputFolder);
    savepath->setObjectName(QStringLiteral("savepath"));
    savepath->setGeometry(designRect(D::savepath));
    savepath->setBorderColor(0xC0C0C0);
    GlossButton2 = place(GlossButton::fromDesign(fraOutputFolder, QStringLiteral("GlossButton2"),
                                                 browseButton(QStringLiteral("Browse ..."))),
                         D::GlossButton2);
    connect(GlossButton2, &GlossButton::Click, this, &FrmVMain::GlossButton2_Click);

    addDisplay(m_variant.display);

    // ---- panel: SSTab1, its frames and the format buttons (vkFrame12) ----
    addFormats(D::vkFrame12, m_variant.videoFormats ? &D::SSTab1 : nullptr);
    // The outside-pack controls' texts take the program's family at their sizes.
    for (QWidget* w : {static_cast<QWidget*>(panel), static_cast<QWidget*>(vkFrame12),
                       static_cast<QWidget*>(savepath)}) {
        // panel is null for variants without video formats.
        if (!w)
            continue;
        QFont f = w->font();
        f.setFamily(m_variant.controlFont);
        w->setFont(f);
    }

    // ---- run: cmdStart, GlossButton3, the busy controls, ProgressBar1 ----
    // Both "Add Files" buttons lock together: a run's list stays as it was started.
    QList<QWidget*> locked {fraOutputFolder};
    // GlossButton7 is locked only as the second Add Files button; as Split it stays usable while a
    // job runs.
    if (GlossButton7 && m_variant.secondAddButton && !m_variant.splitButton)
        locked << GlossButton7;
    addBusyState(locked);
    // The folder is read through a lambda, so the host gets savepath's text at the moment it asks,
    // not at construction.
    m_queueHost = std::make_unique<WindowQueueHost>(this, panel, busy,
                                                    [this] { return savepath->Text(); });
    // Without video formats no queue is made here; until setRun supplies one, Start and Cancel do
    // nothing.
    if (m_variant.videoFormats)
        setRun(new ConversionQueue(VideoEdit1, m_list.get(), m_queueHost.get(), this));
    connect(busy->cmdStart, &GlossButton::Click, this, &FrmVMain::cmdStart_Click);
    connect(busy->GlossButton3, &GlossButton::Click, this, &FrmVMain::CancelConversion);

    centreOnScreen(this);
}

void FrmVMain::Form_Initialize()
{
    // ---- panel: EnableTabControls(0) ----
    if (panel)
        panel->EnableTabControls(0);
}

void FrmVMain::Form_Load()
{
    // Only windowMode variants hide the menu's mmiAddTran item and set WindowMode to 1.
    if (m_variant.windowMode) {
        tryStep([this] {
            if (frmVlvMenu->mmiAddTran)
                frmVlvMenu->mmiAddTran->setVisible(false);
        });
        tryStep([this] { WindowMode = 1; });
    }
    tryStep([this] { frmVlvMenu->setConverterWindow(this); });
    // ---- panel: the settings panel loads, ending with a click of "WMV" ----
    loadFrameAndFormats();

    // List columns are made last, after the panel has loaded and "WMV" has been clicked.
    tryStep([this] { m_list->CreateListColumns(); });
}

bool FrmVMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label71 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label71_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- file list ----

void FrmVMain::btnAddFiles_Click()
{
    m_list->addFromDialog();
}

void FrmVMain::btnRemoveSel_Click()
{
    m_list->removeSelected();
}

void FrmVMain::btnClearList_Click()
{
    m_list->clear();
}

void FrmVMain::FilesListLV_DblClick()
{
    // Setting WindowMode again on each double-click keeps it at 1 before the picker opens.
    if (m_variant.windowMode)
        WindowMode = 1;
    // ---- run: OpenRangePicker on the selected row ----
    OpenRangePicker();
}

// ---- run ----

void FrmVMain::setRun(ConversionQueue* run)
{
    // The window does not own the queue; a queue made in setupDesign has the window as its Qt
    // parent.
    queue = run;
    if (run)
        connect(run, &ConversionQueue::itemFinished, this, &FrmVMain::itemFinished);
}

void FrmVMain::cmdStart_Click()
{
    if (queue)
        queue->ConvertCurrentItem();
}

void FrmVMain::CancelConversion()
{
    if (queue)
        queue->CancelConversion();
}

void FrmVMain::OpenRangePicker()
{
    // Nothing opens unless the current row is also selected. The picker is created once and
    // reused, and because frmVSplitter is a QPointer it turns null when an unloading picker
    // deletes itself, so the next double-click makes a new one. Passing true lets the picker write
    // the row's tag through FileList's tag functions.
    tryStep([this] {
        QTreeWidgetItem* item = FilesListLV->currentItem();
        if (!item || !item->isSelected())
            return;
        if (!frmVSplitter)
            frmVSplitter = new RangePicker(pickerEngines, m_variant.picker, this);
        frmVSplitter->open(std::make_unique<TreeRangeRow>(FilesListLV, item, &FileList::tagOf,
                                                          &FileList::setTagOf),
                           true);
    });
}

void FrmVMain::FilesListLV_OLEDragDrop(const QStringList& paths)
{
    m_list->addDropped(paths);
}

// ---- output folder ----

QString FrmVMain::BrowseForFolder()
{
    return ::BrowseForFolder(this);
}

void FrmVMain::GlossButton2_Click()
{
    tryStep([this] {
        QString folder = BrowseForFolder();
        // An empty result puts the default folder back, replacing whatever the box held.
        if (folder.isEmpty())
            folder = DefaultOutputFolder();
        savepath->setText(folder);
    });
}

void FrmVMain::Label71_Click()
{
    // Only an existing folder is opened; a missing one is neither reported nor created.
    tryStep([this] { OpenFolderOrSay(savepath->Text(), this); });
}

// ---- window buttons ----

void FrmVMain::GlossButton7_Click()
{
    // The second Add Files button behaves exactly like the first.
    btnAddFiles_Click();
}

void FrmVMain::itemFinished()
{
    // Only variants with aboutClosesOnFinish close the box. The box runs modally through exec(),
    // so done() makes exec() return; aboutBox() is null when no box is open.
    if (m_variant.aboutClosesOnFinish && aboutBox()) {
        aboutBox()->hide();
        aboutBox()->done(QDialog::Rejected);
    }
}
