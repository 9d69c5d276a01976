#include "convert/RangePicker.h"

#include "controls/RangeTool.h"
#include "controls/Twips.h"
#include "convert/FailureReason.h"
#include "engine/IVideoEdit.h"
#include "shell/ControlPack.h"
#include "shell/MessageService.h"
#include "shell/RangeTag.h"
#include "shell/Utilities.h"
#include "shell/WindowFrame.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Marks a row with a number of its own, so that another row that later takes
// the same place in memory is not mistaken for it.
constexpr int SerialRole = Qt::UserRole + 0x5A17;
std::atomic<qint64> nextSerial{1};

constexpr int StartColumn = 5;
constexpr int EndColumn = 6;

QString lengthText(double seconds)
{
    return ShortNumber(RoundHalfEven(seconds, 2));
}

bool toNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok;
}

// A failed preview's line in `width` px: whole on one line when it fits;
// else the name on a line of its own, shortened in its middle only when it
// alone is too wide, and the reason whole below it, broken between words.
QString fitFailure(const QString& name, const QString& reason, const QFont& font, int width)
{
    const QFontMetrics fm(font);
    const QString whole = failureLine(name, reason);
    if (fm.horizontalAdvance(whole) <= width)
        return whole;
    const QString colon = QStringLiteral(":");
    QStringList lines{fm.elidedText(name, Qt::ElideMiddle, width - fm.horizontalAdvance(colon)) + colon};
    QTextLayout layout(reason, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString text = reason.mid(line.textStart(), line.textLength());
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        lines << text;
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

QFont textFont(const QString& family)
{
    QFont f(family);
    f.setPointSizeF(8.25);
    return f;
}

} // namespace

TreeRangeRow::TreeRangeRow(QTreeWidget* list, QTreeWidgetItem* item, TagGetter getTag,
                           TagSetter setTag)
    : m_list(list), m_item(item), m_getTag(std::move(getTag)), m_setTag(std::move(setTag))
{
    m_serial = 0;
    if (item) {
        const QVariant mark = item->data(0, SerialRole);
        m_serial = mark.isValid() ? mark.toLongLong() : nextSerial++;
        if (!mark.isValid())
            item->setData(0, SerialRole, m_serial);
    }
}

bool TreeRangeRow::alive() const
{
    // indexOfTopLevelItem only compares addresses, so a stale pointer is safe to ask about.
    if (!m_list || !m_item || m_list->indexOfTopLevelItem(m_item) < 0)
        return false;
    return m_item->data(0, SerialRole).toLongLong() == m_serial;
}

int TreeRangeRow::rowNumber() const
{
    return alive() ? m_list->indexOfTopLevelItem(m_item) + 1 : 0;
}

QString TreeRangeRow::tag() const
{
    return alive() && m_getTag ? m_getTag(m_item) : QString();
}

void TreeRangeRow::setStartEnd(const QString& start, const QString& end)
{
    if (!alive())
        return;
    m_item->setText(StartColumn, start);
    m_item->setText(EndColumn, end);
}

void TreeRangeRow::setTag(const QString& tag)
{
    if (alive() && m_setTag)
        m_setTag(m_item, tag);
}

RangePicker::RangePicker(EngineFactory makeEngine, QWidget* parent)
    : RangePicker(std::move(makeEngine), PickerVariant{}, parent)
{
}

RangePicker::RangePicker(EngineFactory makeEngine, const PickerVariant& variant, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_variant(variant)
{
    setObjectName(variant.objectName);
    setWindowTitle(QStringLiteral("Video Splitter"));
    setModal(false);
    setFixedSize(twipsToPixels(5040), twipsToPixels(6060));
    setFont(textFont(variant.fontFamily));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    vkFrame1 = new VkFrame(QStringLiteral("Video Splitter"), this);
    vkFrame1->setObjectName(QStringLiteral("vkFrame1"));
    vkFrame1->setGeometry(twipsRect(120, 120, 4815, 5895));
    vkFrame1->setBorderColor(0x808080);

    videoArea = new QWidget(vkFrame1);
    videoArea->setObjectName(QStringLiteral("VideoEdit1"));
    videoArea->setGeometry(twipsRect(120, 360, 4575, 3255));
    videoArea->setAutoFillBackground(true);
    QPalette black = videoArea->palette();
    black.setColor(QPalette::Window, Qt::black);
    videoArea->setPalette(black);

    sld = RangeTool::fromDesign(vkFrame1, QStringLiteral("sld"),
                                {{"MinValue", 0}, {"MaxValue", 100}, {"LowerValue", 0},
                                 {"UpperValue", 100}, {"Color", 0x4B84ED}, {"BorderStyle", 2},
                                 {"ByUserOnly", false}, {"UnitsOnly", false}});
    if (!sld)
        sld = new RangeTool(vkFrame1, QStringLiteral("sld"));
    sld->setGeometry(twipsRect(120, 3600, 4575, 720));

    auto* beginLabel = new QLabel(QStringLiteral("Mark Begin /S"), vkFrame1);
    beginLabel->setGeometry(twipsRect(120, 4440, 1500, 240));
    auto* endLabel = new QLabel(QStringLiteral("Mark End /S"), vkFrame1);
    endLabel->setGeometry(twipsRect(3600, 4440, 1200, 240));
    for (QLabel* l : {beginLabel, endLabel})
        l->setStyleSheet(QStringLiteral("color: #0A246A;"));

    Stime = new VkTextBox(QStringLiteral("0"), vkFrame1);
    Stime->setObjectName(QStringLiteral("Stime"));
    Stime->setGeometry(twipsRect(120, 4680, 1095, 255));
    Etime = new VkTextBox(QStringLiteral("0"), vkFrame1);
    Etime->setObjectName(QStringLiteral("Etime"));
    Etime->setGeometry(twipsRect(3600, 4680, 975, 255));
    for (VkTextBox* e : {Stime, Etime})
        e->setBorderColor(0xC0C0C0);

    vkCommand1 = new VkCommand(QStringLiteral("Clear selection"), vkFrame1);
    vkCommand1->setObjectName(QStringLiteral("vkCommand1"));
    vkCommand1->setGeometry(twipsRect(840, 5160, 1695, 495));
    btnSaveSel = new VkCommand(QStringLiteral("Save selection"), vkFrame1);
    btnSaveSel->setObjectName(variant.saveButtonName);
    btnSaveSel->setGeometry(twipsRect(2520, 5160, 1695, 495));
    // Return in a time box must not press a button: the window has no default one.
    for (VkCommand* b : {vkCommand1, btnSaveSel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Below the window's lower edge, where nobody sees or reaches them.
    Slider1 = new VkHScroll(this);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setGeometry(twipsRect(120, 6300, 4575, 255));
    Command4 = new VkCommand(QString(), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setGeometry(twipsRect(120, 6600, 375, 375));
    Command6 = new VkCommand(QString(), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command6->setGeometry(twipsRect(600, 6600, 375, 375));
    for (VkCommand* b : {Command4, Command6})
        b->setAutoDefault(false);
    for (QWidget* w : {static_cast<QWidget*>(Slider1), static_cast<QWidget*>(Command4),
                       static_cast<QWidget*>(Command6)})
        w->setFocusPolicy(Qt::NoFocus);

    m_engine = makeEngine ? makeEngine(this) : nullptr;
    if (m_engine) {
        m_engine->setDisplayArea(videoArea);
        connect(m_engine, &IVideoEdit::PlayFailed, this, &RangePicker::onPlayFailed);
    }
    // Above the engine's display, which fills the area.
    previewFailure = new QLabel(videoArea);
    previewFailure->setObjectName(QStringLiteral("previewFailure"));
    previewFailure->setGeometry(0, videoArea->height() - 20, videoArea->width(), 20);
    previewFailure->setContentsMargins(4, 0, 4, 0);
    previewFailure->setTextFormat(Qt::PlainText);
    previewFailure->setStyleSheet(QStringLiteral("color: white; background: #A0000000;"));
    previewFailure->hide();

    connect(sld, &RangeTool::Change, this, &RangePicker::onRangeChange);
    connect(btnSaveSel, &VkCommand::Click, this, &RangePicker::SaveSelection);
    connect(vkCommand1, &VkCommand::Click, this, &RangePicker::ClearSelection);
    connect(Command4, &VkCommand::Click, this, &RangePicker::Command4_Click);
    connect(Command6, &VkCommand::Click, this, &RangePicker::Command6_Click);
    // Moving the seek bar would seek and pause the preview; the engine's
    // preview plays a whole stretch only, so the bar moves alone.
    reset();
}

RangePicker::~RangePicker()
{
    stopPreview();
}

void RangePicker::reset()
{
    // The state of a freshly loaded picker: boxes "0", the slider 0 to 100.
    Stime->setText(QStringLiteral("0"));
    Etime->setText(QStringLiteral("0"));
    sld->model().loadStored(0, 100, 0, 100, false, false, false, false);
    sld->model().LayoutThumbs();
    sld->update();
    Label1.clear();
    m_length = 0;
    Slider1->setMin(0);
    Slider1->setMax(100);
    Slider1->setValue(0);
    Slider1->hide();
    Command6->setEnabled(false);
    previewFailure->hide();
}

void RangePicker::open(std::unique_ptr<RangeRow> row, bool writeTag)
{
    stopPreview();
    reset();
    m_row = std::move(row);
    m_writeTag = writeTag;
    if (!m_row || !m_row->alive()) {
        m_row.reset();
        return;
    }
    Text1 = QString::number(m_row->rowNumber());
    if (!m_placed) {
        centreOnScreen(this);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();

    const RangeTag tag = ParseRangeTag(m_row->tag());
    // The clip is loaded afresh on every opening, also for the row last edited.
    Label1 = tag.path;
    LoadRangeClip();
    double v = 0;
    if (tag.hasStart) {
        Stime->setText(tag.start);
        if (toNumber(tag.start, v))
            sld->setLowerValue(float(v));
    }
    if (tag.hasEnd) {
        Etime->setText(tag.end);
        if (toNumber(tag.end, v))
            sld->setUpperValue(float(v));
    }
}

void RangePicker::LoadRangeClip()
{
    const double length = m_engine ? m_engine->MediaDuration(Label1) : 0.0;
    m_length = length;
    Etime->setText(lengthText(length));
    double end = 0;
    toNumber(Etime->text(), end);
    Slider1->setMax(end);
    sld->setMaxValue(float(end));
    sld->setUpperValue(float(end));
    const bool flv = Label1.contains(QStringLiteral(".flv"), Qt::CaseInsensitive);
    for (QWidget* w : {static_cast<QWidget*>(Slider1), static_cast<QWidget*>(Command4),
                       static_cast<QWidget*>(Command6)})
        w->setVisible(!flv);
}

void RangePicker::Command4_Click()
{
    const double v = Slider1->Value();
    Stime->setText(ShortNumber(v));
    Slider1->setMin(v);
    Slider1->setValue(v);
    Command6->setEnabled(true);
}

void RangePicker::Command6_Click()
{
    const double v = Slider1->Value();
    Etime->setText(ShortNumber(v));
    Slider1->setMax(v);
    Slider1->setValue(v);
}

QString RangePicker::thumbText(double value, double resolution, double minimum, double maximum)
{
    const double low = RoundHalfEven(minimum, 2);
    const double high = RoundHalfEven(maximum, 2);
    if (value >= maximum)
        return ShortNumber(high);
    if (value <= minimum)
        return ShortNumber(low);
    // One pixel of track moves a thumb by the resolution: digits below it
    // are noise. Clip lengths are given to two decimals, and so are these.
    int digits = 2;
    if (resolution > 0 && std::isfinite(resolution))
        digits = std::clamp(int(std::ceil(-std::log10(resolution))), 0, 2);
    return ShortNumber(std::clamp(RoundHalfEven(value, digits), low, high));
}

void RangePicker::onRangeChange(float lower, float upper)
{
    const double resolution = sld->Resolution();
    Stime->setText(thumbText(lower, resolution, sld->MinValue(), sld->MaxValue()));
    Etime->setText(thumbText(upper, resolution, sld->MinValue(), sld->MaxValue()));
    PreviewRange();
}

void RangePicker::PreviewRange()
{
    if (!m_engine)
        return;
    previewFailure->hide();
    m_engine->ClearTimeline();
    double start = 0, end = 0;
    if (!toNumber(Stime->text(), start) || !toNumber(Etime->text(), end))
        return; // typed text that is no number: nothing to show
    m_engine->AddVideoClip(Label1, start, end, 0);
    m_engine->AddAudioClip(Label1, start, end);
    m_engine->Play();
}

void RangePicker::onPlayFailed(const QString& reason)
{
    const QString why = listedFileFailure(Label1, m_engine, reason);
    const QString name = QFileInfo(Label1).fileName();
    previewFailure->setToolTip(failureLine(name, why));
    const QMargins margins = previewFailure->contentsMargins();
    const int width = videoArea->width() - margins.left() - margins.right();
    const QString shown = fitFailure(name, why, previewFailure->font(), width);
    previewFailure->setText(shown);
    // As many lines as it takes, from the foot of the preview up.
    const int lines = int(shown.count(QLatin1Char('\n'))) + 1;
    const int height = std::max(20, lines * previewFailure->fontMetrics().lineSpacing() + 6);
    previewFailure->setGeometry(0, videoArea->height() - height, videoArea->width(), height);
    previewFailure->raise();
    previewFailure->show();
}

bool RangePicker::writeRow(const QString& start, const QString& end)
{
    // A row removed (or replaced) while the picker was open is written nowhere.
    if (!m_row || !m_row->alive())
        return false;
    m_row->setStartEnd(start, end);
    if (m_writeTag)
        m_row->setTag(MakeRangeTag(Label1, Stime->text(), Etime->text()));
    emit rowWritten(m_row->rowNumber());
    return true;
}

void RangePicker::unload()
{
    hide();
    stopPreview();
    m_row.reset();
    // Its engine goes with it; the owner's pointer to it turns null.
    deleteLater();
}

QString RangePicker::selectionProblem(const QString& start, const QString& end, double length)
{
    // Lengths are shown rounded to 2 decimals: the shown length itself is inside.
    const double limit = RoundHalfEven(length, 2) + 1e-9;
    const bool known = length > 0;
    const QString clipEnd =
        QStringLiteral("past the end of the clip (%1 seconds).").arg(lengthText(length));
    auto read = [](const QString& text, double whenOpen, double& out) {
        if (text.trimmed() == NotSelected) {
            out = whenOpen;
            return true;
        }
        return toNumber(text, out) && std::isfinite(out);
    };

    double from = 0, to = 0;
    if (!read(start, 0, from))
        return QStringLiteral("Start Time must be a number of seconds.");
    if (from < 0)
        return QStringLiteral("Start Time cannot be negative.");
    if (known && from > limit)
        return QStringLiteral("Start Time lies ") + clipEnd;
    if (!read(end, known ? length : HUGE_VAL, to))
        return QStringLiteral("End Time must be a number of seconds.");
    if (known && to > limit)
        return QStringLiteral("End Time lies ") + clipEnd;
    if (from >= to)
        return QStringLiteral("Start Time must be below End Time.");
    return QString();
}

bool RangePicker::checkSelection()
{
    const QString problem = selectionProblem(Stime->text(), Etime->text(), m_length);
    if (problem.isEmpty())
        return true;
    MsgBox(problem, MessageService::Ok, MessageService::Warning, QString(), this);
    return false;
}

void RangePicker::SaveSelection()
{
    // A range that cannot be converted is never saved: the picker stays open.
    if (m_row && m_row->alive() && !checkSelection())
        return;
    writeRow(Stime->text(), Etime->text());
    if (m_variant.unloadOnSave) {
        unload();
        return;
    }
    hide();
    if (m_engine) {
        m_engine->Stop();
        m_engine->CancelRender();
    }
    Etime->setText(QStringLiteral("0"));
    Stime->setText(QStringLiteral("0"));
    {
        // The picker is hidden now: a thumb pulled in by the new bounds must
        // not start a preview nobody sees but everybody hears.
        const QSignalBlocker quiet(sld);
        sld->setMaxValue(100);
        sld->setMinValue(0);
    }
    m_row.reset();
}

void RangePicker::ClearSelection()
{
    Stime->setText(QStringLiteral("0"));
    const double length = m_engine ? m_engine->MediaDuration(Label1) : 0.0;
    Etime->setText(lengthText(length));
    writeRow(QStringLiteral("0"), lengthText(m_engine ? m_engine->MediaDuration(Label1) : 0.0));
    if (m_variant.unloadOnSave) {
        unload();
        return;
    }
    hide();
    stopPreview();
    reset();
    m_row.reset();
}

void RangePicker::stopPreview()
{
    if (m_engine) {
        m_engine->Stop();
        m_engine->CancelRender();
    }
}

void RangePicker::closeEvent(QCloseEvent* event)
{
    // The title bar's close button writes nothing.
    stopPreview();
    m_row.reset();
    QDialog::closeEvent(event);
    if (m_variant.unloadOnSave && event->isAccepted())
        deleteLater();
}

void RangePicker::keyPressEvent(QKeyEvent* event)
{
    // Escape neither hides the window (the preview would play on unseen)
    // nor does Return press a button.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
