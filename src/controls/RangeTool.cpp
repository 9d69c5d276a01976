/*
 * A Qt widget for the range slider. It owns a RangeModel and two RangeThumb child widgets. The
 * model's callbacks emit the widget's signals, and its layout callback runs placeParts, which
 * moves the thumbs to the model's positions. Pointer events on a thumb go to the model's press,
 * move and release. paintEvent builds a QImage from the background, the edge and the bar between
 * the thumbs. Design properties are read by ReadProperties and written back by WriteProperties
 * without their default values. The widget keeps itself at least 40 by 40 pixels.
 */
#include "RangeTool.h"
#include "DesignValues.h"

#include "OleColor.h"
#include "RangePaint.h"
#include "Twips.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

// One thumb: draws itself and hands the pointer to the model.
class RangeThumb : public QWidget
{
public:
    RangeThumb(RangeTool* tool, RangeModel::Thumb which)
        : QWidget(tool), m_tool(tool), m_which(which)
    {
        setFixedSize(RangeModel::ThumbSize, RangeModel::ThumbSize);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage image(RangeModel::ThumbSize, RangeModel::ThumbSize, QImage::Format_RGB32);
        const RangeModel& m = m_tool->m_model;
        const bool locked = m_which == RangeModel::Lower ? m.LowerLocked() : m.UpperLocked();
        RangePaint::Look look = RangePaint::Normal;
        // Dragging is one flag for both thumbs, so while it is set both unlocked thumbs paint
        // Pressed.
        if (!m_tool->isEnabled() || locked)
            look = RangePaint::Disabled;
        else if (m.Dragging())
            look = RangePaint::Pressed;
        RangePaint::paintThumb(image, m_which == RangeModel::Upper, look,
                               toOleColor(m_tool->palette().color(QPalette::Window)));
        QPainter(this).drawImage(0, 0, image);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the button that started the press is followed. Other presses are ignored until that
        // button is released.
        if (m_button != Qt::NoButton)
            return;
        m_button = event->button();
        // The button is recorded even when the model refuses a locked thumb. Its release still
        // reaches the model's release.
        m_tool->m_model.press(m_which, float(event->position().x()));
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_button == Qt::NoButton)
            return;
        m_tool->m_model.move(m_which, float(event->position().x()));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != m_button)
            return;
        m_button = Qt::NoButton;
        m_tool->m_model.release(m_which);
    }

private:
    RangeTool* m_tool;
    RangeModel::Thumb m_which;
    Qt::MouseButton m_button = Qt::NoButton;
};

namespace {


// The colour and border style used when a design leaves them out. The same values are left out
// when writing.
constexpr quint32 StoredColor = 0x8000000D;
constexpr int StoredBorderStyle = 4;

} // namespace

RangeTool::RangeTool(QWidget* parent, const QString& name)
    : QWidget(parent)
{
    setObjectName(name);
    setMinimumSize(40, 40);
    m_lowerThumb = new RangeThumb(this, RangeModel::Lower);
    m_upperThumb = new RangeThumb(this, RangeModel::Upper);
    // The widget's signals follow the model's events with the same values.
    m_model.onChange = [this](float lower, float upper) { emit Change(lower, upper); };
    m_model.onScroll = [this](float lower, float upper) { emit Scroll(lower, upper); };
    m_model.onPropertyChanged = [this](const QString& n) {
        // A lock change switches the thumb's pointer before the notification goes out.
        if (n == QLatin1String("LowerLocked") || n == QLatin1String("UpperLocked"))
            updateThumbCursors();
        emit PropertyChanged(n);
    };
    m_model.onLayout = [this] { placeParts(); };
    updateThumbCursors();
    // The widget is raised to the minimum size before the first layout. onLayout is already set,
    // so the thumbs are placed at once.
    resize(std::max(width(), 40), std::max(height(), 40));
    m_model.setInnerSize(width(), height());
}

RangeTool::~RangeTool()
{
    // Clearing the callbacks stops the model from calling into the widget once its destruction has
    // begun.
    m_model.onChange = nullptr;
    m_model.onScroll = nullptr;
    m_model.onPropertyChanged = nullptr;
    m_model.onLayout = nullptr;
}

