/*
 * Holds one decoded image as a block of 4-byte pixels and carries it through loading, copying,
 * conversion to QImage, drawing and BMP saving. LoadPicture_File and LoadPicture_Stream both end
 * in LoadAnyImage, which tries the PNG, GIF, ICO and BMP readers in turn. The readers fill the
 * block through InitializeDIB and set the alpha flag, image type and any load error. Each entry
 * point calls DestroyDIB first, so a failure leaves the instance empty, and an image is held
 * exactly when Handle() is non-zero. toImage, Render and the savers read rows in their stored
 * bottom-up order.
 */
#include "AlphaBitmap.h"

#include "Readers.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace imaging;

// The block comes from calloc or malloc in InitializeDIB, so it is released with free rather than
// delete.
void AlphaBitmap::FreeBits::operator()(uint8_t* p) const { std::free(p); }

AlphaBitmap::AlphaBitmap() = default;

AlphaBitmap::~AlphaBitmap() { DestroyDIB(); }

bool AlphaBitmap::InitializeDIB(int Width, int Height, bool zeroed)
{
    DestroyDIB();
    if (Width < 1)
        return false;
    // A negative height is accepted and its magnitude used: Width 100 and Height -50 make a 100 x
    // 50 image of 20000 bytes.
    const int64_t height = std::llabs(int64_t(Height));
    if (height == 0)
        return false;
    // Divide rather than multiply: both sides may be near 2^31.
    if (int64_t(Width) > kMaxImageBytes / 4 / height)
        return false;
    const int64_t bytes = int64_t(Width) * height * 4;
    // Pixels no reader writes stay all zero: fully transparent.
    auto* bits = static_cast<uint8_t*>(zeroed ? std::calloc(size_t(bytes), 1) : std::malloc(size_t(bytes)));
    // DestroyDIB has already emptied the instance, so a failed allocation leaves no image behind.
    if (!bits)
        return false;
    m_bits.reset(bits);
    m_width = Width;
    m_height = int(height);
    return true;
}

void AlphaBitmap::DestroyDIB()
{
    // Kept source bytes are dropped only when an image was held; the size, alpha flag and type are
    // reset in every case.
    if (m_bits)
        m_source.clear();
    m_bits.reset();
    m_width = 0;
    m_height = 0;
    m_alpha = false;
    m_imageType = imgNone;
}

bool AlphaBitmap::LoadPicture_File(const QString& FileName, int iconCx, int iconCy, bool SaveFormat)
{
    DestroyDIB();
    ClearLoadError();
    const QFileInfo info(FileName);
    // Each check records its own error code before returning, so LoadErrorCode names the check
    // that refused the file.
    if (FileName.isEmpty() || !info.exists() || !info.isFile()) {
        SetLoadError(ImageError::FileNotFound, QStringLiteral("file not found"));
        return false;
    }
    if (info.size() < kMinimumLength) {
        SetLoadError(ImageError::FileTooShort, QStringLiteral("file too short"));
        return false;
    }
    if (info.size() > kMaximumFileLength) {
        SetLoadError(ImageError::FileTooLarge, QStringLiteral("file too large"));
        return false;
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        SetLoadError(ImageError::CannotOpen, QStringLiteral("cannot open the file"));
        return false;
    }
    // The whole file is read into memory, bounded by the size cap above. A read that comes back
    // shorter than the minimum counts as CannotRead.
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.size() < kMinimumLength) {
        SetLoadError(ImageError::CannotRead, QStringLiteral("cannot read the file"));
        return false;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    // The byte array is passed as owner so that, with SaveFormat, the file's bytes can be kept
    // after decoding.
    return LoadAnyImage({data, size_t(bytes.size())}, &bytes, iconCx, iconCy, SaveFormat);
}

