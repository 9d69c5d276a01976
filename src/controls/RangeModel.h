#pragma once
// The value model of the two-thumb range slider: values, bounds, locks,
// rounding, thumb layout and dragging, apart from any widget. Values are
// single precision. Change, Scroll and the property notifications are
// raised synchronously through the callbacks; a callback may write the
// model again (re-entry).

#include <QString>

#include <functional>

class RangeModel
{
public:
    enum Thumb { Lower, Upper };
    static constexpr int ThumbSize = 15;

    std::function<void(float lower, float upper)> onChange;
    std::function<void(float lower, float upper)> onScroll;
    std::function<void(const QString& name)> onPropertyChanged;
    // Called after every layout (the widget moves its thumbs and bar).
    std::function<void()> onLayout;

    // New-instance values: 0..100, 25..75.
    RangeModel() = default;

    float LowerValue() const { return m_lower; }
    float UpperValue() const { return m_upper; }
    float MinValue() const { return m_min; }
    float MaxValue() const { return m_max; }
    bool UnitsOnly() const { return m_unitsOnly; }
    bool ByUserOnly() const { return m_byUserOnly; }
    bool LowerLocked() const { return m_lowerLocked; }
    bool UpperLocked() const { return m_upperLocked; }

    void setLowerValue(float v);
    void setUpperValue(float v);
    void setMaxValue(float v);
    void setMinValue(float v);
    void setUnitsOnly(bool b);
    void setByUserOnly(bool b);
    void setLowerLocked(bool b);
    void setUpperLocked(bool b);

    // Stored values taken as they are: no clamping, no events, no layout.
    void loadStored(float min, float max, float lower, float upper, bool unitsOnly,
                    bool byUserOnly, bool lowerLocked, bool upperLocked);

    // 1 with UnitsOnly, else (Max - Min) / (widthPixels - 15); 0 when that
    // width leaves no track.
    float Resolution(double widthPixels) const;

    // Layout for the drawing surface's inner size in pixels.
    void setInnerSize(int width, int height);
    void LayoutThumbs();
    float TrackWidth() const { return m_trackWidth; }
    float UnitsPerPixel() const { return m_unitsPerPixel; }
    // Thumb places (left in pixels; top is 0 for the upper thumb and
    // inner height - 15 for the lower one).
    float lowerLeft() const { return m_lowerLeft; }
    float upperLeft() const { return m_upperLeft; }
    // The bar: left, top, width (may be negative for stored values with
    // Lower above Upper), height.
    float barLeft() const { return m_lowerLeft + 7; }
    float barTop() const { return ThumbSize + 4; }
    float barWidth() const { return m_upperLeft - m_lowerLeft; }
    float barHeight() const { return float(m_innerHeight - 2 * ThumbSize - 8); }

    // Dragging; x is the pointer's x inside the thumb, in pixels.
    void press(Thumb thumb, float x);
    void move(Thumb thumb, float x);
    void release(Thumb thumb);
    bool Dragging() const { return m_dragging; }

private:
    void notify(const QString& name);
    void change();

    float m_min = 0, m_max = 100, m_lower = 25, m_upper = 75;
    bool m_unitsOnly = false, m_byUserOnly = false;
    bool m_lowerLocked = false, m_upperLocked = false;
    int m_innerWidth = 40, m_innerHeight = 40;
    float m_trackWidth = 25, m_valueSpan = 100, m_unitsPerPixel = 4;
    float m_lowerLeft = 0, m_upperLeft = 0;
    float m_grabX = 0;
    bool m_dragging = false;
};

// The model's helpers: a when a > b, else b; b when a >= b, else a.
inline float MaxSingle(float a, float b) { return a > b ? a : b; }
inline float MinSingle(float a, float b) { return a >= b ? b : a; }
