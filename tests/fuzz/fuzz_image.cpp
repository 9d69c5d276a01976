// The whole reader chain on arbitrary bytes. The input is read in place (no
// copy), so any read past its end is caught.
#include "imaging/AlphaBitmap.h"
#include "imaging/Readers.h"

#include <QByteArray>
#include <QPainter>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t(1) << 24))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // Odd sizes take our inflater in place of zlib's.
    imaging::PngReader::setForceOwnInflate(size & 1);
    const int wanted = size ? data[size - 1] % 64 : 32;
    AlphaBitmap bmp;
    if (bmp.LoadPicture_Stream(bytes, wanted, wanted, 0, 0, false)) {
        // Every pixel is read once, so uninitialised or short images show up.
        unsigned sum = 0;
        const uint8_t* bits = bmp.BitsPointer();
        for (int64_t i = 0; i < int64_t(bmp.Width()) * bmp.Height() * 4; ++i)
            sum += bits[i];
        if (bmp.Alpha() && bmp.ImageType() != AlphaBitmap::imgBmpPARGB) {
            // Premultiplied pixels never hold a colour above their alpha.
            for (int64_t i = 0; i < int64_t(bmp.Width()) * bmp.Height(); ++i) {
                const uint8_t* p = bits + i * 4;
                if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])
                    __builtin_trap();
            }
        }
        int w = 0, h = 0;
        bmp.ScaleImage(40, 40, w, h, 1);
        QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        bmp.Render(&painter, 0, 0, w, h, int(sum % 300) - 100);
    }
    return 0;
}
