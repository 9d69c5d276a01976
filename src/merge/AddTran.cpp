#include "merge/AddTran.h"

#include "merge/MergeTimeline.h"
#include "shell/MessageService.h"

QString AddTranRefusal(int selectedRow, const TransitionRows& rows, int& icon)
{
    const int count = rows.rowCount();
    icon = MessageService::Information;
    // A remembered row that is gone (rows removed since the click) is as
    // good as none.
    if (selectedRow <= 0 || (count > 0 && selectedRow > count))
        return QStringLiteral("Please select the video file that you want to add a transaction for.");
    if (count == 0)
        return QStringLiteral("You must add at least one item to add transaction");
    if (selectedRow == count)
        return QStringLiteral("You can only add transaction between the video files.");
    icon = MessageService::NoIcon;
    if (rows.isTransitionRow(selectedRow)
        || (selectedRow < count && rows.isTransitionRow(selectedRow + 1)))
        return QStringLiteral("You can't add more than one transaction for the same file.");
    return QString();
}

bool AddTran(int selectedRow, TransitionRows& rows, const QStringList& transitionNames,
             TransitionChooser& chooser)
{
    int icon = MessageService::NoIcon;
    const QString refusal = AddTranRefusal(selectedRow, rows, icon);
    if (!refusal.isEmpty()) {
        MsgBox(refusal, MessageService::Ok, MessageService::Icon(icon));
        return false;
    }

    int number = -1;
    QString name;
    QString lengthText;
    if (!chooser.choose(transitionNames, number, name, lengthText))
        return false; // closed with its close box: no row
    if (number < 0 || name.isEmpty())
        return false; // no choice: a row without a transition would be a plain cut
    qint16 seconds = 0;
    if (!TransitionLength(lengthText, seconds)) {
        MsgBox(transitionLengthRefusal(), MessageService::Ok, MessageService::Warning);
        return false;
    }
    // The list may have changed under a modeless caller; the clip row must still be there.
    if (selectedRow > rows.rowCount())
        return false;
    rows.insertTransitionRow(selectedRow + 1, number, name, seconds);
    return true;
}
