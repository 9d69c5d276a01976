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

GlossButton* place(GlossButton* button, const Design::TwipsBox& box)
{
    button->setGeometry(designRect(box));
    return button;
}

} // namespace

FrmVMain::FrmVMain(IVideoEdit* engine, FrmVlvMenu* menu, QWidget* parent)
    : FrmVMain(engine, splicerConverter(), menu, parent)
{
}

FrmVMain::FrmVMain(IVideoEdit* engine, const ConverterVariant& variant, FrmVlvMenu* menu,
                   QWidget* parent)
    : FramedWindow(parent), VideoEdit1(engine), m_variant(variant)
{
    if (!menu) {
        m_ownMenu = std::make_unique<FrmVlvMenu>(variant.windowMode ? FrmVlvMenu::Kind::Splicer
                                                                    : FrmVlvMenu::Kind::Form3);
        menu = m_ownMenu.get();
    }
    frmVlvMenu = menu;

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
    if (const auto& t = m_variant.title)
        titleLabel = makeLabel(this, t->name, t->text, t->box, t->color, t->family, t->pointSize, t->bold);

    btnAddFiles = place(GlossButton::fromDesign(this, QStringLiteral("btnAddFiles"),
                                                largeButtonDesign(QStringLiteral("Add Files"))),
                        D::btnAddFiles);
    btnRemoveSel = place(GlossButton::fromDesign(this, QStringLiteral("btnRemoveSel"),
                                                 largeButtonDesign(QStringLiteral("Remove"))),
                         D::btnRemoveSel);
    btnClearList = place(GlossButton::fromDesign(this, QStringLiteral("btnClearList"),
                                                 largeButtonDesign(QStringLiteral("Clear"))),
                         D::btnClearList);
    GlossButton9 = place(GlossButton::fromDesign(this, QStringLiteral("GlossButton9"),
                                                 largeButtonDesign(QStringLiteral("Help"))),
                         D::GlossButton9);
    GlossButton10 = place(GlossButton::fromDesign(this, QStringLiteral("GlossButton10"),
                                                  largeButtonDesign(QStringLiteral("About"))),
                          D::GlossButton10);
    if (m_variant.splitButton) {
        GlossButton7 = place(GlossButton::fromDesign(this, QStringLiteral("GlossButton7"),
                                                     largeButtonDesign(QStringLiteral("Split"))),
                             *m_variant.splitButton);
        connect(GlossButton7, &GlossButton::Click, this, &FrmVMain::OpenRangePicker);
    } else if (m_variant.secondAddButton) {
        GlossButton7 = place(GlossButton::fromDesign(this, QStringLiteral("GlossButton7"),
                                                     largeButtonDesign(QStringLiteral("Add Files"))),
                             D::GlossButton7);
        connect(GlossButton7, &GlossButton::Click, this, &FrmVMain::GlossButton7_Click);
    }
    connect(btnAddFiles, &GlossButton::Click, this, &FrmVMain::btnAddFiles_Click);
    connect(btnRemoveSel, &GlossButton::Click, this, &FrmVMain::btnRemoveSel_Click);
    connect(btnClearList, &GlossButton::Click, this, &FrmVMain::btnClearList_Click);
    connect(GlossButton9, &GlossButton::Click, this, &FrmVMain::GlossButton9_Click);
    connect(GlossButton10, &GlossButton::Click, this, &FrmVMain::GlossButton10_Click);

    // Shape1: a plain frame line around the list; the mouse passes through.
    auto* Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(designRect(D::Shape1));
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 1px solid #86aff4; background: transparent; }"));
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    FilesListLV = new FileListView(this);
    FilesListLV->setGeometry(designRect(D::FilesListLV));
    m_list = std::make_unique<FileList>(FilesListLV, VideoEdit1, this);
    m_list->setRules(m_variant.add);
    connect(FilesListLV, &FileListView::OLEDragDrop, this, &FrmVMain::FilesListLV_OLEDragDrop);
    connect(FilesListLV, &FileListView::MouseUp, this, &FrmVMain::FilesListLV_MouseUp);
    connect(FilesListLV, &QTreeWidget::itemDoubleClicked, this, [this] { FilesListLV_DblClick(); });

    fraOutputFolder = new QWidget(this);
    fraOutputFolder->setObjectName(QStringLiteral("fraOutputFolder"));
    fraOutputFolder->setGeometry(designRect(D::fraOutputFolder));
    Label71 = makeLabel(fraOutputFolder, QStringLiteral("Label71"), QStringLiteral("Output Folder :"),
                        D::Label71, 0xFFFFFF, QStringLiteral("Verdana"), 8.25, true);
    Label71->setCursor(Qt::PointingHandCursor);
    Label71->installEventFilter(this);
    savepath = new VkTextBox(DefaultOutputFolder(), fraOutputFolder);
    savepath->setObjectName(QStringLiteral("savepath"));
    savepath->setGeometry(designRect(D::savepath));
    savepath->setBorderColor(0xC0C0C0);
    GlossButton2 = place(GlossButton::fromDesign(fraOutputFolder, QStringLiteral("GlossButton2"),
                                                 browseButton(QStringLiteral("Browse ..."))),
                         D::GlossButton2);
    connect(GlossButton2, &GlossButton::Click, this, &FrmVMain::GlossButton2_Click);

    VideoEdit1Display = new QWidget(this);
    VideoEdit1Display->setObjectName(QStringLiteral("VideoEdit1"));
    VideoEdit1Display->setGeometry(designRect(m_variant.display));
    VideoEdit1Display->setAutoFillBackground(true);
    QPalette black = VideoEdit1Display->palette();
    black.setColor(QPalette::Window, Qt::black);
    VideoEdit1Display->setPalette(black);
    if (VideoEdit1)
        VideoEdit1->setDisplayArea(VideoEdit1Display);

    // ---- panel: SSTab1, its frames and the format buttons (vkFrame12) ----
    vkFrame12 = new VkFrame(QString(), this);
    vkFrame12->setObjectName(QStringLiteral("vkFrame12"));
    vkFrame12->setGeometry(designRect(D::vkFrame12));
    vkFrame12->setShowTitle(false);
    vkFrame12->setBorderColor(0x404040);
    if (m_variant.videoFormats) {
        panel = new SettingsPanel(this);
        panel->setObjectName(QStringLiteral("SettingsPanel"));
        panel->setGeometry(designRect(D::SSTab1));
        panel->setEngine(VideoEdit1);
        formatButtons = new FormatButtons(vkFrame12, panel, this);
        formatButtons->Label67->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    }
    // The settings tabs' headers overlap vkFrame12's lower right corner.
    if (panel)
        panel->raise();
    // The outside-pack controls' texts take the program's family at their sizes.
    for (QWidget* w : {static_cast<QWidget*>(panel), static_cast<QWidget*>(vkFrame12),
                       static_cast<QWidget*>(savepath)}) {
        if (!w)
            continue;
        QFont f = w->font();
        f.setFamily(m_variant.controlFont);
        w->setFont(f);
    }

    // ---- run: cmdStart, GlossButton3, the busy controls, ProgressBar1 ----
    busy = new BusyState(this, ProgramFolder(), this);
    {
        QList<QWidget*> locks;
        for (int tab = 1; panel && tab < fmt::TabCount; ++tab)
            locks << panel->frame(tab);
        locks << vkFrame12 << fraOutputFolder << btnAddFiles << btnRemoveSel << btnClearList;
        busy->setLockables(locks, {frmVlvMenu->adils, frmVlvMenu->remove, frmVlvMenu->clst});
    }
    m_queueHost = std::make_unique<WindowQueueHost>(this, panel, busy,
                                                    [this] { return savepath->Text(); });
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
    if (m_variant.windowMode) {
        tryStep([this] {
            if (frmVlvMenu->mmiAddTran)
                frmVlvMenu->mmiAddTran->setVisible(false);
        });
        tryStep([this] { WindowMode = 1; });
    }
    tryStep([this] { frmVlvMenu->setConverterWindow(this); });
    tryStep([this] { shapeByPicture(this, picture()); });

    // ---- panel: the loading steps of the settings panel, ending with a
    //      click of the "WMV" format button ----
    if (m_variant.videoFormats) {
        tryStep([this] { panel->load(VideoEdit1, ProgramFolder()); });
        tryStep([this] { formatButtons->click(fmt::buttonIndexByName(QStringLiteral("GlossButton13"))); });
    }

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
    if (m_variant.windowMode)
        WindowMode = 1;
    // ---- run: OpenRangePicker on the selected row ----
    OpenRangePicker();
}

