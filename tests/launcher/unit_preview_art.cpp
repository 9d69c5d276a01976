// launchpad's preview pictures are drawn at build time with the machine's
// fonts: each caption under the picture must lie whole inside it, clear of
// its edges, whatever those fonts measure.
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace {

// The caption band below the small window of a preview (300 x 200); the
// background there is a vertical gradient, so every row is one colour
// wherever no text is.
constexpr int BandTop = 166;
constexpr int Margin = 16;

TEST(PreviewArt, EveryCaptionLiesWholeInsideItsPicture)
{
    for (int n = 1; n <= 5; ++n) {
        const QString file = QStringLiteral(QUILLON_BIN_DIR "/preview%1.png").arg(n);
        SCOPED_TRACE(file.toStdString());
        const QImage img = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(img.size(), QSize(300, 200));
        int textPixels = 0;
        int nearEdge = 0;
        for (int y = BandTop; y < img.height(); ++y) {
            const QRgb ground = img.pixel(0, y);
            ASSERT_EQ(img.pixel(img.width() - 1, y), ground) << "row " << y;
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixel(x, y) == ground)
                    continue;
                ++textPixels;
                if (x < Margin || x >= img.width() - Margin)
                    ++nearEdge;
            }
        }
        EXPECT_GT(textPixels, 50);   // there is a caption
        EXPECT_EQ(nearEdge, 0);      // and none of it is cut at an edge
    }
}

} // namespace
