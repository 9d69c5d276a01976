#pragma once
// Twips (1/1440 inch) and the number conventions of the window designs.
// 15 twips are one logical pixel.

#include <QRect>

#include <cmath>

constexpr int TwipsPerPixel = 15;

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4), as every
// computed coordinate, size and colour channel is rounded.
inline int roundEven(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r > 2147483647.0)
        return 2147483647;
    if (r < -2147483648.0)
        return -2147483647 - 1;
    return int(r);
}

// Twips to pixels, rounded halves to even.
inline int twipsToPixels(double twips) { return roundEven(twips / TwipsPerPixel); }

// Pixels to twips.
inline double pixelsToTwips(double pixels) { return pixels * TwipsPerPixel; }

// A rectangle in pixels from a design's left, top, width and height in twips.
inline QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}
