#pragma once
// The range slider's pixel work: a bevelled frame drawn as the system's
// DrawEdge draws it, and the two triangular thumbs in their three looks.

#include <QImage>
#include <QRect>

namespace RangePaint {

enum EdgeKind { EdgeRaised = 1, EdgeSunken = 2, EdgeBump = 3, EdgeEtched = 4 };

// Draws the two-ring edge of `kind` around all four sides of the rectangle
// left, top, right, bottom (right and bottom exclusive). Other kinds draw nothing.
void DrawEdge(QImage& image, int left, int top, int right, int bottom, int kind);

enum Look { Normal, Pressed, Disabled };

// Paints a 15 x 15 thumb (lower: pointing up; upper: pointing down) over
// `background` (&HBBGGRR) into the image's top left corner.
void paintThumb(QImage& image, bool upper, Look look, quint32 background);

} // namespace RangePaint
