#pragma once
// What the borderless, picture-backed windows share: their size from the
// design, the background picture, shaping by the key colour, labels placed
// from the design, and dragging by the surface.

#include "WindowDesigns.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class GlossButton;
class IVideoEdit;
class QLabel;
class QMouseEvent;
class QPainter;

QSize designSize(int widthTwips, int heightTwips);
QRect designRect(const Design::TwipsBox& box);

// The picture, or a null image when the file is missing or unreadable
// (reported through the control reporter).
QImage loadBackground(const QString& path);
// A picture narrower or lower than its window, carried on to the window's
// size by repeating its last column and row (their key pixels included, so
// the shape's corners stay as they are); others come back as they are.
QImage coverWindow(const QImage& picture, const QSize& window);
// Draws the picture; without one, a plain dark face so the window stays usable.
void paintBackground(QPainter& painter, QWidget* window, const QImage& picture);
// Cuts the window to the picture's non-key pixels; no picture: no shaping.
void shapeByPicture(QWidget* window, const QImage& picture);
void centreOnScreen(QWidget* window);

// A label's caption colour (&HBBGGRR) while it can be used; locked with its
// frame, it greys like the gloss buttons' captions beside it.
void setCaptionColor(QLabel* label, quint32 color);

// A label with a transparent background; colour as &HBBGGRR.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text,
                  const Design::TwipsBox& box, quint32 color, const QString& family,
                  double pointSize, bool bold, bool italic = false);

// The design of the windows' large gloss buttons ("Add Files", "Help" ...).
QVariantMap largeButtonDesign(const QString& caption);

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

// A program's main window on that frame: paints its background picture,
// drags by its surface, and ends the program when it closes, after the
// engine's running render is cancelled.
class FramedWindow : public QWidget
{
    Q_OBJECT
public:
    // What ends the program when the window closes (QCoreApplication::exit
    // by default; tests record it instead).
    void setProgramEnd(std::function<void()> end) { m_programEnd = std::move(end); }
    // Cancels the running render (the engine removes its partial file) and
    // ends the program; once only.
    void Form_Unload();
    const QImage& picture() const { return m_picture; }

    void GlossButton4_Click();          // "-": minimise
    void GlossButton5_Click();          // "X": close
    GlossButton* GlossButton4 = nullptr;
    GlossButton* GlossButton5 = nullptr;

protected:
    // A top-level borderless window.
    explicit FramedWindow(QWidget* parent = nullptr);
    // The engine whose render a close cancels; none: nothing to cancel.
    virtual IVideoEdit* frameEngine() const = 0;
    // The frame's design: the window's name and the program's title, the
    // icon and background files, the fixed size, and the minimise and close
    // buttons at their places.
    void setupFrame(const QString& objectName, const QString& iconPath, const QSize& size,
                    const QString& backgroundPath);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Never refused: closing ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_programEnd;
    QImage m_picture;
    SurfaceDrag m_drag;
    bool m_unloading = false;
};