bool AlphaBitmap::LoadPicture_Stream(const QByteArray& inStream, int iconCx, int iconCy,
                                     qint64 streamStart, qint64 streamLength, bool SaveFormat)
{
    DestroyDIB();
    ClearLoadError();
    if (inStream.isEmpty()) {
        SetLoadError(ImageError::NoData, QStringLiteral("no data"));
        return false;
    }
    // A negative start counts as 0, and a length of 0 means everything from the start to the end
    // of the array. For example, start 10 on a 100-byte array gives length 90.
    if (streamStart < 0)
        streamStart = 0;
    if (streamLength == 0)
        streamLength = inStream.size() - streamStart;
    // The range must lie within the array; nothing outside it is read.
    if (!inRange(streamStart, streamLength, inStream.size())) {
        SetLoadError(ImageError::RangeOutsideData, QStringLiteral("range outside the data"));
        return false;
    }
    if (streamLength < kMinimumLength) {
        SetLoadError(ImageError::DataTooShort, QStringLiteral("data too short"));
        return false;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(inStream.constData()) + streamStart;
    // The owner is the whole array, so with SaveFormat the kept bytes include anything outside the
    // range as well.
    return LoadAnyImage({data, size_t(streamLength)}, &inStream, iconCx, iconCy, SaveFormat);
}

bool AlphaBitmap::LoadAnyImage(std::span<const uint8_t> data, const QByteArray* owner,
                               int iconCx, int iconCy, bool SaveFormat)
{
    DestroyDIB();
    ClearLoadError();
    // Negative icon sizes become 0; only the ICO reader receives them.
    iconCx = std::max(iconCx, 0);
    iconCy = std::max(iconCy, 0);
    bool taken = false;
    try {
        // Every reader gets the same bytes, and the chain stops at the first that answers true.
        // BMP runs last because it also takes JPEG through QImage.
        taken = PngReader().LoadStream(data, *this);
        if (!taken)
            taken = GifReader().LoadStream(data, *this);
        if (!taken)
            taken = IcoReader().LoadStream(data, iconCx, iconCy, *this);
        if (!taken)
            taken = BmpReader().LoadStream(data, *this);
    } catch (const std::bad_alloc&) {
        DestroyDIB();
        SetLoadError(ImageError::OutOfMemory, QStringLiteral("out of memory"));
        return false;
    }
    // Success is judged by a pixel block being present, not by a reader's answer. Errors left by
    // readers tried earlier are cleared.
    if (Handle()) {
        ClearLoadError();
        if (SaveFormat && owner)
            m_source = *owner;
        return true;
    }
    DestroyDIB();
    // An error set by a reader is kept. Only when none was set does the taken flag choose between
    // Undecodable and NoReader.
    if (m_loadErrorCode == ImageError::None) {
        if (taken)
            SetLoadError(ImageError::Undecodable, QStringLiteral("the image cannot be decoded"));
        else
            SetLoadError(ImageError::NoReader, QStringLiteral("no reader takes the data"));
    }
    return false;
}

void AlphaBitmap::ScaleImage(int destWidth, int destHeight, int& NewWidth, int& NewHeight, int ScaleMode) const
{
    // Without an image, NewWidth and NewHeight keep whatever the caller put in them.
    if (!Handle())
        return;
    if (ScaleMode == 2) {
        NewWidth = destWidth;
        NewHeight = destHeight;
    } else if (ScaleMode == 0 || ScaleMode == 1) {
        // Mode 0: a 400 x 200 image in a 100 x 100 box gives ratios 0.25 and 0.5, so r is 0.25 and
        // the result is 100 x 50. Mode 1: a 50 x 20 image in the same box has both ratios above 1,
        // so r becomes 1 and the size stays 50 x 20.
        float xRatio = float(destWidth) / float(m_width);
        float yRatio = float(destHeight) / float(m_height);
        if (ScaleMode == 1 && xRatio > 1 && yRatio > 1)
            xRatio = yRatio = 1;
        const float r = std::min(xRatio, yRatio);
        NewWidth = int(std::floor(double(m_width) * double(r)));
        NewHeight = int(std::floor(double(m_height) * double(r)));
    } else {
        NewWidth = m_width;
        NewHeight = m_height;
    }
}

bool AlphaBitmap::CopyImageTo(AlphaBitmap* target, bool CopyOriginalFormat) const
{
    if (!Handle() || !target)
        return false;
    // Copying onto itself changes nothing and reports success.
    if (target == this)
        return true;
    target->DestroyDIB();
    if (!target->InitializeDIB(m_width, m_height))
        return false; // the target stays empty
    // The byte count uses the source's size, which InitializeDIB has just given the target.
    std::memcpy(target->m_bits.get(), m_bits.get(), size_t(m_width) * size_t(m_height) * 4);
    target->m_alpha = m_alpha;
    target->m_imageType = m_imageType;
    if (CopyOriginalFormat && !m_source.isEmpty())
        target->m_source = m_source;
    return true;
}

bool AlphaBitmap::GetOrginalFormat(QByteArray& outStream) const
{
    if (m_source.isEmpty())
        return false;
    outStream = m_source;
    return true;
}

QImage AlphaBitmap::toImage() const
{
    if (!Handle())
        return {};
    // The format follows the alpha flag. Without alpha, the alpha written below is 255, so stored
    // alpha bytes are ignored.
    QImage image(m_width, m_height, m_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < m_height; ++y) {
        // Storage is bottom-up, so image row y is stored row m_height - 1 - y. Each stored pixel
        // is blue, green, red, alpha, reordered by qRgba.
        const uint8_t* src = m_bits.get() + size_t(m_height - 1 - y) * size_t(m_width) * 4;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < m_width; ++x, src += 4) {
            const int a = m_alpha ? src[3] : 255;
            dst[x] = qRgba(src[2], src[1], src[0], a);
        }
    }
    return image;
}

