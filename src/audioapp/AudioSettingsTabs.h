#pragma once
// The five audio settings tabs (11 MP3, 12 WAV, 13 WMA, 14 AMR, 15 M4A):
// one titled frame each, with the lists and options of its format. Only the
// format buttons change the tab; the tab headers are never shown.

#include "audioapp/AudioFormats.h"

#include <QWidget>
#include <array>

class EngineCollection;
class QComboBox;
class QLabel;
class VkFrame;
class VkOptionButton;

class AudioSettingsTabs : public QWidget
{
    Q_OBJECT
public:
    explicit AudioSettingsTabs(QWidget* parent = nullptr);

    // The current tab, 11..15 (13 until a format button says otherwise).
    int Tab() const { return m_tab; }
    void setTab(int tab);
    // The frame of a tab (vkFrame13, vkFrame11, vkFrame14, vkFrame15, vkFrame16).
    VkFrame* frame(int tab) const;

    // The WMA button's list step: every audio-only profile of the engine is
    // appended once more (the list is not emptied), then the second entry
    // is selected (the only one when there is just one).
    void appendWmaProfiles(const EngineCollection& profiles);

    // What the run reads: the combo texts and the selected WMA profile.
    audio::SettingsTexts texts() const;

    // WAV options.
    void vkOptionButton1_Click();   // Mono
    void vkOptionButton2_Click();   // Stereo
    void vkOptionButton3_Click();   // 8 bit
    void vkOptionButton4_Click();   // 16 bit

    // MP3
    VkFrame* vkFrame13 = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    // WAV
    VkFrame* vkFrame11 = nullptr;
    VkOptionButton* vkOptionButton1 = nullptr;
    VkOptionButton* vkOptionButton2 = nullptr;
    VkOptionButton* vkOptionButton3 = nullptr;
    VkOptionButton* vkOptionButton4 = nullptr;
    QComboBox* Combo3 = nullptr;     // hidden: channels
    QComboBox* Combo4 = nullptr;
    QComboBox* Combo5 = nullptr;     // hidden: bytes per sample
    // WMA
    VkFrame* vkFrame14 = nullptr;
    QComboBox* Combowma = nullptr;
    // AMR
    VkFrame* vkFrame15 = nullptr;
    // M4A
    VkFrame* vkFrame16 = nullptr;
    QComboBox* Combo6 = nullptr;
    QComboBox* Combo7 = nullptr;
    QComboBox* Combo8 = nullptr;

signals:
    void tabChanged(int tab);

private:
    std::array<QWidget*, 5> m_pages{};
    int m_tab = audio::TabWma;
};
