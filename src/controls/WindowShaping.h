#pragma once
// Cutting a borderless window to its picture: every pixel of the key colour
// becomes a hole (not drawn, not clickable). Row 0 and column 0 are never
// part of the shape.

#include <QImage>
#include <QRegion>
#include <QtGlobal>

class QWidget;

// The shape of a window w x h pixels whose background picture is `picture`
// (drawn at 0,0): the non-key pixels of columns 1..w-1 and rows 1..h-1; a
// column whose run reaches the bottom row also takes row h. Pixels outside
// the picture are never the key; a system-colour key matches nothing.
QRegion shapeRegion(const QImage& picture, int w, int h, quint32 keyColor);

class clsTransparency
{
public:
    // Shapes the window from its background as it paints itself (without its
    // children). Answers false and leaves the window unshaped when the window
    // has no size or its background cannot be read.
    bool DoTransparency(QWidget* frm, quint32 TransColor);
    // The same from a given background picture; a null picture (one that
    // failed to load) leaves the window unshaped and visible.
    bool DoTransparency(QWidget* frm, const QImage& picture, quint32 TransColor);
};

// Gives a widget a region as its mask. An empty region really hides every
// pixel (QWidget would take an empty mask as "no mask").
void applyWindowRegion(QWidget* widget, const QRegion& region);