// ---- panel and run ----

void FrmVMain::frms()
{
    if (formatButtons)
        formatButtons->frms();
}

void FrmVMain::setRun(ConversionQueue* run)
{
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

void FrmVMain::FilesListLV_MouseUp(int button, const QPoint& globalPos)
{
    if (button == 2)
        tryStep([&] { frmVlvMenu->popup(globalPos); });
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
        if (folder.isEmpty())
            folder = DefaultOutputFolder();
        savepath->setText(folder);
    });
}

void FrmVMain::Label71_Click()
{
    // Only an existing folder is opened; nothing is reported or created.
    tryStep([this] { OpenFolder(savepath->Text()); });
}

// ---- window buttons ----

void FrmVMain::GlossButton7_Click()
{
    btnAddFiles_Click();
}

void FrmVMain::GlossButton9_Click()
{
    tryStep([this] { OpenFile(ProgramFolder() + QLatin1Char('/') + m_variant.helpFile); });
}

void FrmVMain::GlossButton10_Click()
{
    Form2 about(m_variant.about, this);
    m_about = &about;
    about.exec();
}

void FrmVMain::itemFinished()
{
    if (m_variant.aboutClosesOnFinish && m_about) {
        m_about->hide();
        m_about->done(QDialog::Rejected);
    }
}
