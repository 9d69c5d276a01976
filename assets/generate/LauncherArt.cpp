// launchpad's artwork: the window background, the five button icons and the
// five preview pictures. All drawn here, deterministic.
#include "LauncherArt.h"

#include "ArtText.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Every picture uses the same family, with sizes given in pixels rather than points.
QFont artFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// ---- small drawings shared by icons and previews ----

void filmStrip(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    // Corner radius and hole size scale with the strip's height, so one drawing serves small icons
    // and previews alike: a 22-high strip gets radius about 3.1 and holes about 2.6.
    QPainterPath body;
    body.addRoundedRect(r, r.height() * 0.14, r.height() * 0.14);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(body, g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 24, 20, 220));
    const double hole = r.height() * 0.12;
    // Holes are placed every two hole widths, starting one hole in. The loop stops once a full
    // hole plus half a hole of margin no longer fits before the right edge, and each pass punches
    // a matching pair near the top and bottom.
    for (double x = r.left() + hole; x + hole <= r.right() - hole * 0.5; x += hole * 2) {
        p.drawRect(QRectF(x, r.top() + hole * 0.5, hole, hole * 0.8));
        p.drawRect(QRectF(x, r.bottom() - hole * 1.3, hole, hole * 0.8));
    }
}

// Draws two note heads, the second a little higher and to the right, with stems joined by a
// slanted beam; at is the first head's centre and size scales it all.
void note(QPainter& p, const QPointF& at, double size, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double r = size * 0.22;
    p.drawEllipse(QPointF(at.x(), at.y()), r * 1.2, r);
    p.drawEllipse(QPointF(at.x() + size * 0.55, at.y() - size * 0.12), r * 1.2, r);
    p.drawRect(QRectF(at.x() + r * 0.9, at.y() - size * 0.9, size * 0.09, size * 0.9));
    p.drawRect(QRectF(at.x() + size * 0.55 + r * 0.9, at.y() - size * 1.02, size * 0.09, size * 0.9));
    QPolygonF beam;
    beam << QPointF(at.x() + r * 0.9, at.y() - size * 0.9)
         << QPointF(at.x() + size * 0.55 + r * 0.9 + size * 0.09, at.y() - size * 1.02)
         << QPointF(at.x() + size * 0.55 + r * 0.9 + size * 0.09, at.y() - size * 0.82)
         << QPointF(at.x() + r * 0.9, at.y() - size * 0.7);
    p.drawPolygon(beam);
}

void arrow(QPainter& p, const QPointF& from, const QPointF& to, double width, const QColor& colour)
{
    const QLineF line(from, to);
    const double len = line.length();
    // A zero-length arrow draws nothing, which also keeps the division below from dividing by
    // zero.
    if (len <= 0)
        return;
    // u runs along the arrow and n across it. The shaft is width wide and the head reaches 2.2
    // times width to either side, so width 6 gives a head 26.4 pixels across and 13.2 long.
    const QPointF u = (to - from) / len;
    const QPointF n(-u.y(), u.x());
    const double head = width * 2.2;
    QPolygonF poly;
    poly << from + n * (width / 2) << to - u * head + n * (width / 2) << to - u * head + n * head
         << to << to - u * head - n * head << to - u * head - n * (width / 2) << from - n * (width / 2);
    // A faint dark outline keeps a white arrow visible on pale fills.
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(colour);
    p.drawPolygon(poly);
}

void wave(QPainter& p, const QRectF& r, const QColor& colour, double phase)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const int bars = 9;
    // Nine bars of width w with gaps of 0.6 w take up 13.8 w of the box: for a 110-wide box w is
    // about 7.6 and the last bar ends near 105.
    const double w = r.width() / (bars * 1.6);
    for (int i = 0; i < bars; ++i) {
        // Each bar's height lies between a quarter and all of the box height, set by the absolute
        // value of sin(i*0.9+phase); different phases make two waves look unlike.
        const double h = r.height() * (0.25 + 0.75 * std::fabs(std::sin(i * 0.9 + phase)));
        const double x = r.left() + i * w * 1.6;
        p.drawRoundedRect(QRectF(x, r.center().y() - h / 2, w, h), w / 2, w / 2);
    }
}

