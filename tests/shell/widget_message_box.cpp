// The message box of every program shows its whole text: a long file name
// without spaces is never cut at the box's edge, the box grows up to the
// screen, and a text taller than the screen scrolls.
#include "shell/MessageService.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What the open box shows, and why not all of it when it does not.
struct Seen
{
    bool found = false;
    QString problem;   // empty: every character can be seen
    QRect frame;
    QRect screen;
    bool scrolls = false;
};

QString checkLabel(const QLabel* label)
{
    const QFontMetrics fm(label->font());
    const int width = label->contentsRect().width();
    // A label breaks lines between words only: a word wider than the label is cut.
    for (const QString& line : label->text().split(QLatin1Char('\n'))) {
        const QStringList parts = label->wordWrap() ? line.split(QLatin1Char(' ')) : QStringList{line};
        for (const QString& part : parts)
            if (fm.horizontalAdvance(part) > width)
                return QStringLiteral("cut at %1 px: %2").arg(width).arg(part);
    }
    return QString();
}

QString checkTextEdit(const QTextEdit* edit, bool& scrolls)
{
    const int width = edit->viewport()->width();
    QTextDocument* doc = edit->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal right = doc->documentMargin() + line.x() + line.naturalTextWidth();
            if (right > width + 0.5)
                return QStringLiteral("line ends at %1 px beyond %2 px: %3")
                    .arg(right)
                    .arg(width)
                    .arg(block.text().mid(line.textStart(), line.textLength()));
        }
    }
    const QScrollBar* bar = edit->verticalScrollBar();
    scrolls = bar->isVisible() && bar->maximum() > 0;
    if (doc->size().height() > edit->viewport()->height() + 0.5 && !scrolls)
        return QStringLiteral("%1 px of text in %2 px without a scroll bar")
            .arg(doc->size().height())
            .arg(edit->viewport()->height());
    return QString();
}

// Shows text in the Qt service's box, looks at it and closes it.
Seen showAndLook(const QString& text)
{
    Seen seen;
    QtMessageService boxes;
    QTimer look;
    int tries = 0;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box && ++tries < 250)
            return;   // not shown yet
        look.stop();
        if (!box)
            return;   // never shown: found stays false
        seen.found = true;
        seen.frame = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        bool shownAnywhere = false;
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->text() == text) {
                shownAnywhere = true;
                seen.problem = checkLabel(label);
            }
        for (const QTextEdit* edit : box->findChildren<QTextEdit*>())
            if (edit->toPlainText() == text) {
                shownAnywhere = true;
                seen.problem = checkTextEdit(edit, seen.scrolls);
            }
        if (!shownAnywhere)
            seen.problem = QStringLiteral("the text is not shown as given");
        boxes.dismiss(text);
    });
    look.start(20);
    boxes.show(nullptr, text, MessageService::YesNo, MessageService::Warning, QString());
    return seen;
}

const QString LongName = QStringLiteral(
    "a_very_long_recording_name_from_the_camera_without_any_blank_in_it_taken_at_"
    "somewhere_faraway_somewhere_END");   // 111 characters with ".avi" / "_gone.mp4"

} // namespace

TEST(MessageBox, EveryNameShowsWholeAndTheBoxStaysOnTheScreen)
{
    ASSERT_EQ(LongName.size() + 4, 111);
    QString tall = QStringLiteral("Their names were taken, so these files were written under new names:");
    for (int i = 0; i < 60; ++i)
        tall += QStringLiteral("\n%1_%2.mkv as %1_%2 (2).avi").arg(LongName).arg(i);
    struct Case
    {
        const char* name;
        QString text;
        bool scrolls;
    } const cases[] = {
        {"Short", QStringLiteral("Please Add Files First"), false},
        {"RenamedAndGone",
         QStringLiteral("Its name was taken, so this file was written under a new name:\n"
                        "%1.mp4 as %1 (2).avi\n\n"
                        "1 of 2 files could not be converted:\n"
                        "%1_gone.mp4: the file is gone or cannot be read\n\n"
                        "Do you want to open the output folder?")
             .arg(LongName),
         false},
        {"WiderThanTheScreen", QString(LongName).repeated(6) + QStringLiteral(".avi"), false},
        {"TallerThanTheScreen", tall, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen seen = showAndLook(c.text);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.problem, QString());
        EXPECT_TRUE(seen.screen.contains(seen.frame)) << seen.frame.x() << "," << seen.frame.y() << " "
                                                      << seen.frame.width() << "x" << seen.frame.height();
        EXPECT_EQ(seen.scrolls, c.scrolls);
    }
}

TEST(MessageBox, AShortTextKeepsASmallBox)
{
    const Seen seen = showAndLook(QStringLiteral("Timeline empty,cannot process"));
    ASSERT_TRUE(seen.found);
    EXPECT_LT(seen.frame.width(), seen.screen.width() / 2);
}
