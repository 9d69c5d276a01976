#include "MessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace {
MessageService* g_current = nullptr;
// Boxes of the Qt service that are open now, innermost last.
QList<QPointer<QDialog>> g_open;

const char* const TextProperty = "messageText";

QDialogButtonBox::StandardButtons standardButtons(MessageService::Buttons buttons)
{
    switch (buttons) {
    case MessageService::Ok: return QDialogButtonBox::Ok;
    case MessageService::OkCancel: return QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    case MessageService::YesNo: return QDialogButtonBox::Yes | QDialogButtonBox::No;
    case MessageService::YesNoCancel:
        return QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel;
    case MessageService::RetryCancel: return QDialogButtonBox::Retry | QDialogButtonBox::Cancel;
    case MessageService::AbortRetryIgnore:
        return QDialogButtonBox::Abort | QDialogButtonBox::Retry | QDialogButtonBox::Ignore;
    }
    return QDialogButtonBox::Ok;
}

QStyle::StandardPixmap iconPixmap(MessageService::Icon icon)
{
    switch (icon) {
    case MessageService::Critical: return QStyle::SP_MessageBoxCritical;
    case MessageService::Warning: return QStyle::SP_MessageBoxWarning;
    case MessageService::Information: return QStyle::SP_MessageBoxInformation;
    case MessageService::Question: return QStyle::SP_MessageBoxQuestion;
    case MessageService::NoIcon: break;
    }
    return QStyle::SP_CustomBase;
}

MessageService::Answer answerOf(int button)
{
    switch (button) {
    case QDialogButtonBox::Ok: return MessageService::AnswerOk;
    case QDialogButtonBox::Yes: return MessageService::AnswerYes;
    case QDialogButtonBox::No: return MessageService::AnswerNo;
    case QDialogButtonBox::Abort: return MessageService::AnswerAbort;
    case QDialogButtonBox::Retry: return MessageService::AnswerRetry;
    case QDialogButtonBox::Ignore: return MessageService::AnswerIgnore;
    default: return MessageService::AnswerCancel;
    }
}

// The button that declines: Cancel, No, Abort, or OK when there is nothing else.
QAbstractButton* declineButton(const QDialogButtonBox* box)
{
    for (auto b : {QDialogButtonBox::Cancel, QDialogButtonBox::No, QDialogButtonBox::Abort,
                   QDialogButtonBox::Ok})
        if (QAbstractButton* button = box->button(b))
            return button;
    return nullptr;
}

// The width the text takes with each of its lines unbroken, margins
// included. Measured on a document of its own: the shown one is laid out by
// the view at the view's wrap width whenever its size changes.
int naturalWidth(const QTextEdit* text)
{
    const QTextDocument* shown = text->document();
    QTextDocument measure;
    measure.setDefaultFont(shown->defaultFont());
    measure.setDocumentMargin(shown->documentMargin());
    measure.setDefaultTextOption(shown->defaultTextOption());
    measure.setPlainText(text->toPlainText());
    measure.setTextWidth(-1);
    return int(std::ceil(measure.size().width())) + 1;
}

// The text keeps its lines and is never cut: the box grows to the longest
// line, up to the screen; a longer line breaks, between words where it can,
// anywhere inside a word (a long file name) where it must; a text taller than
// the screen scrolls. The view wraps at the width chosen here, so laying the
// text out again (as the view does on every change of size) keeps it.
void fitText(QTextEdit* text, const QSize& chrome, const QRect& screen)
{
    const int scrollBar = text->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, text);
    const int maxWidth = std::max(120, screen.width() - chrome.width());
    const int maxHeight = std::max(60, screen.height() - chrome.height());
    const int minWidth = 240;

    int width = std::clamp(naturalWidth(text), std::min(minWidth, maxWidth), maxWidth);
    text->setLineWrapMode(QTextEdit::FixedPixelWidth);
    text->setLineWrapColumnOrWidth(width);
    int height = int(std::ceil(text->document()->size().height()));
    bool scrolls = false;
    if (height > maxHeight) {
        scrolls = true;
        width = std::min(width, maxWidth - scrollBar);
        text->setLineWrapColumnOrWidth(width);
        height = maxHeight;
    }
    text->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    text->setFixedSize(width + (scrolls ? scrollBar : 0), height);
}

