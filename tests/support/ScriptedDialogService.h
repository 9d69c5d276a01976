#pragma once
// Test double of the dialog service: answers from prepared values and
// records what was asked. It installs itself while it lives.

#include "shell/DialogService.h"

class ScriptedDialogService : public DialogService
{
public:
    ScriptedDialogService() { DialogService::setCurrent(this); }
    ~ScriptedDialogService() override { DialogService::setCurrent(nullptr); }
    ScriptedDialogService(const ScriptedDialogService&) = delete;
    ScriptedDialogService& operator=(const ScriptedDialogService&) = delete;

    // Answers: each call takes the next entry; none left = cancelled.
    QList<QStringList> openAnswers;
    QStringList saveAnswers;
    QStringList folderAnswers;

    // Records.
    QStringList titles;
    QList<QStringList> filters;
    int calls = 0;

    QStringList openFileNames(QWidget*, const QString& title, const QStringList& f) override
    {
        record(title, f);
        return openAnswers.isEmpty() ? QStringList() : openAnswers.takeFirst();
    }
    QString saveFileName(QWidget*, const QString& title, const QStringList& f,
                         const QString&) override
    {
        record(title, f);
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QString existingDirectory(QWidget*, const QString& title) override
    {
        record(title, {});
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }

private:
    void record(const QString& title, const QStringList& f)
    {
        ++calls;
        titles << title;
        filters << f;
    }
};
