// Every prefix of one small file of each kind fails cleanly: no image, no
// read outside the bytes (the sanitizer build checks that part).
#include "ImageCheck.h"
#include "imaging/Readers.h"

#include <gtest/gtest.h>

using namespace testimg;

namespace {

Blob smallPng(bool interlace)
{
    PngImage img;
    img.width = 7;
    img.height = 5;
    img.interlace = interlace;
    fillRandom(img, 8);
    return encodePng(img);
}

Blob smallGif()
{
    GifFrame f;
    f.width = 6;
    f.height = 5;
    f.control = true;
    f.transparent = 1;
    f.minCodeSize = 2;
    for (int i = 0; i < 30; ++i)
        f.indices.push_back(uint8_t(i % 4));
    return encodeGif(6, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {f}, true);
}

Blob smallIco()
{
    IconEntry bitmap;
    bitmap.widthByte = 4;
    bitmap.heightByte = 4;
    bitmap.bpp = 4;
    bitmap.data = iconDib(4, 4, 4, std::vector<uint32_t>(16, 3), {0x102030, 0x405060, 0x708090, 0xa0b0c0},
                          std::vector<uint8_t>(16, 0));
    PngImage img;
    img.width = 3;
    img.height = 3;
    fillRandom(img, 2);
    IconEntry png;
    png.widthByte = 3;
    png.heightByte = 3;
    png.bpp = 32;
    png.data = encodePng(img);
    return encodeIco({bitmap, png});
}

} // namespace

TEST(Truncation, EveryPrefixFails)
{
    struct Case {
        const char* name;
        Blob file;
        size_t completeAt; // a prefix this long or longer holds the whole image
    };
    const Blob gif = smallGif();
    std::vector<Case> cases = {
        {"PNG", smallPng(false), 0},
        {"interlaced PNG", smallPng(true), 0},
        {"GIF", gif, gif.size() - 1}, // the trailer byte is never needed
        {"ICO", smallIco(), 0},
        {"BMP", encodeBmp(5, 3, 24, false, std::vector<uint32_t>(15, 0x123456)), 0},
        {"32-bit BMP", encodeBmp(5, 3, 32, true, std::vector<uint32_t>(15, 0x80123456)), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.completeAt)
            c.completeAt = c.file.size();
        AlphaBitmap whole;
        ASSERT_TRUE(load(whole, c.file, 4, 4)) << whole.LoadError().toStdString();
        for (bool own : {false, true}) {
            imaging::PngReader::setForceOwnInflate(own);
            for (size_t len = 0; len < c.completeAt; ++len) {
                // An exact-size copy, so any read past the prefix is caught.
                const QByteArray prefix = qbytes(Blob(c.file.begin(), c.file.begin() + long(len)));
                AlphaBitmap bmp;
                ASSERT_FALSE(bmp.LoadPicture_Stream(prefix, 4, 4, 0, 0, false)) << "prefix of " << len;
                ASSERT_EQ(bmp.Handle(), 0u);
                // The same prefix as part of a larger array must fail the same way.
                Blob longer(c.file.begin(), c.file.begin() + long(len));
                longer.resize(c.file.size() + 64, 0);
                AlphaBitmap framed;
                ASSERT_FALSE(framed.LoadPicture_Stream(qbytes(longer), 4, 4, 0, qint64(std::max<size_t>(len, 1)), false));
            }
        }
        imaging::PngReader::setForceOwnInflate(false);
    }
}
