#pragma once
// Test double of the control reporter: records the event-log entries and
// the warning boxes ("title|text"). It installs itself while it lives.

#include "controls/ControlReporter.h"

#include <QStringList>

class RecordingReporter : public ControlReporter
{
public:
    RecordingReporter() { setControlReporter(this); }
    ~RecordingReporter() override { setControlReporter(nullptr); }
    RecordingReporter(const RecordingReporter&) = delete;
    RecordingReporter& operator=(const RecordingReporter&) = delete;

    void logError(const QString& entry) override { entries << entry; }
    void showWarning(const QString& title, const QString& text) override { boxes << title + "|" + text; }

    QStringList entries;
    QStringList boxes;
};
