// AlphaBitmap itself: sizes, scaling, drawing with opacity, copying, the
// BMP writers and the file and byte-array loads.
#include "ImageCheck.h"
#include "imaging/Parsers.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testimg;
using imaging::readLE16;
using imaging::readLE32;

namespace {

// Default PngImage fields make this 8-bit RGBA with random samples, padded up to the loader's
// minimum length.
Blob rgbaPng(int w, int h, uint32_t seed)
{
    PngImage img;
    img.width = w;
    img.height = h;
    fillRandom(img, seed);
    return padded(encodePng(img));
}

// One colour, all pixels, premultiplied as given.
void fill(AlphaBitmap& bmp, int w, int h, Bgra p, bool alpha)
{
    ASSERT_TRUE(bmp.InitializeDIB(w, h));
    // Bgra's b, g, r, a field order matches the stored byte order, so a 4-byte copy sets one
    // pixel.
    for (int i = 0; i < w * h; ++i)
        std::memcpy(bmp.BitsPointer() + i * 4, &p, 4);
    bmp.SetAlphaFlag(alpha);
    bmp.SetImageType(AlphaBitmap::imgBmpPARGB);
}

bool writeFile(const QString& path, const Blob& bytes)
{
    QFile f(path);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(qbytes(bytes)) == qint64(bytes.size());
}

} // namespace

