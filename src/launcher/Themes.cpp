/*
 * Maps a Theme value to its painting functions and its disabled caption colour through one fixed
 * table searched by value. It also draws the ring lines shared by the themes that call it. The
 * lookups return null or false for unknown values instead of failing.
 */
#include "Themes.h"

#include "controls/OleColor.h"

namespace {

struct ThemeEntry
{
    qint32 theme;
    const ThemeLooks& (*looks)();
    quint32 disabledCaption;
};

const ThemeEntry kThemes[] = {
    {1, &theme1Looks, rgbOle(183, 182, 186)},
    {2, &theme2Looks, rgbOle(183, 182, 186)},
    {3, &theme3Looks, rgbOle(154, 182, 200)},
    {4, &theme4Looks, rgbOle(183, 182, 186)},
    {5, &theme5Looks, rgbOle(183, 182, 186)},
    {6, &theme6Looks, rgbOle(183, 182, 186)},
    {7, &theme7Looks, rgbOle(201, 199, 186)},
    {8, &theme8Looks, rgbOle(201, 199, 186)},
    {9, &theme9Looks, rgbOle(201, 199, 186)},
};

// Linear search; the first entry whose value matches wins. A value missing from the table, such as
// 0 or 10, gives nullptr.
const ThemeEntry* entryOf(qint32 theme)
{
    for (const ThemeEntry& e : kThemes)
        if (e.theme == theme)
            return &e;
    return nullptr;
}

} // namespace

const ThemeLooks* themeLooks(qint32 theme)
{
    const ThemeEntry* e = entryOf(theme);
    return e && e->looks ? &e->looks() : nullptr;
}

bool themeDisabledCaptionColour(qint32 theme, quint32& colour)
{
    const ThemeEntry* e = entryOf(theme);
    if (!e)
        return false;
    colour = e->disabledCaption;
    return true;
}

void drawRingLines(PaintFrame& f, const quint32* colours, int count)
{
    const int W = f.W(), H = f.H();
    // Each row is x1, y1, x2, y2. The first four are the outer ring, one pixel in; the last four
    // are the inner ring, two pixels in. For example, with W 20 the outer top line runs from x 2
    // to x 17 at y 1.
    const int ends[8][4] = {{2, 1, W - 3, 1},     {1, 2, 1, H - 3},     {2, H - 3, W - 3, H - 3},
                            {W - 3, 2, W - 3, H - 3}, {2, 2, W - 3, 2}, {2, 2, 2, H - 3},
                            {2, H - 4, W - 3, H - 4}, {W - 4, 2, W - 4, H - 3}};
    // A count above 8 is capped at 8, and zero or a negative count draws nothing.
    for (int i = 0; i < count && i < 8; ++i)
        f.Line(ends[i][0], ends[i][1], ends[i][2], ends[i][3], colours[i]);
}
