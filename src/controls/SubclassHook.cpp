/*
 * Hooks per-widget event handling through one event filter. sc_Subclass registers a widget with a
 * callback and two empty message tables, and AddHookMessages fills them. eventFilter then runs the
 * callback before and after the widget's own event() for each listed message. Records sit in a
 * hash keyed by widget address and are shared with eventFilter, so a widget unsubclassed from
 * inside its own callback is finished off when the last nested run ends. m_order keeps
 * registration order for UnsubclassAll.
 */
#include "SubclassHook.h"

#include "ControlReporter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

quint32 windowMessageOf(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move: return WindowMessage::Move;
    case QEvent::Resize: return WindowMessage::Size;
    case QEvent::FocusIn: return WindowMessage::SetFocus;
    case QEvent::FocusOut: return WindowMessage::KillFocus;
    case QEvent::Paint: return WindowMessage::Paint;
    case QEvent::KeyPress: return WindowMessage::KeyDown;
    case QEvent::KeyRelease: return WindowMessage::KeyUp;
    case QEvent::MouseMove: return WindowMessage::MouseMove;
    case QEvent::MouseButtonPress: return WindowMessage::ButtonDown;
    case QEvent::MouseButtonRelease: return WindowMessage::ButtonUp;
    case QEvent::MouseButtonDblClick: return WindowMessage::ButtonDblClk;
    case QEvent::Leave: return WindowMessage::MouseLeave;
    default: return 0;
    }
}

// Builds the key-state word only for the four mouse event types. A left press with Shift held
// gives 0x01 | 0x04 = 0x05; any other event gives 0.
quint32 mouseKeyState(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: break;
    default: return 0;
    }
    const auto* me = static_cast<const QMouseEvent*>(event);
    quint32 state = 0;
    if (me->buttons() & Qt::LeftButton)
        state |= 0x01;
    if (me->buttons() & Qt::RightButton)
        state |= 0x02;
    if (me->modifiers() & Qt::ShiftModifier)
        state |= 0x04;
    if (me->modifiers() & Qt::ControlModifier)
        state |= 0x08;
    if (me->buttons() & Qt::MiddleButton)
        state |= 0x10;
    return state;
}

// A count of AllMessages (-1) matches every message. Otherwise only the first count slots are
// scanned, capped at MsgEntries.
bool SubclassHook::Table::holds(quint32 message) const
{
    if (count == AllMessages)
        return true;
    for (int i = 0; i < count && i < MsgEntries; ++i)
        if (entries[i] == message)
            return true;
    return false;
}

SubclassHook::SubclassHook(const QString& ownerName, QObject* parent)
    : QObject(parent), m_owner(ownerName)
{
}

// Detaches the filter from every widget still alive; records whose widget is already gone hold a
// null window and are skipped.
SubclassHook::~SubclassHook()
{
    for (auto& record : m_map)
        if (record->window)
            record->window->removeEventFilter(this);
}

// The key is the widget's address, so eventFilter also compares the stored pointer. A new widget
// at a freed address finds a record whose QPointer is null and is ignored.
QString SubclassHook::keyOf(const QWidget* window)
{
    return QStringLiteral("h") + QString::number(reinterpret_cast<quintptr>(window));
}

void SubclassHook::ReportSubclassError(const QString& routine, const QString& message)
{
    controlReporter().logError(m_owner + "." + routine + ": " + message);
    controlReporter().showWarning("Error in " + m_owner + "." + routine, message + ".");
}

