#pragma once
// What a row of format buttons shows as marked: the buttons whose face
// carries the red mark glow, whatever their enabled look.

#include "controls/GlossButton.h"

#include <QColor>
#include <QStringList>
#include <algorithm>

// Pixels of the button's face that are clearly red.
inline int redPixels(const GlossButton& button)
{
    const QImage& image = button.image();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() - std::max(c.green(), c.blue()) > 60)
                ++count;
        }
    return count;
}

// The captions of the buttons that look marked.
template <typename Buttons>
QStringList captionsLookingMarked(const Buttons& buttons)
{
    QStringList out;
    for (const GlossButton* b : buttons)
        if (redPixels(*b) > 0)
            out << b->Caption();
    return out;
}
