/*
 * Each PaintSurface call appends one Step with its kind, six geometry ints padded with zeros, its
 * colours and any text; nothing is drawn. Steps that use the pen or back colour store foreColor or
 * backColor as it is at the call, so a later colour change leaves earlier steps as they are.
 * stepsOf filters by kind, and describe turns a step into one readable line.
 */
#include "RecordingSurface.h"

void RecordingSurface::clear()
{
    m_steps.push_back({Clear, {}, {backColor()}, {}});
}

void RecordingSurface::gradientRect(int left, int top, int right, int bottom, int mode,
                                    quint32 colour1, quint32 colour2)
{
    m_steps.push_back({Gradient, {left, top, right, bottom, mode, 0}, {colour1, colour2}, {}});
}

void RecordingSurface::fourColourBlock(int left, int top, int width, int height, quint32 topLeft,
                                       quint32 topRight, quint32 bottomLeft, quint32 bottomRight)
{
    m_steps.push_back({FourColour, {left, top, width, height, 0, 0},
                       {topLeft, topRight, bottomLeft, bottomRight}, {}});
}

void RecordingSurface::roundRect(int left, int top, int right, int bottom, int ellipseWidth,
                                 int ellipseHeight)
{
    m_steps.push_back({RoundRect, {left, top, right, bottom, ellipseWidth, ellipseHeight},
                       {foreColor()}, {}});
}

void RecordingSurface::setPixel(int x, int y, quint32 colour)
{
    m_steps.push_back({Pixel, {x, y, 0, 0, 0, 0}, {colour}, {}});
}

void RecordingSurface::line(int x1, int y1, int x2, int y2, quint32 colour)
{
    m_steps.push_back({Line, {x1, y1, x2, y2, 0, 0}, {colour}, {}});
}

void RecordingSurface::text(int x, int y, const QString& text)
{
    m_steps.push_back({Text, {x, y, 0, 0, 0, 0}, {foreColor()}, text});
}

void RecordingSurface::image(int x, int y, const QImage& image, int constantAlpha)
{
    // Only the place, size and alpha are kept; pixels are not compared, and colours stay empty.
    m_steps.push_back({Image, {x, y, image.width(), image.height(), constantAlpha, 0}, {}, {}});
}

std::vector<RecordingSurface::Step> RecordingSurface::stepsOf(Kind kind) const
{
    std::vector<Step> out;
    for (const Step& s : m_steps)
        if (s.kind == kind)
            out.push_back(s);
    return out;
}

QString RecordingSurface::describe(const Step& step)
{
    // Indexed by step.kind, so this order must follow the Kind enum.
    static const char* names[] = {"clear", "gradient", "four-colour", "round-rect",
                                  "pixel", "line", "text", "image"};
    QString s = QString::fromLatin1(names[step.kind]);
    // All six values print, zeros included: a red pixel at 3,4 reads "pixel 3 4 0 0 0 0 #ff0000".
    for (int v : step.g)
        s += QLatin1Char(' ') + QString::number(v);
    for (quint32 c : step.colours)
        s += QStringLiteral(" #%1").arg(c, 6, 16, QLatin1Char('0'));
    // Text is appended, quoted, only when there is some.
    if (!step.text.isEmpty())
        s += QStringLiteral(" \"%1\"").arg(step.text);
    return s;
}
