// Draws every GlossButton style and state, the colour schemes, picture and
// caption placements, the disabled look and a RangeTool into one PNG.
#include "controls/GlossButton.h"
#include "controls/RangeTool.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

// A 16 x 16 picture: a red disc with a yellow square on a transparent ground. Antialiasing is off,
// so the edges are hard pixels.
QImage sampleIcon()
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(1, 1, 14, 14);
    p.setBrush(QColor(255, 230, 0));
    p.drawRect(5, 5, 6, 6);
    return icon;
}

// Keeps a QPainter open on the output image for its whole life, so the image must outlive the
// Sheet. Every cell is drawn through this one painter.
class Sheet
{
public:
    Sheet(QWidget* host, QImage& out) : m_host(host), m_out(out), m_p(&out)
    {
        // The host's font family at 8 points, used for every label.
        m_p.setFont(QFont(host->font().family(), 8));
    }

    void label(int x, int y, const QString& text)
    {
        m_p.setPen(Qt::black);
        // Each label gets a 400 x 16 box at (x, y), vertically centred, in black.
        m_p.drawText(QRect(x, y, 400, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    // Paints the button in `state` and copies its image through its mask.
    void button(int x, int y, int w, int h, const QVariantMap& design, int state,
                bool disabled = false, bool hovering = false)
    {
        // A new button is built from the design map for each cell and deleted after its copy is
        // drawn, so no state carries from one cell to the next.
        auto* b = GlossButton::fromDesign(m_host, "cmd", design);
        b->setGeometry(x, y, w, h);
        b->show();
        // Disabling happens before painting, so the painted image shows the disabled look.
        if (disabled)
            b->setEnabled(false);
        (void)hovering;
        b->PaintButtonState(state);
        // save and restore keep the clip from spreading to the labels and cells drawn after this
        // one.
        m_p.save();
        // The mask is in the button's own coordinates, so it is moved to (x, y); with an empty
        // mask the whole rectangle is copied.
        if (!b->mask().isEmpty())
            m_p.setClipRegion(b->mask().translated(x, y));
        m_p.drawImage(x, y, b->image());
        m_p.restore();
        delete b;
    }

    void widget(int x, int y, QWidget* w)
    {
        // grab renders the widget as it is now, so the caller must have sized and set it up first.
        m_p.drawImage(x, y, w->grab().toImage());
    }

private:
    QWidget* m_host;
    QImage& m_out;
    QPainter m_p;
};

} // namespace

int main(int argc, char** argv)
{
    // With no platform set, the offscreen one lets this run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: controls_gallery OUT.png\n");
        return 2;
    }
    // One colour serves both the host window's palette and the sheet's fill, so the cells sit on
    // the same ground as the page.
    const QColor background(236, 233, 216);
    QWidget host;
    host.resize(1200, 1000);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, background);
    host.setPalette(pal);
    host.show();

    QImage out(1060, 960, QImage::Format_RGB32);
    out.fill(background);
    Sheet sheet(&host, out);
    const QImage icon = sampleIcon();

    const char* states[] = {"0 up", "1 pressed", "2 focused", "3 hover", "4 checked", "disabled",
                            "disabled hover"};
    const int cellW = 112, cellH = 44, left = 70, top = 24;
    sheet.label(4, 2, "Styles x states (caption \"&Start\", picture above in column group 2)");
    for (int s = 0; s < 7; ++s)
        sheet.label(left + s * cellW, top, states[s]);
    for (int style = 0; style <= 7; ++style) {
        // Rows are cellH apart below the header, so style 3 starts at 24 + 18 + 3 * 44 = 174.
        const int y = top + 18 + style * cellH;
        sheet.label(4, y + 6, QString("style %1").arg(style));
        for (int s = 0; s < 7; ++s) {
            QVariantMap d{{"Caption", "&Start"}, {"Style", style}};
            const bool disabled = s >= 5;
            // The seven columns map to five paint states. Columns 0 to 4 paint states 0 to 4,
            // column 5 paints state 0 disabled, column 6 paints state 3 disabled, and column 4
            // also sets Checked.
            const int state = s == 5 ? 0 : (s == 6 ? 3 : s);
            if (s == 4)
                d.insert("Checked", true);
            sheet.button(left + s * cellW, y, 100, 30, d, state, disabled);
        }
    }

