#include "Themes.h"

#include "controls/OleColor.h"

namespace {

struct ThemeEntry
{
    qint32 theme;
    const ThemeLooks& (*looks)();   // null while the theme is not drawn yet
    quint32 disabledCaption;
};

const ThemeEntry kThemes[] = {
    {1, &theme1Looks, rgbOle(183, 182, 186)},
    {2, nullptr, rgbOle(183, 182, 186)},
    {3, nullptr, rgbOle(154, 182, 200)},
    {4, &theme4Looks, rgbOle(183, 182, 186)},
    {5, &theme5Looks, rgbOle(183, 182, 186)},
    {6, &theme6Looks, rgbOle(183, 182, 186)},
    {7, nullptr, rgbOle(201, 199, 186)},
    {8, nullptr, rgbOle(201, 199, 186)},
    {9, &theme9Looks, rgbOle(201, 199, 186)},
};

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
