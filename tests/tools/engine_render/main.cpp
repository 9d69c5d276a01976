// engine_render: drives the media engine from the command line, through the
// same interface and in the same order as the windows do.
//
//   engine_render --duration FILE
//   engine_render [--format CODE] [--set Name=Value]... [--cancel-after S] [--repeat N [--fresh]]
//                 --out OUT CLIP...
//       CLIP = PATH[@START:STOP][+TRANSITION:SECONDS]  (a transition leads into the next clip)
//       --repeat N renders the same timeline N times in this process, building it anew
//       each time on one engine as a window does for a batch (--fresh: a new engine
//       each time), and prints "memory <KB>" (resident) after each render
//   engine_render --export mp3|wav|wma|amr|m4a [--args A,B,C] [--set ...] --out OUT CLIP
//   engine_render --list transitions|videocompressors|audiocompressors|profiles
//   engine_render [--format CODE] [--set Name=Value]... --ffmpeg-args
//       prints the planned output as ffmpeg command-line output options, one per line
//       (benchmarks compare against the command line with the same settings)
//
// Prints "progress P/T" lines and ends with "finished" (exit 0) or
// "error: ..." (exit 1); a cancelled render ends with "cancelled" (exit 0),
// followed by "time cancel S" (seconds the cancel took to return) and
// "time cleanup S" (seconds from the cancel until the engine is gone), so
// that a test can bound the cancel without its process's start-up.

#include "engine/core/EngineSettings.h"
#include "engine/core/OutputPlan.h"
#include "engine/adapter/VideoEdit.h"
#include "engine/adapter/VideoEditSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

struct Clip
{
    QString path;
    std::optional<std::pair<double, double>> range;
    int transition = -1;
    double seconds = 0;
};

struct Options
{
    QString duration;
    QString list;
    QString exportKind;
    QStringList exportArgs;
    QString format;
    QList<QPair<QString, QString>> settings;
    QString out;
    double cancelAfter = -1;
    int repeat = 0;
    bool fresh = false;
    bool ffmpegArgs = false;
    QList<Clip> clips;
};

int fail(const QString& text)
{
    std::printf("error: %s\n", qPrintable(text));
    std::fflush(stdout);
    return 1;
}

bool parseNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.toDouble(&ok);   // QString::toDouble is always C locale
    return ok;
}

// PATH[@START:STOP][+TRANSITION:SECONDS]; a whole argument naming a file is a plain path.
bool parseClip(const QString& arg, Clip& clip)
{
    clip = Clip{};
    if (QFileInfo::exists(arg)) {
        clip.path = arg;
        return true;
    }
    static const QRegularExpression re(
        QStringLiteral("^(.+?)(?:@([0-9.]+):([0-9.]+))?(?:\\+(-?[0-9]+):([0-9.]+))?$"));
    QRegularExpressionMatch m = re.match(arg);
    if (!m.hasMatch())
        return false;
    clip.path = m.captured(1);
    if (m.capturedLength(2) > 0) {
        double a = 0, b = 0;
        if (!parseNumber(m.captured(2), a) || !parseNumber(m.captured(3), b))
            return false;
        clip.range = std::make_pair(a, b);
    }
    if (m.capturedLength(4) > 0) {
        clip.transition = m.captured(4).toInt();
        if (!parseNumber(m.captured(5), clip.seconds))
            return false;
    }
    return true;
}

bool parseArgs(const QStringList& args, Options& o, QString& why)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) {
                why = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        QString v;
        if (a == "--duration") {
            if (!value(o.duration))
                return false;
        } else if (a == "--list") {
            if (!value(o.list))
                return false;
        } else if (a == "--export") {
            if (!value(o.exportKind))
                return false;
        } else if (a == "--args") {
            if (!value(v))
                return false;
            o.exportArgs = v.split(',');
        } else if (a == "--format") {
            if (!value(o.format))
                return false;
        } else if (a == "--set") {
            if (!value(v))
                return false;
            const qsizetype eq = v.indexOf('=');
            if (eq <= 0) {
                why = "--set wants Name=Value";
                return false;
            }
            o.settings.append({v.left(eq), v.mid(eq + 1)});
        } else if (a == "--out") {
            if (!value(o.out))
                return false;
        } else if (a == "--cancel-after") {
            if (!value(v) || !parseNumber(v, o.cancelAfter) || o.cancelAfter < 0) {
                why = "--cancel-after wants seconds";
                return false;
            }
        } else if (a == "--repeat") {
            if (!value(v) || (o.repeat = v.toInt()) < 1) {
                why = "--repeat wants a count";
                return false;
            }
        } else if (a == "--fresh") {
            o.fresh = true;
        } else if (a == "--ffmpeg-args") {
            o.ffmpegArgs = true;
        } else if (a.startsWith("--")) {
            why = "unknown option " + a;
            return false;
        } else {
            Clip clip;
            if (!parseClip(a, clip)) {
                why = "bad clip " + a;
                return false;
            }
            o.clips.append(clip);
        }
    }
    return true;
}

