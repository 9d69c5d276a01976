/*
 * Builds the transition picker dialog in code, placing each widget at twips coordinates, and
 * drives its preview. Selecting an entry in either list calls preview, which puts two stills from
 * the program folder on the dialog's own engine with the chosen transition number and plays them.
 * The advanced-transitions checkbox decides which list is enabled and which one chosenNumber and
 * chosenName read. Add checks the choice and the length before accepting. FrmTransChooser creates
 * the dialog on first use, refills the normal list each time, reads the choice back after an
 * accepted run, and drops the dialog when it is closed.
 */
#include "merge/FrmTrans.h"

#include "controls/OleColor.h"
#include "controls/Twips.h"
#include "engine/IVideoEdit.h"
#include "merge/MergeTimeline.h"
#include "shell/MessageService.h"
#include "shell/WindowFrame.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

QFont sansSerif(double points, bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A label sized to its text at its design place.
QLabel* autoLabel(QWidget* parent, const QString& name, const QString& text, int left, int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(twipsToPixels(left), twipsToPixels(top));
    // Only the position is set, so adjustSize gives the label the size of its text.
    l->adjustSize();
    return l;
}

} // namespace

const QStringList& TransitionNameTable()
{
    // A static local, built once on first call and shared by every caller. A name's position is
    // the transition number that preview passes to the engine, so entries must not be reordered.
    static const QStringList names = {
        QStringLiteral("Wide Down"), QStringLiteral("Wide Normal Down"),
        QStringLiteral("Wide Narrow Down"), QStringLiteral("Wide Right"),
        QStringLiteral("Wide Normal Right"), QStringLiteral("Wide Narrow Right"),
        QStringLiteral("Reveal Right"), QStringLiteral("Reveal Down"),
        QStringLiteral("Inset Down Right"), QStringLiteral("Inset Down Left"),
        QStringLiteral("Inset Up Left"), QStringLiteral("Inset Up Right"),
        QStringLiteral("Split Vertical"), QStringLiteral("Split Horizontal"),
        QStringLiteral("Diagonal Down Right"), QStringLiteral("Bow Tie Vertical"),
        QStringLiteral("Bow Tie Horizontal"), QStringLiteral("Diagonal Cross Out"),
        QStringLiteral("Diagonal Box Out"), QStringLiteral("Filled V Down"),
        QStringLiteral("Filled V Left"), QStringLiteral("Filled V Up"),
        QStringLiteral("Filled V Right"), QStringLiteral("Zig Zag Vertical"),
        QStringLiteral("Zig Zag Horizontal"), QStringLiteral("Rectangle Out"),
        QStringLiteral("Diamond, Out"), QStringLiteral("Circle"), QStringLiteral("Circles"),
        QStringLiteral("Star 5 Points"), QStringLiteral("Stars"), QStringLiteral("Heart"),
        QStringLiteral("Key Hole"), QStringLiteral("Sweep Diagonale"),
        QStringLiteral("Sweep Horizontal"), QStringLiteral("Fan In Vertical"),
        QStringLiteral("Eye"), QStringLiteral("Swinging Door Bottom"),
        QStringLiteral("Windshield Up"), QStringLiteral("Windshield Vertical"),
        QStringLiteral("Wheel"), QStringLiteral("Slide Up"), QStringLiteral("Slide Down"),
        QStringLiteral("Slide Left"), QStringLiteral("Slide Right"),
        QStringLiteral("Slide up Center"), QStringLiteral("Slide down Center"),
        QStringLiteral("Slide left Center"), QStringLiteral("Slide right Center"),
        QStringLiteral("Roll Right"), QStringLiteral("Roll Left"), QStringLiteral("Roll Up"),
        QStringLiteral("3D Rotate Left"), QStringLiteral("3D Rotate Right"),
        QStringLiteral("Spin out Left"), QStringLiteral("Spin out Right"),
        QStringLiteral("Page Curl lower left"), QStringLiteral("Page Curl lower right"),
        QStringLiteral("Page Curl upper left"), QStringLiteral("Page Curl upper right"),
        QStringLiteral("Shatter Right"), QStringLiteral("Shatter Left"),
        QStringLiteral("Shatter up Right"), QStringLiteral("Shatter up Left"),
        QStringLiteral("Shatter Down Right"), QStringLiteral("Shatter Down Left"),
        QStringLiteral("Shatter In"), QStringLiteral("Whirlwind Fade"),
        QStringLiteral("Shrink vertical then horizontal"), QStringLiteral("Flip"),
    };
    return names;
}

