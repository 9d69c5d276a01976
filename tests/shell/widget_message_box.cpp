// The message box of every program shows its whole text as a person reads
// it: a text that fits the screen on one line per line it has, a longer line
// broken between words at the widest the screen allows, a long file name
// without spaces broken inside only where it must, and a text taller than
// the screen scrolling. Lines are counted as the shown box draws them.
#include "shell/MessageService.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QGlyphRun>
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

// One line of the text as the shown box draws it.
struct DrawnLine
{
    QString text;
    int paragraph = 0;
    qreal left = 0;    // first and last pixel of its glyphs, in the view
    qreal right = 0;
    qreal used = 0;    // width of its text without trailing blanks
    qreal room = 0;    // width a line may take in the view
};

// What the open box shows.
struct Seen
{
    bool found = false;
    QString problem;   // empty: the text is shown as given, every glyph inside the view
    QList<DrawnLine> lines;
    int viewWidth = 0;
    QFont font;
    QRect frame;
    QRect screen;
    bool scrolls = false;
};

void lookAtTextEdit(const QTextEdit* edit, Seen& seen)
{
    seen.viewWidth = edit->viewport()->width();
    seen.font = edit->document()->defaultFont();
    const QTextDocument* doc = edit->document();
    // Lays out all of it, also what lies below the view and is not drawn yet.
    const QSizeF whole = doc->size();
    int paragraph = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++paragraph) {
        const QTextLayout* layout = block.layout();
        const QPointF at = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            DrawnLine drawn;
            drawn.paragraph = paragraph;
            drawn.text = block.text().mid(line.textStart(), line.textLength());
            drawn.used = line.naturalTextWidth();
            drawn.room = seen.viewWidth - 2 * doc->documentMargin();
            QRectF glyphs;
            for (const QGlyphRun& run : line.glyphRuns())
                glyphs |= run.boundingRect();
            drawn.left = at.x() + glyphs.left();
            drawn.right = at.x() + glyphs.right();
            if (!glyphs.isEmpty() && (drawn.left < -0.5 || drawn.right > seen.viewWidth + 0.5))
                seen.problem = QStringLiteral("glyphs from %1 to %2 px in a view of %3 px: %4")
                                   .arg(drawn.left)
                                   .arg(drawn.right)
                                   .arg(seen.viewWidth)
                                   .arg(drawn.text);
            seen.lines << drawn;
        }
    }
    const QScrollBar* bar = edit->verticalScrollBar();
    seen.scrolls = bar->isVisible() && bar->maximum() > 0;
    if (seen.problem.isEmpty() && whole.height() > edit->viewport()->height() + 0.5 && !seen.scrolls)
        seen.problem = QStringLiteral("%1 px of text in %2 px without a scroll bar")
                           .arg(whole.height())
                           .arg(edit->viewport()->height());
}

// Shows text in the programs' box, looks at it and closes it.
Seen showAndLook(const QString& text)
{
    Seen seen;
    QtMessageService boxes;
    QTimer look;
    int tries = 0;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box && ++tries < 500)
            return;   // not shown yet
        look.stop();
        if (!box)
            return;   // never shown: found stays false
        seen.found = true;
        seen.frame = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        bool shown = false;
        for (const QTextEdit* edit : box->findChildren<QTextEdit*>())
            if (edit->isVisible() && edit->toPlainText() == text) {
                shown = true;
                lookAtTextEdit(edit, seen);
            }
        if (!shown)
            seen.problem = QStringLiteral("the text is not shown as given");
        boxes.dismiss(text);
    });
    look.start(10);
    boxes.show(nullptr, text, MessageService::YesNo, MessageService::Warning, QString());
    return seen;
}

