// Draws the programs' artwork into the folder given on the command line.
// Every picture is drawn from the window designs' places, so the panels of
// a background lie where the window puts its controls.
#include "ArtText.h"
#include "GifWriter.h"
#include "LauncherArt.h"
#include "shell/WindowDesigns.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// Magenta marks pixels outside a shaped background; keyOutside writes it to every pixel beyond the
// outline.
const QColor Key(255, 0, 255);

// Design places are in twips, 15 to a pixel, rounded to the nearest pixel: 4500 twips give 300
// pixels and 22 twips give 1.
int px(int twips)
{
    return int(std::nearbyint(twips / 15.0));
}

// dx and dy shift the box, for places given relative to a container, such as savepath inside the
// output folder frame.
QRect box(const Design::TwipsBox& b, int dx = 0, int dy = 0)
{
    return QRect(px(b.left) + dx, px(b.top) + dy, px(b.width), px(b.height));
}

QFont font(int pixelSize, bool bold, bool italic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    // Full hinting is requested so that small text snaps to whole pixels.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Every pixel not fully inside the outline becomes the key colour, so the
// shaped window has a crisp edge and no pink fringe.
void keyOutside(QImage& img, const QPainterPath& outline)
{
    // The outline is filled without antialiasing, so each cover pixel is either empty or fully
    // inside and the edge has no partly keyed pixels.
    QImage cover(img.size(), QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::transparent);
    QPainter p(&cover);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(outline, Qt::black);
    p.end();
    for (int y = 0; y < img.height(); ++y) {
        // Both images hold 32-bit pixels, so each scan line can be read as an array of width QRgb
        // values.
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const QRgb* c = reinterpret_cast<const QRgb*>(cover.constScanLine(y));
        // Outside pixels become the key. Inside pixels that happen to be exactly magenta, compared
        // without their alpha, are nudged to 254,0,254 so they never count as key.
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(c[x]) == 0)
                line[x] = Key.rgb();
            else if ((line[x] & 0xFFFFFF) == 0xFF00FF)
                line[x] = qRgb(254, 0, 254);    // never the key inside the outline
    }
}

// A recessed well with a soft bevel, for lists, displays and text boxes.
void well(QPainter& p, const QRect& r, int margin, const QColor& fill)
{
    // The well is drawn margin pixels outside r, so the control it frames sits inside it.
    const QRect outer = r.adjusted(-margin, -margin, margin, margin);
    QPainterPath path;
    path.addRoundedRect(outer, 5, 5);
    p.fillPath(path, fill);
    // Dark edges on the top and left with faint light ones on the bottom and right make the well
    // look sunk. Each line stops 3 pixels short of the corners to stay inside the radius-5
    // rounding.
    p.setPen(QPen(QColor(0, 0, 0, 150), 1));
    p.drawLine(outer.topLeft() + QPoint(3, 0), outer.topRight() - QPoint(3, 0));
    p.drawLine(outer.topLeft() + QPoint(0, 3), outer.bottomLeft() - QPoint(0, 3));
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawLine(outer.bottomLeft() + QPoint(3, 0), outer.bottomRight() - QPoint(3, 0));
    p.drawLine(outer.topRight() + QPoint(0, 3), outer.bottomRight() - QPoint(0, 3));
}

// A raised panel with a glossy top.
void panel(QPainter& p, const QRect& r, int radius, const QColor& top, const QColor& bottom)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(path, g);
    // A faint light edge comes first, then a sheen over the top half, using a rectangle inset by 1
    // pixel and cut off at half the height.
    p.setPen(QPen(QColor(255, 255, 255, 45), 1));
    p.drawPath(path);
    QPainterPath gloss;
    gloss.addRoundedRect(r.adjusted(1, 1, -1, -r.height() / 2), radius, radius);
    p.fillPath(gloss, QColor(255, 255, 255, 14));
}