QString rate(int num, int den)
{
    return den == 1 ? QString::number(num) : QStringLiteral("%1/%2").arg(num).arg(den);
}

// The OutputPlan of these settings, as ffmpeg output options.
int printFfmpegArgs(const Options& o)
{
    EngineSettings settings;
    if (!o.format.isEmpty() && !applySetting(settings, "OutputFormat", o.format.toStdString()))
        return fail("format " + o.format + " refused");
    for (const auto& [name, value] : o.settings)
        if (!applySetting(settings, name.toStdString(), value.toStdString()))
            return fail("setting " + name + " refused");
    OutputPlan plan;
    std::string why;
    if (!resolveOutputPlan(settings, plan, why))
        return fail(QString::fromStdString(why));
    QStringList args{"-f", QString::fromStdString(plan.muxer)};
    for (const auto& [k, v] : plan.muxerOptions)
        args << "-" + QString::fromStdString(k) << QString::fromStdString(v);
    if (!plan.video.enabled) {
        args << "-vn";
    } else {
        const VideoOutPlan& vs = plan.video;
        args << "-c:v" << QString::fromStdString(vs.encoder);
        if (vs.width > 0 && vs.height > 0)
            args << "-s" << QStringLiteral("%1x%2").arg(vs.width).arg(vs.height);
        if (vs.frameRateNum > 0)
            args << "-r" << rate(vs.frameRateNum, vs.frameRateDen);
        if (vs.bitRate > 0)
            args << "-b:v" << QString::number(vs.bitRate);
        if (!vs.pixelFormat.empty())
            args << "-pix_fmt" << QString::fromStdString(vs.pixelFormat);
        if (vs.gopSize >= 0)
            args << "-g" << QString::number(vs.gopSize);
        if (vs.maxBFrames >= 0)
            args << "-bf" << QString::number(vs.maxBFrames);
        if (vs.sarNum > 0)
            args << "-aspect" << QString::number(double(vs.width) * vs.sarNum / vs.sarDen / vs.height, 'f', 6);
        for (const auto& [k, v] : vs.options)
            args << "-" + QString::fromStdString(k) + ":v" << QString::fromStdString(v);
        if (!vs.postFilter.empty())
            args << "-vf" << QString::fromStdString(vs.postFilter);
    }
    if (!plan.audio.enabled) {
        args << "-an";
    } else {
        const AudioOutPlan& as = plan.audio;
        args << "-c:a" << QString::fromStdString(as.encoder) << "-ar" << QString::number(as.sampleRate)
             << "-ac" << QString::number(as.channels);
        if (as.bitRate > 0)
            args << "-b:a" << QString::number(as.bitRate);
        if (!as.sampleFormat.empty())
            args << "-sample_fmt" << QString::fromStdString(as.sampleFormat);
        for (const auto& [k, v] : as.options)
            args << "-" + QString::fromStdString(k) + ":a" << QString::fromStdString(v);
    }
    for (const QString& a : args)
        std::printf("%s\n", qPrintable(a));
    return 0;
}

int printList(VideoEdit& engine, const QString& which)
{
    EngineCollection c;
    if (which == "transitions")
        c = engine.Transitions();
    else if (which == "videocompressors")
        c = engine.VideoCompressors();
    else if (which == "audiocompressors")
        c = engine.AudioCompressors();
    else if (which == "profiles")
        c = engine.SystemProfiles();
    else
        return fail("unknown list " + which);
    for (int i = 0; i < c.Count(); ++i)
        std::printf("%s\n", qPrintable(c.Name(i)));
    return 0;
}

bool clipRange(VideoEdit& engine, const Clip& clip, double& start, double& stop)
{
    if (clip.range) {
        start = clip.range->first;
        stop = clip.range->second;
        return true;
    }
    start = 0;
    stop = engine.MediaDuration(clip.path);
    return stop > 0;
}

bool startExport(VideoEdit& engine, const Options& o, QString& why)
{
    const QStringList& a = o.exportArgs;
    auto arg = [&](int i, const QString& fallback) { return i < a.size() ? a[i] : fallback; };
    const QString kind = o.exportKind.toLower();
    bool started = false;
    if (kind == "mp3")
        started = engine.Save2MP3(o.out, arg(0, "44100").toInt(), qint16(arg(1, "128").toInt()));
    else if (kind == "wav")
        started = engine.Save2WAV(o.out, qint16(arg(0, "2").toInt()), arg(1, "44100").toInt(),
                                  qint16(arg(2, "2").toInt()));
    else if (kind == "wma")
        started = engine.Save2WMA(o.out);
    else if (kind == "amr")
        started = engine.Save2AMR(o.out);
    else if (kind == "m4a")
        started = engine.Save2M4a(o.out, arg(0, "128000"), arg(1, "44100"), arg(2, "2"));
    else {
        why = "unknown export " + o.exportKind;
        return false;
    }
    if (!started)
        why = "export refused: " + engine.lastError();
    return started;
}

