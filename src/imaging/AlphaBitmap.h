// AlphaBitmap: one image as 32-bit blue-green-red-alpha pixels, rows stored
// bottom-up, colours premultiplied whenever the alpha flag is set. Loads PNG,
// GIF, ICO, CUR and BMP through our own readers (JPEG through QImage), fits
// its size into a box and draws itself onto a QPainter with an opacity.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QPainter;

// Why a load failed: one code per kind of check, so a caller (or a test)
// can tell which check refused the data.
enum class ImageError : uint8_t {
    None = 0,
    // The file or buffer as a whole.
    FileNotFound,
    FileTooShort,
    FileTooLarge,
    CannotOpen,
    CannotRead,
    NoData,
    RangeOutsideData,
    DataTooShort,
    NoReader,           // no reader recognised the data
    Undecodable,        // a reader took the data but made no image
    OutOfMemory,
    CannotMakeImage,    // the pixel store could not be made
    // Structure.
    Truncated,          // the data end inside a chunk, block, header or entry
    ChunkLength,        // a PNG chunk length past 2^31 - 1
    ChunkOrder,         // image chunks before the header, a second header
    Checksum,           // a CRC that does not match
    BadHeader,          // a short or malformed header field
    BadSize,            // width or height zero or out of range
    TooLarge,           // past the size cap
    BadColourType,
    BadBitDepth,
    BadInterlace,
    BadPalette,         // a colour table of the wrong length, or none
    NoImageData,
    ImageDataTooShort,  // compressed data that cannot fill the image
    BadCompressedData,  // inflate or LZW fails, or ends off the scanlines
    BadFilter,
    IndexPastPalette,
    Unsupported,        // a bitmap kind or depth no reader takes
    NoUsableEntry,      // an icon directory without an entry to pick
};

class AlphaBitmap
{
public:
    // Which reader, and which variant, produced the image.
    enum ImageTypes {
        imgNone = 0,
        imgBitmap = 1,          // no usable alpha (BMP 1..24 bits, 32-bit with all-zero alpha, JPEG)
        imgWMF = 2,             // metafiles: not read on this platform
        imgIcon = 3,            // icon drawn through its AND mask
        imgEMF = 4,
        imgCursor = 5,          // cursor drawn through its AND mask
        imgBmpARGB = 6,         // 32-bit bitmap with straight alpha, premultiplied while loading
        imgBmpPARGB = 7,        // 32-bit bitmap already premultiplied
        imgIconARGB = 8,        // 32-bit icon
        imgGIF = 9,
        imgPNG = 10,
        imgPNGicon = 11,        // PNG stored inside an icon or cursor file
        imgCursorARGB = 12,     // 32-bit cursor
    };

    // Files shorter than this are not images any reader takes.
    static constexpr int kMinimumLength = 57;
    // Files larger than this are refused before they are read.
    static constexpr qint64 kMaximumFileLength = qint64(1) << 30;

    AlphaBitmap();
    ~AlphaBitmap();
    AlphaBitmap(const AlphaBitmap&) = delete;
    AlphaBitmap& operator=(const AlphaBitmap&) = delete;

    // Loading. Both return true when an image was made; on false the
    // instance is empty and LoadError() says why.
    bool LoadPicture_File(const QString& FileName, int iconCx, int iconCy, bool SaveFormat);
    bool LoadPicture_Stream(const QByteArray& inStream, int iconCx, int iconCy,
                            qint64 streamStart, qint64 streamLength, bool SaveFormat);

    // Fits the image into destWidth x destHeight: ScaleMode 2 stretches,
    // 0 fits, 1 fits without enlarging, anything else keeps the size.
    void ScaleImage(int destWidth, int destHeight, int& NewWidth, int& NewHeight, int ScaleMode) const;

    // Copies the image (and, when asked, the kept source bytes) into target.
    // Returns false, leaving the target empty, when there is nothing to copy
    // or the target's image cannot be made.
    bool CopyImageTo(AlphaBitmap* target, bool CopyOriginalFormat) const;
    bool GetOrginalFormat(QByteArray& outStream) const;

    bool Alpha() const { return m_alpha; }
    int ImageType() const { return m_imageType; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint8_t* BitsPointer() { return m_bits.get(); }
    const uint8_t* BitsPointer() const { return m_bits.get(); }
    int ScanWidth() const { return m_width * 4; }
    // Non-zero while an image is held.
    quintptr Handle() const { return reinterpret_cast<quintptr>(m_bits.get()); }
    // Render draws with per-pixel alpha on every platform we run on.
    bool isWin95Alpha() const { return false; }

    bool InitializeDIB(int Width, int Height) { return InitializeDIB(Width, Height, true); }
    // For readers that write every pixel themselves: zeroed false skips
    // clearing the pixels first.
    bool InitializeDIB(int Width, int Height, bool zeroed);
    void DestroyDIB();

    // Draws the image at (x, y), stretched to dX x dY (0 or less: own size),
    // blended with Opacity percent (0 draws nothing and answers true).
    bool Render(QPainter* destination, int x, int y, int dX, int dY, int Opacity) const;
    // The blend's constant alpha for an Opacity: |Opacity| mod 100 percent
    // (0 counting as 100) of 255, halves to even; 0 for Opacity 0.
    static int ConstantAlpha(int Opacity);

    // The 32-bit BMP writers. SaveToFile writes beside the target and
    // replaces it only once the new file is complete. With PromptOverwrite
    // and an existing file, askOverwrite(text, title) decides; without an
    // asker the file is left alone.
    using OverwriteQuestion = std::function<bool(const QString& text, const QString& title)>;
    bool SaveToFile(const QString& FileName, bool PromptOverwrite,
                    const OverwriteQuestion& askOverwrite = {}) const;
    bool SaveToStream(QByteArray& outStream) const;

    // The image top-down, as ARGB32_Premultiplied with alpha or RGB32
    // without; a null image when empty.
    QImage toImage() const;

    // Why the last load failed (empty after a success), as text and as a
    // code naming the check that refused the data.
    QString LoadError() const { return m_loadError; }
    ImageError LoadErrorCode() const { return m_loadErrorCode; }

    // For the readers.
    void SetAlphaFlag(bool alpha) { m_alpha = alpha; }
    void SetImageType(int type) { m_imageType = type; }
    void KeepOriginalBytes(const QByteArray& bytes) { m_source = bytes; }
    void SetLoadError(ImageError code, const QString& reason)
    {
        m_loadErrorCode = code;
        m_loadError = reason;
    }
    void ClearLoadError() { SetLoadError(ImageError::None, {}); }
    bool LoadAnyImage(std::span<const uint8_t> data, const QByteArray* owner,
                      int iconCx, int iconCy, bool SaveFormat);

private:
    struct FreeBits { void operator()(uint8_t* p) const; };

    std::unique_ptr<uint8_t, FreeBits> m_bits;
    int m_width = 0;
    int m_height = 0;
    int m_imageType = imgNone;
    bool m_alpha = false;
    QByteArray m_source;
    QString m_loadError;
    ImageError m_loadErrorCode = ImageError::None;
};
