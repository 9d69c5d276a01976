/*
 * Adapts a window, its settings panel and its busy state to the conversion queue's host interface.
 * Settings come from the panel's current values until takeJobSettings stores a snapshot; from then
 * on applySettings uses that snapshot. Busy, progress and unlock calls pass straight to the busy
 * state. Messages and questions open message boxes parented to the window. When the panel is gone,
 * the settings calls return empty strings and the format tab is not shown.
 */
#include "convert/WindowQueueHost.h"

#include "convert/BusyState.h"
#include "convert/SettingsPanel.h"
#include "shell/DesktopService.h"
#include "shell/MessageService.h"

namespace {

// None, and any value outside the switch, falls through to NoIcon.
MessageService::Icon boxIcon(QueueHost::Icon icon)
{
    switch (icon) {
    case QueueHost::Icon::Information: return MessageService::Information;
    case QueueHost::Icon::Warning: return MessageService::Warning;
    case QueueHost::Icon::Critical: return MessageService::Critical;
    case QueueHost::Icon::None: break;
    }
    return MessageService::NoIcon;
}

} // namespace

WindowQueueHost::WindowQueueHost(QWidget* window, SettingsPanel* panel, BusyState* busy,
                                 std::function<QString()> outputFolder)
    : m_window(window), m_panel(panel), m_busy(busy), m_outputFolder(std::move(outputFolder))
{
}

QString WindowQueueHost::outputFolder() const
{
    // Without a folder callback the folder is an empty string.
    return m_outputFolder ? m_outputFolder() : QString();
}

QString WindowQueueHost::applySettings(IVideoEdit& engine)
{
    if (!m_panel)
        return QString();
    // Before takeJobSettings there is no snapshot, so the panel's present values apply.
    if (!m_jobSettings)
        return m_panel->applyTo(engine);
    return settings::applySettings(*m_jobSettings, engine, m_panel->programFolder());
}

void WindowQueueHost::showJobFormat()
{
    if (m_panel)
        m_panel->showFormatTab();
}

QString WindowQueueHost::takeJobSettings(IVideoEdit& engine)
{
    if (!m_panel)
        return QString();
    // Replaces any earlier snapshot, and keeps it whatever the refusal check below returns.
    m_jobSettings = settings::SettingsSnapshot(*m_panel);
    return settings::refusal(*m_jobSettings, engine, m_panel->programFolder());
}

void WindowQueueHost::busyOnFirst() { m_busy->busyOnFirst(); }
void WindowQueueHost::busyOnSecond() { m_busy->busyOnSecond(); }
void WindowQueueHost::busyOffFirst() { m_busy->busyOffFirst(); }
void WindowQueueHost::busyOffSecond() { m_busy->busyOffSecond(); }
void WindowQueueHost::unlockControls() { m_busy->unbasy(); }
void WindowQueueHost::hideBusyIndicators() { m_busy->hideBusyIndicators(); }
void WindowQueueHost::hideProgress() { m_busy->hideProgress(); }

void WindowQueueHost::progressChanged(double minimum, double maximum, double value)
{
    m_busy->showProgress(minimum, maximum, value);
}

void WindowQueueHost::message(const QString& text, Icon icon)
{
    MsgBox(text, MessageService::Ok, boxIcon(icon), QString(), m_window);
}

bool WindowQueueHost::ask(const QString& text, Icon icon, bool yesNo)
{
    const auto answer =
        MsgBox(text, yesNo ? MessageService::YesNo : MessageService::OkCancel, boxIcon(icon),
               QString(), m_window);
    // For YesNo only AnswerYes counts, for OkCancel only AnswerOk; any other answer gives false.
    return answer == (yesNo ? MessageService::AnswerYes : MessageService::AnswerOk);
}

void WindowQueueHost::openFolder(const QString& path)
{
    OpenFolderOrSay(path, m_window);
}
