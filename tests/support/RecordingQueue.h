#pragma once
// Run-test doubles: rows held in memory and a host that writes each call a
// run makes into `events`. A test sets the answers and folder it needs and
// overrides what its run does differently.
#include "convert/ConversionQueue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

struct RecordedRow
{
    QString tag, name, duration = "- : -", progress = "0%";
};

struct RecordingRows : QueueRows
{
    std::vector<RecordedRow> rows;
    int rowCount() const override { return int(rows.size()); }
    QString rowTag(int r) const override { return rows.at(size_t(r - 1)).tag; }
    QString rowFileName(int r) const override { return rows.at(size_t(r - 1)).name; }
    void setRowDuration(int r, const QString& t) override { rows.at(size_t(r - 1)).duration = t; }
    void setRowProgress(int r, const QString& t) override { rows.at(size_t(r - 1)).progress = t; }
    // A row for the file /media/in/<name> of the given length (the engine's
    // durations); its Tag is the path unless one is given.
    void addMedia(QHash<QString, double>& durations, const QString& name, double length,
                  const QString& tag = QString())
    {
        const QString path = "/media/in/" + name;
        durations[path] = length;
        rows.push_back({tag.isEmpty() ? path : tag, name});
    }
    QStringList progress() const
    {
        QStringList out;
        for (const RecordedRow& r : rows)
            out << r.progress;
        return out;
    }
};

struct RecordingQueueHost : QueueHost
{
    QString folder;
    QStringList events;
    bool busy = false;
    QList<bool> answers;                          // the questions' answers, first first; then `answer`
    bool answer = true;
    std::function<void()> duringAsk;              // runs while a question is open, once
    std::function<void(const QString&)> onMessage;
    QString refusal;                              // what takeJobSettings answers

    QString outputFolder() const override { return folder; }
    QString takeJobSettings(IVideoEdit&) override { return refusal; }
    void busyOnFirst() override { events << "busyOnFirst"; busy = true; }
    void busyOnSecond() override { events << "busyOnSecond"; }
    void busyOffFirst() override { events << "busyOffFirst"; }
    void busyOffSecond() override { events << "busyOffSecond"; busy = false; }
    void unlockControls() override { events << "unlock"; }
    void hideBusyIndicators() override { events << "hideIndicators"; busy = false; }
    void hideProgress() override { events << "hideProgress"; }
    void stopPreview() override { events << "stopPreview"; }
    void progressChanged(double, double, double) override {}
    void message(const QString& text, Icon) override
    {
        events << "message:" + text;
        if (onMessage)
            onMessage(text);
    }
    bool ask(const QString& text, Icon, bool) override
    {
        events << "ask:" + text;
        if (auto f = std::exchange(duringAsk, nullptr))
            f();
        return answers.isEmpty() ? answer : answers.takeFirst();
    }
    void openFolder(const QString& path) override { events << "open:" + path; }
};

// The calls that start with prefix, in order.
inline QStringList callsStartingWith(const QStringList& calls, const QString& prefix)
{
    QStringList out;
    for (const QString& c : calls)
        if (c.startsWith(prefix))
            out << c;
    return out;
}

// A host for runs with the real engine: the busy look does nothing, texts
// shown or asked are kept in `messages`, every question is answered no, and
// `finished` tells that the run came to its end.
struct QuietQueueHost : QueueHost
{
    QString folder;
    QStringList messages;
    bool finished = false;

    QString outputFolder() const override { return folder; }
    void busyOnFirst() override {}
    void busyOnSecond() override {}
    void busyOffFirst() override {}
    void busyOffSecond() override { finished = true; }
    void unlockControls() override {}
    void hideBusyIndicators() override {}
    void hideProgress() override {}
    void progressChanged(double, double, double) override {}
    void message(const QString& text, Icon) override { messages << text; }
    bool ask(const QString& text, Icon, bool) override
    {
        messages << text;
        return false;
    }
    void openFolder(const QString&) override {}
};
