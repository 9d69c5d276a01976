/*
 * Builds the list pop-up menu: a QObject that owns a QMenu, adds its actions and connects each to
 * a handler on the window that routed() or target() picks. Windows are held through QPointer, so a
 * destroyed window yields null and the action does nothing. tryStep swallows any exception a
 * handler throws.
 */
#include "FrmVlvMenu.h"

#include "AppState.h"
#include "Errors.h"

#include <QAction>
#include <QMenu>

FrmVlvMenu::FrmVlvMenu(QObject* parent) : FrmVlvMenu(Kind::Splicer, parent)
{
}

FrmVlvMenu::FrmVlvMenu(Kind kind, QObject* parent)
    : QObject(parent), m_kind(kind), m_menu(std::make_unique<QMenu>())
{
    setObjectName(kind == Kind::Form3 ? QStringLiteral("Form3") : QStringLiteral("frmVlvMenu"));
    adf = m_menu.get();
    adf->setObjectName(QStringLiteral("adf"));
    adf->setTitle(QStringLiteral("listviewmenu"));

    adils = adf->addAction(QStringLiteral("Add File(s)"));
    adils->setObjectName(QStringLiteral("adils"));
    // Only the Splicer kind gets "Add Transaction"; in Form3, mmiAddTran stays null.
    if (kind == Kind::Splicer) {
        mmiAddTran = adf->addAction(QStringLiteral("Add Transaction"));
        mmiAddTran->setObjectName(QStringLiteral("mmiAddTran"));
        // This action goes to the merge window whatever WindowMode is.
        connect(mmiAddTran, &QAction::triggered, this, [this] {
            if (ListMenuTarget* t = target(m_merger))
                tryStep([t] { t->AddTran(); });
        });
    }
    remove = adf->addAction(QStringLiteral("Remove Selected File(s)"));
    remove->setObjectName(QStringLiteral("remove"));
    clst = adf->addAction(QStringLiteral("Clear List"));
    clst->setObjectName(QStringLiteral("clst"));

    // No exception leaves a menu handler.
    connect(adils, &QAction::triggered, this, [this] {
        if (ListMenuTarget* t = routed())
            tryStep([t] { t->btnAddFiles_Click(); });
    });
    connect(remove, &QAction::triggered, this, [this] {
        if (ListMenuTarget* t = routed())
            tryStep([t] { t->btnRemoveSel_Click(); });
    });
    connect(clst, &QAction::triggered, this, [this] {
        if (ListMenuTarget* t = routed())
            tryStep([t] { t->btnClearList_Click(); });
    });
}

FrmVlvMenu::~FrmVlvMenu() = default;

void FrmVlvMenu::setConverterWindow(QWidget* window)
{
    m_converter = window;
}

void FrmVlvMenu::setMergeWindow(QWidget* window)
{
    m_merger = window;
}

void FrmVlvMenu::popup(const QPoint& globalPos)
{
    adf->popup(globalPos);
}

ListMenuTarget* FrmVlvMenu::target(const QPointer<QWidget>& window) const
{
    // A null pointer, or a window that is not a ListMenuTarget, both give null.
    return window ? dynamic_cast<ListMenuTarget*>(window.data()) : nullptr;
}

ListMenuTarget* FrmVlvMenu::routed() const
{
    if (m_kind == Kind::Form3)
        return target(m_converter);
    // WindowMode 1 picks the converter window; any other value picks the merge window.
    return WindowMode == 1 ? target(m_converter) : target(m_merger);
}