// Film strip holes: small rounded squares on a line.
void sprockets(QPainterPath& holes, int y, int from, int to, int step, int size)
{
    // Holes run from from in steps of step, while a whole hole still ends by to. Each is size wide
    // and three quarters as tall, with 2-pixel rounding.
    for (int x = from; x + size <= to; x += step)
        holes.addRoundedRect(QRectF(x, y, size, size * 0.75), 2, 2);
}

bool save(const QImage& img, const QString& path, const char* format = nullptr, int quality = -1)
{
    // A failure is reported on stderr with its path and returned, so main can go on with the other
    // files.
    if (!img.save(path, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// ---- the converter window ----

// What differs between the converter windows' backgrounds.
struct ConverterLook {
    // The window width in twips; every variant takes its height from the converter design.
    int widthTwips;
    QString title;
    QString subtitle;
    // The subtitle's left edge in pixels; the title text starts at 44.
    int subtitleX;                      // pixels
    Design::TwipsBox display;           // the engine's display
    // When set, a seat is drawn round GlossButton7.
    bool secondAddButton;               // the seat of a second "Add Files"
    // Places that differ in the merge window (the converter's by default).
    Design::TwipsBox list = Design::Converter::FilesListLV;
    Design::TwipsBox progress = Design::Converter::ProgressBar1;
    Design::TwipsBox formats = Design::Converter::vkFrame12;
    Design::TwipsBox settings = Design::Converter::SSTab1;
    bool outputFolder = true;                   // the output folder row
    // Defaults to all zeros; converterBackground draws the side panel only when the width is above
    // zero.
    Design::TwipsBox sideButtons{0, 0, 0, 0};   // buttons beside the list; width 0: none
};

QImage converterBackground(const ConverterLook& look)
{
    namespace D = Design::Converter;
    const int w = px(look.widthTwips), h = px(D::Height);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Key);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Outline: a rounded body whose lower right corner swells around Start.
    QPainterPath body0;
    // The body is inset by a pixel so the 1.5-pixel rim drawn last stays inside the image.
    body0.addRoundedRect(QRectF(1, 1, w - 2, h - 2), 24, 24);
    const QRect start = box(D::cmdStart);
    QPainterPath swell;
    // The swell is an ellipse reaching 12 pixels beyond the Start button, clipped to the body's
    // rectangle so it never leaves the image. United with the body, it forms the one outline used
    // for the fill, the rim and the keying.
    swell.addEllipse(QRectF(start).adjusted(-12, -12, 12, 12).intersected(QRectF(1, 1, w - 2, h - 2)));
    const QPainterPath outline = body0.united(swell);

    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0, QColor(46, 52, 66));
    body.setColorAt(0.5, QColor(30, 34, 44));
    body.setColorAt(1, QColor(20, 23, 30));
    p.fillPath(outline, body);

    // Title band with a glossy sheen and a thin accent line.
    QPainterPath band;
    // A rounded top 36 pixels tall plus a plain rectangle from y 20 to 37 squares off the lower
    // corners. simplified() merges the two, so the overlap is not left unfilled by the path's
    // default odd-even rule.
    band.addRoundedRect(QRectF(1, 1, w - 2, 36), 24, 24);
    band.addRect(QRectF(1, 20, w - 2, 17));
    QLinearGradient bandFill(0, 0, 0, 37);
    bandFill.setColorAt(0, QColor(78, 92, 120));
    bandFill.setColorAt(1, QColor(36, 42, 56));
    p.fillPath(band.simplified(), bandFill);
    QLinearGradient accent(0, 0, w, 0);
    accent.setColorAt(0, QColor(255, 128, 0, 0));
    accent.setColorAt(0.2, QColor(255, 140, 20));
    accent.setColorAt(0.8, QColor(255, 90, 0));
    accent.setColorAt(1, QColor(255, 128, 0, 0));
    // The accent sits just under the band, 16 pixels in from each side, and fades out at both
    // ends.
    p.fillRect(QRect(16, 37, w - 32, 2), accent);

    // Logo mark and title.
    p.setPen(Qt::NoPen);
    QRadialGradient dot(QPointF(26, 18), 11);
    dot.setColorAt(0, QColor(255, 190, 90));
    dot.setColorAt(1, QColor(220, 80, 0));
    p.setBrush(dot);
    p.drawEllipse(QPointF(26, 18), 10, 10);
    p.setBrush(QColor(30, 34, 44));
    QPolygonF play;
    // A dark play triangle cut into the orange dot.
    play << QPointF(23, 13) << QPointF(31, 18) << QPointF(23, 23);
    p.drawPolygon(play);
    p.setPen(QColor(235, 240, 250));
    p.setFont(font(15, true));
    p.drawText(QRect(44, 4, 300, 28), Qt::AlignVCenter | Qt::AlignLeft, look.title);
    // TitleTextColor holds red in its low byte, green in the next and blue above them.
    p.setPen(QColor::fromRgb(Design::TitleTextColor & 0xFF, (Design::TitleTextColor >> 8) & 0xFF,
                             Design::TitleTextColor >> 16));
    p.setFont(font(12, false));
    p.drawText(QRect(look.subtitleX, 4, 300, 28), Qt::AlignVCenter | Qt::AlignLeft, look.subtitle);

    // Button row, list and progress track.
    const QRect buttons = box(D::btnAddFiles).united(box(D::GlossButton10));
    panel(p, buttons.adjusted(-6, -4, 6, 4), 8, QColor(52, 60, 78), QColor(34, 39, 51));
    // The list well keeps a 4-pixel margin; the progress track keeps only 1.
    well(p, box(look.list), 4, QColor(12, 14, 19));
    well(p, box(look.progress), 1, QColor(12, 14, 19));
    if (look.sideButtons.width > 0)
        panel(p, box(look.sideButtons).adjusted(-4, -4, 4, 4), 6, QColor(52, 60, 78), QColor(34, 39, 51));

    // Format buttons strip.
    panel(p, box(look.formats), 6, QColor(44, 50, 64), QColor(28, 32, 42));

    // Preview display bezel, settings area, busy place.
    well(p, box(look.display), 5, QColor(8, 9, 12));
    // The settings panel reaches 6 pixels out on the left and top, but only 2 to the right and 4
    // below.
    panel(p, box(look.settings).adjusted(-6, -6, 2, 4), 8, QColor(40, 46, 60), QColor(26, 30, 40));
    // The busy animation's place: a flat face the colour of the animation's
    // own background, so its frames sit seamlessly.
    QPainterPath busy;
    busy.addRoundedRect(box(D::Image1).adjusted(-2, -2, 2, 2), 8, 8);
    p.fillPath(busy, QColor(24, 27, 35));

    // Output folder row and the second add button's seat.
    if (look.outputFolder) {
        panel(p, box(D::fraOutputFolder).adjusted(-6, -2, 6, 2), 8, QColor(50, 58, 76), QColor(32, 37, 49));
        // savepath is placed inside the output folder frame, so its box is shifted by the frame's
        // own origin.
        well(p, box(D::savepath, px(D::fraOutputFolder.left), px(D::fraOutputFolder.top)), 1,
             QColor(16, 18, 24));
    }
    if (look.secondAddButton)
        panel(p, box(D::GlossButton7).adjusted(-4, -3, 4, 3), 8, QColor(50, 58, 76), QColor(32, 37, 49));

    // Start button seat: a ring with an orange glow.
    QRectF ring = QRectF(start).adjusted(-9, -9, 9, 9);
    // The glow is transparent out to 75% of the ring's radius, orange near 88% and dark at the
    // edge, so the Start button sits inside a bright ring.
    QRadialGradient seat(ring.center(), ring.width() / 2);
    seat.setColorAt(0.75, QColor(255, 120, 0, 0));
    seat.setColorAt(0.88, QColor(255, 130, 20, 150));
    seat.setColorAt(1, QColor(60, 30, 10, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(seat);
    p.drawEllipse(ring);

    // Frame buttons' seat.
    const QRect frameButtons = box(D::GlossButton4).united(box(D::GlossButton5));
    // The seat is shifted down: it starts 1 pixel below the buttons' top and ends 3 below their
    // bottom.
    panel(p, frameButtons.adjusted(-3, 1, 3, 3), 6, QColor(20, 22, 30), QColor(10, 11, 15));

    // Rim.
    p.setBrush(Qt::NoBrush);
    // The rim goes on last so it covers the edges of every fill.
    p.setPen(QPen(QColor(110, 124, 150), 1.5));
    p.drawPath(outline);
    // The painter is ended before keyOutside rewrites the pixels, so all drawing is already in the
    // image.
    p.end();
    keyOutside(img, outline);
    return img;
}

// ---- the splash ----

// What differs between the programs' splashes: the title, the line under
// it, the band behind the labels and the picture in the three frames.
enum class SplashMotif { Splice, Arrows, Waves, Tiles };

// main's brace lists fill these fields in order: title, tagline, label band, motif and middle
// colour.
struct SplashLook {
    QString title;
    QString tagline;
    QRect labelBand;                    // pixels: the labels' places united
    SplashMotif motif;
    QColor middle;                      // the background's middle colour
};

QImage splashBackground(const SplashLook& look)
{
    namespace D = Design::Splash;
    // The outline leaves 10 key-coloured pixels above and below the strip.
    const int w = px(D::Width), h = px(D::Height);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Key);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);

    // A strip of film: rounded body, sprocket holes cut through top and bottom.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(2, 10, w - 4, h - 20), 28, 28);
    QPainterPath holes;
    // Two rows of holes run 22 apart from x 40, for as long as a 12-wide hole fits before w - 40.
    // Once subtracted, the holes lie outside the outline, so keyOutside turns them into the key
    // colour.
    sprockets(holes, 18, 40, w - 40, 22, 12);
    sprockets(holes, h - 27, 40, w - 40, 22, 12);
    outline = outline.subtracted(holes);

    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0, QColor(18, 32, 64));
    bg.setColorAt(0.55, look.middle);
    bg.setColorAt(1, QColor(10, 20, 40));
    p.fillPath(outline, bg);

    // Three frames of the strip with a light leak.
    for (int i = 0; i < 3; ++i) {
        // Frames start at x 40, 190 and 340, each 134 wide with 16-pixel gaps.
        const QRectF frame(40 + i * 150, 42, 134, 92);
        QLinearGradient g(frame.topLeft(), frame.bottomRight());
        // From left to right the orange end fades (alpha 200, 160, 120) and the blue end grows
        // (120, 150, 180).
        g.setColorAt(0, QColor(255, 170, 60, 200 - i * 40));
        g.setColorAt(1, QColor(60, 140, 220, 120 + i * 30));
        QPainterPath fp;
        fp.addRoundedRect(frame, 6, 6);
        p.fillPath(fp, g);
        p.setPen(QPen(QColor(255, 255, 255, 60), 1));
        p.drawPath(fp);
    }
    switch (look.motif) {
    case SplashMotif::Splice:
        // A cut line through the middle frame: the splice.
        p.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::DashLine));
        p.drawLine(QPointF(265, 34), QPointF(245, 142));
        break;
    case SplashMotif::Arrows:
        // One picture becoming another: arrows between the frames.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        for (int i = 0; i < 2; ++i) {
            // Each arrow spans x - 12 to x + 14 around 174 and 324, so it starts inside the left
            // frame and stops 2 pixels short of the next.
            const double x = 174 + i * 150, y = 88;
            QPolygonF arrow;
            arrow << QPointF(x - 12, y - 6) << QPointF(x, y - 6) << QPointF(x, y - 13)
                  << QPointF(x + 14, y) << QPointF(x, y + 13) << QPointF(x, y + 6)
                  << QPointF(x - 12, y + 6);
            p.drawPolygon(arrow);
        }
        break;
    case SplashMotif::Waves:
        // A sound wave across the frames.
        p.setPen(QPen(QColor(255, 255, 255, 210), 2));
        for (int x = 44; x < 486; x += 4) {
            // Vertical lines are drawn every 4 pixels from 44 to 484. Their height is the product
            // of a fast sine and a slow one, so bursts peak at 34 pixels each way and fade in
            // between.
            const double a = 34 * std::sin(x / 9.0) * std::sin(x / 61.0);
            p.drawLine(QPointF(x, 88 - a), QPointF(x, 88 + a));
        }
        break;
    case SplashMotif::Tiles:
        // A launcher's buttons: a row of rounded tiles in the frames.
        p.setPen(Qt::NoPen);
        // Six tiles are placed 70 apart from x 58, each more opaque than the last, from alpha 90
        // to 215.
        for (int i = 0; i < 6; ++i) {
            p.setBrush(QColor(255, 255, 255, 90 + i * 25));
            p.drawRoundedRect(QRectF(58 + i * 70, 66, 48, 44), 8, 8);
        }
        break;
    }

    // Title.
    p.setPen(QColor(245, 248, 255));
    p.setFont(font(34, true));
    // Title and tagline are fitted to nearly the full width, so long names shrink instead of being
    // cut.
    drawFittedText(p, QRectF(8, 140, w - 16, 48), Qt::AlignCenter, look.title);
    p.setPen(QColor(190, 210, 235));
    p.setFont(font(12, false));
    drawFittedText(p, QRectF(8, 184, w - 16, 18), Qt::AlignCenter, look.tagline);

    // Light band for the labels.
    const QRect labels = look.labelBand.adjusted(-60, -8, 60, 6);
    // The band reaches 60 pixels past the labels on each side, 8 above them and 6 below.
    QPainterPath lp;
    lp.addRoundedRect(labels, 10, 10);
    QLinearGradient lg(labels.topLeft(), labels.bottomLeft());
    lg.setColorAt(0, QColor(246, 248, 252));
    lg.setColorAt(1, QColor(214, 222, 234));
    p.fillPath(lp, lg);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 180, 220), 1.5));
    p.drawPath(outline);
    p.end();
    keyOutside(img, outline);
    return img;
}

