#pragma once
// The list pop-up menu. It is never shown as a window; it holds the menu adf.
// splicer's (frmVlvMenu), shared by its two main windows, acts on the list
// of the window that WindowMode names (1 the converter window, 2 the merge
// window), except "Add Transaction", which always goes to the merge window.
// frameshift's and soundshift's (Form3) has no "Add Transaction" and acts on
// the program's one main window.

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
    enum class Kind { Splicer, Form3 };
    explicit FrmVlvMenu(QObject* parent = nullptr);
    explicit FrmVlvMenu(Kind kind, QObject* parent = nullptr);
    ~FrmVlvMenu() override;

    // The windows register themselves; each must also be a ListMenuTarget.
    // A destroyed window is forgotten. Form3's one window registers as the
    // converter window.
    void setConverterWindow(QWidget* window);
    void setMergeWindow(QWidget* window);

    // Pops the menu up at a global position.
    void popup(const QPoint& globalPos);

    QMenu* adf = nullptr;               // "listviewmenu"
    QAction* adils = nullptr;           // "Add File(s)"
    QAction* mmiAddTran = nullptr;      // "Add Transaction"; none in Form3
    QAction* remove = nullptr;          // "Remove Selected File(s)"
    QAction* clst = nullptr;            // "Clear List"

private:
    ListMenuTarget* routed() const;
    ListMenuTarget* target(const QPointer<QWidget>& window) const;

    Kind m_kind = Kind::Splicer;
    std::unique_ptr<QMenu> m_menu;
    QPointer<QWidget> m_converter;
    QPointer<QWidget> m_merger;
};
