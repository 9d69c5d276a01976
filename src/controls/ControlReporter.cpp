/*
 * Routes control failure reports through one process-wide pointer. controlReporter returns the
 * installed reporter or, when none is installed, a default that writes to syslog and shows a
 * QMessageBox. Picture-loading failures go through it as event-log entries.
 */
#include "ControlReporter.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>

#include <syslog.h>

namespace {

class DefaultReporter : public ControlReporter
{
public:
    void logError(const QString& entry) override
    {
        const QByteArray text = entry.toUtf8();
        // The entry is passed as a "%s" argument, so any % in its text is printed rather than read
        // as a format directive.
        syslog(LOG_USER | LOG_ERR, "%s", text.constData());
    }

    void showWarning(const QString& title, const QString& text) override
    {
        // A warning box needs a QApplication, so without one the warning is dropped.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
    }
};

DefaultReporter g_default;
ControlReporter* g_reporter = nullptr;

} // namespace

ControlReporter& controlReporter()
{
    return g_reporter ? *g_reporter : g_default;
}

void setControlReporter(ControlReporter* reporter)
{
    g_reporter = reporter;
}

void reportPictureFailure(const QString& path)
{
    // A file that exists but does not decode gets a different entry from one that is missing.
    controlReporter().logError(QFileInfo::exists(path)
                                   ? QStringLiteral("Picture could not be read: %1").arg(path)
                                   : QStringLiteral("File not found: %1").arg(path));
}

QImage loadPicture(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        reportPictureFailure(path);
    return image;
}