RangeTool* RangeTool::fromDesign(QWidget* parent, const QString& name, const QVariantMap& design,
                                 ControlError* error)
{
    auto* tool = new RangeTool(parent, name);
    // ReadProperties fills error when it fails, and the half-read widget is not returned.
    if (!tool->ReadProperties(design, error)) {
        delete tool;
        return nullptr;
    }
    return tool;
}

void RangeTool::InitProperties()
{
    // New-instance values. The border style and colour here differ from the stored defaults used
    // by ReadProperties.
    m_model.loadStored(0, 100, 25, 75, false, false, false, false);
    m_borderStyle = 2;
    m_lowerVisible = m_upperVisible = true;
    m_lowerThumb->setVisible(true);
    m_upperThumb->setVisible(true);
    m_color = 0xFF;
    updateThumbCursors();
    m_model.LayoutThumbs();
    update();
}

bool RangeTool::ReadProperties(const QVariantMap& map, ControlError* error)
{
    const DesignValues d(map);
    const bool byUserOnly = d.boolean("ByUserOnly", false);
    const float min = d.single("MinValue", 0);
    const float max = d.single("MaxValue", 100);
    const float lower = d.single("LowerValue", 25);
    const float upper = d.single("UpperValue", 75);
    m_color = d.color("Color", StoredColor);
    // The values, bounds and ByUserOnly are in place before the visibility setters emit
    // PropertyChanged. UnitsOnly and the locks keep their previous values until the second load.
    m_model.loadStored(min, max, lower, upper, m_model.UnitsOnly(), byUserOnly,
                       m_model.LowerLocked(), m_model.UpperLocked());
    setLowerVisible(d.boolean("LowerVisible", true));
    setUpperVisible(d.boolean("UpperVisible", true));
    m_model.loadStored(min, max, lower, upper, d.boolean("UnitsOnly", false), byUserOnly,
                       d.boolean("LowerLocked", false), d.boolean("UpperLocked", false));
    const qint64 border = d.integer("BorderStyle", StoredBorderStyle);
    // The range test keeps an out-of-range qint64 from being narrowed to int. Any error already
    // set by setBorderStyle is kept.
    const bool ok = border >= 0 && border <= 4 && setBorderStyle(int(border), error);
    if (!ok && error && !error->isSet())
        *error = invalidPropertyValue(objectName());
    updateThumbCursors();
    // Stored values keep their order; the layout clamps them to the bounds.
    m_model.LayoutThumbs();
    update();
    // A false result leaves the other properties as they were read.
    return ok;
}

QVariantMap RangeTool::WriteProperties() const
{
    QVariantMap out;
    auto put = [&out](const char* key, const QVariant& value, const QVariant& def) {
        // Writing only non-default values means ReadProperties' defaults restore the rest on a
        // round trip.
        if (value != def)
            out.insert(QString::fromLatin1(key), value);
    };
    put("ByUserOnly", ByUserOnly(), false);
    put("MinValue", MinValue(), 0.0f);
    put("MaxValue", MaxValue(), 100.0f);
    put("LowerValue", LowerValue(), 25.0f);
    put("UpperValue", UpperValue(), 75.0f);
    put("Color", m_color, StoredColor);
    put("LowerVisible", m_lowerVisible, true);
    put("UpperVisible", m_upperVisible, true);
    put("UnitsOnly", UnitsOnly(), false);
    put("LowerLocked", LowerLocked(), false);
    put("UpperLocked", UpperLocked(), false);
    put("BorderStyle", m_borderStyle, StoredBorderStyle);
    return out;
}

bool RangeTool::setBorderStyle(int value, ControlError* error)
{
    if (value < 0 || value > 4) {
        if (error)
            *error = invalidPropertyValue(objectName());
        return false;
    }
    m_borderStyle = value;
    update();
    emit PropertyChanged("BorderStyle");
    return true;
}

quint32 RangeTool::Color() const
{
    // While disabled, the bar is painted grey. WriteProperties reads m_color directly, so the
    // stored colour is not affected.
    return isEnabled() ? m_color : 0x808080;
}

void RangeTool::setColor(quint32 color)
{
    m_color = color;
    update();
    emit PropertyChanged("Color");
}

