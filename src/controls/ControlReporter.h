#pragma once
// Where the controls report their own failures: an error entry in the
// application event log (syslog by default) and a warning box (QMessageBox
// by default). Tests install their own reporter to record both.

#include <QString>

class ControlReporter
{
public:
    virtual ~ControlReporter() = default;
    // One error entry in the application event log.
    virtual void logError(const QString& entry) = 0;
    // A warning box with an exclamation icon and an OK button.
    virtual void showWarning(const QString& title, const QString& text) = 0;
};

// The reporter in use; the default one unless another was installed.
ControlReporter& controlReporter();

// Installs a reporter (not owned); nullptr puts the default back.
void setControlReporter(ControlReporter* reporter);
