// image_decode [--own-inflate] [--icon-size N] IN OUT.pam
// Loads IN through AlphaBitmap (the reader chain) and writes the pixels,
// top row first and un-premultiplied, as a PAM file. Prints
// "WIDTHxHEIGHT type T alpha A" on success; exit 1 with a message when the
// load fails, 2 on a usage or write error.
#include "imaging/AlphaBitmap.h"
#include "imaging/Readers.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: image_decode [--own-inflate] [--icon-size N] IN OUT.pam\n");
    return 2;
}

QByteArray toPam(const AlphaBitmap& bmp)
{
    const int w = bmp.Width();
    const int h = bmp.Height();
    QByteArray out = QByteArray("P7\nWIDTH ") + QByteArray::number(w) + "\nHEIGHT " + QByteArray::number(h)
        + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    const qsizetype header = out.size();
    out.resize(header + qsizetype(w) * h * 4);
    auto* dst = reinterpret_cast<uint8_t*>(out.data()) + header;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bmp.BitsPointer() + size_t(h - 1 - y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x, src += 4, dst += 4) {
            const unsigned a = bmp.Alpha() ? src[3] : 255;
            if (a == 0) {
                std::memset(dst, 0, 4);
                continue;
            }
            // Rounded up, so premultiplying again (rounded down) gives the stored bytes back.
            auto unpremultiply = [a](unsigned c) { return uint8_t(std::min(255u, (c * 255 + a - 1) / a)); };
            if (bmp.Alpha() && a != 255) {
                dst[0] = unpremultiply(src[2]);
                dst[1] = unpremultiply(src[1]);
                dst[2] = unpremultiply(src[0]);
            } else {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
            dst[3] = uint8_t(a);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    int iconSize = 256;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--own-inflate") == 0) {
            imaging::PngReader::setForceOwnInflate(true);
        } else if (std::strcmp(argv[i], "--icon-size") == 0 && i + 1 < argc) {
            iconSize = std::atoi(argv[++i]);
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage();
        } else {
            files << QString::fromLocal8Bit(argv[i]);
        }
    }
    if (files.size() != 2)
        return usage();

    AlphaBitmap bmp;
    if (!bmp.LoadPicture_File(files[0], iconSize, iconSize, false)) {
        std::fprintf(stderr, "image_decode: cannot load %s: %s\n", qPrintable(files[0]), qPrintable(bmp.LoadError()));
        return 1;
    }
    QSaveFile out(files[1]);
    const QByteArray pam = toPam(bmp);
    if (!out.open(QIODevice::WriteOnly) || out.write(pam) != pam.size() || !out.commit()) {
        std::fprintf(stderr, "image_decode: cannot write %s\n", qPrintable(files[1]));
        return 2;
    }
    std::printf("%dx%d type %d alpha %d\n", bmp.Width(), bmp.Height(), bmp.ImageType(), bmp.Alpha() ? 1 : 0);
    return 0;
}
