#pragma once
// A small GIF89a writer: paletted frames (up to 256 colours), LZW
// compressed, with per-frame delays and an endless loop.

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

struct GifFrame8 {
    std::vector<std::uint8_t> pixels;   // width * height palette indexes
    int delayCs = 10;                   // hundredths of a second
};

class GifWriter
{
public:
    GifWriter(int width, int height, QVector<QRgb> palette);
    void addFrame(GifFrame8 frame) { m_frames.push_back(std::move(frame)); }
    QByteArray encode() const;
    bool save(const QString& path) const;

    // LZW code stream of one frame's indexes (no block framing).
    static QByteArray lzw(const std::vector<std::uint8_t>& indexes, int minCodeSize);

private:
    int m_width, m_height;
    QVector<QRgb> m_palette;
    std::vector<GifFrame8> m_frames;
};