FrmTrans::FrmTrans(EngineFactory makeEngine, const QString& programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_folder(programFolder)
{
    setObjectName(QStringLiteral("frmTrans"));
    setWindowTitle(QStringLiteral("Transitions List"));
    setModal(true);
    // The design size in twips is converted to pixels and fixed, so the widgets placed in twips
    // keep their layout.
    setFixedSize(twipsToPixels(4650), twipsToPixels(7050));
    setFont(sansSerif(8.25, false));

    Label2 = new QLabel(QStringLiteral("Transitions List:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(120, 120, 2895, 255));
    Label2->setFont(sansSerif(8.25, true));

    ListNormal = new QListWidget(this);
    ListNormal->setObjectName(QStringLiteral("ListNormal"));
    ListNormal->setGeometry(twipsRect(120, 480, 4335, 1740));
    ListNormal->setFont(sansSerif(9.75, false));
    QPalette pal = ListNormal->palette();
    pal.setColor(QPalette::Text, oleColor(0x602909));
    ListNormal->setPalette(pal);

    lblDur = autoLabel(this, QStringLiteral("lblDur"), QStringLiteral("Duration:"), 240, 2400);
    lblDurSec = autoLabel(this, QStringLiteral("lblDurSec"), QStringLiteral("Sec"), 2040, 2400);

    // The length starts as "2"; FrmTransChooser reads this text back as the chosen length.
    txtDur = new QLineEdit(QStringLiteral("2"), this);
    txtDur->setObjectName(QStringLiteral("txtDur"));
    txtDur->setGeometry(twipsRect(2640, 2400, 615, 285));
    txtDur->setAlignment(Qt::AlignCenter);

    // A black panel that the engine draws into after setDisplayArea.
    videoArea = new QWidget(this);
    videoArea->setObjectName(QStringLiteral("VideoEdit1"));
    videoArea->setGeometry(twipsRect(120, 2760, 4335, 3495));
    videoArea->setAutoFillBackground(true);
    QPalette black = videoArea->palette();
    black.setColor(QPalette::Window, Qt::black);
    videoArea->setPalette(black);

    cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setGeometry(twipsRect(120, 6480, 4335, 495));
    cmdAdd->setFont(sansSerif(12, true));
    // Not auto-default, so it does not become the dialog's default button when it takes focus.
    cmdAdd->setAutoDefault(false);

    chkadvtran = new QCheckBox(QStringLiteral("Advanced Transitions"), this);
    chkadvtran->setObjectName(QStringLiteral("chkadvtran"));
    chkadvtran->setGeometry(twipsRect(2640, 120, 2175, 255));
    // Hidden, so the normal list stays the deciding one unless code checks the box.
    chkadvtran->setVisible(false);

    // Beyond the right edge of the window, where nobody sees or reaches them.
    ListTrans = new QListWidget(this);
    ListTrans->setObjectName(QStringLiteral("ListTrans"));
    ListTrans->setGeometry(twipsRect(7200, 3840, 4335, 2010));
    // Disabled until the advanced box is checked; chkadvtran_Click swaps which of the two lists is
    // enabled.
    ListTrans->setEnabled(false);
    ListTrans->setFocusPolicy(Qt::NoFocus);
    Label1 = autoLabel(this, QStringLiteral("Label1"), QStringLiteral("Normal Transitions"), 6360,
                       6000);
    Label1->setVisible(false);
    Command5 = new QPushButton(QStringLiteral("Preview"), this);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->setGeometry(twipsRect(6000, 1800, 2055, 615));
    Command5->setAutoDefault(false);
    Command5->setFocusPolicy(Qt::NoFocus);

    // A missing factory, or one that returns null, leaves the picker without an engine. Previews
    // then only record the number and emit previewStarted.
    m_engine = makeEngine ? makeEngine(this) : nullptr;
    if (m_engine) {
        m_engine->setDisplayArea(videoArea);
        connect(m_engine, &IVideoEdit::FrameTick, this, [this](double) {
            // Only the first frame after a preview starts is measured: the time since the
            // selection becomes previewStartMs.
            if (m_waitingFirstPicture) {
                m_waitingFirstPicture = false;
                m_previewStartMs = m_selection.elapsed();
            }
        });
    }

    wireList(ListNormal, &FrmTrans::ListNormal_Click);
    wireList(ListTrans, &FrmTrans::ListTrans_Click);
    connect(chkadvtran, &QCheckBox::clicked, this, &FrmTrans::chkadvtran_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &FrmTrans::cmdAdd_Click);

    // The load: the advanced list, and its first entry previewed.
    ListTrans->addItems(TransitionNameTable());
    // Making row 0 current fires currentRowChanged, so transition 0 is previewed while the dialog
    // is still being built.
    ListTrans->setCurrentRow(0);
}

FrmTrans::~FrmTrans()
{
    // Stops any preview still playing.
    if (m_engine)
        m_engine->Stop();
}

void FrmTrans::wireList(QListWidget* list, void (FrmTrans::*handler)())
{
    // A selection made by code or by the keyboard counts as a click, and so
    // does a click on the entry already selected; one mouse press previews once.
    connect(list, &QListWidget::currentRowChanged, this, [this, handler](int row) {
        // A row of -1 comes from clearing or emptying the list and starts no preview.
        if (row < 0)
            return;
        // Marks that this event has already previewed, and a zero-delay timer clears the mark once
        // control is back in the event loop. The itemPressed of the same mouse press is therefore
        // skipped, while a later press on the already-current entry, which changes no row, still
        // previews.
        m_previewedThisEvent = true;
        QTimer::singleShot(0, this, [this] { m_previewedThisEvent = false; });
        (this->*handler)();
    });
    connect(list, &QListWidget::itemPressed, this, [this, handler](QListWidgetItem*) {
        if (!m_previewedThisEvent)
            (this->*handler)();
    });
}

void FrmTrans::fillNormal(const QStringList& names)
{
    // Signals are blocked, so clearing and refilling fire no currentRowChanged and start no
    // preview.
    const QSignalBlocker block(ListNormal);
    ListNormal->clear();
    ListNormal->addItems(names);
    ListNormal->setCurrentRow(-1);
    ListNormal->clearSelection();
    // Set through the view, so that taking the focus does not make the first
    // entry current: its focus frame would look like a choice.
    ListNormal->setCurrentIndex(QModelIndex());
    // A refilled list starts at its top, not where the last choice was.
    ListNormal->scrollToTop();
}

bool FrmTrans::runModal()
{
    // Centred only on the first show, so later shows keep whatever position the dialog has.
    if (!m_placed) {
        centreOnScreen(this);
        m_placed = true;
    }
    // exec blocks until Add accepts or the close box rejects.
    return exec() == QDialog::Accepted;
}

int FrmTrans::chosenNumber() const
{
    // The checkbox picks the list. The row counts only if its item is also selected, so a current
    // but unselected entry means no choice.
    const QListWidget* list = chkadvtran->isChecked() ? ListTrans : ListNormal;
    const int row = list->currentRow();
    return row >= 0 && list->item(row) && list->item(row)->isSelected() ? row : -1;
}

QString FrmTrans::chosenName() const
{
    const QListWidget* list = chkadvtran->isChecked() ? ListTrans : ListNormal;
    const int row = chosenNumber();
    // chosenNumber reads the same list, so a non-negative row has an item here.
    return row >= 0 ? list->item(row)->text() : QString();
}

void FrmTrans::preview(int number)
{
    // This state is recorded before the engine check, so lastPreviewed, the timer and the signal
    // also work with no engine.
    m_lastPreviewed = number;
    m_selection.start();
    m_previewStartMs = -1;
    // Arms the FrameTick handler to time the next frame.
    m_waitingFirstPicture = true;
    emit previewStarted(number);
    if (!m_engine)
        return;
    const QDir folder(m_folder);
    // Each preview clears the engine's timeline and adds a.jpg with this transition number. It
    // then adds b.jpg with -1 in that place, both with the same 0.0, 2.0 and 2.0 arguments, before
    // playing.
    m_engine->setColorDepth(24);
    m_engine->ClearTimeline();
    m_engine->AddVideoClipWithTransition(folder.filePath(QStringLiteral("a.jpg")), 0.0, 2.0, 0,
                                         number, 2.0);
    m_engine->AddVideoClipWithTransition(folder.filePath(QStringLiteral("b.jpg")), 0.0, 2.0, 0, -1,
                                         2.0);
    m_engine->Play();
}

void FrmTrans::ListNormal_Click()
{
    // currentRow is the entry just selected, because wireList calls this after the row changes.
    preview(ListNormal->currentRow());
}

void FrmTrans::ListTrans_Click()
{
    preview(ListTrans->currentRow());
}

void FrmTrans::chkadvtran_Click()
{
    const bool advanced = chkadvtran->isChecked();
    // Only the deciding list is enabled.
    ListNormal->setEnabled(!advanced);
    ListTrans->setEnabled(advanced);
    QListWidget* list = advanced ? ListTrans : ListNormal;
    if (list->count() == 0)
        return;
    // Changing the row fires currentRowChanged, which previews through wireList; returning here
    // avoids a second preview.
    if (list->currentRow() != 0) {
        list->setCurrentRow(0);
        return;
    }
    // Setting the index it already has still runs the list's click.
    if (advanced)
        ListTrans_Click();
    else
        ListNormal_Click();
}

QString noTransitionChosenText()
{
    return QStringLiteral("Please choose a transition from the list first.");
}

void FrmTrans::cmdAdd_Click()
{
    // Without a choice there is no row to add: say so and keep the picker open.
    if (chosenNumber() < 0) {
        // The box has the dialog as parent, and the dialog stays open behind it.
        MsgBox(noTransitionChosenText(), MessageService::Ok, MessageService::Information,
               QString(), this);
        return;
    }
    // A length the list row could not hold is refused here, with the picker
    // still open and the choice kept.
    qint16 seconds = 0;
    // seconds is only a scratch value here: the chooser later hands back the raw text, not this
    // number.
    if (!TransitionLength(txtDur->text(), seconds)) {
        MsgBox(transitionLengthRefusal(), MessageService::Ok, MessageService::Warning, QString(),
               this);
        txtDur->setFocus();
        txtDur->selectAll();
        return;
    }
    // accept ends exec with Accepted, which runModal reports as true.
    accept();
}

void FrmTrans::hideEvent(QHideEvent* event)
{
    // Nobody sees the preview of a hidden picker.
    if (m_engine)
        m_engine->Stop();
    QDialog::hideEvent(event);
}

FrmTransChooser::FrmTransChooser(FrmTrans::EngineFactory makeEngine, QString programFolder,
                                 QWidget* owner)
    : m_makeEngine(std::move(makeEngine)), m_folder(std::move(programFolder)), m_owner(owner)
{
}

FrmTransChooser::~FrmTransChooser()
{
    // The picker has m_owner as its Qt parent and may already be gone. The QPointer then reads
    // null, and deleting null does nothing.
    delete m_picker.data();
}

FrmTrans* FrmTransChooser::picker()
{
    if (!m_picker)
        m_picker = new FrmTrans(m_makeEngine, m_folder, m_owner);
    return m_picker;
}

bool FrmTransChooser::choose(const QStringList& names, int& number, QString& name,
                             QString& lengthText)
{
    FrmTrans* p = picker();
    // Refilled on every use, which also clears any earlier choice in the normal list.
    p->fillNormal(names);
    if (!p->runModal()) {
        // Closed: unloaded, and nothing chosen.
        p->deleteLater();
        m_picker = nullptr;
        return false;
    }
    number = p->chosenNumber();
    name = p->chosenName();
    // The length goes back as text; cmdAdd_Click has already checked it with TransitionLength.
    lengthText = p->txtDur->text();
    return true;
}
