/*
 * Qt widgets that stand in for a themed control pack. Each one forwards Qt's own signals to a
 * Click or Change signal and keeps its look in fields, and every setter for those fields asks for
 * a repaint. Colour numbers are turned into QColor by oleColor only when painting. VkBar and
 * VkHScroll keep double ranges, and the scroll bar maps its range onto Qt's integer range at four
 * decimals.
 */
#include "ControlPack.h"

#include "Utilities.h"
#include "controls/OleColor.h"

#include <QPainter>
#include <QStyleOptionFrame>

#include <cmath>

VkCommand::VkCommand(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    connect(this, &QPushButton::clicked, this, &VkCommand::Click);
}

VkFrame::VkFrame(const QString& title, QWidget* parent) : QFrame(parent), m_title(title) {}

void VkFrame::setShowTitle(bool value)
{
    m_showTitle = value;
    update();
}

void VkFrame::setBorderColor(quint32 color)
{
    // Only the low 24 colour bits are kept; any higher byte is dropped.
    m_borderColor = color & 0xFFFFFF;
    update();
}

void VkFrame::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void VkFrame::setTitleColor(quint32 color)
{
    m_titleColor = color & 0xFFFFFF;
    update();
}

void VkFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(oleColor(m_borderColor));
    // Shrinking by one pixel keeps the right and bottom lines inside the widget, because
    // drawRect's outline reaches one pixel past the rect.
    QRect box = rect().adjusted(0, 0, -1, -1);
    if (m_showTitle && !m_title.isEmpty()) {
        const int h = fontMetrics().height();
        // The border's top edge runs through the middle of the title line (y 8 for a 16-pixel
        // font), so the title sits across it.
        box.setTop(h / 2);
        p.drawRect(box);
        // The title box starts 8 pixels in and is 6 pixels wider than the text. Filling it with
        // the window colour erases the border behind the title.
        const QRect titleRect(8, 0, fontMetrics().horizontalAdvance(m_title) + 6, h);
        p.fillRect(titleRect, palette().window());
        p.setPen(m_titleColor ? oleColor(*m_titleColor) : palette().color(QPalette::WindowText));
        p.drawText(titleRect, Qt::AlignCenter, m_title);
    } else {
        p.drawRect(box);
    }
}

VkCheck::VkCheck(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    // clicked comes from the user only, never from setChecked.
    connect(this, &QCheckBox::clicked, this, &VkCheck::Click);
}

VkOptionButton::VkOptionButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent)
{
    connect(this, &QRadioButton::clicked, this, &VkOptionButton::Click);
}

VkBar::VkBar(QWidget* parent) : QWidget(parent) {}

void VkBar::setMin(double value)
{
    m_min = value;
    update();
}

void VkBar::setMax(double value)
{
    m_max = value;
    update();
}

void VkBar::setValue(double value)
{
    // Setting the same value again raises no Change.
    if (value == m_value)
        return;
    m_value = value;
    update();
    emit Change();
}

void VkBar::setColors(quint32 border, quint32 left, quint32 right, quint32 text)
{
    m_border = border;
    m_left = left;
    m_right = right;
    m_textColor = text;
    update();
}

void VkBar::setText(const QString& text)
{
    m_text = text;
    update();
}

void VkBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(rect(), oleColor(m_border));
    p.fillRect(inner, QColor(24, 24, 28));
    const double span = m_max - m_min;
    // An empty or inverted range draws no fill. With min 0, max 100, value 25 and an inner width
    // of 198, the fill is floor(49.5) = 49 pixels.
    const double ratio = span > 0 ? qBound(0.0, (m_value - m_min) / span, 1.0) : 0.0;
    const int filled = int(std::floor(inner.width() * ratio));
    if (filled > 0) {
        // Gradient from the left colour to the right colour.
        QLinearGradient g(inner.topLeft(), inner.topRight());
        g.setColorAt(0, oleColor(m_left));
        g.setColorAt(1, oleColor(m_right));
        p.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), g);
    }
    if (!m_text.isEmpty()) {
        p.setPen(oleColor(m_textColor));
        p.drawText(inner, Qt::AlignCenter, m_text);
    }
}

VkTextBox::VkTextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    // textChanged comes for the user's typing and for code alike.
    connect(this, &QLineEdit::textChanged, this, &VkTextBox::Change);
}

void VkTextBox::setText(double value)
{
    // textChanged then raises Change, just as it does for typed text.
    QLineEdit::setText(ShortNumber(value));
}

void VkTextBox::setBorderColor(quint32 color)
{
    const QColor c = oleColor(color);
    // The stylesheet replaces the box's border with a one-pixel line in that colour.
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; padding: 1px 3px; }").arg(c.name()));
}

VkHScroll::VkHScroll(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
{
    // Applied at once, so the default 0 to 100 becomes 0 to 1,000,000 steps.
    applyRange();
    // actionTriggered and sliderMoved come from the user only.
    connect(this, &QScrollBar::sliderMoved, this, [this] { emit Change(); });
    // actionTriggered fires before the new value is set, so Change is queued to run after it.
    // SliderMove is skipped because sliderMoved already reports it.
    connect(this, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            QMetaObject::invokeMethod(this, &VkHScroll::Change, Qt::QueuedConnection);
    });
}

double VkHScroll::Value() const
{
    // Steps back to a value: step 12345 with min 2 gives 3.2345.
    return m_min + double(value()) / Scale;
}

void VkHScroll::setMin(double value)
{
    m_min = value;
    applyRange();
}

void VkHScroll::setMax(double value)
{
    m_max = value;
    applyRange();
}

void VkHScroll::setValue(double v)
{
    // Rounded to the nearest step: 3.23456 with min 2 gives 12346. QScrollBar then holds it within
    // the range.
    QScrollBar::setValue(int(std::llround((v - m_min) * Scale)));
}

void VkHScroll::applyRange()
{
    const double span = std::max(0.0, m_max - m_min);
    // Capped at the largest int, so spans above about 214748 still fit. A max below min gives the
    // range 0 to 0.
    const double capped = std::min(span * Scale, 2147483647.0);
    setRange(0, int(capped));
}
