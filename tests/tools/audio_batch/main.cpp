// Runs soundshift's audio run over files, as the window does after Start,
// with the tab's default settings:
//   audio_batch mp3|wav|wma|amr|m4a --out FOLDER FILE...
// Prints one line per row ("row N: Completed" or its note) and "finished";
// exits 1 when a row did not complete.
#include "audioapp/AudioRun.h"
#include "engine/adapter/VideoEdit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <vector>

namespace {

// Stands in for the window's file list. Rows are numbered from 1, so row r is rows[r - 1], and a
// row's progress stays empty until the run sets it.
struct Rows : QueueRows
{
    struct Row { QString path, progress; };
    std::vector<Row> rows;
    int rowCount() const override { return int(rows.size()); }
    QString rowTag(int r) const override { return rows.at(size_t(r - 1)).path; }
    QString rowFileName(int r) const override { return QFileInfo(rowTag(r)).fileName(); }
    void setRowDuration(int, const QString&) override {}
    void setRowProgress(int r, const QString& t) override { rows.at(size_t(r - 1)).progress = t; }
};

// Stands in for the window. It gives the output folder, leaves the engine's settings alone and
// answers no to every question; busyOffSecond ends the event loop with code 0.
struct Host : QueueHost
{
    QString folder;
    bool stopped = false;
    QString outputFolder() const override { return folder; }
    QString applySettings(IVideoEdit&) override { return QString(); }
    void busyOnFirst() override {}
    void busyOnSecond() override {}
    void busyOffFirst() override {}
    void busyOffSecond() override { QCoreApplication::exit(0); }
    void unlockControls() override {}
    void hideBusyIndicators() override {}
    void hideProgress() override {}
    void progressChanged(double, double, double) override {}
    void message(const QString& text, Icon) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        if (text == QLatin1String("audio format fail")
            || text.startsWith(QLatin1String("Timeline empty")))
            QCoreApplication::exit(1);   // the run rests here until cancelled
    }
    bool ask(const QString&, Icon, bool) override { return false; }
    void openFolder(const QString&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QStringList names = {"mp3", "wav", "wma", "amr", "m4a"};
    const int tabs[] = {audio::TabMp3, audio::TabWav, audio::TabWma, audio::TabAmr, audio::TabM4a};
    // Four arguments is the least that leaves one file after the folder; any other shape exits 2.
    if (args.size() < 4 || !names.contains(args[0]) || args[1] != QLatin1String("--out")) {
        std::fprintf(stderr, "usage: audio_batch mp3|wav|wma|amr|m4a --out FOLDER FILE...\n");
        return 2;
    }
    VideoEdit engine;
    Rows rows;
    for (const QString& f : args.mid(3))
        rows.rows.push_back({QFileInfo(f).absoluteFilePath(), QString()});
    Host host;
    host.folder = args[2];
    AudioRun::Settings settings;
    // names and tabs hold the formats in the same order, and the check above ensures the name is
    // present, so the index is 0 to 4.
    settings.tab = tabs[names.indexOf(args[0])];
    // The WMA list's start entry: the second audio-only profile.
    const EngineCollection profiles = engine.SystemProfiles();
    int seen = 0;
    // Only audio-only entries bump seen. With such profiles at 3, 5 and 8 the name is set at 3,
    // then at 5, and it stays at 5; with one such profile that one is kept, and with none the
    // default stays.
    for (int i = 0; i < profiles.Count(); ++i)
        if (profiles.IsAudioOnly(i) && ++seen <= 2)
            settings.texts.wmaProfile = profiles.Name(i);
    AudioRun run(&engine, &rows, &host, [&] { return settings; });
    run.ConvertCurrentItem();
    // If the run is idle right after ConvertCurrentItem, there is nothing to wait for, and the
    // rows alone decide the result.
    const int rc = run.isBusy() ? app.exec() : 0;
    bool allDone = rc == 0;
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        std::printf("row %zu: %s\n", i + 1, qPrintable(rows.rows[i].progress));
        // A row counts as done only on the exact text "Completed", so a row the run never reached
        // fails the batch too.
        allDone = allDone && rows.rows[i].progress == QLatin1String("Completed");
    }
    std::printf(allDone ? "finished\n" : "error: not every row completed\n");
    return allDone ? 0 : 1;
}