// A line broken before its paragraph ends is full: the next word (or, inside
// a word wider than the line, the next character) would not have fitted. The
// break falls between words unless that word is wider than the whole line.
QString checkBreaks(const Seen& seen)
{
    const QFontMetricsF fm(seen.font);
    for (int i = 0; i + 1 < seen.lines.size(); ++i) {
        const DrawnLine& line = seen.lines[i];
        const DrawnLine& next = seen.lines[i + 1];
        if (next.paragraph != line.paragraph)
            continue;
        const bool atBlank = line.text.endsWith(QLatin1Char(' '));
        const QString nextWord = next.text.section(QLatin1Char(' '), 0, 0);
        if (atBlank) {
            if (line.used + fm.horizontalAdvance(nextWord) <= line.room)
                return QStringLiteral("\"%1\" would have fitted after \"%2\"").arg(nextWord, line.text);
            continue;
        }
        const QString wordStart = line.text.section(QLatin1Char(' '), -1);
        if (fm.horizontalAdvance(wordStart + nextWord) <= line.room)
            return QStringLiteral("\"%1%2\" broken though it fits a line").arg(wordStart, nextWord);
        if (line.used + fm.horizontalAdvance(next.text.left(1)) <= line.room)
            return QStringLiteral("\"%1\" broken with room for \"%2\"").arg(line.text, next.text.left(1));
    }
    return QString();
}

QStringList drawnTexts(const Seen& seen)
{
    QStringList texts;
    for (const DrawnLine& line : seen.lines)
        texts << line.text;
    return texts;
}

const QString LongName = QStringLiteral(
    "a_very_long_recording_name_from_the_camera_without_any_blank_in_it_taken_at_"
    "somewhere_faraway_somewhere_END");   // 111 characters with ".avi" / "_gone.mp4"

} // namespace

// The texts the programs show, each on as many lines as it has: they all fit
// the screen.
TEST(MessageBox, TheProgramsTextsAreDrawnOneLineEach)
{
    struct Case
    {
        QString text;
        int lines;
    } const cases[] = {
        {"Please Add Files First", 1},
        {"No property page", 1},
        {"failure to export wave file", 1},
        {"failure to export WMA file", 1},
        {"Audio format fail", 1},
        {"Timeline empty,cannot process", 1},
        {"File corrupted or wrong file format.", 1},
        {"File or more already exists in the list.", 1},
        {"Some file or more were corrupted or were in appropriate format", 1},
        {"Please Enter Between 0 TO 100 Value", 1},
        {"Please choose a transition from the list first.", 1},
        {"Please select the video file that you want to add a transaction for.", 1},
        {"Start position can not be less than integer \u00AB1\u00BB", 1},
        {"Are you sure to Cancel conversion process?", 1},
        {"Are you sure that you want to Cancel conversion process?", 1},
        {"All Conversion Processes Finished! Do you want explorer the output folder?", 1},
        {"All Conversion Processes Finished! Do you want play output file?", 1},
        {"Start Time must be below End Time.", 1},
        {"VID_20240612_183045.mp4 already exists.\nDo you want to replace it?", 2},
        {"1 of 2 files could not be converted:\n"
         "VID_20240612_183045.mp4: no length could be read (not a media file?)\n\n"
         "Do you want to open the output folder?",
         4},
        // Chinese without a blank, right-to-left Arabic and Hebrew.
        {QString::fromUtf8("\xe6\x96\x87\xe4\xbb\xb6\xe5\xb7\xb2\xe6\x8d\x9f\xe5\x9d\x8f\xe6\x88\x96"
                           "\xe6\xa0\xbc\xe5\xbc\x8f\xe4\xb8\x8d\xe6\xad\xa3\xe7\xa1\xae\xef\xbc\x8c"
                           "\xe8\xaf\xb7\xe9\x87\x8d\xe8\xaf\x95"),
         1},
        {QString::fromUtf8("\xd9\x84\xd8\xa7 \xd9\x8a\xd9\x85\xd9\x83\xd9\x86 \xd9\x82\xd8\xb1\xd8\xa7"
                           "\xd8\xa1\xd8\xa9 \xd8\xa7\xd9\x84\xd9\x85\xd9\x84\xd9\x81"),
         1},
        {QString::fromUtf8("\xd7\x94\xd7\xa7\xd7\x95\xd7\x91\xd7\xa5 \xd7\x9b\xd7\x91\xd7\xa8 "
                           "\xd7\xa7\xd7\x99\xd7\x99\xd7\x9d \xd7\x91\xd7\xa8\xd7\xa9\xd7\x99\xd7\x9e"
                           "\xd7\x94"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Seen seen = showAndLook(c.text);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.problem, QString());
        EXPECT_EQ(drawnTexts(seen), c.text.split(QLatin1Char('\n')));
        EXPECT_EQ(seen.lines.size(), c.lines);
        EXPECT_TRUE(seen.screen.contains(seen.frame));
        EXPECT_FALSE(seen.scrolls);
    }
}

// A line of the programs' words that starts with a right-to-left name reads
// as written: the name first, then the reason, from the left edge.
TEST(MessageBox, ALineStartingWithARightToLeftNameReadsLeftToRight)
{
    const QString arabic = QString::fromUtf8(
        "\xd9\x81\xd9\x8a\xd8\xaf\xd9\x8a\xd9\x88_\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd8\xa6"
        "\xd9\x84\xd8\xa9");
    const QString hebrew = QString::fromUtf8("\xd7\x94\xd7\xa7\xd7\x95\xd7\x91\xd7\xa5");
    for (const QString& name : {arabic, hebrew}) {
        const QString failed = name + QStringLiteral(".mp4: the file is gone or cannot be read");
        const QString text = QStringLiteral("2 of 11 files could not be converted, for the reasons below:\n")
            + failed + QStringLiteral("\n\nDo you want to open the output folder?");
        SCOPED_TRACE(failed.toStdString());
        QtMessageService boxes;
        QTimer look;
        qreal nameX = -1, reasonX = -1, lineLeft = -1, margin = 0;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            look.stop();
            for (const QTextEdit* edit : box->findChildren<QTextEdit*>()) {
                const QTextBlock block = edit->document()->findBlockByNumber(1);
                if (block.text() != failed)
                    continue;
                const QTextLayout* layout = block.layout();
                ASSERT_EQ(layout->lineCount(), 1);
                const QTextLine line = layout->lineAt(0);
                nameX = line.cursorToX(0);
                reasonX = line.cursorToX(int(failed.indexOf(QStringLiteral("the file"))));
                lineLeft = layout->position().x() + line.naturalTextRect().left();
                margin = edit->document()->documentMargin();
            }
            boxes.dismiss(text);
        });
        look.start(10);
        boxes.show(nullptr, text, MessageService::YesNo, MessageService::Warning, QString());
        ASSERT_GE(nameX, 0) << "the line was not found";
        // Drawn right to left the reason came first and the name last.
        EXPECT_LT(nameX, reasonX);
        EXPECT_LE(lineLeft, margin + 1);
    }
}