TEST(AlphaBitmap, InitializeDIB)
{
    struct Case {
        int w, h;
        bool ok;
        int height;
    };
    // The cases expect a negative height to be accepted and reported as its magnitude. Zero or
    // negative sizes, a 50000 x 50000 request and INT_MIN heights are expected to fail with height
    // 0 and no handle.
    for (const Case c : {Case{10, 5, true, 5}, Case{10, -5, true, 5}, Case{10, 0, false, 0}, Case{-1, 5, false, 0},
                         Case{0, 5, false, 0}, Case{50000, 50000, false, 0}, Case{1, INT_MIN, false, 0},
                         Case{INT_MAX, INT_MIN, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        AlphaBitmap bmp;
        EXPECT_EQ(bmp.InitializeDIB(c.w, c.h), c.ok);
        EXPECT_EQ(bmp.Height(), c.height);
        EXPECT_EQ(bmp.Handle() != 0, c.ok);
        if (c.ok) {
            // The expected scan width is 4 bytes per pixel with no row padding, so 10 pixels give
            // 40.
            EXPECT_EQ(bmp.ScanWidth(), c.w * 4);
            EXPECT_EQ(pixel(bmp, 0, 0), Bgra{}); // starts transparent
        }
    }
}

TEST(AlphaBitmap, ScaleImage)
{
    struct Case {
        int w, h, boxW, boxH, mode, newW, newH;
    };
    // Expected results: in mode 0, 48 x 20 in a 100 x 30 box is held by the height and becomes 72
    // x 30. Mode 1 leaves 32 x 32 alone but shrinks 300 x 100 to 150 x 50. Mode 2 fills the box,
    // and mode 7 keeps the size.
    const std::vector<Case> cases = {
        {32, 32, 256, 256, 1, 32, 32},   {32, 32, 256, 256, 0, 256, 256}, {300, 100, 150, 150, 0, 150, 50},
        {300, 100, 150, 150, 1, 150, 50}, {300, 100, 150, 150, 2, 150, 150}, {300, 100, 150, 150, 7, 300, 100},
        {48, 20, 100, 30, 1, 48, 20},     {48, 20, 100, 30, 0, 72, 30},     {3, 3, 2, 2, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH << " mode " << c.mode);
        AlphaBitmap bmp;
        ASSERT_TRUE(bmp.InitializeDIB(c.w, c.h));
        int nw = -1, nh = -1;
        bmp.ScaleImage(c.boxW, c.boxH, nw, nh, c.mode);
        EXPECT_EQ(nw, c.newW);
        EXPECT_EQ(nh, c.newH);
    }
    AlphaBitmap empty;
    int nw = -7, nh = -7;
    empty.ScaleImage(10, 10, nw, nh, 0);
    EXPECT_EQ(nw, -7); // nothing is written without an image
}

TEST(AlphaBitmap, ConstantAlphaOfOpacity)
{
    // Expected opacity-to-alpha pairs. 100 and 200 both give 255, 50 gives 128, and -30 gives the
    // same 76 as 30.
    const std::pair<int, int> cases[] = {{100, 255}, {200, 255}, {50, 128}, {150, 128}, {30, 76},
                                         {-30, 76},  {10, 26},   {0, 0},    {1, 3},     {INT_MIN, 122}};
    for (const auto& [opacity, alpha] : cases)
        EXPECT_EQ(AlphaBitmap::ConstantAlpha(opacity), alpha) << opacity;
}

TEST(AlphaBitmap, RenderBlendsWithOpacityAndPerPixelAlpha)
{
    // 2 x 2: top row opaque red, bottom row half-transparent green (premultiplied).
    AlphaBitmap bmp;
    ASSERT_TRUE(bmp.InitializeDIB(2, 2));
    // Green is stored premultiplied: 64 at alpha 128.
    const Bgra red{0, 0, 255, 255}, green{0, 64, 0, 128};
    for (int x = 0; x < 2; ++x) {
        // Rows are stored bottom-up, so the top row starts two pixels into the buffer.
        std::memcpy(bmp.BitsPointer() + (2 + x) * 4, &red, 4); // top row is stored last
        std::memcpy(bmp.BitsPointer() + x * 4, &green, 4);
    }
    bmp.SetAlphaFlag(true);

    struct Case {
        int opacity;
        int redAlpha; // expected alpha of a red pixel over transparent black
    };
    for (const Case c : {Case{100, 255}, Case{200, 255}, Case{50, 128}, Case{-30, 76}}) {
        SCOPED_TRACE(c.opacity);
        QImage canvas(4, 4, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // A width and height of 0 draw at the bitmap's own 2 x 2 size, placed at (1, 1).
        ASSERT_TRUE(bmp.Render(&painter, 1, 1, 0, 0, c.opacity));
        painter.end();
        EXPECT_NEAR(qAlpha(canvas.pixel(1, 1)), c.redAlpha, 1);
        EXPECT_NEAR(qRed(canvas.pixel(2, 1)), c.redAlpha, 1); // premultiplied red
        // Bottom-row alpha is 128 scaled by the opacity's alpha. For example, opacity 50 gives 128
        // * 128 / 255, or 64, checked within 2.
        EXPECT_NEAR(qAlpha(canvas.pixel(1, 2)), 128 * c.redAlpha / 255, 2);
        EXPECT_EQ(canvas.pixel(0, 0), 0u); // own size at (1, 1)
        EXPECT_EQ(canvas.pixel(3, 3), 0u);
    }

    QImage canvas(4, 4, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Opacity 0 still reports success but leaves the white canvas untouched.
    EXPECT_TRUE(bmp.Render(&painter, 0, 0, 4, 4, 0)); // opacity 0 draws nothing
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_TRUE(bmp.Render(&painter, 0, 0, 4, 4, 100)); // stretched to 4 x 4
    painter.end();
    EXPECT_EQ(qRed(canvas.pixel(0, 0)), 255);
    EXPECT_LT(qBlue(canvas.pixel(0, 0)), 40);
    // Half-transparent green drawn over white pulls the red channel below 200.
    EXPECT_LT(qRed(canvas.pixel(3, 3)), 200); // green half over white

    AlphaBitmap empty;
    QImage other(2, 2, QImage::Format_ARGB32_Premultiplied);
    QPainter p2(&other);
    // Rendering fails with no image and with no painter.
    EXPECT_FALSE(empty.Render(&p2, 0, 0, 0, 0, 100));
    EXPECT_FALSE(bmp.Render(nullptr, 0, 0, 0, 0, 100));
}

TEST(AlphaBitmap, RenderWithoutAlphaIsOpaque)
{
    AlphaBitmap bmp;
    // The alpha flag is false, so the stored alpha of 0 is ignored and the colour must come out
    // fully opaque.
    fill(bmp, 1, 1, Bgra{10, 20, 30, 0}, false);
    QImage canvas(1, 1, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    ASSERT_TRUE(bmp.Render(&painter, 0, 0, 0, 0, 100));
    painter.end();
    EXPECT_EQ(canvas.pixel(0, 0), qRgba(30, 20, 10, 255));
}

TEST(AlphaBitmap, CopyImageTo)
{
    const Blob png = rgbaPng(5, 3, 1);
    AlphaBitmap source;
    // The final true keeps the original bytes. The target's earlier 9 x 9 fill must be replaced in
    // full.
    ASSERT_TRUE(source.LoadPicture_Stream(qbytes(png), 0, 0, 0, 0, true));
    AlphaBitmap target;
    fill(target, 9, 9, Bgra{1, 2, 3, 4}, false);
    ASSERT_TRUE(source.CopyImageTo(&target, true));
    EXPECT_EQ(target.Width(), 5);
    EXPECT_EQ(target.Height(), 3);
    EXPECT_EQ(target.ImageType(), AlphaBitmap::imgPNG);
    EXPECT_TRUE(target.Alpha());
    EXPECT_EQ(std::memcmp(target.BitsPointer(), source.BitsPointer(), 5 * 3 * 4), 0);
    QByteArray kept;
    ASSERT_TRUE(target.GetOrginalFormat(kept));
    EXPECT_EQ(kept, qbytes(png));

    AlphaBitmap without;
    ASSERT_TRUE(source.CopyImageTo(&without, false));
    // A copy made with false must not carry the original bytes.
    EXPECT_FALSE(without.GetOrginalFormat(kept));

    EXPECT_FALSE(source.CopyImageTo(nullptr, false));
    AlphaBitmap empty, untouched;
    fill(untouched, 2, 2, Bgra{1, 2, 3, 4}, false);
    // A failed copy from an empty bitmap must leave the target's image as it was.
    EXPECT_FALSE(empty.CopyImageTo(&untouched, false));
    EXPECT_EQ(untouched.Width(), 2);
}

TEST(AlphaBitmap, BmpWritersRoundTrip)
{
    AlphaBitmap source;
    ASSERT_TRUE(source.LoadPicture_Stream(qbytes(rgbaPng(7, 4, 2)), 0, 0, 0, 0, false));
    QByteArray bmp;
    ASSERT_TRUE(source.SaveToStream(bmp));
    // 54 header bytes plus 7 * 4 pixels at 4 bytes each, 112 bytes. The pixel block is compared
    // byte for byte with the stored bits, so it keeps their bottom-up order.
    ASSERT_EQ(bmp.size(), 54 + 7 * 4 * 4);
    const auto* b = reinterpret_cast<const uint8_t*>(bmp.constData());
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(readLE32(b + 2), 54u + 112u);
    EXPECT_EQ(readLE32(b + 10), 54u);
    EXPECT_EQ(readLE32(b + 14), 40u);
    EXPECT_EQ(readLE32(b + 18), 7u);
    EXPECT_EQ(readLE32(b + 22), 4u);
    EXPECT_EQ(readLE16(b + 26), 1u);
    EXPECT_EQ(readLE16(b + 28), 32u);
    EXPECT_EQ(readLE32(b + 34), 112u);
    EXPECT_EQ(std::memcmp(b + 54, source.BitsPointer(), 112), 0);

    // Read back: premultiplied data stay as they are.
    AlphaBitmap back;
    ASSERT_TRUE(back.LoadPicture_Stream(bmp, 0, 0, 0, 0, false));
    EXPECT_EQ(std::memcmp(back.BitsPointer(), source.BitsPointer(), 112), 0);
    // A 32-bit BMP read back may report either type.
    EXPECT_TRUE(back.ImageType() == AlphaBitmap::imgBmpPARGB || back.ImageType() == AlphaBitmap::imgBitmap);

    AlphaBitmap empty;
    EXPECT_FALSE(empty.SaveToStream(bmp));
}

TEST(AlphaBitmap, SaveToFileReplacesOnlyWhenAllowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.bmp");
    AlphaBitmap bmp;
    fill(bmp, 3, 2, Bgra{1, 2, 3, 255}, true);
    // A file that does not exist yet is written without asking.
    ASSERT_TRUE(bmp.SaveToFile(path, true));
    QByteArray expected;
    ASSERT_TRUE(bmp.SaveToStream(expected));
    auto contents = [&path] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    EXPECT_EQ(contents(), expected);

    ASSERT_TRUE(writeFile(path, Blob{'o', 'l', 'd'}));
    QString askedText, askedTitle;
    auto answer = [&](bool yes) {
        return [&askedText, &askedTitle, yes](const QString& text, const QString& title) {
            askedText = text;
            askedTitle = title;
            return yes;
        };
    };
    // With confirmation requested and an existing file, the callback's no must return false and
    // leave the file as it was. The prompt text and title are checked.
    EXPECT_FALSE(bmp.SaveToFile(path, true, answer(false)));
    EXPECT_EQ(askedText, "Overwrite current file?");
    EXPECT_EQ(askedTitle, "Overwrite Confirmation");
    EXPECT_EQ(contents(), QByteArray("old"));
    EXPECT_FALSE(bmp.SaveToFile(path, true)); // nobody to ask: left alone
    EXPECT_EQ(contents(), QByteArray("old"));
    EXPECT_TRUE(bmp.SaveToFile(path, true, answer(true)));
    EXPECT_EQ(contents(), expected);
    ASSERT_TRUE(writeFile(path, Blob{'o', 'l', 'd'}));
    // Without confirmation the existing file is replaced directly.
    EXPECT_TRUE(bmp.SaveToFile(path, false));
    EXPECT_EQ(contents(), expected);

    // A target that cannot be written leaves the old file whole.
    const QString blocked = dir.filePath("blocked/out.bmp");
    // A missing directory, a folder as target and an empty path all fail.
    EXPECT_FALSE(bmp.SaveToFile(blocked, false));
    EXPECT_FALSE(bmp.SaveToFile(dir.path(), false)); // a folder
    EXPECT_FALSE(bmp.SaveToFile("", false));
}

TEST(AlphaBitmap, FileLoads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Blob png = rgbaPng(6, 6, 3);
    const QString good = dir.filePath("icon.png");
    ASSERT_TRUE(writeFile(good, png));

    AlphaBitmap bmp;
    ASSERT_TRUE(bmp.LoadPicture_File(good, 256, 256, true));
    EXPECT_EQ(bmp.Width(), 6);
    QByteArray kept;
    ASSERT_TRUE(bmp.GetOrginalFormat(kept));
    EXPECT_EQ(kept, qbytes(png));

    // 56 bytes are refused before any reader; 57 reach the readers.
    const QString short56 = dir.filePath("56.png");
    ASSERT_TRUE(writeFile(short56, Blob(png.begin(), png.begin() + 56)));
    EXPECT_FALSE(bmp.LoadPicture_File(short56, 0, 0, false));
    EXPECT_EQ(bmp.LoadError(), "file too short");
    EXPECT_EQ(bmp.Handle(), 0u);
    const QString short57 = dir.filePath("57.png");
    ASSERT_TRUE(writeFile(short57, Blob(png.begin(), png.begin() + 57)));
    EXPECT_FALSE(bmp.LoadPicture_File(short57, 0, 0, false));
    EXPECT_TRUE(bmp.LoadError().startsWith("PNG:")) << bmp.LoadError().toStdString();

    // A missing file, a directory and an empty path all fail.
    EXPECT_FALSE(bmp.LoadPicture_File(dir.filePath("missing.png"), 0, 0, false));
    EXPECT_FALSE(bmp.LoadPicture_File(dir.path(), 0, 0, false));
    EXPECT_FALSE(bmp.LoadPicture_File(QString(), 0, 0, false));

    const QString text = dir.filePath("notes.txt");
    ASSERT_TRUE(writeFile(text, Blob(100, 'x')));
    EXPECT_FALSE(bmp.LoadPicture_File(text, 0, 0, false));
    // 100 bytes pass the length check but match no reader.
    EXPECT_EQ(bmp.LoadError(), "no reader takes the data");
}

TEST(AlphaBitmap, StreamRanges)
{
    const Blob png = rgbaPng(4, 4, 5);
    // The PNG is framed by 10 bytes before it and 5 after, so only the offset and length can find
    // it.
    Blob framed(10, 0xaa);
    framed.insert(framed.end(), png.begin(), png.end());
    framed.insert(framed.end(), 5, 0xbb);
    const QByteArray bytes = qbytes(framed);
    AlphaBitmap bmp;
    // Length 0 reads to the end, so the 5 trailing bytes must be tolerated.
    EXPECT_TRUE(bmp.LoadPicture_Stream(bytes, 0, 0, 10, qint64(png.size()), false));
    EXPECT_TRUE(bmp.LoadPicture_Stream(bytes, 0, 0, 10, 0, false)); // to the end
    EXPECT_FALSE(bmp.LoadPicture_Stream(bytes, 0, 0, 0, 0, false)); // not an image at 0
    // Asking for 6 bytes past the PNG when only 5 follow is out of range.
    EXPECT_FALSE(bmp.LoadPicture_Stream(bytes, 0, 0, 10, qint64(png.size()) + 6, false));
    EXPECT_EQ(bmp.LoadError(), "range outside the data");
    // Starting 50 bytes from the end leaves too little data to load.
    EXPECT_FALSE(bmp.LoadPicture_Stream(bytes, 0, 0, qint64(bytes.size()) - 50, 0, false));
    EXPECT_FALSE(bmp.LoadPicture_Stream(QByteArray(), 0, 0, 0, 0, false));
    // A failed load empties an image held before.
    EXPECT_TRUE(bmp.LoadPicture_Stream(bytes, 0, 0, 10, 0, false));
    // After a good load, a failed one must reset the handle, width and type to zero.
    EXPECT_FALSE(bmp.LoadPicture_Stream(bytes, 0, 0, 0, 0, false));
    EXPECT_EQ(bmp.Handle(), 0u);
    EXPECT_EQ(bmp.Width(), 0);
    EXPECT_EQ(bmp.ImageType(), 0);
}