// Icons start fully transparent, so only the drawn shapes are opaque.
QImage blankIcon()
{
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// ---- icons ----

QImage iconVideoToVideo()
{
    QImage img = blankIcon();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    filmStrip(p, QRectF(2, 4, 28, 22), QColor(255, 180, 70), QColor(215, 95, 10));
    filmStrip(p, QRectF(18, 22, 28, 22), QColor(110, 190, 255), QColor(30, 90, 200));
    arrow(p, QPointF(14, 32), QPointF(17, 42), 3, QColor(255, 255, 255));
    return img;
}

QImage iconVideoToAudio()
{
    QImage img = blankIcon();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    filmStrip(p, QRectF(2, 3, 28, 22), QColor(255, 180, 70), QColor(215, 95, 10));
    QRadialGradient disc(QPointF(33, 33), 15);
    disc.setColorAt(0, QColor(170, 255, 170));
    disc.setColorAt(1, QColor(30, 150, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QPointF(33, 33), 14, 14);
    note(p, QPointF(27, 39), 14, QColor(255, 255, 255));
    return img;
}

QImage iconAudioToAudio()
{
    QImage img = blankIcon();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient disc(QPointF(24, 24), 23);
    disc.setColorAt(0, QColor(150, 240, 255));
    disc.setColorAt(1, QColor(20, 110, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QPointF(24, 24), 22, 22);
    note(p, QPointF(15, 32), 18, QColor(255, 255, 255));
    p.setPen(QPen(QColor(255, 230, 120), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: two 100-degree arcs facing each other, one from 30
    // degrees and one from 210.
    p.drawArc(QRectF(5, 5, 38, 38), 30 * 16, 100 * 16);
    p.drawArc(QRectF(5, 5, 38, 38), 210 * 16, 100 * 16);
    return img;
}

QImage iconVideoMerge()
{
    QImage img = blankIcon();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    filmStrip(p, QRectF(1, 4, 21, 17), QColor(255, 180, 70), QColor(215, 95, 10));
    filmStrip(p, QRectF(26, 4, 21, 17), QColor(110, 190, 255), QColor(30, 90, 200));
    filmStrip(p, QRectF(6, 30, 36, 16), QColor(170, 235, 120), QColor(60, 150, 40));
    arrow(p, QPointF(11, 21), QPointF(19, 30), 2.5, QColor(255, 255, 255));
    arrow(p, QPointF(37, 21), QPointF(29, 30), 2.5, QColor(255, 255, 255));
    return img;
}

QImage iconAudioMerge()
{
    QImage img = blankIcon();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 6, 44, 36), 7, 7);
    QLinearGradient g(0, 6, 0, 42);
    g.setColorAt(0, QColor(200, 160, 255));
    g.setColorAt(1, QColor(90, 40, 170));
    p.fillPath(body, g);
    wave(p, QRectF(7, 10, 36, 28), QColor(255, 255, 255, 230), 0.4);
    return img;
}

// ---- previews (300 x 200) ----

QImage preview(const QColor& top, const QColor& bottom, const QString& title,
               const QString& subtitle, void (*art)(QPainter&))
{
    // Every preview is 300 by 200 in an opaque format, and the gradient covers it all before
    // anything else is drawn.
    QImage img(300, 200, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 200);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    // A small window with a title bar, a list and a progress bar.
    QPainterPath win;
    // A translucent window shape with its title band. art draws over it, then the progress track
    // and its fixed fill of 160 out of 248 pixels go over the art.
    win.addRoundedRect(QRectF(14, 14, 272, 150), 8, 8);
    p.fillPath(win, QColor(255, 255, 255, 40));
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawPath(win);
    p.fillRect(QRectF(14, 14, 272, 22), QColor(0, 0, 0, 60));
    p.setPen(QColor(255, 255, 255));
    p.setFont(artFont(13, true));
    // The title may shrink or wrap to stay inside its 252 by 22 band.
    drawFittedText(p, QRectF(24, 14, 252, 22), Qt::AlignVCenter | Qt::AlignLeft, title);
    art(p);
    p.fillRect(QRectF(26, 146, 248, 8), QColor(0, 0, 0, 80));
    p.fillRect(QRectF(26, 146, 160, 8), QColor(120, 230, 140));
    p.setPen(QColor(255, 255, 255, 230));
    p.setFont(artFont(12, false));
    // The caption keeps a margin from the picture's edges.
    drawFittedText(p, QRectF(16, 170, 268, 26), Qt::AlignCenter, subtitle);
    return img;
}

void artAudioMerge(QPainter& p)
{
    wave(p, QRectF(30, 50, 110, 80), QColor(230, 210, 255), 0.3);
    wave(p, QRectF(160, 50, 110, 80), QColor(200, 170, 255), 1.7);
}

void artVideoConvert(QPainter& p)
{
    filmStrip(p, QRectF(30, 56, 100, 70), QColor(255, 180, 70), QColor(215, 95, 10));
    arrow(p, QPointF(138, 91), QPointF(168, 91), 6, QColor(255, 255, 255));
    filmStrip(p, QRectF(176, 56, 100, 70), QColor(110, 190, 255), QColor(30, 90, 200));
}

void artVideoMerge(QPainter& p)
{
    filmStrip(p, QRectF(30, 48, 70, 44), QColor(255, 180, 70), QColor(215, 95, 10));
    filmStrip(p, QRectF(110, 48, 70, 44), QColor(110, 190, 255), QColor(30, 90, 200));
    filmStrip(p, QRectF(190, 48, 70, 44), QColor(170, 235, 120), QColor(60, 150, 40));
    filmStrip(p, QRectF(30, 100, 230, 36), QColor(250, 250, 250), QColor(170, 170, 180));
}

void artVideoToAudio(QPainter& p)
{
    filmStrip(p, QRectF(30, 56, 100, 70), QColor(255, 180, 70), QColor(215, 95, 10));
    arrow(p, QPointF(138, 91), QPointF(168, 91), 6, QColor(255, 255, 255));
    note(p, QPointF(190, 122), 60, QColor(170, 255, 170));
}

void artAudioConvert(QPainter& p)
{
    note(p, QPointF(40, 122), 60, QColor(150, 240, 255));
    arrow(p, QPointF(128, 91), QPointF(168, 91), 6, QColor(255, 255, 255));
    wave(p, QRectF(180, 56, 90, 70), QColor(255, 230, 120), 0.9);
}

// ---- window background (774 x 601) ----

QImage launcherBackground()
{
    const int W = 774, H = 601;
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, QColor(18, 36, 72));
    g.setColorAt(0.55, QColor(12, 26, 54));
    g.setColorAt(1, QColor(6, 14, 32));
    p.fillRect(img.rect(), g);
    // Soft light behind the buttons.
    QRadialGradient glow(QPointF(568, 290), 320);
    // The glow is centred over the right-hand button panel drawn below and fades to nothing at
    // radius 320.
    glow.setColorAt(0, QColor(90, 130, 200, 70));
    glow.setColorAt(1, QColor(90, 130, 200, 0));
    p.fillRect(img.rect(), glow);
    // Title.
    p.setPen(QColor(255, 255, 255));
    p.setFont(artFont(34, true));
    // Drawing text at a point puts its baseline there, so 58 is the baseline, not the top.
    p.drawText(QPointF(24, 58), QStringLiteral("launchpad"));
    p.setPen(QColor(150, 180, 230));
    p.setFont(artFont(13, false));
    // A smaller second line in a paler blue, under the title.
    p.drawText(QPointF(27, 82), QStringLiteral("Quillon media tools  \u00b7  Studio Tarn"));
    // Top rule.
    QLinearGradient rule(0, 0, W, 0);
    rule.setColorAt(0, QColor(255, 255, 255, 0));
    rule.setColorAt(0.5, QColor(160, 190, 240, 160));
    rule.setColorAt(1, QColor(255, 255, 255, 0));
    // A 1-pixel rule that fades in from both ends and is brightest in the middle.
    p.fillRect(QRectF(0, 96, W, 1), rule);
    // One panel holding the preview pictures (32,128 and 32,136, 300 x 200)
    // and the description below them (16,336, 337 x 145).
    QPainterPath left;
    // The left panel reaches from y 112 to 490 and holds both the picture frame and the
    // description area named above.
    left.addRoundedRect(QRectF(8, 112, 352, 378), 12, 12);
    p.fillPath(left, QColor(0, 0, 0, 60));
    p.setPen(QPen(QColor(160, 190, 240, 70), 1));
    p.drawPath(left);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(24, 120, 316, 212), 8, 8);
    p.fillPath(frame, QColor(255, 255, 255, 14));
    p.setPen(QPen(QColor(160, 190, 240, 60), 1));
    p.drawPath(frame);
    // Panel behind the buttons.
    QPainterPath panelPath;
    // The button panel spans x 360 to 770, leaving 4 pixels to the right edge.
    panelPath.addRoundedRect(QRectF(360, 104, 410, 370), 12, 12);
    p.fillPath(panelPath, QColor(255, 255, 255, 12));
    p.setPen(QPen(QColor(160, 190, 240, 70), 1));
    p.drawPath(panelPath);
    // Footer.
    p.setPen(QColor(120, 150, 200));
    p.setFont(artFont(11, false));
    // The footer is right-aligned 16 pixels from the right edge, in a band 34 pixels above the
    // bottom.
    p.drawText(QRectF(0, H - 34, W - 16, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Convert \u00b7 extract \u00b7 join"));
    p.setPen(QPen(QColor(160, 190, 240, 120), 1));
    p.setBrush(Qt::NoBrush);
    // Half-pixel offsets put the 1-pixel border exactly on the outermost rows and columns.
    p.drawRect(QRectF(0.5, 0.5, W - 1, H - 1));
    return img;
}

bool put(const QImage& img, const QDir& out, const char* name)
{
    // The file is always PNG whatever its name; the result is true only if it was written.
    return img.save(out.filePath(QString::fromLatin1(name)), "PNG");
}

} // namespace

bool drawLauncherArt(const QDir& out)
{
    // ok &= keeps going after a failure, so every file is still attempted and any single failure
    // makes the result false.
    bool ok = true;
    ok &= put(launcherBackground(), out, "launcher.png");
    ok &= put(iconVideoToVideo(), out, "j.png");
    ok &= put(iconVideoToAudio(), out, "a.png");
    ok &= put(iconVideoMerge(), out, "m.png");
    ok &= put(iconAudioToAudio(), out, "aa.png");
    ok &= put(iconAudioMerge(), out, "ss.png");
    // Each preview gets its own colours, title, caption and art callback, and every callback draws
    // into the same area of the small window.
    ok &= put(preview(QColor(90, 50, 150), QColor(40, 20, 80), QStringLiteral("Audio Merge"),
                      QStringLiteral("Join sound files into one"), &artAudioMerge),
              out, "preview1.png");
    ok &= put(preview(QColor(200, 110, 40), QColor(90, 40, 10), QStringLiteral("frameshift"),
                      QStringLiteral("Video to video, sixteen formats"), &artVideoConvert),
              out, "preview2.png");
    ok &= put(preview(QColor(40, 120, 90), QColor(10, 50, 40), QStringLiteral("splicer"),
                      QStringLiteral("Clips and transitions into one file"), &artVideoMerge),
              out, "preview3.png");
    ok &= put(preview(QColor(40, 90, 170), QColor(10, 30, 80), QStringLiteral("soundshift"),
                      QStringLiteral("The sound of a video as MP3, WAV, WMA, AMR, M4A"),
                      &artVideoToAudio),
              out, "preview4.png");
    ok &= put(preview(QColor(20, 120, 160), QColor(5, 40, 70), QStringLiteral("soundshift"),
                      QStringLiteral("Audio to audio"), &artAudioConvert),
              out, "preview5.png");
    return ok;
}
