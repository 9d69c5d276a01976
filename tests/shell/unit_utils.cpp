// Size texts, path parts, text search and the small text helpers.
#include "shell/Errors.h"
#include "shell/RangeTag.h"
#include "RecordingMessageService.h"
#include "shell/Utilities.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One FormatSizeText call: byte count, digits after the point, unit index, whether the unit name
// follows, and the expected text.
struct SizeCase {
    qint64 bytes;
    qint16 digits;
    qint32 unit;
    bool showUnit;
    const char* expected;
};

TEST(FormatSizeText, UnitsRoundingAndShortestForm)
{
    // Unit 0 picks the largest unit the size reaches; 1 to 4 force Bytes, KB, MB or GB; 5 and -1
    // give the plain byte count with no name. KB is always shown whole, whatever the digits (100
    // bytes at unit 2 gives "0 KB"). MB and GB keep up to digits decimals, rounded half to even,
    // with trailing zeros dropped.
    const SizeCase cases[] = {
        {0, 2, 0, true, "0 Bytes"},
        {1023, 2, 0, true, "1023 Bytes"},
        {1024, 2, 0, true, "1 KB"},
        {1536, 2, 0, true, "2 KB"},            // 1.5 -> 2
        {2560, 2, 0, true, "2 KB"},            // 2.5 -> 2, half to even
        {3584, 2, 0, true, "4 KB"},            // 3.5 -> 4
        {1048575, 2, 0, true, "1024 KB"},      // below the MB bound
        {1048576, 2, 0, true, "1 MB"},
        {1572864, 2, 0, true, "1.5 MB"},
        {1572864, 2, 0, false, "1.5"},
        {13002342, 2, 0, true, "12.4 MB"},     // 12.40000... shortest form
        {1073741823, 2, 0, true, "1024 MB"},
        {1073741824, 2, 0, true, "1 GB"},
        {5368709120LL, 2, 0, true, "5 GB"},    // past 32 bits
        {3221225472LL + 5368709, 2, 0, true, "3 GB"},
        {100, 2, 2, true, "0 KB"},
        {1048576, 2, 1, true, "1048576 Bytes"},
        {1234, 2, 5, true, "1234"},
        {1234, 2, -1, true, "1234"},
        {1234, 2, 5, false, "1234"},
        {1179648, 2, 3, true, "1.12 MB"},      // 1.125 -> 1.12, half to even
        {1441792, 2, 3, true, "1.38 MB"},      // 1.375 -> 1.38
        {1610612736LL, 0, 4, true, "2 GB"},    // 1.5 GB at 0 digits -> 2
        {536870912LL, 1, 4, true, "0.5 GB"},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(FormatSizeText(c.bytes, c.digits, c.unit, c.showUnit), QString::fromLatin1(c.expected))
            << c.bytes << " bytes, unit " << c.unit;
}

TEST(FormatFileSize, ReadsTheFileAndReportsAMissingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = dir.filePath("a.bin");
    QFile f(small);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1536, 'x'));
    f.close();
    // 1536 bytes is 1.5 KB, and whole-KB rounding makes it "2 KB".
    EXPECT_EQ(FormatFileSize(small, 2, 0, true), "2 KB");

    // A sparse file of 3 GiB: sizes are 64-bit.
    const QString big = dir.filePath("big.bin");
    QFile g(big);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // resize can fail where the file system cannot hold a 3 GiB file, and the size checks are then
    // skipped.
    if (g.resize(3LL * 1073741824LL)) {
        g.close();
        EXPECT_EQ(FormatFileSize(big, 2, 0, true), "3 GB");
        EXPECT_EQ(FormatFileSize(big, 2, 1, true), "3221225472 Bytes");
    }

    // A missing file raises RuntimeError with number 53.
    try {
        FormatFileSize(dir.filePath("missing.avi"), 2, 0, true);
        FAIL() << "no error for a missing file";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
    }
    // A folder path raises RuntimeError too.
    EXPECT_THROW(FormatFileSize(dir.path(), 2, 0, true), RuntimeError);
}

