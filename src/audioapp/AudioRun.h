#pragma once
// soundshift's run: the converter's queue, but each row puts only the sound
// of its file on the timeline and is exported in the chosen audio format.
// A failed export is reported and the run goes on with the next row; a row
// whose sound cannot be added stops the run until it is cancelled.

#include "audioapp/AudioFormats.h"
#include "convert/ConversionQueue.h"

#include <functional>

class AudioRun : public ConversionQueue
{
    Q_OBJECT
public:
    // settings: the current tab and the texts of the settings tabs, copied
    // and judged at Start; every row of the run uses that copy, so a change
    // in the window during the run changes nothing of it.
    struct Settings
    {
        int tab = audio::TabWma;
        audio::SettingsTexts texts;
    };
    using SettingsReader = std::function<Settings()>;

    AudioRun(IVideoEdit* engine, QueueRows* rows, QueueHost* host, SettingsReader settings,
             QObject* parent = nullptr);

    static QString closingQuestion();

protected:
    // Settings that cannot give an export are reported at Start, before
    // anything runs, instead of failing every row.
    bool readyToStart() override;
    Step startRow() override;

private:
    SettingsReader m_settings;
    Settings m_jobSettings;
};