// ---- the About box (not shaped) ----

QImage aboutBackground()
{
    namespace D = Design::About;
    // This background is not keyed: the whole rectangle is painted, and a 1-pixel border closes it
    // at the end.
    const int w = px(D::Width), h = px(D::Height);
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The light upper part ends 14 pixels above Label18, where the dark lower part starts under a
    // 2-pixel orange line.
    const int split = px(D::Label18.top) - 14;

    QLinearGradient top(0, 0, 0, split);
    top.setColorAt(0, QColor(250, 251, 253));
    top.setColorAt(1, QColor(216, 224, 236));
    p.fillRect(QRect(0, 0, w, split), top);
    QLinearGradient bottom(0, split, 0, h);
    bottom.setColorAt(0, QColor(40, 48, 64));
    bottom.setColorAt(1, QColor(18, 22, 30));
    p.fillRect(QRect(0, split, w, h - split), bottom);
    p.fillRect(QRect(0, split, w, 2), QColor(255, 120, 0));

    // Emblem on the left.
    const QRectF emblem(22, 24, 78, 78);
    // The highlight sits up and to the left of the emblem's centre.
    QRadialGradient g(emblem.center() - QPointF(10, 10), 50);
    g.setColorAt(0, QColor(255, 196, 110));
    g.setColorAt(1, QColor(214, 70, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(emblem);
    p.setBrush(QColor(255, 255, 255, 235));
    QPolygonF play;
    play << QPointF(50, 45) << QPointF(80, 63) << QPointF(50, 81);
    p.drawPolygon(play);

    p.setPen(QColor(30, 40, 60));
    p.setFont(font(22, true));
    // Both lines are fitted to the width right of the emblem, leaving 12 pixels at the right edge.
    drawFittedText(p, QRectF(118, 28, w - 130, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillon"));
    p.setPen(QColor(90, 100, 120));
    p.setFont(font(11, false));
    drawFittedText(p, QRectF(118, 60, w - 130, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("media tools"));

    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, w - 1, h - 1));
    p.end();
    return img;
}

// ---- the busy animation: a ring of dots chasing round ----

bool busyAnimation(const QString& path)
{
    namespace D = Design::Converter;
    // The animation has exactly the size of the Image1 place, so it fills the busy face drawn in
    // the converter background.
    const int w = px(D::Image1.width), h = px(D::Image1.height);
    const QColor bg(24, 27, 35);
    const QColor lit(255, 150, 40);
    // Palette: the background blended towards the accent in 64 steps.
    QVector<QRgb> palette;
    // Index 0 is the background and index 63 the accent, each step t = i/63 of the way between
    // them.
    for (int i = 0; i < 64; ++i) {
        const double t = i / 63.0;
        palette << qRgb(int(bg.red() + (lit.red() - bg.red()) * t),
                        int(bg.green() + (lit.green() - bg.green()) * t),
                        int(bg.blue() + (lit.blue() - bg.blue()) * t));
    }
    GifWriter gif(w, h, palette);
    const int frames = 12;
    const QPointF centre(w / 2.0, h / 2.0);
    // The dots sit on a ring with a radius of 34% of the shorter side.
    const double radius = std::min(w, h) * 0.34;
    for (int f = 0; f < frames; ++f) {
        // Each dot's strength, drawn into a coverage image and mapped to the palette.
        QImage cover(w, h, QImage::Format_Grayscale8);
        cover.fill(0);
        QPainter p(&cover);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        for (int d = 0; d < frames; ++d) {
            // age counts the frames since dot d was the head. With 12 frames, strength is 1 at age
            // 0, 0.5 at age 5 and held at 0.15 from age 9 on, which gives a fading tail.
            const int age = (f - d + frames) % frames;
            const double strength = std::max(0.15, 1.0 - age / double(frames - 2));
            // Dot 0 is at the top, and angles grow clockwise on screen because y points down.
            const double angle = 2 * M_PI * d / frames - M_PI / 2;
            const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
            const int grey = int(std::lround(255 * strength));
            p.setBrush(QColor(grey, grey, grey));
            p.drawEllipse(at, 5.5, 5.5);
        }
        p.end();
        GifFrame8 frame;
        // At 8 hundredths of a second per frame, the 12 frames turn the ring once in 0.96 seconds.
        frame.delayCs = 8;
        frame.pixels.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const uchar* line = cover.constScanLine(y);
            // Grey 0..255 scales to index 0..63 with integer division: white gives 63 and grey 128
            // gives 31.
            for (int x = 0; x < w; ++x)
                frame.pixels[size_t(y) * size_t(w) + size_t(x)] = std::uint8_t(line[x] * 63 / 255);
        }
        gif.addFrame(std::move(frame));
    }
    return gif.save(path);
}

// ---- transition stills and icons ----

QImage stillA()
{
    // Both stills are 320 by 240, each marked with a large letter in the top left.
    QImage img(320, 240, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(255, 196, 120));
    sky.setColorAt(0.6, QColor(240, 110, 70));
    sky.setColorAt(1, QColor(90, 40, 60));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 180));
    p.drawEllipse(QPointF(220, 120), 38, 38);
    QPainterPath hills;
    hills.moveTo(0, 240);
    hills.cubicTo(60, 150, 140, 210, 200, 170);
    hills.cubicTo(250, 140, 290, 180, 320, 160);
    hills.lineTo(320, 240);
    p.fillPath(hills, QColor(60, 30, 50));
    p.setPen(QColor(255, 255, 255, 230));
    p.setFont(font(44, true));
    p.drawText(QRect(16, 12, 100, 60), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("A"));
    return img;
}

