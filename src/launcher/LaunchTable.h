#pragma once
// What each launch button of launchpad shows and starts, and the starting of
// a sibling program from launchpad's own folder.

#include <QString>
#include <QStringList>

#include <array>

struct LaunchRow
{
    const char* button;       // ThemeButton1 ...
    QString caption;          // with its run of trailing spaces
    QString program;          // file beside launchpad; empty: starts nothing
    QString startWord;
    QString icon;             // file beside launchpad
    int preview;              // 1..5: Image1 .. Image5
    QString description;
};

// Rows in button order: ThemeButton1 .. ThemeButton5.
const std::array<LaunchRow, 5>& launchTable();
// The row of a button number 1..5.
const LaunchRow& launchRow(int button);

// Starts a program detached with an argument list (no shell). Tests replace it.
class ProcessStarter
{
public:
    virtual ~ProcessStarter() = default;
    // False with a reason when the program could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               QString& error) = 0;

    static ProcessStarter& current();
    static void setCurrent(ProcessStarter* starter);   // nullptr: QProcess
};

// Starts the row's program from `folder` with its start word as the one
// argument. A program that is missing or does not start is reported to the
// user in a message box; the answer says whether it started.
bool StartSibling(const QString& folder, const LaunchRow& row);

// The text of that report.
QString startFailureText(const QString& path, const QString& reason);
