#pragma once
// The list pop-up menu shared by splicer's two main windows. It is never
// shown as a window; it holds the menu adf whose items act on the list of
// the window that WindowMode names (1 the converter window, 2 the merge
// window), except "Add Transaction", which always goes to the merge window.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;

// What a window with a file list offers the menu.
class ListMenuTarget
{
public:
    virtual ~ListMenuTarget() = default;
    virtual void btnAddFiles_Click() = 0;
    virtual void btnRemoveSel_Click() = 0;
    virtual void btnClearList_Click() = 0;
    virtual void AddTran() {}
};

class FrmVlvMenu : public QObject
{
    Q_OBJECT
public:
    explicit FrmVlvMenu(QObject* parent = nullptr);
    ~FrmVlvMenu() override;

    // The windows register themselves; each must also be a ListMenuTarget.
    // A destroyed window is forgotten.
    void setConverterWindow(QWidget* window);
    void setMergeWindow(QWidget* window);

    // Pops the menu up at a global position.
    void popup(const QPoint& globalPos);

    QMenu* adf = nullptr;               // "listviewmenu"
    QAction* adils = nullptr;           // "Add File(s)"
    QAction* mmiAddTran = nullptr;      // "Add Transaction"
    QAction* remove = nullptr;          // "Remove Selected File(s)"
    QAction* clst = nullptr;            // "Clear List"

private:
    ListMenuTarget* routed() const;
    ListMenuTarget* target(const QPointer<QWidget>& window) const;

    std::unique_ptr<QMenu> m_menu;
    QPointer<QWidget> m_converter;
    QPointer<QWidget> m_merger;
};
