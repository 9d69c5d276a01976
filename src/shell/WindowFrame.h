#pragma once
// What the borderless, picture-backed windows share: their size from the
// design, the background picture, shaping by the key colour, labels placed
// from the design, and dragging by the surface.

#include "WindowDesigns.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

class QLabel;
class QMouseEvent;
class QPainter;
class QWidget;

QSize designSize(int widthTwips, int heightTwips);
QRect designRect(const Design::TwipsBox& box);

// The picture, or a null image when the file is missing or unreadable.
QImage loadBackground(const QString& path);
// Draws the picture; without one, a plain dark face so the window stays usable.
void paintBackground(QPainter& painter, QWidget* window, const QImage& picture);
// Cuts the window to the picture's non-key pixels; no picture: no shaping.
void shapeByPicture(QWidget* window, const QImage& picture);
void centreOnScreen(QWidget* window);

// A label with a transparent background; colour as &HBBGGRR.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text,
                  const Design::TwipsBox& box, quint32 color, const QString& family,
                  double pointSize, bool bold, bool italic = false);

// Dragging a borderless window by its surface with the left button alone
// (no other button held): the window system moves it when it can, else the
// window follows the pointer itself.
class SurfaceDrag
{
public:
    // Feed the window's mouse events; each answers whether it took the event.
    bool press(QWidget* window, QMouseEvent* event);
    bool move(QWidget* window, QMouseEvent* event);
    bool release(QMouseEvent* event);
    bool dragging() const { return m_manual; }

private:
    bool m_manual = false;
    bool m_armed = false;   // the left button went down on the surface
    QPoint m_grab;          // pointer offset from the window's corner at that press
};
