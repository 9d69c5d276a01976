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

// An event-log entry for a picture file that could not be read ("File not
// found: PATH" or "Picture could not be read: PATH"); the caller goes on
// without the picture.
void reportPictureFailure(const QString& path);

class QImage;
// A picture file read whole; one that is missing or unreadable gives a null
// image and is reported.
QImage loadPicture(const QString& path);
