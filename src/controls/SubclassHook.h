#pragma once
// Seeing a widget's events before and after its own handling, per widget,
// with message tables as the buttons' hover tracking uses them. Events are
// named by their window-message numbers (mouse move &H200, mouse leave &H2A3,
// ...). Failures are reported through controlReporter(): an event-log entry
// "<owner>.<routine>: <message>" and a warning box titled
// "Error in <owner>.<routine>" whose text is the message and ".".

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QWidget;

namespace WindowMessage {
constexpr quint32 Move = 0x0003;
constexpr quint32 Size = 0x0005;
constexpr quint32 SetFocus = 0x0007;
constexpr quint32 KillFocus = 0x0008;
constexpr quint32 Paint = 0x000F;
constexpr quint32 KeyDown = 0x0100;
constexpr quint32 KeyUp = 0x0101;
constexpr quint32 MouseMove = 0x0200;
constexpr quint32 ButtonDown = 0x0201;
constexpr quint32 ButtonUp = 0x0202;
constexpr quint32 ButtonDblClk = 0x0203;
constexpr quint32 MouseLeave = 0x02A3;
}

// The window-message number of a Qt event; 0 for events without one.
quint32 windowMessageOf(const QEvent* event);
// wParam of a mouse event: 1 left, 2 right, 0x10 middle, 4 shift, 8 control.
quint32 mouseKeyState(const QEvent* event);

class SubclassHook : public QObject
{
public:
    static constexpr int MsgEntries = 32;
    static constexpr int AllMessages = -1;
    enum When { Before = 1, After = 2 };

    // before, handled (in/out), result (in/out), window, message, event,
    // user parameter (in/out)
    using Callback = std::function<void(bool, bool&, qintptr&, QWidget*, quint32, QEvent*, qintptr&)>;

    // ownerName names the owner in error reports ("GlossButton").
    explicit SubclassHook(const QString& ownerName, QObject* parent = nullptr);
    ~SubclassHook() override;

    bool sc_Subclass(QWidget* window, qintptr userParam, Callback callback);
    void sc_UnSubclass(QWidget* window);
    void UnsubclassAll();
    void AddHookMessages(QWidget* window, qint32 message, int when);
    void RemoveHookMessages(QWidget* window, qint32 message, int when);
    qintptr GetHookUserParam(QWidget* window);
    void SetHookUserParam(QWidget* window, qintptr value);

    bool isSubclassed(QWidget* window) const;
    // Entry count of a table (-1 all, 0 none), for tests.
    int tableCount(QWidget* window, When table) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Table
    {
        qint32 count = 0;
        std::array<quint32, MsgEntries> entries{};
        bool holds(quint32 message) const;
    };
    struct Record
    {
        QPointer<QWidget> window;
        Callback callback;
        qintptr userParam = 0;
        Table before;
        Table after;
        int inUse = 0;
        bool shutdown = false;
    };

    Record* zMap_hWnd(QWidget* window);
    void zAddMsg(quint32 message, Table& table);
    void zDelMsg(quint32 message, Table& table);
    void ReportSubclassError(const QString& routine, const QString& message);
    static QString keyOf(const QWidget* window);
    void release(const QString& key);

    QString m_owner;
    bool m_mapStarted = false;
    QHash<QString, std::shared_ptr<Record>> m_map;
    std::vector<QString> m_order; // keys in the order added
};
