#pragma once
// RangeTool: the two-thumb range slider. The upper thumb runs along the top,
// the lower thumb along the bottom; a bar in `Color` joins their centres
// inside a framed track. Values, clamping, locks, rounding and dragging live
// in RangeModel; this widget shows them and feeds it the pointer.
//
// Make it from a design (stored properties, keys are the property names,
// matched without regard to case):
//     auto* sld = RangeTool::fromDesign(this, "sld", {{"LowerValue", 0},
//         {"UpperValue", 100}, {"Color", 0x4B84ED}, {"BorderStyle", 2}});
// An invalid BorderStyle is run-time error 380: the setter and
// ReadProperties answer false and fill the ControlError; nothing throws.

#include "ControlError.h"
#include "RangeModel.h"

#include <QVariantMap>
#include <QWidget>

class RangeThumb;

class RangeTool : public QWidget
{
    Q_OBJECT
public:
    explicit RangeTool(QWidget* parent = nullptr, const QString& name = QString());
    ~RangeTool() override;

    // Constructor + ReadProperties; a design with an invalid BorderStyle
    // gives nullptr (error filled when given).
    static RangeTool* fromDesign(QWidget* parent, const QString& name, const QVariantMap& design,
                                 ControlError* error = nullptr);

    void InitProperties();
    bool ReadProperties(const QVariantMap& design, ControlError* error = nullptr);
    QVariantMap WriteProperties() const;

    int BorderStyle() const { return m_borderStyle; }
    bool setBorderStyle(int value, ControlError* error = nullptr);
    bool ByUserOnly() const { return m_model.ByUserOnly(); }
    void setByUserOnly(bool value) { m_model.setByUserOnly(value); }
    // The bar's current fill colour: &H808080 while disabled.
    quint32 Color() const;
    void setColor(quint32 color);
    bool Enabled() const { return isEnabled(); }
    // Hides QWidget::setEnabled: also recolours the bar and the thumbs.
    void setEnabled(bool value);
    bool LowerLocked() const { return m_model.LowerLocked(); }
    void setLowerLocked(bool value) { m_model.setLowerLocked(value); }
    float LowerValue() const { return m_model.LowerValue(); }
    void setLowerValue(float value) { m_model.setLowerValue(value); }
    bool LowerVisible() const { return m_lowerVisible; }
    void setLowerVisible(bool value);
    float MaxValue() const { return m_model.MaxValue(); }
    void setMaxValue(float value) { m_model.setMaxValue(value); }
    float MinValue() const { return m_model.MinValue(); }
    void setMinValue(float value) { m_model.setMinValue(value); }
    float Resolution() const;
    void setResolution(float) {}
    bool UnitsOnly() const { return m_model.UnitsOnly(); }
    void setUnitsOnly(bool value) { m_model.setUnitsOnly(value); }
    bool UpperLocked() const { return m_model.UpperLocked(); }
    void setUpperLocked(bool value) { m_model.setUpperLocked(value); }
    float UpperValue() const { return m_model.UpperValue(); }
    void setUpperValue(float value) { m_model.setUpperValue(value); }
    bool UpperVisible() const { return m_upperVisible; }
    void setUpperVisible(bool value);

    // Constituent parts, for the windows' tests and the gallery.
    RangeModel& model() { return m_model; }
    QWidget* picLower() const;
    QWidget* picUpper() const;
    QRect shpFill() const;   // the bar as drawn
    QRect EdgeRect() const;  // left, top, right, bottom as a QRect(l, t, r - l, b - t)

signals:
    void Change(float LowerValue, float UpperValue);
    void Scroll(float LowerValue, float UpperValue);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class RangeThumb;
    void placeParts();
    void updateThumbCursors();

    RangeModel m_model;
    RangeThumb* m_lowerThumb = nullptr;
    RangeThumb* m_upperThumb = nullptr;
    int m_borderStyle = 2;
    quint32 m_color = 0xFF;
    bool m_lowerVisible = true;
    bool m_upperVisible = true;
};