// Resident memory of this process in KB (0 when unknown).
long residentKb()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

// Settings and timeline as a window sets them before a render (the format
// first, then the others), then the render or export is started.
bool startRender(VideoEdit& engine, const Options& o, QString& why)
{
    engine.setColorDepth(24);
    if (!o.format.isEmpty() && !engine.setOutputFormat(o.format)) {
        why = "format " + o.format + " refused";
        return false;
    }
    for (const auto& [name, value] : o.settings)
        if (!engine.setSetting(name.toLatin1().constData(), value)) {
            why = "setting " + name + " refused";
            return false;
        }

    engine.ClearTimeline();
    const bool exporting = !o.exportKind.isEmpty();
    for (const Clip& clip : o.clips) {
        double start = 0, stop = 0;
        if (!clipRange(engine, clip, start, stop)) {
            why = "cannot use " + clip.path;
            return false;
        }
        if (!exporting
            && !engine.AddVideoClipWithTransition(clip.path, start, stop, 0, clip.transition, clip.seconds))
            std::printf("warning: no video from %s (%s)\n", qPrintable(clip.path),
                        qPrintable(engine.lastError()));
        if (!engine.AddAudioClipWithTransition(clip.path, start, stop, exporting ? 0 : clip.seconds)) {
            why = "no sound from " + clip.path + ": " + engine.lastError();
            return false;
        }
    }
    if (engine.TimelineDuration() <= 0) {
        why = "the timeline is empty";
        return false;
    }
    if (exporting)
        return startExport(engine, o, why);
    if (!engine.RenderToFile(o.out)) {
        why = "render refused: " + engine.lastError();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quitCleanlyOnSignals();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options o;
    QString why;
    if (!parseArgs(app.arguments(), o, why))
        return fail(why);
    if (o.ffmpegArgs)
        return printFfmpegArgs(o);

    auto engine = std::make_unique<VideoEdit>();
    if (!o.duration.isEmpty()) {
        std::printf("%.2f\n", engine->MediaDuration(o.duration));
        return 0;
    }
    if (!o.list.isEmpty())
        return printList(*engine, o.list);
    if (o.out.isEmpty() || o.clips.isEmpty())
        return fail("nothing to do: give --out and at least one clip");

    int exitCode = -1;
    bool cancelled = false;
    int rendersLeft = std::max(1, o.repeat);
    std::function<bool()> start;
    auto onFinished = [&](bool succeeded, const QString& reason) {
        if (cancelled) {
            exitCode = fail("an event came after cancelling");
        } else if (!succeeded) {
            exitCode = fail(reason);
        } else {
            if (o.repeat > 0)
                std::printf("memory %ld\n", residentKb());
            if (--rendersLeft > 0) {
                // The next render starts from the event loop, as a window's batch does.
                QTimer::singleShot(0, &app, [&] {
                    if (!start())
                        app.exit(exitCode = fail(why));
                });
                return;
            }
            std::printf("finished\n");
            exitCode = 0;
        }
        app.exit(exitCode);
    };
    auto connectEngine = [&] {
        QObject::connect(engine.get(), &IVideoEdit::RenderProgress, [](double position, double total) {
            std::printf("progress %.2f/%.2f\n", position, total);
        });
        QObject::connect(engine.get(), &IVideoEdit::RenderFinished, onFinished);
    };
    connectEngine();
    start = [&] {
        if (o.fresh && rendersLeft < std::max(1, o.repeat)) {
            engine = std::make_unique<VideoEdit>();
            connectEngine();
        }
        return startRender(*engine, o, why);
    };
    if (!start())
        return fail(why);
    QElapsedTimer sinceCancel;
    double cancelSeconds = 0;
    if (o.cancelAfter >= 0) {
        QTimer::singleShot(int(o.cancelAfter * 1000), &app, [&] {
            if (exitCode >= 0)
                return;
            sinceCancel.start();
            engine->CancelRender();
            cancelSeconds = double(sinceCancel.nsecsElapsed()) / 1e9;
            cancelled = true;
            std::printf("cancelled\n");
            // The cancel joined the job: whatever it sent is queued ahead
            // of this, so a stray event of it would show before the exit.
            QTimer::singleShot(0, &app, [&] { app.exit(0); });
        });
    }
    const int code = app.exec();
    if (cancelled) {
        engine.reset();
        std::printf("time cancel %.3f\ntime cleanup %.3f\n", cancelSeconds,
                    double(sinceCancel.nsecsElapsed()) / 1e9);
    }
    return code;
}
