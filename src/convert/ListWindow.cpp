/*
 * Supplies the building steps both list windows share; each step parents new controls to the
 * window and stores them in public members that later steps and subclasses read. Call order
 * matters: addListButtons and addFormats must come before addBusyState, which locks their
 * controls, and addFormats must come before loadFrameAndFormats, which uses panel and
 * formatButtons. When no panel was placed, both later steps skip the panel's parts.
 */
#include "convert/ListWindow.h"

#include "controls/GlossButton.h"
#include "convert/BusyState.h"
#include "convert/FileList.h"
#include "convert/FormatButtons.h"
#include "convert/FormatTable.h"
#include "convert/SettingsPanel.h"
#include "engine/IVideoEdit.h"
#include "shell/AppState.h"
#include "shell/ControlPack.h"
#include "shell/DesktopService.h"
#include "shell/Errors.h"

#include <QFrame>
#include <QLabel>

namespace D = Design::Converter;

ListWindow::ListWindow(IVideoEdit* engine, FrmVlvMenu* menu, FrmVlvMenu::Kind ownMenu,
                       const QString& helpFile, Form2::Program about, QWidget* parent)
    : FramedWindow(parent), VideoEdit1(engine), m_helpFile(helpFile), m_aboutProgram(about)
{
    // Without a shared menu the window builds its own of the given kind and keeps ownership, so
    // frmVlvMenu is never null afterwards.
    if (!menu) {
        m_ownMenu = std::make_unique<FrmVlvMenu>(ownMenu);
        menu = m_ownMenu.get();
    }
    frmVlvMenu = menu;
}

ListWindow::~ListWindow() = default;

GlossButton* ListWindow::addLargeButton(const QString& name, const QString& caption,
                                        const Design::TwipsBox& box)
{
    GlossButton* button = GlossButton::fromDesign(this, name, largeButtonDesign(caption));
    button->setGeometry(designRect(box));
    return button;
}

void ListWindow::addListButtons()
{
    btnAddFiles = addLargeButton(QStringLiteral("btnAddFiles"), QStringLiteral("Add Files"), D::btnAddFiles);
    btnRemoveSel = addLargeButton(QStringLiteral("btnRemoveSel"), QStringLiteral("Remove"), D::btnRemoveSel);
    btnClearList = addLargeButton(QStringLiteral("btnClearList"), QStringLiteral("Clear"), D::btnClearList);
    GlossButton9 = addLargeButton(QStringLiteral("GlossButton9"), QStringLiteral("Help"), D::GlossButton9);
    GlossButton10 = addLargeButton(QStringLiteral("GlossButton10"), QStringLiteral("About"), D::GlossButton10);
    // The lambdas dispatch through the virtual handlers, so the subclass's overrides run.
    connect(btnAddFiles, &GlossButton::Click, this, [this] { btnAddFiles_Click(); });
    connect(btnRemoveSel, &GlossButton::Click, this, [this] { btnRemoveSel_Click(); });
    connect(btnClearList, &GlossButton::Click, this, [this] { btnClearList_Click(); });
    connect(GlossButton9, &GlossButton::Click, this, &ListWindow::GlossButton9_Click);
    connect(GlossButton10, &GlossButton::Click, this, &ListWindow::GlossButton10_Click);
}

void ListWindow::addList(const Design::TwipsBox& frame, const Design::TwipsBox& list)
{
    auto* Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(designRect(frame));
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 1px solid #86aff4; background: transparent; }"));
    // The border line lies over the list, so it must let clicks pass through.
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    FilesListLV = new FileListView(this);
    FilesListLV->setGeometry(designRect(list));
    // The view's drop, mouse-up and double-click signals go to the virtual handlers, so
    // right-click menus and double-clicks reach the subclass.
    connect(FilesListLV, &FileListView::OLEDragDrop, this,
            [this](const QStringList& paths) { FilesListLV_OLEDragDrop(paths); });
    connect(FilesListLV, &FileListView::MouseUp, this,
            [this](int button, const QPoint& at) { FilesListLV_MouseUp(button, at); });
    connect(FilesListLV, &QTreeWidget::itemDoubleClicked, this, [this] { FilesListLV_DblClick(); });
}

