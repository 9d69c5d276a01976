/*
 * Keeps the range slider's values and turns them into thumb positions. Each value setter clamps
 * its input and calls LayoutThumbs, which clamps again, rounds when UnitsOnly is set, recomputes
 * the track width and units per pixel, places both thumbs and calls onLayout. The setter then
 * raises Change (skipped while ByUserOnly is set) and a property notification. Dragging runs
 * press, then move, then release: press records where the pointer grabbed the thumb, move turns
 * pixel offsets into values and raises Scroll, and release raises Change. Every callback is
 * optional and is tested before it is called.
 */
#include "RangeModel.h"

#include <cmath>

void RangeModel::notify(const QString& name)
{
    if (onPropertyChanged)
        onPropertyChanged(name);
}

void RangeModel::change()
{
    if (onChange)
        onChange(m_lower, m_upper);
}

// Stores the new size and lays the thumbs out again, so the widget sees the new places through
// onLayout.
void RangeModel::setInnerSize(int width, int height)
{
    m_innerWidth = width;
    m_innerHeight = height;
    LayoutThumbs();
}

void RangeModel::LayoutThumbs()
{
    // Keeps both values inside min..max, which also covers values set by loadStored. The order of
    // lower and upper is not enforced here.
    m_lower = MaxSingle(m_min, MinSingle(m_max, m_lower));
    m_upper = MaxSingle(m_min, MinSingle(m_max, m_upper));
    if (m_unitsOnly) {
        // Halves away from zero.
        m_lower = std::round(m_lower);
        m_upper = std::round(m_upper);
    }
    // Example: an inner width of 40 gives a 25 pixel track, and a span of 100 then gives 4 units
    // per pixel. Upper 75 sits at 75 / 100 * 25 = 18.75 pixels, and lower 25 sits at 6.25.
    m_trackWidth = float(m_innerWidth - ThumbSize);
    m_valueSpan = m_max - m_min;
    // A track of no width would divide by zero: no units per pixel then.
    m_unitsPerPixel = m_trackWidth != 0 ? m_valueSpan / m_trackWidth : 0.0f;
    if (m_max != m_min) {
        // A move to a place that is not a number fails and is ignored.
        const float upper = (m_upper - m_min) / m_valueSpan * m_trackWidth;
        const float lower = (m_lower - m_min) / m_valueSpan * m_trackWidth;
        if (std::isfinite(upper))
            m_upperLeft = upper;
        if (std::isfinite(lower))
            m_lowerLeft = lower;
    } else {
        // With no span, no value can be placed, so the thumbs sit at the two ends of the track.
        m_upperLeft = m_trackWidth;
        m_lowerLeft = 0;
    }
    if (onLayout)
        onLayout();
}

void RangeModel::setLowerValue(float v)
{
    // An equal value raises no events at all.
    if (v == m_lower)
        return;
    // The value is clamped to the bounds and then held at or below upper. Example: bounds 0..100,
    // upper 75 and v 90 give 75.
    m_lower = MinSingle(m_upper, MaxSingle(m_min, MinSingle(m_max, v)));
    LayoutThumbs();
    if (!m_byUserOnly)
        change();
    notify("LowerValue");
}

void RangeModel::setUpperValue(float v)
{
    if (v == m_upper)
        return;
    // The value is clamped to the bounds and then held at or above lower.
    m_upper = MaxSingle(MaxSingle(m_min, MinSingle(m_max, v)), m_lower);
    LayoutThumbs();
    if (!m_byUserOnly)
        change();
    notify("UpperValue");
}

void RangeModel::setMaxValue(float v)
{
    if (v == m_max)
        return;
    const float lower = m_lower;
    const float upper = m_upper;
    // Max is never let below min. Change is raised only when the layout's clamp moved a value.
    // Example: max 100 becomes 50 while upper is 75, so upper is clamped to 50 and Change fires.
    m_max = MaxSingle(v, m_min);
    LayoutThumbs();
    notify("MaxValue");
    if (!m_byUserOnly && (lower != m_lower || upper != m_upper))
        change();
}

