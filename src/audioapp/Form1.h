#pragma once
// soundshift's main window: the shared converter window with soundshift's
// differences (mode label, Split, its help page and About box, the add
// rules) and, in place of the video formats, the five audio format
// buttons, the audio settings tabs and the audio run.

#include "convert/FrmVMain.h"

class AudioFormatButtons;
class AudioRun;
class AudioSettingsTabs;
class QLabel;

class Form1 : public FrmVMain
{
    Q_OBJECT
public:
    explicit Form1(IVideoEdit* engine, QWidget* parent = nullptr);
    ~Form1() override;

    // The input mode's caption and Add Files filter.
    void FilterVideo();
    void FilterAudio();

    QLabel* lblConv = nullptr;
    AudioSettingsTabs* SSTab1 = nullptr;
    AudioFormatButtons* formats = nullptr;
    AudioRun* run = nullptr;

private:
    void loadAudio();
};

// soundshift's differences from splicer's converter window.
ConverterVariant soundshiftWindow();
