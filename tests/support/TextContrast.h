#pragma once
// How clearly a label's text stands out from the window picture under it:
// the contrast ratio of the text colour against the picture's mean colour
// in the label's place (1 = invisible, 21 = black on white).

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace testkit {

inline double relativeLuminance(const QColor& c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The label must be a child of the window whose picture is given.
inline double contrastOnPicture(const QImage& picture, const QLabel& label)
{
    const QRect place = label.geometry().intersected(picture.rect());
    if (place.isEmpty())
        return 0;
    double r = 0, g = 0, b = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    const double n = double(place.width()) * place.height();
    const double back = relativeLuminance(QColor(int(r / n), int(g / n), int(b / n)));
    const double text = relativeLuminance(label.palette().color(QPalette::WindowText));
    return (std::max(back, text) + 0.05) / (std::min(back, text) + 0.05);
}

} // namespace testkit