void RangeModel::setMinValue(float v)
{
    if (v == m_min)
        return;
    const float lower = m_lower;
    const float upper = m_upper;
    // Min is never let above max, so a span that was not negative stays that way.
    m_min = MinSingle(m_max, v);
    LayoutThumbs();
    notify("MinValue");
    if (!m_byUserOnly && (lower != m_lower || upper != m_upper))
        change();
}

void RangeModel::setUnitsOnly(bool b)
{
    m_unitsOnly = b;
    notify("UnitsOnly");
    // Change is raised even when rounding moved neither value.
    LayoutThumbs();
    if (!m_byUserOnly)
        change();
}

void RangeModel::setByUserOnly(bool b)
{
    m_byUserOnly = b;
    notify("ByUserOnly");
}

void RangeModel::setLowerLocked(bool b)
{
    m_lowerLocked = b;
    notify("LowerLocked");
    if (onLayout)
        onLayout();
}

void RangeModel::setUpperLocked(bool b)
{
    m_upperLocked = b;
    notify("UpperLocked");
    if (onLayout)
        onLayout();
}

void RangeModel::loadStored(float min, float max, float lower, float upper, bool unitsOnly,
                            bool byUserOnly, bool lowerLocked, bool upperLocked)
{
    m_min = min;
    m_max = max;
    m_lower = lower;
    m_upper = upper;
    m_unitsOnly = unitsOnly;
    m_byUserOnly = byUserOnly;
    m_lowerLocked = lowerLocked;
    m_upperLocked = upperLocked;
}

// Example: a width of 40 pixels leaves a 25 pixel track, so bounds 0..100 give 4 units per pixel.
float RangeModel::Resolution(double widthPixels) const
{
    if (m_unitsOnly)
        return 1.0f;
    const double track = widthPixels - ThumbSize;
    if (track == 0)
        return 0.0f;
    return float((double(m_max) - m_min) / track);
}

void RangeModel::press(Thumb thumb, float x)
{
    // A locked thumb never starts a drag, so a later move on it does nothing.
    if (thumb == Lower ? m_lowerLocked : m_upperLocked)
        return;
    m_dragging = true;
    m_grabX = x;
    // The layout call lets the widget repaint the thumbs in their pressed look.
    if (onLayout)
        onLayout();
}

void RangeModel::move(Thumb thumb, float x)
{
    if (!m_dragging)
        return;
    if (thumb == Lower) {
        // The new left is the thumb's current left plus the pointer's travel since the grab, held
        // to the track. Example: left 6.25, grab 7 and x 11 give 10.25, so lower becomes 4 * 10.25
        // = 41.
        float left = MaxSingle(0, MinSingle(m_lowerLeft + x - m_grabX, m_trackWidth));
        // A locked upper thumb stops the lower one at its place. An unlocked one is pushed ahead
        // instead.
        if (m_upperLocked)
            left = MinSingle(left, m_upperLeft);
        else
            m_upper = MaxSingle(m_upper, m_unitsPerPixel * left + m_min);
        m_lower = m_unitsPerPixel * left + m_min;
        LayoutThumbs();
        // Scroll fires on every move whatever ByUserOnly says. Change waits for release.
        if (onScroll)
            onScroll(m_lower, m_upper);
        notify("LowerValue");
    } else {
        float left = MaxSingle(0, MinSingle(m_upperLeft + x - m_grabX, m_trackWidth));
        // This mirrors the lower branch: a locked lower thumb stops the upper one, and an unlocked
        // one is pushed back.
        if (m_lowerLocked)
            left = MaxSingle(left, m_lowerLeft);
        else
            m_lower = MinSingle(m_lower, m_unitsPerPixel * left + m_min);
        m_upper = m_unitsPerPixel * left + m_min;
        LayoutThumbs();
        if (onScroll)
            onScroll(m_lower, m_upper);
        notify("UpperValue");
    }
}

void RangeModel::release(Thumb thumb)
{
    // Change is raised here even while ByUserOnly is set, so the end of a drag always reaches the
    // Change handler.
    m_dragging = false;
    LayoutThumbs();
    change();
    notify(thumb == Lower ? "LowerValue" : "UpperValue");
}