// A line of the programs' own words reads left to right, also when it starts
// with a file name in a right-to-left script; left to itself the line would
// take that name's direction and be drawn right-aligned and reordered. A line
// without a left-to-right letter keeps the direction of its text. Letters are
// judged by code point; each half of a surrogate pair alone would count as one.
void readLeftToRight(QTextDocument* doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QList<uint> line = block.text().toUcs4();
        if (!std::any_of(line.begin(), line.end(),
                         [](uint c) { return QChar::direction(char32_t(c)) == QChar::DirL; }))
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(Qt::LeftToRight);
        cursor.setBlockFormat(format);
    }
}

// What the window system puts around a box: the frame of a framed window of
// the program that is already shown, else the style's window frame and
// title bar.
QMargins windowFrame(const QWidget* parent, const QStyle* style)
{
    QList<const QWidget*> windows;
    if (parent)
        windows << parent->window();
    for (const QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QWidget* w : windows) {
        if (!w->isVisible() || w->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
        if (!m.isNull())
            return m;
    }
    const int edge = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight);
    return QMargins(edge, edge + title, edge, edge);
}

} // namespace

MessageService& MessageService::current()
{
    static QtMessageService fallback;
    return g_current ? *g_current : fallback;
}

void MessageService::setCurrent(MessageService* service)
{
    g_current = service;
}

MessageService::Answer QtMessageService::show(QWidget* parent, const QString& text,
                                              Buttons buttons, Icon icon, const QString& title)
{
    QDialog box(parent);
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setProperty(TextProperty, text);
    auto* grid = new QGridLayout(&box);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    int iconWidth = 0;
    if (icon != NoIcon) {
        const int extent = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        auto* iconLabel = new QLabel(&box);
        iconLabel->setObjectName(QStringLiteral("messageIcon"));
        iconLabel->setPixmap(box.style()->standardIcon(iconPixmap(icon), nullptr, &box).pixmap(extent));
        iconLabel->setAlignment(Qt::AlignTop);
        grid->addWidget(iconLabel, 0, 0, Qt::AlignTop);
        iconWidth = extent + grid->horizontalSpacing();
    }

    auto* shown = new QTextEdit(&box);
    shown->setObjectName(QStringLiteral("messageText"));
    shown->setReadOnly(true);
    shown->setFocusPolicy(Qt::NoFocus);
    shown->setFrameShape(QFrame::NoFrame);
    shown->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    shown->setPalette(palette);
    shown->setPlainText(text);
    readLeftToRight(shown->document());
    grid->addWidget(shown, 0, 1);

    auto* row = new QDialogButtonBox(standardButtons(buttons), &box);
    row->setCenterButtons(box.style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, &box));
    grid->addWidget(row, 1, 0, 1, 2);
    for (auto b : {QDialogButtonBox::Ok, QDialogButtonBox::Yes, QDialogButtonBox::Retry})
        if (QPushButton* button = row->button(b)) {
            button->setDefault(true);
            button->setFocus();
            break;
        }
    QObject::connect(row, &QDialogButtonBox::clicked, &box,
                     [&box, row](QAbstractButton* b) { box.done(int(row->standardButton(b))); });

    // Room the window needs around the text: margins, the icon, the buttons
    // and the window's frame with its title bar.
    const QMargins m = grid->contentsMargins();
    const QMargins frame = windowFrame(parent, box.style());
    const QSize chrome(m.left() + m.right() + iconWidth + frame.left() + frame.right(),
                       m.top() + m.bottom() + grid->verticalSpacing() + row->sizeHint().height()
                           + frame.top() + frame.bottom());
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    fitText(shown, chrome, screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));

    g_open.append(&box);
    const int result = box.exec();
    g_open.removeAll(&box);
    if (result == QDialog::Rejected) {
        // Escape or the window's close button: the box is declined.
        QAbstractButton* decline = declineButton(row);
        return decline ? answerOf(row->standardButton(decline)) : AnswerCancel;
    }
    return answerOf(result);
}

void QtMessageService::dismiss(const QString& text)
{
    const QList<QPointer<QDialog>> open = g_open;
    for (const QPointer<QDialog>& box : open) {
        if (!box || box->property(TextProperty).toString() != text)
            continue;
        const auto* row = box->findChild<QDialogButtonBox*>();
        if (QAbstractButton* decline = row ? declineButton(row) : nullptr)
            decline->click();
        else
            box->reject();
    }
}

MessageService::Answer MsgBox(const QString& text, MessageService::Buttons buttons,
                              MessageService::Icon icon, const QString& title, QWidget* parent)
{
    return MessageService::current().show(parent, text, buttons, icon, title);
}
