#pragma once
// Stand-ins for the themed control pack the windows were designed with:
// Qt's own widgets carrying the members and events the windows use.
//   VkCommand      push button: Enabled, Click
//   VkFrame        group frame: Enabled (disables every child), ShowTitle, BorderColor,
//                  its title's own colour
//   VkCheck        check box: Value (1 ticked), Click after the user toggles it
//   VkOptionButton option button: Click when the user picks it
//   VkBar          progress bar with double Min, Max, Value; Change on every
//                  value change, also when code sets it
//   VkTextBox      one-line text box: Text, Change on every change, also by code
//   VkHScroll      horizontal bar with values of four decimals; Change when the
//                  user moves it

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>

#include <optional>

class QLabel;

class VkCommand : public QPushButton
{
    Q_OBJECT
public:
    explicit VkCommand(const QString& caption = QString(), QWidget* parent = nullptr);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool value) { QPushButton::setEnabled(value); }
signals:
    void Click();
};

class VkFrame : public QFrame
{
    Q_OBJECT
public:
    explicit VkFrame(const QString& title = QString(), QWidget* parent = nullptr);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool value) { QFrame::setEnabled(value); }
    bool ShowTitle() const { return m_showTitle; }
    void setShowTitle(bool value);
    quint32 BorderColor() const { return m_borderColor; }
    void setBorderColor(quint32 color);
    QString Title() const { return m_title; }
    void setTitle(const QString& title);
    // The title's own colour (&HBBGGRR); unset, the title takes the frame's
    // text colour, as its contents do.
    void setTitleColor(quint32 color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    bool m_showTitle = true;
    std::optional<quint32> m_titleColor;
    quint32 m_borderColor = 0x808080;
};

class VkCheck : public QCheckBox
{
    Q_OBJECT
public:
    explicit VkCheck(const QString& caption = QString(), QWidget* parent = nullptr);
    int Value() const { return isChecked() ? 1 : 0; }
    void setValue(int value) { setChecked(value == 1); }
signals:
    void Click();
};

class VkOptionButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit VkOptionButton(const QString& caption = QString(), QWidget* parent = nullptr);
signals:
    void Click();
};

class VkBar : public QWidget
{
    Q_OBJECT
public:
    explicit VkBar(QWidget* parent = nullptr);
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    double Value() const { return m_value; }
    void setMin(double value);
    void setMax(double value);
    // Every change of the value raises Change, whoever sets it.
    void setValue(double value);
    // Looks.
    void setColors(quint32 border, quint32 left, quint32 right, quint32 text);
    // Text drawn over the bar ("" for none).
    void setText(const QString& text);
signals:
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_min = 0;
    double m_max = 100;
    double m_value = 0;
    quint32 m_border = 0xC0C0C0;
    quint32 m_left = 0xC0C0C0;
    quint32 m_right = 0x404040;
    quint32 m_textColor = 0x4B84ED;
    QString m_text;
};

class VkTextBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit VkTextBox(const QString& text = QString(), QWidget* parent = nullptr);
    QString Text() const { return text(); }
    void setText(const QString& value) { QLineEdit::setText(value); }
    // A number set into the box becomes its text.
    void setText(double value);
    void setBorderColor(quint32 color);
signals:
    void Change();
};

class VkHScroll : public QScrollBar
{
    Q_OBJECT
public:
    explicit VkHScroll(QWidget* parent = nullptr);
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    double Value() const;
    void setMin(double value);
    void setMax(double value);
    void setValue(double value);
signals:
    void Change();

private:
    static constexpr double Scale = 10000.0;   // four decimals
    void applyRange();
    double m_min = 0;
    double m_max = 100;
};
