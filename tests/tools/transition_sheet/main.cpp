// transition_sheet OUT.png [WIDTH HEIGHT]
// Draws every transition at 25 %, 50 % and 75 % between two generated
// pictures, labelled with its number and name, into one PNG for review.

#include "engine/transitions/Transitions.h"
#include "testkit/YuvTestFrame.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using testkit::YuvTestFrame;

// Studio-range BT.601, as the render pipeline's frames.
YuvTestFrame toYuv(const QImage& src)
{
    // Converting to RGB32 first means pixel() returns plain 8-bit red, green and blue whatever
    // format the source image had.
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    YuvTestFrame out(img.width(), img.height());
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            const QRgb c = img.pixel(x, y);
            const double r = qRed(c), g = qGreen(c), b = qBlue(c);
            // Luma weights sum to 0.859, so white (255,255,255) gives 16 + 219.0 = 235 and black
            // gives 16, the studio-range limits.
            out.at(0, x, y) = uint8_t(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
            // Chroma is subsampled 2×2: only the top-left pixel of each block writes the block's
            // shared U and V samples.
            if (x % 2 == 0 && y % 2 == 0) {
                // For any grey (r = g = b) the U terms cancel, because 0.148 + 0.291 = 0.439, so U
                // is exactly 128; V cancels the same way.
                out.at(1, x / 2, y / 2) = uint8_t(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
                out.at(2, x / 2, y / 2) = uint8_t(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
            }
        }
    return out;
}

QImage toRgb(const YuvTestFrame& in)
{
    QImage img(in.w, in.h, QImage::Format_RGB32);
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            // This inverts toYuv. For example, Y 235 gives 1.164 × 219 ≈ 254.9, which rounds to
            // 255.
            const double Y = 1.164 * (in.at(0, x, y) - 16);
            // All four pixels of a 2×2 block read the same chroma sample, so colour edges come
            // back at half resolution.
            const double U = in.at(1, x / 2, y / 2) - 128, V = in.at(2, x / 2, y / 2) - 128;
            // The clamp is needed because some Y, U and V combinations map outside 0..255 when
            // converted back.
            auto c = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
            img.setPixel(x, y, qRgb(c(Y + 1.596 * V), c(Y - 0.392 * U - 0.813 * V), c(Y + 2.017 * U)));
        }
    return img;
}

QImage pictureA(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    // A diagonal gradient, faint vertical lines and a large letter give the picture structure, so
    // that moves and wipes show in small thumbnails.
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(20, 40, 140));
    g.setColorAt(1, QColor(90, 190, 230));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    // Line spacing is w/16 but never below 4 pixels: 12 pixels at the default width of 192.
    for (int x = 0; x < w; x += std::max(4, w / 16))
        p.drawLine(x, 0, x, h);
    QFont f;
    // The letter is three quarters of the height, which is 81 pixels at the default height of 108.
    f.setPixelSize(h * 3 / 4);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, "A");
    return img;
}

QImage pictureB(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QRadialGradient g(w / 2.0, h / 2.0, std::max(w, h) * 0.7);
    g.setColorAt(0, QColor(255, 200, 60));
    g.setColorAt(1, QColor(200, 70, 10));
    p.fillRect(img.rect(), g);
    // Each checker cell is a sixth of the height and at least 4 pixels: 18 at the default height
    // of 108.
    const int cell = std::max(4, h / 6);
    // Odd rows of cells start one cell in and every row steps two cells, which makes a
    // checkerboard.
    for (int y = 0; y < h; y += cell)
        for (int x = (y / cell % 2) * cell; x < w; x += 2 * cell)
            p.fillRect(x, y, cell, cell, QColor(120, 30, 0, 60));
    QFont f;
    f.setPixelSize(h * 3 / 4);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(60, 20, 0));
    p.drawText(img.rect(), Qt::AlignCenter, "B");
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is chosen before QGuiApplication exists, so the tool runs without a
    // display; a platform the caller already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Width and height are given together or not at all.
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: transition_sheet OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    // atoi yields 0 for text that is not a number, and the range check below rejects that.
    const int tw = argc == 4 ? std::atoi(argv[2]) : 192;
    const int th = argc == 4 ? std::atoi(argv[3]) : 108;
    if (tw < 2 || th < 2 || tw > 4096 || th > 4096) {
        std::fprintf(stderr, "error: size out of range\n");
        return 2;
    }
    YuvTestFrame a = toYuv(pictureA(tw, th));
    YuvTestFrame b = toYuv(pictureB(tw, th));
    // A single output frame is reused; composeTransition overwrites it for every transition and
    // step.
    YuvTestFrame out(tw, th);

    const auto& names = transitionNames();
    const double steps[] = {0.25, 0.5, 0.75};
    const int perRow = 4, gap = 4, label = 20, margin = 14;
    // A cell holds three thumbnails separated by two gaps, under a label strip.
    const int cellW = 3 * tw + 2 * gap, cellH = label + th;
    // Ceiling division: for example, 10 names at 4 per row gives 3 rows.
    const int rows = (int(names.size()) + perRow - 1) / perRow;
    // At the default size, cellW is 576 + 8 = 584, so the sheet is 14 + 4 × 598 = 2406 pixels
    // wide.
    QImage sheet(margin + perRow * (cellW + margin), margin + rows * (cellH + margin),
                 QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter painter(&sheet);
    QFont font;
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::white);
    auto ar = a.ref(), br = b.ref(), orf = out.ref();
    for (int n = 0; n < int(names.size()); ++n) {
        const int x0 = margin + (n % perRow) * (cellW + margin);
        const int y0 = margin + (n / perRow) * (cellH + margin);
        painter.drawText(QRect(x0, y0, cellW, label - 2), Qt::AlignLeft | Qt::AlignVCenter,
                         QString("%1  %2").arg(n).arg(QString::fromStdString(names[size_t(n)])));
        for (int i = 0; i < 3; ++i) {
            // The transition is chosen by its index n, the same index used to print names[n]. The
            // first failure ends the program before any PNG is written.
            if (!composeTransition(n, ar, br, steps[i], orf)) {
                std::fprintf(stderr, "error: transition %d failed\n", n);
                return 1;
            }
            // Each thumbnail is converted right after its compose step, because the next step
            // overwrites out.
            painter.drawImage(x0 + i * (tw + gap), y0 + label, toRgb(out));
        }
    }
    painter.end();
    // The path is taken from the command line as local 8-bit text, and PNG is forced whatever
    // extension it has.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "error: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