QImage stillB()
{
    QImage img(320, 240, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient sea(0, 0, 320, 240);
    sea.setColorAt(0, QColor(20, 60, 120));
    sea.setColorAt(1, QColor(40, 170, 190));
    p.fillRect(img.rect(), sea);
    p.setPen(QPen(QColor(255, 255, 255, 50), 1));
    for (int x = 0; x <= 320; x += 20)
        p.drawLine(x, 0, x, 240);
    for (int y = 0; y <= 240; y += 20)
        p.drawLine(0, y, 320, y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 255, 220));
    p.drawRoundedRect(QRectF(150, 70, 110, 110), 18, 18);
    p.setBrush(QColor(20, 60, 120));
    p.drawEllipse(QPointF(205, 125), 30, 30);
    p.setPen(QColor(255, 255, 255, 230));
    p.setFont(font(44, true));
    p.drawText(QRect(16, 12, 100, 60), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("B"));
    return img;
}

// Drawn on a 16-unit grid scaled by s = size/16, so size 16 gives the row icon and size 64 gives
// the program icons at s = 4.
QImage filmIcon(int size, QColor top = QColor(255, 170, 60), QColor bottom = QColor(210, 80, 0))
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = size / 16.0;
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5 * s, 2 * s, 13 * s, 12 * s), 2 * s, 2 * s);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(body, g);
    p.setBrush(QColor(40, 30, 20));
    p.setPen(Qt::NoPen);
    // Four holes along the top edge and four along the bottom.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF((2.7 + i * 3.1) * s, 3 * s, 1.6 * s, 1.4 * s));
        p.drawRect(QRectF((2.7 + i * 3.1) * s, 11.6 * s, 1.6 * s, 1.4 * s));
    }
    p.setBrush(QColor(255, 255, 255, 235));
    QPolygonF play;
    play << QPointF(6.5 * s, 5.6 * s) << QPointF(10.5 * s, 8 * s) << QPointF(6.5 * s, 10.4 * s);
    p.drawPolygon(play);
    return img;
}

