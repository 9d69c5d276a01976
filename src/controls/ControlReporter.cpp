#include "ControlReporter.h"

#include <QApplication>
#include <QMessageBox>

#include <syslog.h>

namespace {

class DefaultReporter : public ControlReporter
{
public:
    void logError(const QString& entry) override
    {
        const QByteArray text = entry.toUtf8();
        syslog(LOG_USER | LOG_ERR, "%s", text.constData());
    }

    void showWarning(const QString& title, const QString& text) override
    {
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
