// image_decode: the PAM it writes holds the loaded pixels, un-premultiplied,
// and a file no reader takes ends it with exit 1 and a message.
#include "ImageCheck.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testimg;

namespace {

QString tool() { return QStringLiteral(QUILLON_BIN_DIR "/image_decode"); }

// Pixels are stored premultiplied so that they can be compared directly with ourPixels and
// qtPixels.
struct Pam {
    int width = 0, height = 0;
    std::vector<Bgra> premultipliedPixels;
};

// The header must start with a P7 line and contain the exact lines DEPTH 4, MAXVAL 255 and
// TUPLTYPE RGB_ALPHA. Pixel data starts right after "ENDHDR\n", which is 7 bytes long, and must be
// exactly width × height × 4 bytes. A missing WIDTH or HEIGHT stays 0, so only an empty body would
// pass. Any mismatch returns false.
bool readPam(const QString& path, Pam& pam)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    const qsizetype end = all.indexOf("ENDHDR\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = all.left(end).split('\n');
    if (lines.value(0) != "P7" || !lines.contains("DEPTH 4") || !lines.contains("MAXVAL 255")
        || !lines.contains("TUPLTYPE RGB_ALPHA"))
        return false;
    for (const QByteArray& l : lines) {
        if (l.startsWith("WIDTH "))
            pam.width = l.mid(6).toInt();
        if (l.startsWith("HEIGHT "))
            pam.height = l.mid(7).toInt();
    }
    const auto* p = reinterpret_cast<const uint8_t*>(all.constData()) + end + 7;
    if (all.size() - (end + 7) != qsizetype(pam.width) * pam.height * 4)
        return false;
    for (int i = 0; i < pam.width * pam.height; ++i, p += 4)
        pam.premultipliedPixels.push_back(premultiplied(p[0], p[1], p[2], p[3]));
    return true;
}

} // namespace

TEST(ImageDecodeTool, WritesThePixelsOfEveryKind)
{
    ASSERT_TRUE(QFile::exists(tool())) << qPrintable(tool());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    PngImage rgba;
    rgba.width = 9;
    rgba.height = 7;
    rgba.interlace = true;
    fillRandom(rgba, 21);
    PngImage palette;
    palette.width = 6;
    palette.height = 5;
    palette.colourType = 3;
    palette.depth = 4;
    fillRandom(palette, 22);
    // Depth 4 allows 16 indices, and 48 bytes give 16 RGB entries.
    for (int i = 0; i < 48; ++i)
        palette.plte.push_back(uint8_t(i * 5));
    // Only indices 0 to 2 get alpha; the other indices stay opaque.
    palette.trns = {0, 60, 200};
    GifFrame frame;
    frame.width = 5;
    frame.height = 4;
    frame.control = true;
    frame.transparent = 3;
    frame.minCodeSize = 2;
    for (int i = 0; i < 20; ++i)
        frame.indices.push_back(uint8_t(i % 4));
    std::vector<uint32_t> straight(12, 0x80ff8040);
    // The first pixel has alpha 0 with white colour bytes, and the rest have alpha 0x80.
    straight[0] = 0x00ffffff;

    struct Case {
        const char* name;
        Blob file;
        bool compareWithQt;
    };
    const std::vector<Case> cases = {
        {"interlaced RGBA PNG", padded(encodePng(rgba)), true},
        {"palette PNG with tRNS", padded(encodePng(palette)), true},
        {"GIF with transparency", padded(encodeGif(5, 4, {9, 9, 9, 50, 60, 70, 1, 2, 3, 4, 5, 6}, {frame})), true},
        {"24-bit BMP", encodeBmp(4, 3, 24, false, std::vector<uint32_t>(12, 0x203040)), true},
        {"32-bit BMP with straight alpha", encodeBmp(4, 3, 32, true, straight), false},
        {"ICO", encodeIco({IconEntry{4, 4, 1, 32, iconDib(4, 4, 32, std::vector<uint32_t>(16, 0x80402010), {}, {})}}),
         false},
    };
    // n numbers the input and output files, so no case overwrites another's.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = dir.filePath(QString("in%1").arg(n));
        const QString out = dir.filePath(QString("out%1.pam").arg(n++));
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qbytes(c.file));
        f.close();

        // Each file is decoded twice, once with the tool's default inflater and once with
        // --own-inflate; both must give the same pixels.
        for (const QStringList& extra : {QStringList{}, QStringList{"--own-inflate"}}) {
            QProcess p;
            p.start(tool(), extra + QStringList{in, out});
            // Thirty seconds is the upper bound on the run; a hang fails the assertion instead of
            // stalling the suite.
            ASSERT_TRUE(p.waitForFinished(30000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            Pam pam;
            ASSERT_TRUE(readPam(out, pam));
            AlphaBitmap bmp;
            ASSERT_TRUE(load(bmp, c.file));
            ASSERT_EQ(pam.width, bmp.Width());
            ASSERT_EQ(pam.height, bmp.Height());
            // Premultiplied again, the PAM gives back exactly the loaded pixels.
            EXPECT_TRUE(pam.premultipliedPixels == ourPixels(bmp, !bmp.Alpha()));
            if (c.compareWithQt) {
                EXPECT_TRUE(pam.premultipliedPixels == qtPixels(c.file));
            }
        }
    }
}

TEST(ImageDecodeTool, FailsWithAMessage)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("broken.png");
    Blob png = padded(encodePng([] { PngImage i; i.width = 3; i.height = 3; fillRandom(i, 1); return i; }()));
    png[png.size() - 30] ^= 0xff; // inside the image data: CRC mismatch
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(qbytes(png));
    f.close();
    const QString out = dir.filePath("out.pam");
    QProcess p;
    p.start(tool(), {in, out});
    ASSERT_TRUE(p.waitForFinished(30000));
    // A failed load must exit with code 1, print "cannot load" and create no output file.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot load"));
    EXPECT_FALSE(QFile::exists(out));
}