bool SubclassHook::sc_Subclass(QWidget* window, qintptr userParam, Callback callback)
{
    static const QString routine = QStringLiteral("sc_Subclass");
    if (!window) {
        ReportSubclassError(routine, "Invalid window handle");
        return false;
    }
    if (!callback) {
        ReportSubclassError(routine, "Callback method not found");
        return false;
    }
    // The map counts as started as soon as a valid call arrives, even if the duplicate check below
    // then refuses it.
    m_mapStarted = true;
    const QString key = keyOf(window);
    if (m_map.contains(key)) {
        ReportSubclassError(routine, "Window handle is already subclassed");
        return false;
    }
    // Both tables start empty, so the callback sees nothing until AddHookMessages lists messages.
    auto record = std::make_shared<Record>();
    record->window = window;
    record->callback = std::move(callback);
    record->userParam = userParam;
    m_map.insert(key, record);
    m_order.push_back(key);
    window->installEventFilter(this);
    return true;
}

void SubclassHook::sc_UnSubclass(QWidget* window)
{
    if (!m_mapStarted) {
        ReportSubclassError("sc_UnSubclass", "Window handle isn't subclassed");
        return;
    }
    const QString key = keyOf(window);
    auto it = m_map.find(key);
    if (it == m_map.end())
        return;
    Record& record = **it;
    // Emptying both tables stops a running eventFilter from calling the after-callback. With no
    // run in progress the record goes at once. Otherwise only the map entry is dropped, and the
    // eventFilter still holding the shared record removes the filter when its count returns to
    // zero.
    record.shutdown = true;
    record.before.count = 0;
    record.after.count = 0;
    if (record.inUse == 0)
        release(key);
    else
        m_map.erase(it); // the hook in use finishes with its own reference
    std::erase(m_order, key);
}

void SubclassHook::release(const QString& key)
{
    auto it = m_map.find(key);
    if (it == m_map.end())
        return;
    if ((*it)->window)
        (*it)->window->removeEventFilter(this);
    m_map.erase(it);
}

void SubclassHook::UnsubclassAll()
{
    if (!m_mapStarted)
        return;
    // Iterates over a copy because sc_UnSubclass erases from m_order, and goes newest first. A
    // record whose widget is gone cannot be found by sc_UnSubclass, which keys by address, so it
    // is released directly.
    const std::vector<QString> order = m_order;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto found = m_map.find(*it);
        if (found != m_map.end() && (*found)->window)
            sc_UnSubclass((*found)->window);
        else if (found != m_map.end())
            release(*it);
    }
    m_map.clear();
    m_order.clear();
    m_mapStarted = false;
}

SubclassHook::Record* SubclassHook::zMap_hWnd(QWidget* window)
{
    if (!m_mapStarted) {
        ReportSubclassError("zMap_hWnd", "Subclassing hasn't been started");
        return nullptr;
    }
    auto it = m_map.find(keyOf(window));
    if (it == m_map.end()) {
        ReportSubclassError("zMap_hWnd", "Window handle isn't subclassed");
        return nullptr;
    }
    return it->get();
}

void SubclassHook::zAddMsg(quint32 message, Table& table)
{
    // AllMessages sets count to -1 and keeps the slots. A specific message added after that resets
    // count to 0, so the old slots are overwritten from the start. Otherwise the first zero slot
    // is reused, or an equal entry ends the call. For example, entries {&H200, 0, &H2A3} with
    // count 3 take &H202 into slot 1, and count stays 3.
    if (qint32(message) == AllMessages) {
        table.count = AllMessages;
        return;
    }
    if (table.count == AllMessages)
        table.count = 0; // a specific message replaces "all"
    if (table.count >= MsgEntries) {
        ReportSubclassError("zAddMsg",
                            "Message table overflow. Either increase the value of Const MSG_ENTRIES "
                            "or use ALL_MESSAGES instead of specific message values");
        return;
    }
    for (int i = 0; i < table.count; ++i) {
        if (table.entries[i] == 0) {
            table.entries[i] = message;
            return;
        }
        if (table.entries[i] == message)
            return;
    }
    table.entries[table.count] = message;
    ++table.count;
}

