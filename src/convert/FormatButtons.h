#pragma once
// The sixteen format buttons of the output settings panel. A click makes the
// button's settings tab the format's tab (shown, and what Start converts
// to), picks its MPEG type, marks the button and, for MP4 and iPod, names
// the preset list.

#include <QObject>
#include <QPointer>
#include <array>

class GlossButton;
class QLabel;
class QWidget;
class SettingsPanel;

class QRect;

// One format button: the dark gloss face with a white caption, the plain
// mark colour, at `geometry` inside the strip. Its mark stays in sight when
// a run locks the strip.
GlossButton* makeFormatButton(QWidget* strip, const char* name, const char* caption,
                              const QRect& geometry);

class FormatButtons : public QObject
{
    Q_OBJECT
public:
    // Makes the buttons (and the "Output file Type:" label) inside `frame`.
    FormatButtons(QWidget* frame, SettingsPanel* panel, QObject* parent = nullptr);

    GlossButton* button(int index) const { return m_buttons[size_t(index)]; }
    GlossButton* button(const QString& name) const;
    QLabel* Label67 = nullptr;

    // The click of button `index` (into fmt::buttons()).
    void click(int index);
    // Clears every button's mark.
    void frms();
    // The marked button's index, -1 when none.
    int markedIndex() const;

signals:
    // After a button's own steps; the merge window adds its filter and extension here.
    void clicked(int index);

private:
    QPointer<SettingsPanel> m_panel;
    std::array<GlossButton*, 16> m_buttons{};
};
