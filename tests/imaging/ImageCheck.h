// Test helpers: load bytes through AlphaBitmap and read pixels back.
#pragma once

#include "TestImages.h"
#include "imaging/AlphaBitmap.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

namespace testimg {

inline QByteArray qbytes(const Blob& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }

// Pads short test files up to the loader's minimum with trailing bytes
// every reader ignores.
inline Blob padded(Blob b)
{
    if (b.size() < size_t(AlphaBitmap::kMinimumLength))
        b.resize(AlphaBitmap::kMinimumLength, 0);
    return b;
}

inline bool load(AlphaBitmap& bmp, const Blob& bytes, int cx = 256, int cy = 256)
{
    return bmp.LoadPicture_Stream(qbytes(bytes), cx, cy, 0, 0, false);
}

struct Bgra {
    uint8_t b = 0, g = 0, r = 0, a = 0;
    bool operator==(const Bgra&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Bgra& p)
{
    return os << "(b " << int(p.b) << " g " << int(p.g) << " r " << int(p.r) << " a " << int(p.a) << ")";
}

// The stored pixel at (x, y), y counted from the top.
inline Bgra pixel(const AlphaBitmap& bmp, int x, int y)
{
    const uint8_t* p = bmp.BitsPointer() + (size_t(bmp.Height() - 1 - y) * bmp.Width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline Bgra premultiplied(int r, int g, int b, int a)
{
    if (a == 0)
        return {};
    return {uint8_t(b * a / 255), uint8_t(g * a / 255), uint8_t(r * a / 255), uint8_t(a)};
}

// Qt's decode of the same bytes, premultiplied the way our readers do it
// (rounded down), for comparison with the stored pixels.
inline std::vector<Bgra> qtPixels(const Blob& bytes, const char* format = nullptr)
{
    QImage img;
    if (!img.loadFromData(bytes.data(), int(bytes.size()), format))
        return {};
    img = img.convertToFormat(QImage::Format_ARGB32);
    std::vector<Bgra> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            out.push_back(premultiplied(qRed(c), qGreen(c), qBlue(c), qAlpha(c)));
        }
    return out;
}

inline std::vector<Bgra> ourPixels(const AlphaBitmap& bmp, bool forceOpaque = false)
{
    std::vector<Bgra> out;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            Bgra p = pixel(bmp, x, y);
            if (forceOpaque)
                p.a = 255;
            out.push_back(p);
        }
    return out;
}

} // namespace testimg