TEST(FileNameFromPath, NameWithAndWithoutExtension)
{
    // Without keep, the text from the last dot of the name on is cut off. A dot in a folder name
    // never counts, and a name that is all extension, like ".avi", leaves an empty string.
    struct Case {
        const char* path;
        bool keep;
        const char* expected;
    } const cases[] = {
        {"/dir/clip.avi", false, "clip"},
        {"/dir/clip.avi", true, "clip.avi"},
        {"/dir/a.b.c", false, "a.b"},
        {"/dir/a.b.c", true, "a.b.c"},
        {"clip", false, "clip"},
        {"/dir.x/clip", false, "clip"},        // a dot before the separator never cuts
        {"/dir/.avi", false, ""},
        {"/dir/.avi", true, ".avi"},
        {"", false, ""},
        {"/dir/", true, ""},
        {"/a*/*b.avi", false, "*b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameFromPath(c.path, c.keep), QString::fromUtf8(c.expected)) << c.path;
}

TEST(FolderFromPath, EverythingBeforeTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* expected;
    } const cases[] = {
        {"/dir/clip.avi", "/dir"},
        {"/clip.avi", ""},                      // the root folder
        {"/dir/", "/dir"},
        {"/a/b/c.d", "/a/b"},
    };
    // "/dir/" gives "/dir" because its last separator is the trailing one.
    for (const Case& c : cases)
        EXPECT_EQ(FolderFromPath(c.path), QString::fromUtf8(c.expected)) << c.path;
    // A path with no separator at all, the empty one included, raises RuntimeError with number 5.
    for (const char* bad : {"", "clip.avi"}) {
        try {
            FolderFromPath(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
    // The join puts exactly one separator between the parts, so the empty root folder from
    // FolderFromPath and "/" both give "/a.avi".
    EXPECT_EQ(JoinFolderAndName("", "a.avi"), "/a.avi");
    EXPECT_EQ(JoinFolderAndName("/", "a.avi"), "/a.avi");
    EXPECT_EQ(JoinFolderAndName("/dir", "a.avi"), "/dir/a.avi");
}

TEST(KivoFind, ModesStartsAndCase)
{
    RecordingMessageService boxes;
    // Results are 1-based positions, or 0. From the cases: mode 0 counts the hits from start,
    // overlapping ones included ("aaa"/"aa" gives 2). -1 gives the first hit's position, a
    // positive n the n-th hit's, and -2 here the last of two. A hit that does not exist, an
    // unknown mode or a find longer than the text gives 0.
    struct Case {
        const char* text;
        const char* find;
        qint16 mode;
        qint32 start;
        bool caseSensitive;
        qint32 expected;
    } const cases[] = {
        {"a:b:c", ":", 0, 1, true, 2},
        {"a:b:c", ":", -1, 1, true, 2},
        {"a:b:c", ":", -2, 1, true, 4},
        {"a:b:c", ":", 2, 1, true, 4},
        {"a:b:c", ":", 3, 1, true, 0},
        {"a:b:c", ":", -1, 3, true, 4},
        {"a:b:c", ":", 0, 3, true, 1},
        {"aaa", "aa", 0, 1, true, 2},           // hits overlap
        {"ABC", "b", -1, 1, false, 2},
        {"ABC", "b", -1, 1, true, 0},
        {"/v/Clip.FLV", ".flv", 1, 1, false, 8},
        {"/v/clip.avi", ".flv", 1, 1, false, 0},
        {"abc", "", -1, 1, true, 0},            // empty find: silent 0
        {"abc", "c", -3, 1, true, 0},           // an unknown mode remembers nothing
        {"abc", "abcd", 0, 1, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KivoFind(c.text, c.find, c.mode, c.start, c.caseSensitive), c.expected)
            << c.text << " / " << c.find << " mode " << c.mode << " from " << c.start;
    // None of these inputs opens a box, not even the empty find.
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// A start below 1 or past the text's length is reported; the empty text rejects even start 1.
TEST(KivoFind, BadStartsAreReportedInABox)
{
    struct Case {
        const char* text;
        qint32 start;
        const char* message;
    } const cases[] = {
        {"", 1, "Start position can not be larger than the text you are searching in."},
        {"abc", 4, "Start position can not be larger than the text you are searching in."},
        {"abc", 0, "Start position can not be less than integer \u00AB1\u00BB"},
        {"abc", -5, "Start position can not be less than integer \u00AB1\u00BB"},
    };
    for (const Case& c : cases) {
        // Each case gets its own recorder, so exactly one box is expected from each bad start.
        RecordingMessageService boxes;
        EXPECT_EQ(KivoFind(c.text, "a", -1, c.start, true), 0);
        ASSERT_EQ(boxes.boxes.size(), 1) << c.text << " from " << c.start;
        EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.boxes[0].icon, MessageService::Critical);
        EXPECT_EQ(boxes.boxes[0].buttons, MessageService::Ok);
        EXPECT_EQ(boxes.boxes[0].title, "KivoFind - Function Error");
    }
}

TEST(TextHelpers, TrimNullAndRounding)
{
    // TrimNull cuts the text at its first null character and drops the rest.
    EXPECT_EQ(TrimNull(QString("abc") + QChar(0) + "def"), "abc");
    EXPECT_EQ(TrimNull("abc"), "abc");
    EXPECT_EQ(TrimNull(QString(QChar(0))), "");
    // Ties go to the even neighbour (2.5 to 2, 3.5 to 4); 12.345678 is no tie and rounds up to
    // 12.35.
    EXPECT_EQ(RoundHalfEven(2.5, 0), 2);
    EXPECT_EQ(RoundHalfEven(3.5, 0), 4);
    EXPECT_DOUBLE_EQ(RoundHalfEven(12.345678, 2), 12.35);
    // ShortNumber drops a trailing ".0" and prints 0.1 + 0.2, which is not exactly 0.3 as a
    // double, as "0.3".
    EXPECT_EQ(ShortNumber(12.5), "12.5");
    EXPECT_EQ(ShortNumber(10.0), "10");
    EXPECT_EQ(ShortNumber(0.1 + 0.2), "0.3");
}

TEST(RangeTag, ReadFromTheEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A real file whose own path holds the separator.
    ASSERT_TRUE(QDir(dir.path()).mkpath("x*"));
    const QString odd = dir.filePath("x*/*y.avi");
    QFile f(odd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    struct Case {
        QString tag;
        QString path;
        bool hasStart, hasEnd;
        QString start, end;
    } const cases[] = {
        {"/v/a.avi", "/v/a.avi", false, false, "", ""},
        {"/v/a.avi*/*1.5*/*12.5", "/v/a.avi", true, true, "1.5", "12.5"},
        {"/v/a.avi*/*Not selected*/*12.5", "/v/a.avi", true, true, "Not selected", "12.5"},
        {"/v/a.avi*/*3", "/v/a.avi", true, false, "3", ""},
        {"/v/a.avi*/**/*", "/v/a.avi", true, true, "", ""},
        {odd, odd, false, false, "", ""},
        {MakeRangeTag(odd, "1", "2"), odd, true, true, "1", "2"},
        {"/v/a*/*/*b*/*1*/*2", "/v/a*/*/*b", true, true, "1", "2"},
    };
    for (const Case& c : cases) {
        const RangeTag t = ParseRangeTag(c.tag);
        EXPECT_EQ(t.path, c.path) << c.tag.toStdString();
        EXPECT_EQ(t.hasStart, c.hasStart) << c.tag.toStdString();
        EXPECT_EQ(t.hasEnd, c.hasEnd) << c.tag.toStdString();
        EXPECT_EQ(t.start, c.start) << c.tag.toStdString();
        EXPECT_EQ(t.end, c.end) << c.tag.toStdString();
    }
}

} // namespace
