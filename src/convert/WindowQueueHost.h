#pragma once
// The conversion run's host for a window with the settings panel and the
// busy controls: settings from the panel, looks from the busy state,
// questions through the message service, folders through the desktop.

#include "convert/ConversionQueue.h"
#include "convert/SettingsStep.h"

#include <QPointer>
#include <functional>
#include <optional>

class BusyState;
class SettingsPanel;
class QWidget;

class WindowQueueHost : public QueueHost
{
public:
    WindowQueueHost(QWidget* window, SettingsPanel* panel, BusyState* busy,
                    std::function<QString()> outputFolder);

    QString outputFolder() const override;
    // The settings the job took when they were judged at Start (the panel's
    // as they are now before that): a header clicked or a value typed during
    // the job changes nothing of it.
    QString applySettings(IVideoEdit& engine) override;
    // Shows the marked format's tab.
    void showJobFormat() override;
    // Copies the panel's settings for the job and judges them.
    QString takeJobSettings(IVideoEdit& engine) override;
    void busyOnFirst() override;
    void busyOnSecond() override;
    void busyOffFirst() override;
    void busyOffSecond() override;
    void unlockControls() override;
    void hideBusyIndicators() override;
    void hideProgress() override;
    void progressChanged(double minimum, double maximum, double value) override;
    void message(const QString& text, Icon icon) override;
    bool ask(const QString& text, Icon icon, bool yesNo) override;
    void openFolder(const QString& path) override;

private:
    QPointer<QWidget> m_window;
    QPointer<SettingsPanel> m_panel;
    BusyState* m_busy;
    std::function<QString()> m_outputFolder;
    std::optional<settings::SettingsSnapshot> m_jobSettings;
};
