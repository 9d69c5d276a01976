// splicer's start: the start word decides, after the splash, which window
// opens, or that the program ends.
#include "QtPrinters.h"

#include "shell/AppState.h"
#include "shell/FrmSplash.h"
#include "shell/MessageService.h"
#include "shell/ModMain.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include "Wait.h"
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each case builds a fresh ModMain whose two factories log the window they make. Only the exact
// texts "Conv" and "MRG" make one; any other case, a trailing space, quotes or a second word end
// the run after the splash.
TEST(StartWords, OnlyConvAndMrgOpenAWindow)
{
    struct Case {
        QString commandLine;
        const char* opens;           // "converter", "merger", "" (ends after the splash)
    } const cases[] = {
        {"Conv", "converter"},
        {"MRG", "merger"},
        {"conv", ""},
        {"CONV", ""},
        {"Conv ", ""},
        {"\"Conv\"", ""},
        {"mrg", ""},
        {"x", ""},
        {"Conv MRG", ""},
    };
    for (const Case& c : cases) {
        QStringList made;
        QPointer<QWidget> converter, merger;
        // The first factory is the converter's and the second the merger's. Logging into `made`
        // lets the checks see which one ran and how often.
        ModMain modMain([&]() -> QWidget* { made << "converter"; return converter = new QWidget; },
                        [&]() -> QWidget* { made << "merger"; return merger = new QWidget; });
        // A 5 ms splash keeps each case short, where the splash's own timer is 5000 ms by design.
        modMain.setSplashInterval(5);
        QSignalSpy ended(&modMain, &ModMain::ended);

        // A non-empty command line is stored in StartWord as given, untrimmed, so "Conv " stays
        // "Conv ".
        ASSERT_TRUE(modMain.Main(c.commandLine));
        EXPECT_EQ(StartWord, c.commandLine);
        ASSERT_NE(modMain.splash(), nullptr);
        EXPECT_TRUE(modMain.splash()->isVisible());
        EXPECT_TRUE(made.isEmpty());                 // nothing before the splash's tick

        // The word is acted on only when the splash goes away, so the factories are checked after
        // this wait.
        ASSERT_TRUE(testkit::runUntil([&] { return !modMain.splash(); }, "the splash's end"));
        const QString opens = QString::fromLatin1(c.opens);
        if (opens.isEmpty()) {
            EXPECT_TRUE(made.isEmpty()) << c.commandLine.toStdString();
            EXPECT_EQ(ended.count(), 1) << c.commandLine.toStdString();
            EXPECT_EQ(modMain.mainWindow(), nullptr);
        } else {
            EXPECT_EQ(made, QStringList{opens});
            EXPECT_EQ(ended.count(), 0);
            ASSERT_NE(modMain.mainWindow(), nullptr);
            EXPECT_TRUE(modMain.mainWindow()->isVisible());
        }
    }
}

// An empty command line returns false at once, shows no splash, leaves StartWord as it was and
// calls no factory.
TEST(StartWords, EmptyCommandLineEndsAtOnce)
{
    int made = 0;
    ModMain modMain([&]() -> QWidget* { ++made; return new QWidget; });
    StartWord = QStringLiteral("before");
    EXPECT_FALSE(modMain.Main(QString()));
    EXPECT_EQ(modMain.splash(), nullptr);
    EXPECT_EQ(StartWord, "before");
    EXPECT_EQ(made, 0);

    // CommandLineOf drops the first argument, the program path, and joins the rest with single
    // spaces: {"/opt/bin/splicer", "Conv", "x"} gives "Conv x".
    EXPECT_EQ(CommandLineOf({"/opt/bin/splicer"}), "");
    EXPECT_EQ(CommandLineOf({"/opt/bin/splicer", "Conv"}), "Conv");
    EXPECT_EQ(CommandLineOf({"/opt/bin/splicer", "Conv", "x"}), "Conv x");
}

// With one factory only, "MRG" has no window to make, so the program ends after the splash and
// mainWindow stays null.
TEST(StartWords, MergeWordWithoutAMergeWindowEnds)
{
    ModMain modMain([]() -> QWidget* { return new QWidget; });
    modMain.setSplashInterval(5);
    QSignalSpy ended(&modMain, &ModMain::ended);
    ASSERT_TRUE(modMain.Main("MRG"));
    ASSERT_TRUE(testkit::runUntil([&] { return ended.count() == 1; }, "the program's end"));
    EXPECT_EQ(modMain.mainWindow(), nullptr);
}

TEST(Splash, DesignAndShape)
{
    setProgramFolder(QStringLiteral(QUILLON_BIN_DIR));
    FrmSplash splash;
    // At 15 twips per pixel, 7725 / 15 = 515 and 4620 / 15 = 308.
    EXPECT_EQ(splash.size(), QSize(515, 308));            // 7725 x 4620 twips
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.Timer1->interval(), 5000);
    EXPECT_EQ(splash.Label1->text(), "Rozov Uredu Dizorovuz");
    // Places from the design; a wider stand-in font may only widen a label.
    EXPECT_EQ(splash.Label1->pos(), QPoint(200, 237));
    EXPECT_GE(splash.Label1->width(), 137);
    EXPECT_EQ(splash.Label2->text(), "Tarn ");
    EXPECT_EQ(splash.Label2->pos(), QPoint(304, 213));
    EXPECT_GE(splash.Label2->width(), 49);
    EXPECT_TRUE(splash.Label1->font().bold());
    EXPECT_EQ(splash.Label2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(splash.Label1->palette().color(QPalette::WindowText), QColor(0x15, 0x4F, 0x95));
    // The folder is reset before any skip, so later tests never inherit it.
    setProgramFolder(QString());
    if (splash.picture().isNull())
        GTEST_SKIP() << "artwork not built";
    // Form_Load cuts the window to the picture. A corner point falls outside, and the middle (257,
    // 154 of 515 x 308) falls inside.
    splash.Form_Load();
    const QRegion mask = splash.mask();
    EXPECT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(2, 2)));
    EXPECT_TRUE(mask.contains(QPoint(257, 154)));
    // Every magenta pixel of the picture is outside the window.
    const QImage& pic = splash.picture();
    // Every third pixel from (1, 1) is sampled, and the low 24 bits drop alpha before comparing
    // with magenta.
    for (int y = 1; y < pic.height(); y += 3)
        for (int x = 1; x < pic.width(); x += 3)
            if ((pic.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) {
                ASSERT_FALSE(mask.contains(QPoint(x, y))) << x << "," << y;
            }
}

} // namespace

// dismiss closes only an open box with the same text, so "another question" changes nothing. The
// OkCancel question then answers Cancel, and the Ok box answers its only button.
TEST(MessageBoxes, DismissClosesTheOpenBoxAsDeclined)
{
    // A question closed from code (its job ended meanwhile) answers as
    // declined; a box with another text stays open until answered.
    QtMessageService boxes;
    // show blocks, so this timer fires inside the box's own event loop.
    QTimer::singleShot(50, [&] {
        boxes.dismiss("another question");
        boxes.dismiss("Are you sure?");
    });
    EXPECT_EQ(boxes.show(nullptr, "Are you sure?", MessageService::OkCancel,
                         MessageService::Critical, QString()),
              MessageService::AnswerCancel);
    QTimer::singleShot(50, [&] { boxes.dismiss("Done"); });
    EXPECT_EQ(boxes.show(nullptr, "Done", MessageService::Ok, MessageService::NoIcon, QString()),
              MessageService::AnswerOk);
    boxes.dismiss("Done"); // none open: nothing happens
}
