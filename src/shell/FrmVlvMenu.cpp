#include "FrmVlvMenu.h"

#include "AppState.h"
#include "Errors.h"

#include <QAction>
#include <QMenu>

FrmVlvMenu::FrmVlvMenu(QObject* parent)
    : QObject(parent), m_menu(std::make_unique<QMenu>())
{
    setObjectName(QStringLiteral("frmVlvMenu"));
    adf = m_menu.get();
    adf->setObjectName(QStringLiteral("adf"));
    adf->setTitle(QStringLiteral("listviewmenu"));

    adils = adf->addAction(QStringLiteral("Add File(s)"));
    adils->setObjectName(QStringLiteral("adils"));
    mmiAddTran = adf->addAction(QStringLiteral("Add Transaction"));
    mmiAddTran->setObjectName(QStringLiteral("mmiAddTran"));
    remove = adf->addAction(QStringLiteral("Remove Selected File(s)"));
    remove->setObjectName(QStringLiteral("remove"));
    clst = adf->addAction(QStringLiteral("Clear List"));
    clst->setObjectName(QStringLiteral("clst"));

    // No exception leaves a menu handler.
    connect(adils, &QAction::triggered, this, [this] {
        if (ListMenuTarget* t = routed())
            tryStep([t] { t->btnAddFiles_Click(); });
    });
    connect(mmiAddTran, &QAction::triggered, this, [this] {
        if (ListMenuTarget* t = target(m_merger))
            tryStep([t] { t->AddTran(); });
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
    return window ? dynamic_cast<ListMenuTarget*>(window.data()) : nullptr;
}

ListMenuTarget* FrmVlvMenu::routed() const
{
    return WindowMode == 1 ? target(m_converter) : target(m_merger);
}