// A line without a left-to-right letter keeps its own direction, judged by
// code point: a Hebrew name followed by an emoji and an Adlam name (a
// right-to-left script beyond the first 65536 code points) are drawn from the
// right edge, the name right of what follows it. A left-to-right letter, in
// a word or beyond the first 65536 code points, draws the line from the left
// edge, the name left of what follows it.
TEST(MessageBox, ALineIsRightToLeftUnlessOneOfItsCodePointsIsALeftToRightLetter)
{
    const QString hebrew = QString::fromUtf8("\xd7\x94\xd7\xa7\xd7\x95\xd7\x91\xd7\xa5");
    const QString clapper = QString::fromUcs4(U"\U0001F3AC");
    const QString adlam = QString::fromUcs4(U"\U0001E900\U0001E923\U0001E924\U0001E922\U0001E925");
    const QString ideograph = QString::fromUcs4(U"\U00020000");
    struct Case
    {
        const char* what;
        QString line;
        QString follower;   // what follows the name, measured at its end; empty: the name alone
        bool rightToLeft;
    } const cases[] = {
        {"Hebrew name, emoji", hebrew + QStringLiteral(" ") + clapper, clapper, true},
        {"Hebrew name and emoji", hebrew + clapper + QStringLiteral("?"), clapper, true},
        {"Adlam name", adlam, QString(), true},
        {"Adlam name, emoji", adlam + QStringLiteral(" ") + clapper, clapper, true},
        {"Hebrew name, Latin word, emoji", hebrew + QStringLiteral(" clip ") + clapper,
         QStringLiteral("clip"), false},
        {"Adlam name, Latin extension", adlam + QStringLiteral(".mp4"), QStringLiteral(".mp4"), false},
        {"Hebrew name, ideograph", hebrew + QStringLiteral(" ") + ideograph, ideograph, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text =
            QStringLiteral("2 of 11 files could not be converted, for the reasons below:\n") + c.line;
        QtMessageService boxes;
        QTimer look;
        qreal nameX = -1, followerX = -1, lineLeft = -1, lineRight = -1, left = 0, right = 0;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            look.stop();
            for (const QTextEdit* edit : box->findChildren<QTextEdit*>()) {
                const QTextDocument* doc = edit->document();
                const QTextBlock block = doc->findBlockByNumber(1);
                if (block.text() != c.line)
                    continue;
                const QTextLayout* layout = block.layout();
                ASSERT_EQ(layout->lineCount(), 1);
                const QTextLine line = layout->lineAt(0);
                nameX = line.cursorToX(0);
                if (!c.follower.isEmpty())
                    followerX = line.cursorToX(int(c.line.indexOf(c.follower) + c.follower.size()));
                const QRectF drawn = line.naturalTextRect().translated(layout->position());
                lineLeft = drawn.left();
                lineRight = drawn.right();
                left = doc->documentMargin();
                right = doc->size().width() - doc->documentMargin();
            }
            boxes.dismiss(text);
        });
        look.start(10);
        boxes.show(nullptr, text, MessageService::Ok, MessageService::Warning, QString());
        ASSERT_GE(nameX, 0) << "the line was not found";
        // The first line is far wider: the line lies at one edge only.
        if (c.rightToLeft) {
            EXPECT_GE(lineRight, right - 1);
            EXPECT_GT(lineLeft, left + 1);
        } else {
            EXPECT_LE(lineLeft, left + 1);
            EXPECT_LT(lineRight, right - 1);
        }
        if (!c.follower.isEmpty()) {
            if (c.rightToLeft)
                EXPECT_GT(nameX, followerX);
            else
                EXPECT_LT(nameX, followerX);
        }
    }
}

