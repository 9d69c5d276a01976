#pragma once
// Adding a transition row below a clip row of the merge list: the checks,
// in order, each refusing with its box; the picker; the row.

#include <QString>
#include <QStringList>

// The merge list as AddTran sees it; rows are numbered from 1.
class TransitionRows
{
public:
    virtual ~TransitionRows() = default;
    virtual int rowCount() const = 0;
    virtual bool isTransitionRow(int row) const = 0;
    // Inserts a transition row so that it becomes row `row` (the rows from
    // there on move down one) and sizes the "Name" column.
    virtual void insertTransitionRow(int row, int number, const QString& name, int seconds) = 0;
};

// The picker as AddTran drives it.
class TransitionChooser
{
public:
    virtual ~TransitionChooser() = default;
    // Shows the picker over the engine's transition names; false when it was
    // closed without "Add". On true, the choice and the length text.
    virtual bool choose(const QStringList& names, int& number, QString& name,
                        QString& lengthText) = 0;
};

// The refusal of AddTran for this list and remembered row, or "" when the
// checks pass. icon receives a MessageService::Icon.
QString AddTranRefusal(int selectedRow, const TransitionRows& rows, int& icon);

// AddTran: refuses with a box, or asks the chooser and inserts the row
// below the remembered clip. Answers whether a row was inserted.
bool AddTran(int selectedRow, TransitionRows& rows, const QStringList& transitionNames,
             TransitionChooser& chooser);
