// Paints the nine ThemeButton themes in their five looks (focus with the
// dotted rectangle) at 400 x 87 and 150 x 25 into one PNG.
#include "launcher/PaintFrame.h"
#include "launcher/PaintSurface.h"
#include "controls/OleColor.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>

namespace {

// One column's look: the flags passed to PaintFrame for that state.
struct Look
{
    const char* name;
    bool enabled, pressed, over, focus;
};

// Five looks in column order. The pressed look also has focus, so its dotted rectangle is drawn.
constexpr Look kLooks[] = {
    {"normal", true, false, false, false},  {"hover", true, false, true, false},
    {"focus", true, false, false, true},    {"pressed", true, true, false, true},
    {"disabled", false, false, false, false},
};

// Fills the button fields for one theme and look, and paints them onto a surface cleared to light
// grey. It then copies the result through the button's rounded region onto white.
QImage paintButton(int theme, const Look& look, QSize size, const QFont& font)
{
    ButtonFields f;
    f.Caption = QStringLiteral("Theme %1").arg(theme);
    f.ForeColor = rgbOle(0, 0, 0);
    f.CaptionDisableColor = rgbOle(160, 160, 160);
    f.CaptionEffect = 1;
    f.CaptionAlignment = 5;
    f.Font = font;
    f.FontSet = true;
    f.Theme = theme;
    f.RoundedValue = 5;
    f.FocusDottedRect = true;
    f.Enabled = look.enabled;
    f.IsPressed = look.pressed;
    f.IsMouseOver = look.over;
    f.HasFocus = look.focus;
    ImageSurface surface(size);
    surface.setBackColor(rgbOle(240, 240, 240));
    surface.clear();
    PaintFrame(f, surface).PaintButton();
    // copy makes a deep copy, so the result does not depend on the surface, which ends with this
    // function.
    QImage out = surface.image().copy();
    // The window region rounds the corners off; show it as the page colour.
    QImage shaped(out.size(), QImage::Format_ARGB32);
    shaped.fill(Qt::white);
    QPainter p(&shaped);
    p.setClipRegion(PaintFrame::buttonRegion(size.width(), size.height(), f.RoundedValue));
    p.drawImage(0, 0, out);
    return shaped;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: theme_gallery OUT.png\n");
        return 2;
    }
    const QSize sizes[] = {{400, 87}, {150, 25}};
    // Each theme row fits the large button, the small one and three gaps: 87 + 25 + 30 = 142.
    const int labelWidth = 70, gap = 10, rowHeight = 87 + 25 + 3 * gap;
    const int columnWidth = 400 + gap;
    // 70 + 5 * 410 = 2120 wide and 20 + 9 * 142 = 1298 high: a header line, then one row per
    // theme.
    QImage sheet(labelWidth + 5 * columnWidth, 20 + 9 * rowHeight, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font = app.font();
    font.setPointSize(10);
    font.setBold(true);
    for (int i = 0; i < 5; ++i)
        p.drawText(labelWidth + i * columnWidth, 14, QString::fromLatin1(kLooks[i].name));
    for (int theme = 1; theme <= 9; ++theme) {
        const int y = 20 + (theme - 1) * rowHeight;
        p.drawText(4, y + 40, QStringLiteral("Theme %1").arg(theme));
        for (int i = 0; i < 5; ++i) {
            const int x = labelWidth + i * columnWidth;
            p.drawImage(x, y, paintButton(theme, kLooks[i], sizes[0], font));
            // The 150 x 25 button gets an 8-point copy of the bold font, so its caption fits the
            // smaller face.
            QFont small = font;
            small.setPointSize(8);
            // The small button sits one gap below the large one, at y + 97.
            p.drawImage(x, y + 87 + gap, paintButton(theme, kLooks[i], sizes[1], small));
        }
    }
    // The painter is ended before saving, so every draw is finished on the image.
    p.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "theme_gallery: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
