#include "OleColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// System colour indices and the palette colours that play their part.
QColor systemColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 0: return pal.color(QPalette::Mid);                        // scroll bar
    case 1: return pal.color(QPalette::Dark);                       // desktop
    case 2: return pal.color(QPalette::Highlight);                  // active caption
    case 3: return pal.color(QPalette::Mid);                        // inactive caption
    case 4: return pal.color(QPalette::Window);                     // menu
    case 5: return pal.color(QPalette::Base);                       // window
    case 6: return pal.color(QPalette::Shadow);                     // window frame
    case 7: return pal.color(QPalette::WindowText);                 // menu text
    case 8: return pal.color(QPalette::Text);                       // window text
    case 9: return pal.color(QPalette::HighlightedText);            // caption text
    case 10: return pal.color(QPalette::Window);                    // active border
    case 11: return pal.color(QPalette::Window);                    // inactive border
    case 12: return pal.color(QPalette::Dark);                      // application workspace
    case 13: return pal.color(QPalette::Highlight);                 // highlight
    case 14: return pal.color(QPalette::HighlightedText);           // highlight text
    case 15: return pal.color(QPalette::Button);                    // button face
    case 16: return pal.color(QPalette::Dark);                      // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 18: return pal.color(QPalette::ButtonText);                // button text
    case 19: return pal.color(QPalette::Disabled, QPalette::WindowText); // inactive caption text
    case 20: return pal.color(QPalette::Light);                     // 3D highlight
    case 21: return pal.color(QPalette::Shadow);                    // 3D dark shadow
    case 22: return pal.color(QPalette::Midlight);                  // 3D light
    case 23: return pal.color(QPalette::ToolTipText);               // info text
    case 24: return pal.color(QPalette::ToolTipBase);               // info background
    case 26: return pal.color(QPalette::Link);                      // hot light
    case 27: return pal.color(QPalette::Highlight);                 // gradient active caption
    case 28: return pal.color(QPalette::Mid);                       // gradient inactive caption
    case 29: return pal.color(QPalette::Highlight);                 // menu highlight
    case 30: return pal.color(QPalette::Window);                    // menu bar
    default: return QColor(0, 0, 0);
    }
}

} // namespace

bool isSystemColor(quint32 ole)
{
    return (ole & 0xFF000000u) == 0x80000000u;
}

quint32 toOleColor(const QColor& color)
{
    return rgbOle(color.red(), color.green(), color.blue());
}

QColor oleColor(quint32 ole)
{
    if (isSystemColor(ole)) {
        const QColor c = systemColor(int(ole & 0xFFFFFFu) > 255 ? -1 : int(ole & 0xFF));
        return QColor(c.red(), c.green(), c.blue());
    }
    return QColor(int(ole & 0xFF), int((ole >> 8) & 0xFF), int((ole >> 16) & 0xFF));
}

quint32 translateOleColor(quint32 ole)
{
    return isSystemColor(ole) ? toOleColor(oleColor(ole)) : (ole & 0xFFFFFFu);
}

quint32 olePixel(quint32 ole)
{
    const quint32 bgr = translateOleColor(ole);
    return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}