void ListWindow::addDisplay(const Design::TwipsBox& box)
{
    VideoEdit1Display = new QWidget(this);
    VideoEdit1Display->setObjectName(QStringLiteral("VideoEdit1"));
    VideoEdit1Display->setGeometry(designRect(box));
    VideoEdit1Display->setAutoFillBackground(true);
    QPalette black = VideoEdit1Display->palette();
    black.setColor(QPalette::Window, Qt::black);
    VideoEdit1Display->setPalette(black);
    // With no engine the black area is still made but nothing draws into it.
    if (VideoEdit1)
        VideoEdit1->setDisplayArea(VideoEdit1Display);
}

void ListWindow::addFormats(const Design::TwipsBox& strip, const Design::TwipsBox* panelBox)
{
    vkFrame12 = new VkFrame(QString(), this);
    vkFrame12->setObjectName(QStringLiteral("vkFrame12"));
    vkFrame12->setGeometry(designRect(strip));
    vkFrame12->setShowTitle(false);
    vkFrame12->setBorderColor(0x404040);
    // The strip always exists; without a panel box, panel and formatButtons stay null.
    if (!panelBox)
        return;
    panel = new SettingsPanel(this);
    panel->setObjectName(QStringLiteral("SettingsPanel"));
    panel->setGeometry(designRect(*panelBox));
    panel->setEngine(VideoEdit1);
    // The format buttons live in the strip but drive the panel, so both must exist first.
    formatButtons = new FormatButtons(vkFrame12, panel, this);
    setCaptionColor(formatButtons->Label67, 0xFFFFFF);
    // The settings tabs' headers overlap the strip's lower right corner.
    panel->raise();
}

void ListWindow::addBusyState(const QList<QWidget*>& more)
{
    busy = new BusyState(this, ProgramFolder(), this);
    QList<QWidget*> locks;
    // Collects the frames of tabs 1 to 10; with no panel the loop adds nothing.
    for (int tab = 1; panel && tab < fmt::TabCount; ++tab)
        locks << panel->frame(tab);
    locks << vkFrame12 << more << btnAddFiles << btnRemoveSel << btnClearList;
    // The matching menu items adils, remove and clst are locked alongside their buttons.
    busy->setLockables(locks, {frmVlvMenu->adils, frmVlvMenu->remove, frmVlvMenu->clst});
}

void ListWindow::loadFrameAndFormats()
{
    tryStep([this] { shapeByPicture(this, picture()); });
    if (!panel)
        return;
    tryStep([this] { panel->load(VideoEdit1, ProgramFolder()); });
    // Clicking "WMV" (index 1 in buttons()) after the panel loads selects its tab and code as the
    // starting state.
    tryStep([this] { formatButtons->click(fmt::buttonIndexByName(QStringLiteral("GlossButton13"))); });
}

void ListWindow::GlossButton9_Click()
{
    tryStep([this] { OpenFileOrSay(ProgramFolder() + QLatin1Char('/') + m_helpFile, this); });
}

void ListWindow::GlossButton10_Click()
{
    // The box lives on the stack only for the length of exec(). m_about is a QPointer, so it turns
    // null when the box is destroyed and aboutBox() then returns null.
    Form2 about(m_aboutProgram, this);
    m_about = &about;
    about.exec();
}

void ListWindow::FilesListLV_MouseUp(int button, const QPoint& globalPos)
{
    // Button 2 is the right button; any other release is ignored.
    if (button == 2)
        tryStep([&] { frmVlvMenu->popup(globalPos); });
}

void ListWindow::frms()
{
    // Does nothing for windows without format buttons.
    if (formatButtons)
        formatButtons->frms();
}
