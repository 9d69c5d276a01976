#pragma once
// The five audio format buttons of soundshift's format strip. A click makes
// the button's settings tab current and marks the button; the WMA button
// first appends the engine's audio-only profiles to the WMA list again.

#include <QObject>
#include <QPointer>
#include <array>

class AudioSettingsTabs;
class GlossButton;
class IVideoEdit;
class QLabel;
class QWidget;

class AudioFormatButtons : public QObject
{
    Q_OBJECT
public:
    struct ButtonInfo
    {
        const char* name;
        const char* caption;
        int leftTwips;
        int widthTwips;
        int tab;
    };
    // In their order on the strip.
    static const std::array<ButtonInfo, 5>& buttons();

    // Makes the buttons and "Output file Type:" inside `strip`.
    AudioFormatButtons(QWidget* strip, AudioSettingsTabs* tabs, IVideoEdit* engine,
                       QObject* parent = nullptr);

    GlossButton* GlossButton11 = nullptr;   // MP3
    GlossButton* GlossButton13 = nullptr;   // WMA
    GlossButton* GlossButton1 = nullptr;    // WAV
    GlossButton* GlossButton14 = nullptr;   // AMR
    GlossButton* GlossButton17 = nullptr;   // M4A
    QLabel* Label67 = nullptr;
    GlossButton* button(int index) const { return m_buttons[size_t(index)]; }

    void GlossButton11_Click();
    void GlossButton13_Click();
    void GlossButton1_Click();
    void GlossButton14_Click();
    void GlossButton17_Click();
    // Every format button back to the plain gloss.
    void frms();

private:
    void choose(int index);

    QPointer<AudioSettingsTabs> m_tabs;
    QPointer<IVideoEdit> m_engine;
    std::array<GlossButton*, 5> m_buttons{};
};