void RangeTool::setEnabled(bool value)
{
    QWidget::setEnabled(value);
    emit PropertyChanged("Enabled");
    // The thumbs repaint because their Disabled look depends on the enabled state.
    m_lowerThumb->update();
    m_upperThumb->update();
    update();
}

void RangeTool::setLowerVisible(bool value)
{
    m_lowerVisible = value;
    // Visibility changes neither the layout nor the values.
    m_lowerThumb->setVisible(value);
    emit PropertyChanged("LowerVisible");
}

void RangeTool::setUpperVisible(bool value)
{
    m_upperVisible = value;
    m_upperThumb->setVisible(value);
    emit PropertyChanged("UpperVisible");
}

float RangeTool::Resolution() const
{
    // The design's width in twips counted back at 15 twips a pixel.
    return m_model.Resolution(pixelsToTwips(width()) / TwipsPerPixel);
}

QWidget* RangeTool::picLower() const
{
    return m_lowerThumb;
}

QWidget* RangeTool::picUpper() const
{
    return m_upperThumb;
}

QRect RangeTool::shpFill() const
{
    // The bar starts at the lower thumb's centre, 7 pixels in, and runs to the upper thumb's
    // centre. Its top is 15 + 4 = 19. A 40 pixel high widget gives a height of 40 - 30 - 8 = 2.
    const int left = roundEven(m_model.barLeft());
    const int w = roundEven(m_model.barWidth());
    const int top = roundEven(m_model.barTop());
    const int h = roundEven(m_model.barHeight());
    // Stored values with Lower above Upper give a negative width: draw the
    // bar between the two thumbs' centres all the same.
    return QRect(left, top, w, h).normalized();
}

QRect RangeTool::EdgeRect() const
{
    // Example: a 40 by 40 widget gives x 3, width 33, top 15 and height 10, which is the band
    // between the two thumb rows.
    const int right = width() - 4;
    const int bottom = height() - RangeModel::ThumbSize;
    return QRect(3, RangeModel::ThumbSize, right - 3, bottom - RangeModel::ThumbSize);
}

void RangeTool::placeParts()
{
    // The upper thumb sits on the top row and the lower thumb on the bottom row.
    m_upperThumb->move(roundEven(m_model.upperLeft()), 0);
    m_lowerThumb->move(roundEven(m_model.lowerLeft()), height() - RangeModel::ThumbSize);
    m_lowerThumb->update();
    m_upperThumb->update();
    update();
}

void RangeTool::updateThumbCursors()
{
    // An unlocked thumb shows a sideways-arrow pointer; a locked one the default.
    m_lowerThumb->setCursor(m_model.LowerLocked() ? Qt::ArrowCursor : Qt::SizeHorCursor);
    m_upperThumb->setCursor(m_model.UpperLocked() ? Qt::ArrowCursor : Qt::SizeHorCursor);
}

void RangeTool::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    const QRect e = EdgeRect();
    // While disabled, every border style except 0 is drawn etched.
    const int kind = isEnabled() ? m_borderStyle : (m_borderStyle == 0 ? 0 : int(RangePaint::EdgeEtched));
    // DrawEdge takes right and bottom as exclusive, so they are left plus width and top plus
    // height.
    RangePaint::DrawEdge(image, e.left(), e.top(), e.left() + e.width(), e.top() + e.height(), kind);
    const QRect bar = shpFill();
    // Thumbs at the same place give a bar of zero width, and no bar is filled.
    if (bar.width() > 0 && bar.height() > 0) {
        QPainter ip(&image);
        ip.fillRect(bar, oleColor(Color()));
    }
    QPainter(this).drawImage(0, 0, image);
}

void RangeTool::resizeEvent(QResizeEvent*)
{
    if (width() < 40 || height() < 40) {
        // The enlarging resize triggers another resizeEvent, and that one does the layout.
        // Returning here skips a layout at the undersized width.
        resize(std::max(width(), 40), std::max(height(), 40));
        return;
    }
    m_model.setInnerSize(width(), height());
}

void RangeTool::changeEvent(QEvent* event)
{
    // The thumbs repaint on a palette change because their background and edge colours come from
    // the palette.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        m_lowerThumb->update();
        m_upperThumb->update();
        update();
    }
    QWidget::changeEvent(event);
}
