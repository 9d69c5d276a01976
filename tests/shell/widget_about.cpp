// The About box: its texts per program, OK, and the two links.
#include "QtPrinters.h"

#include "shell/ControlPack.h"
#include "shell/Form2.h"
#include "RecordingDesktopService.h"
#include "RecordingMessageService.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(About, TextsOfEachProgram)
{
    // One case per program: Label1's text, colour, italic style and its design left edge in
    // pixels.
    struct Case {
        Form2::Program program;
        const char* label;
        QColor colour;
        bool italic;
        int left;
    } const cases[] = {
        {Form2::Splicer, "Video merge", QColor(255, 0, 0), true, 344},
        {Form2::Frameshift, "Vozuv Ezivavavu", QColor(255, 0, 0), true, 352},
        {Form2::Soundshift, "Audio 2 Audio / Video 2 Audio Convertor", QColor(255, 0, 0), true, 344},
        {Form2::Launchpad, "Tarn Version", QColor(0x40, 0x40, 0x40), false, 344},
    };
    for (const Case& c : cases) {
        Form2 box(c.program);
        EXPECT_EQ(box.windowTitle(), "About....");
        EXPECT_EQ(box.size(), QSize(461, 257));
        EXPECT_EQ(box.Label1->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(box.Label1->palette().color(QPalette::WindowText), c.colour);
        EXPECT_EQ(box.Label1->font().italic(), c.italic);
        // At its design place where the line fits there; a longer line moves
        // left, whole and on one line, and ends inside the box.
        const int textWidth = box.Label1->fontMetrics().horizontalAdvance(box.Label1->text());
        // No word wrap and a width at least that of the text keep the line whole.
        EXPECT_FALSE(box.Label1->wordWrap());
        EXPECT_GE(box.Label1->width(), textWidth);
        // A height below two font lines means the text sits on a single line.
        EXPECT_LE(box.Label1->height(), 2 * box.Label1->fontMetrics().height() - 1);
        // The label keeps its design x while it ends at least 8 px inside the right edge.
        // Otherwise geometry().right(), which is inclusive, must be width - 9, the pixel just left
        // of that margin.
        if (c.left + box.Label1->width() <= box.width() - 8) {
            EXPECT_EQ(box.Label1->x(), c.left);
        } else {
            EXPECT_EQ(box.Label1->geometry().right(), box.width() - 8 - 1);
        }
        EXPECT_EQ(box.VersionL->text(), "Version : 1.02");
        EXPECT_EQ(box.BuildL->text(), "Build: 010908");
        EXPECT_EQ(box.Label18->text(), "WWW   :");
        EXPECT_EQ(box.Label16->text(), "Email :");
        EXPECT_EQ(box.vkCommand1->text(), "OK");
        // The web link shows a pointing-hand cursor.
        EXPECT_EQ(box.SiteURLL->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_LE(box.Label1->geometry().right(), box.width());
    }
}

TEST(About, OkClosesAndLinksOpen)
{
    RecordingDesktopService desktop;
    Form2 box(Form2::Splicer);
    box.show();
    // Left clicks on both links open them, and the right click opens nothing, so two URLs are
    // recorded.
    QTest::mouseClick(box.SiteURLL, Qt::LeftButton);
    QTest::mouseClick(box.SiteEmailL, Qt::LeftButton);
    QTest::mouseClick(box.SiteURLL, Qt::RightButton);
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened[0], QUrl(Form2::siteUrl()));
    // The mail link opens as a mailto URL whose path is the address itself.
    EXPECT_EQ(desktop.opened[1].scheme(), "mailto");
    EXPECT_EQ(desktop.opened[1].path(), Form2::siteEmail());

    // OK hides the box and sets its result to Accepted.
    QTest::mouseClick(box.vkCommand1, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

// Where the desktop has nothing to open a link with, a box says so and gives
// the address; where it opens it, no box comes.
TEST(About, WithoutADesktopOpenerTheLinksSaySoWithTheAddress)
{
    Form2 box(Form2::Splicer);
    box.show();
    struct Case { const char* name; QLabel* link; QString address; };
    const Case cases[] = {
        {"web", box.SiteURLL, Form2::siteUrl()},
        {"mail", box.SiteEmailL, Form2::siteEmail()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each link is clicked once with the desktop reporting that it opened the link and once
        // reporting that it failed.
        for (const bool opens : {true, false}) {
            // Fresh recorders for each click, so both counts start from zero.
            RecordingDesktopService desktop;
            RecordingMessageService boxes;
            desktop.answer = opens;
            QTest::mouseClick(c.link, Qt::LeftButton);
            ASSERT_EQ(desktop.opened.size(), 1);
            if (opens) {
                EXPECT_TRUE(boxes.boxes.isEmpty());
                continue;
            }
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_TRUE(boxes.boxes[0].text.startsWith("No program was found"));
            // On failure the box's text ends with the address on its own line.
            EXPECT_TRUE(boxes.boxes[0].text.endsWith("\n" + c.address));
        }
    }
}

} // namespace
