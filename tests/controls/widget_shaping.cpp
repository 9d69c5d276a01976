// Window shaping by a key colour: exactly the key pixels (and row 0 and
// column 0) leave the window's region.
#include "controls/WindowShaping.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr quint32 Magenta = 0xFF00FF;

// A picture with magenta holes: a border band, a diagonal and single pixels.
QImage keyedPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 3 || y > h - 4 || x == y || (x * 7 + y * 3) % 11 == 0)
                img.setPixelColor(x, y, QColor(255, 0, 255));
    img.setPixelColor(20, 10, QColor(254, 0, 255)); // near the key is not the key
    return img;
}

// A window that paints its background picture itself.
class PictureWindow : public QWidget
{
public:
    explicit PictureWindow(const QImage& picture) : m_picture(picture) { resize(picture.size()); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

void expectExactShape(const QRegion& region, const QImage& picture, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inPicture = x < picture.width() && y < picture.height();
            const bool key = inPicture && picture.pixelColor(x, y) == QColor(255, 0, 255);
            const bool want = x >= 1 && y >= 1 && !key;
            ASSERT_EQ(region.contains(QPoint(x, y)), want) << x << "," << y;
        }
    }
}

} // namespace

TEST(WindowShaping, ShapedWindowLosesExactlyItsMagentaPixels)
{
    const QImage picture = keyedPicture(48, 32);
    PictureWindow window(picture);
    clsTransparency shaper;
    ASSERT_TRUE(shaper.DoTransparency(&window, Magenta));
    expectExactShape(window.mask(), picture, 48, 32);
    EXPECT_TRUE(window.mask().contains(QPoint(20, 10)));

    // The same from the picture given directly.
    QWidget other;
    other.resize(48, 32);
    ASSERT_TRUE(shaper.DoTransparency(&other, picture, Magenta));
    EXPECT_EQ(other.mask(), window.mask());
}

TEST(WindowShaping, EdgeCases)
{
    QImage plain(30, 20, QImage::Format_RGB32);
    plain.fill(QColor(10, 20, 30));
    // No key pixels: columns 1..w-1, rows 1..h (the runs reach one row beyond).
    const QRegion full = shapeRegion(plain, 30, 20, Magenta);
    EXPECT_EQ(full, QRegion(1, 1, 29, 20));

    // All key: an empty shape, and the window shows nothing.
    QImage allKey(30, 20, QImage::Format_RGB32);
    allKey.fill(QColor(255, 0, 255));
    EXPECT_TRUE(shapeRegion(allKey, 30, 20, Magenta).isEmpty());
    QWidget w;
    w.resize(30, 20);
    clsTransparency().DoTransparency(&w, allKey, Magenta);
    EXPECT_TRUE(w.mask().intersected(w.rect()).isEmpty());
    EXPECT_FALSE(w.mask().isEmpty()); // really masked, not "no mask"

    // A system colour key matches nothing.
    EXPECT_EQ(shapeRegion(allKey, 30, 20, 0x8000000F), QRegion(1, 1, 29, 20));

    // A window larger than its picture keeps the pixels beyond the picture.
    const QRegion bigger = shapeRegion(allKey, 40, 20, Magenta);
    EXPECT_EQ(bigger, QRegion(30, 1, 10, 20));

    // Tiny windows.
    EXPECT_TRUE(shapeRegion(plain, 0, 0, Magenta).isEmpty());
    EXPECT_TRUE(shapeRegion(plain, 1, 1, Magenta).isEmpty());
}

TEST(WindowShaping, PictureThatFailedToLoadLeavesTheWindowUnshaped)
{
    QWidget w;
    w.resize(50, 40);
    w.setMask(QRegion(0, 0, 10, 10));
    clsTransparency shaper;
    EXPECT_FALSE(shaper.DoTransparency(&w, QImage(QStringLiteral("/nonexistent/picture.bmp")), Magenta));
    EXPECT_TRUE(w.mask().isEmpty());
    EXPECT_FALSE(shaper.DoTransparency(nullptr, Magenta));
}