// Texts too wide or too tall for the screen: broken only where they must be,
// and the box stays on the screen.
TEST(MessageBox, EveryNameShowsWholeAndTheBoxStaysOnTheScreen)
{
    ASSERT_EQ(LongName.size() + 4, 111);
    QString tall = QStringLiteral("Their names were taken, so these files were written under new names:");
    for (int i = 0; i < 60; ++i)
        tall += QStringLiteral("\n%1_%2.mkv as %1_%2 (2).avi").arg(LongName).arg(i);
    QString sentence;
    for (int i = 0; i < 12; ++i)
        sentence += QStringLiteral("The file %1 could not be read. ").arg(i);
    struct Case
    {
        const char* name;
        QString text;
        bool scrolls;
    } const cases[] = {
        {"RenamedAndGone",
         QStringLiteral("Its name was taken, so this file was written under a new name:\n"
                        "%1.mp4 as %1 (2).avi\n\n"
                        "1 of 2 files could not be converted:\n"
                        "%1_gone.mp4: the file is gone or cannot be read\n\n"
                        "Do you want to open the output folder?")
             .arg(LongName),
         false},
        {"NameWiderThanTheScreen", QString(LongName).repeated(6) + QStringLiteral(".avi"), false},
        {"SentenceWiderThanTheScreen", sentence.trimmed(), false},
        {"TallerThanTheScreen", tall, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen seen = showAndLook(c.text);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.problem, QString());
        // Every character drawn, none twice.
        const QString drawn = drawnTexts(seen).join(QString());
        const QString given = QString(c.text).remove(QLatin1Char('\n'));
        EXPECT_TRUE(drawn == given) << drawn.size() << " characters drawn of " << given.size();
        EXPECT_EQ(checkBreaks(seen), QString());
        EXPECT_TRUE(seen.screen.contains(seen.frame)) << seen.frame.x() << "," << seen.frame.y() << " "
                                                      << seen.frame.width() << "x" << seen.frame.height();
        EXPECT_EQ(seen.scrolls, c.scrolls);
        // A text that has to break takes the screen's width.
        EXPECT_GT(seen.frame.width(), seen.screen.width() * 3 / 4);
    }
}

TEST(MessageBox, AShortTextKeepsASmallBox)
{
    const Seen seen = showAndLook(QStringLiteral("Timeline empty,cannot process"));
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.lines.size(), 1);
    EXPECT_LT(seen.frame.width(), seen.screen.width() / 2);
}