int AlphaBitmap::ConstantAlpha(int Opacity)
{
    if (Opacity == 0)
        return 0;
    // Examples: 50 gives 127.5, rounded to 128; 150 also reduces to 50; 100 reduces to 0, counts
    // as 100 and gives 255; -30 gives 76.5, rounded to 76.
    int64_t opacity = std::llabs(int64_t(Opacity)) % 100;
    if (opacity == 0)
        opacity = 100;
    return int(std::nearbyint(double(opacity) / 100.0 * 255.0));
}

bool AlphaBitmap::Render(QPainter* destination, int x, int y, int dX, int dY, int Opacity) const
{
    if (!Handle() || !destination || !destination->isActive())
        return false;
    if (Opacity == 0)
        return true;
    if (dX <= 0)
        dX = m_width;
    if (dY <= 0)
        dY = m_height;
    const int constantAlpha = ConstantAlpha(Opacity);
    const QImage image = toImage();
    if (image.isNull())
        return false;
    // The painter's state is saved and restored so that the composition mode, smoothing hint and
    // opacity set here do not reach the caller. The constant alpha scales whatever opacity the
    // painter already had.
    destination->save();
    destination->setCompositionMode(QPainter::CompositionMode_SourceOver);
    destination->setRenderHint(QPainter::SmoothPixmapTransform, true);
    destination->setOpacity(destination->opacity() * constantAlpha / 255.0);
    // The whole image is stretched into the dX x dY rectangle at (x, y).
    destination->drawImage(QRect(x, y, dX, dY), image, image.rect());
    destination->restore();
    return true;
}

bool AlphaBitmap::SaveToStream(QByteArray& outStream) const
{
    if (!Handle())
        return false;
    // The 54 bytes are a 14-byte file header plus a 40-byte info header, and the pixels follow
    // with no palette. For a 10 x 5 image, pixelBytes is 200 and the file is 254 bytes.
    const uint32_t pixelBytes = uint32_t(m_width) * uint32_t(m_height) * 4;
    // The array starts zero-filled, so fields not written below, such as compression and
    // resolution, stay 0.
    QByteArray out(qsizetype(54) + qsizetype(pixelBytes), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    auto put16 = [p](int at, uint16_t v) { p[at] = uint8_t(v); p[at + 1] = uint8_t(v >> 8); };
    auto put32 = [p](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + i] = uint8_t(v >> (8 * i));
    };
    p[0] = 'B';
    p[1] = 'M';
    put32(2, 54 + pixelBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(m_width));
    // A positive height marks bottom-up rows, which matches the stored order, so the block is
    // copied as it is.
    put32(22, uint32_t(m_height));
    put16(26, 1);
    put16(28, 32);
    put32(34, pixelBytes);
    std::memcpy(p + 54, m_bits.get(), pixelBytes);
    outStream = out;
    return true;
}

bool AlphaBitmap::SaveToFile(const QString& FileName, bool PromptOverwrite, const OverwriteQuestion& askOverwrite) const
{
    if (FileName.isEmpty() || !Handle())
        return false;
    QFileInfo info(FileName);
    if (info.exists()) {
        if (!info.isFile())
            return false;
        // With PromptOverwrite, an existing file is kept unless an asker is given and it answers
        // true.
        if (PromptOverwrite
            && !(askOverwrite && askOverwrite(QStringLiteral("Overwrite current file?"),
                                              QStringLiteral("Overwrite Confirmation"))))
            return false;
        // A read-only file first gets the owner's write permission added; if that fails, nothing
        // is written.
        if (!info.isWritable()
            && !QFile::setPermissions(FileName, QFile::permissions(FileName) | QFileDevice::WriteOwner))
            return false;
    }
    QByteArray bytes;
    if (!SaveToStream(bytes))
        return false;
    // The old file is replaced only when the new one is complete.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