// Two frames overlapping on a slant: the row of a transition.
QImage transitionIcon(int size)
{
    // Uses the same 16-unit grid as filmIcon; the orange shape's slanted left edge, traced in
    // white, overlaps the blue frame.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = size / 16.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 150, 230));
    p.drawRoundedRect(QRectF(1 * s, 3 * s, 9 * s, 10 * s), 1.5 * s, 1.5 * s);
    p.setBrush(QColor(255, 150, 40));
    QPolygonF right;
    right << QPointF(8 * s, 3 * s) << QPointF(15 * s, 3 * s) << QPointF(15 * s, 13 * s)
          << QPointF(4 * s, 13 * s);
    p.drawPolygon(right);
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.2 * s));
    p.drawLine(QPointF(8 * s, 3 * s), QPointF(4 * s, 13 * s));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // A GUI application object is created first, because fonts and text painting need one.
    QGuiApplication app(argc, argv);
    // Without a folder argument the program prints its usage and exits with 2; exit code 1 means
    // the folder could not be made or some file failed.
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates any missing parent folders.
    if (!out.exists() && !QDir().mkpath(out.path()))
        return 1;
    // Every save is tried even after a failure; ok only records that one failed.
    bool ok = true;
    namespace C = Design::Converter;
    namespace F = Design::Frmin;
    // Fields go in declaration order: width, title, subtitle, subtitle x 112, display and second
    // add button. List, progress, formats, settings and the output folder row keep the converter
    // defaults.
    ok &= save(converterBackground({C::Width, QStringLiteral("splicer"), QStringLiteral("Video Converter"),
                                    112, C::VideoEdit1, true}),
               out.filePath("converter.png"));
    {
        namespace M = Design::Merger;
        // The merge background starts from the converter's width, then takes the merge window's
        // places, drops the output folder row and gets a panel beside its list.
        ConverterLook merger{C::Width, QStringLiteral("splicer"), QString(), 0, M::VideoEdit1, false};
        merger.list = M::FilesListLV;
        merger.progress = M::ProgressBar1;
        merger.formats = M::vkFrame12;
        merger.settings = M::SSTab1;
        merger.outputFolder = false;
        // The side panel takes vkCommand1's left edge and width and reaches from its top to the
        // bottom of vkCommand3.
        merger.sideButtons = {M::vkCommand1.left, M::vkCommand1.top, M::vkCommand1.width,
                              M::vkCommand3.top + M::vkCommand3.height - M::vkCommand1.top};
        ok &= save(converterBackground(merger), out.filePath("merger.png"));
    }
    ok &= save(converterBackground({Design::Frameshift::Width, QStringLiteral("frameshift"),
                                    QString(), 0, Design::Frameshift::VideoEdit1, false}),
               out.filePath("frameshift-converter.png"));
    // soundshift's background uses its own picture width together with the converter's display
    // place.
    ok &= save(converterBackground({Design::Soundshift::PictureWidth, QStringLiteral("soundshift"),
                                    QString(), 0, Design::Converter::VideoEdit1, false}),
               out.filePath("soundshift-converter.png"));
    // Each splash's light band covers its label boxes united; the launchpad splash uses only
    // Label2.
    ok &= save(splashBackground({QStringLiteral("splicer"), QStringLiteral("join \u00B7 trim \u00B7 convert"),
                                 box(Design::Splash::Label1).united(box(Design::Splash::Label2)),
                                 SplashMotif::Splice, QColor(24, 70, 120)}),
               out.filePath("splash.png"));
    ok &= save(splashBackground({QStringLiteral("frameshift"), QStringLiteral("sixteen formats \u00B7 one list"),
                                 box(F::FrameshiftLabel1).united(box(F::FrameshiftLabel2)),
                                 SplashMotif::Arrows, QColor(24, 96, 110)}),
               out.filePath("frameshift-splash.png"));
    ok &= save(splashBackground({QStringLiteral("soundshift"), QStringLiteral("the sound of every file"),
                                 box(F::SoundshiftLabel1).united(box(F::Label2)),
                                 SplashMotif::Waves, QColor(70, 40, 120)}),
               out.filePath("soundshift-splash.png"));
    ok &= save(splashBackground({QStringLiteral("launchpad"), QStringLiteral("every tool in one place"),
                                 box(F::Label2), SplashMotif::Tiles, QColor(110, 60, 30)}),
               out.filePath("launchpad-splash.png"));
    ok &= save(aboutBackground(), out.filePath("about.png"));
    ok &= busyAnimation(out.filePath("l.gif"));
    // The stills are saved as JPEG at quality 90.
    ok &= save(stillA(), out.filePath("a.jpg"), "JPG", 90);
    ok &= save(stillB(), out.filePath("b.jpg"), "JPG", 90);
    // One drawing serves both the 16-pixel list-row icon and the 64-pixel program icons in three
    // colour pairs.
    ok &= save(filmIcon(16), out.filePath("row.png"));
    ok &= save(transitionIcon(16), out.filePath("tran.png"));
    ok &= save(filmIcon(64), out.filePath("splicer.png"));
    ok &= save(filmIcon(64, QColor(90, 210, 220), QColor(20, 110, 140)), out.filePath("frameshift.png"));
    ok &= save(filmIcon(64, QColor(150, 220, 110), QColor(40, 120, 60)), out.filePath("soundshift.png"));
    // The launcher's pictures are written into the same folder, and their result counts towards
    // the exit code.
    ok &= drawLauncherArt(out);
    return ok ? 0 : 1;
}