void SubclassHook::zDelMsg(quint32 message, Table& table)
{
    // AllMessages empties the table. A specific message is zeroed in place without lowering count,
    // leaving a hole that zAddMsg can refill. On an all-messages table (count -1) the loop never
    // runs, so the error is reported.
    if (qint32(message) == AllMessages) {
        table.count = 0;
        return;
    }
    for (int i = 0; i < table.count && i < MsgEntries; ++i) {
        if (table.entries[i] == message) {
            table.entries[i] = 0;
            return;
        }
    }
    ReportSubclassError("zDelMsg", "Message &H" + QString::number(message, 16).toUpper()
                                       + " not found in table");
}

void SubclassHook::AddHookMessages(QWidget* window, qint32 message, int when)
{
    Record* record = zMap_hWnd(window);
    if (!record)
        return;
    // when is a bit mask: Before | After (3) adds the message to both tables.
    if (when & Before)
        zAddMsg(quint32(message), record->before);
    if (when & After)
        zAddMsg(quint32(message), record->after);
}

void SubclassHook::RemoveHookMessages(QWidget* window, qint32 message, int when)
{
    Record* record = zMap_hWnd(window);
    if (!record)
        return;
    if (when & Before)
        zDelMsg(quint32(message), record->before);
    if (when & After)
        zDelMsg(quint32(message), record->after);
}

qintptr SubclassHook::GetHookUserParam(QWidget* window)
{
    Record* record = zMap_hWnd(window);
    // An unknown widget gives 0 after the error report, the same as a stored 0.
    return record ? record->userParam : 0;
}

void SubclassHook::SetHookUserParam(QWidget* window, qintptr value)
{
    if (Record* record = zMap_hWnd(window))
        record->userParam = value;
}

bool SubclassHook::isSubclassed(QWidget* window) const
{
    return m_map.contains(keyOf(window));
}

int SubclassHook::tableCount(QWidget* window, When table) const
{
    // Unlike zMap_hWnd this reports nothing: an unknown widget simply counts 0.
    auto it = m_map.find(keyOf(window));
    if (it == m_map.end())
        return 0;
    return table == Before ? (*it)->before.count : (*it)->after.count;
}

bool SubclassHook::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window)
        return false;
    auto it = m_map.find(keyOf(window));
    if (it == m_map.end() || (*it)->window != window)
        return false;
    const quint32 message = windowMessageOf(event);
    if (message == 0)
        return false;
    std::shared_ptr<Record> record = *it; // keeps the record through re-entry
    const bool before = record->before.holds(message);
    const bool after = record->after.holds(message);
    if (!before && !after)
        return false;

    // inUse counts nested runs of this filter for the record, so an sc_UnSubclass called from a
    // callback defers removing the filter.
    ++record->inUse;
    bool handled = false;
    qintptr result = 0;
    // A before-callback that sets handled keeps the event from the widget. The after-callback
    // still runs, with whatever result the before-callback left.
    if (before && record->callback)
        record->callback(true, handled, result, window, message, event, record->userParam);
    if (!handled) {
        // The widget's own handling, then the after-callback.
        const QPointer<QWidget> alive(window);
        const QPointer<SubclassHook> self(this);
        // The widget's event() is called here directly and the filter then returns true, so Qt
        // does not deliver the event a second time. result passes 1 or 0 on to the after-callback.
        result = static_cast<QObject*>(window)->event(event) ? 1 : 0;
        // If event() deleted the widget or this hook, nothing more is touched but the record,
        // which the local shared_ptr keeps alive.
        if (!alive || !self) {
            --record->inUse;
            return true;
        }
    }
    --record->inUse;
    // Only the outermost run finishes an unsubclass requested meanwhile, and it skips the
    // after-callback.
    if (record->inUse == 0 && record->shutdown) {
        window->removeEventFilter(this);
        return true;
    }
    // The after table is asked again because a callback may have removed the message or emptied
    // the table.
    if (after && record->callback && record->after.holds(message)) {
        bool afterHandled = false;
        record->callback(false, afterHandled, result, window, message, event, record->userParam);
    }
    return true;
}
