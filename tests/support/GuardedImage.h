#pragma once
// An RGB32 image that lies inside a larger buffer, framed by guard rows and
// columns holding a mark no painter writes (its alpha is not opaque). A
// write outside the image, a step past a row's end included, lands on a
// guard pixel instead of the next row or foreign memory; damage() names it.

#include <QImage>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class GuardedImage
{
public:
    static constexpr quint32 kGuard = 0x5AC3E1F7u;
    static constexpr quint32 kInside = 0xFF010203u;

    explicit GuardedImage(QSize size, int guard = 32)
        : m_w(std::max(size.width(), 0)), m_h(std::max(size.height(), 0)), m_g(guard),
          m_stride(m_w + 2 * guard), m_pixels(size_t(m_stride) * size_t(m_h + 2 * guard), kGuard)
    {
        for (int y = 0; y < m_h; ++y)
            std::fill_n(inside() + size_t(y) * size_t(m_stride), m_w, kInside);
    }
    GuardedImage(const GuardedImage&) = delete;
    GuardedImage& operator=(const GuardedImage&) = delete;

    // A view of the inside: painting through it writes this buffer. Keep no
    // other copy of it, or the first write detaches into a private copy.
    QImage view()
    {
        if (m_w == 0 || m_h == 0)
            return QImage();
        return QImage(reinterpret_cast<uchar*>(inside()), m_w, m_h,
                      qsizetype(m_stride) * qsizetype(sizeof(quint32)), QImage::Format_RGB32);
    }

    // Whether an image still paints into this buffer (and not into a copy).
    bool isViewOf(const QImage& image) const
    {
        return image.isNull() ? m_w == 0 || m_h == 0
                              : image.constBits() == reinterpret_cast<const uchar*>(inside());
    }

    // The guard pixels written, with the first few places relative to the
    // image's top-left corner; empty while every guard holds.
    std::string damage() const
    {
        int count = 0;
        std::ostringstream first;
        const int rows = m_h + 2 * m_g;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < m_stride; ++x) {
                const bool outside = y < m_g || y >= m_g + m_h || x < m_g || x >= m_g + m_w;
                if (outside && m_pixels[size_t(y) * size_t(m_stride) + size_t(x)] != kGuard) {
                    if (count < 4)
                        first << " (" << x - m_g << "," << y - m_g << ")";
                    ++count;
                }
            }
        if (count == 0)
            return {};
        std::ostringstream out;
        out << count << " guard pixel(s) written around " << m_w << "x" << m_h << ", at"
            << first.str();
        return out.str();
    }

private:
    quint32* inside() { return m_pixels.data() + size_t(m_g) * size_t(m_stride) + size_t(m_g); }
    const quint32* inside() const
    {
        return m_pixels.data() + size_t(m_g) * size_t(m_stride) + size_t(m_g);
    }

    int m_w, m_h, m_g, m_stride;
    std::vector<quint32> m_pixels;
};