    // Below the eight style rows: 24 + 18 + 8 * 44 + 8 = 402.
    int y0 = top + 18 + 8 * cellH + 8;
    sheet.label(4, y0, "Colour schemes 1..6 (style 7 up, style 7 hover, style 4 up, style 6 up)");
    for (int scheme = 1; scheme <= 6; ++scheme) {
        const int x = left + (scheme - 1) * cellW;
        sheet.label(x, y0 + 16, QString("scheme %1").arg(scheme));
        for (int k = 0; k < 4; ++k) {
            // The probe is used only to turn a colour scheme into property values. It starts from
            // default properties, takes the scheme, and its written map becomes the design for the
            // cells below.
            auto* probe = new GlossButton(&host, "p");
            probe->ReadProperties({});
            probe->setColorScheme(scheme);
            QVariantMap d = probe->WriteProperties();
            delete probe;
            d.insert("Caption", "Scheme");
            d.insert("ForeColor", 0xFFFFFF);
            // k 0 and 1 use style 7, k 2 uses style 4 and k 3 uses style 6. Only k 1 is painted in
            // state 3, the hover.
            const int style = k < 2 ? 7 : (k == 2 ? 4 : 6);
            d.insert("Style", style);
            sheet.button(x, y0 + 34 + k * 36, 100, 30, d, k == 1 ? 3 : 0);
        }
    }

    // 402 + 34 + 4 * 36 + 6 = 586, just below the four scheme rows.
    y0 += 34 + 4 * 36 + 6;
    sheet.label(4, y0, "Picture alignment 0 above, 1 below, 2 left, 3 right, 9 other; picture only; "
                       "caption only; hover highlights; border -100/0/100");
    const int bh = 48;
    for (int a = 0; a <= 4; ++a) {
        // Columns 0 to 3 use alignments 0 to 3, and column 4 uses 9.
        const int align = a == 4 ? 9 : a;
        const int x = left + a * cellW;
        sheet.label(x, y0 + 16, QString("align %1").arg(align));
        // The top cell is style 7 in state 0; the one below it is style 0 in state 1.
        sheet.button(x, y0 + 34, 100, bh, {{"Caption", "Caption"}, {"Picture", icon},
                                           {"PictureAlignment", align}, {"Style", 7}}, 0);
        sheet.button(x, y0 + 34 + bh + 6, 100, bh, {{"Caption", "Caption"}, {"Picture", icon},
                                                    {"PictureAlignment", align}, {"Style", 0}}, 1);
    }
    {
        const int x = left + 5 * cellW;
        sheet.label(x, y0 + 16, "picture / caption");
        // An empty caption leaves the picture alone in the button; the cell below has a caption
        // and no picture.
        sheet.button(x, y0 + 34, 100, bh, {{"Caption", ""}, {"Picture", icon}, {"Style", 3}}, 0);
        sheet.button(x, y0 + 34 + bh + 6, 100, bh, {{"Caption", "Only &text"}, {"Style", 3}}, 0);
        const int x2 = left + 6 * cellW;
        sheet.label(x2, y0 + 16, "hover highlights");
        sheet.button(x2, y0 + 34, 100, bh,
                     {{"Caption", "Hover"}, {"Picture", icon}, {"Style", 7}, {"IconHighLite", true},
                      {"CaptionHighLite", true}},
                     3);
        sheet.button(x2, y0 + 34 + bh + 6, 100, bh,
                     {{"Caption", "Disabled"}, {"Picture", icon}, {"Style", 7}, {"Enabled", false}},
                     0);
        const int x3 = left + 7 * cellW;
        sheet.label(x3, y0 + 16, "border");
        // Three buttons with BorderBrightness -100, 0 and 100, each captioned with its own value.
        for (int k = 0; k < 3; ++k)
            sheet.button(x3, y0 + 34 + k * 34, 100, 30,
                         {{"Caption", QString::number(-100 + 100 * k)}, {"Style", 4},
                          {"BorderBrightness", -100 + 100 * k}},
                         0);
    }

    // 586 + 34 + 2 * (48 + 6) + 10 = 738.
    y0 += 34 + 2 * (bh + 6) + 10;
    sheet.label(4, y0, "RangeTool: enabled (style 2), disabled, border styles 0..4, lower locked");
    // Seven tools 140 pixels apart, all starting from border style 2. k 1 is disabled, k 2 to 6
    // use border styles 0 to 4, and k 6 also locks the lower value.
    for (int k = 0; k < 7; ++k) {
        auto* r = RangeTool::fromDesign(&host, "sld", {{"LowerValue", 20}, {"UpperValue", 70},
                                                       {"Color", 0x4B84ED}, {"BorderStyle", 2}});
        r->resize(130, 60);
        if (k == 1)
            r->setEnabled(false);
        if (k >= 2 && k <= 6)
            r->setBorderStyle(k - 2);
        if (k == 6)
            r->setLowerLocked(true);
        const int x = left + k * 140;
        sheet.label(x, y0 + 16, k == 0 ? "enabled" : k == 1 ? "disabled"
                                         : k == 6 ? "etched, locked" : QString("border %1").arg(k - 2));
        // The tool is shown before grab so it renders as a visible widget.
        r->show();
        sheet.widget(x, y0 + 34, r);
        delete r;
    }

    // The image format follows the file name's extension. A failed write exits 1, while bad usage
    // exits 2.
    if (!out.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
