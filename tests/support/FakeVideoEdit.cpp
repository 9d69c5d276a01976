/*
 * Records each engine call as a line of text in calls, in the order made, and answers from the
 * public fields a test sets. Successful clip adds grow a running timeline length that
 * TimelineDuration reports. Render and export starts share startJob, which sets rendering to the
 * configured answer until emitFinished, emitFailed or CancelRender clears it. fakeMediaFile writes
 * a real file and gives the listed engines its length, so MediaDuration answers it for that path.
 */
#include "FakeVideoEdit.h"

#include <QDir>
#include <QFile>

namespace {
// Ten significant digits in 'g' form keep call texts short: 10.0 prints "10" and 2.5 prints "2.5",
// giving "AddVideoClip(/a,0,10,0)".
QString num(double v) { return QString::number(v, 'g', 10); }
}

EngineFactory FakeVideoEdit::factory()
{
    // Each call of the returned function makes a new fake with the given parent.
    return [](QObject* parent) -> IVideoEdit* { return new FakeVideoEdit(parent); };
}

// Counts by prefix only, so "AddVideoClip" also counts every "AddVideoClipWithTransition(...)"
// entry.
int FakeVideoEdit::count(const QString& prefix) const
{
    int n = 0;
    for (const QString& c : calls)
        n += c.startsWith(prefix) ? 1 : 0;
    return n;
}

bool FakeVideoEdit::setSetting(const char* name, const QVariant& value)
{
    // The call is recorded before the refusal check, so refused settings still show up in calls.
    calls << QStringLiteral("set %1=%2").arg(QString::fromLatin1(name), value.toString());
    if (refusedSettings.contains(QString::fromLatin1(name)))
        return false;
    // A refused name returns before this line, so its earlier stored value stays.
    m_settings.insert(QString::fromLatin1(name), value);
    return true;
}

void FakeVideoEdit::ClearTimeline()
{
    calls << "ClearTimeline()";
    m_timeline = 0;
}

bool FakeVideoEdit::AddVideoClip(const QString& path, double start, double stop, int flags)
{
    calls << QStringLiteral("AddVideoClip(%1,%2,%3,%4)").arg(path, num(start), num(stop)).arg(flags);
    // The timeline grows only when the add succeeds: clips 0–10 and 5–8 give 13.
    if (addVideoResult)
        m_timeline += stop - start;
    return addVideoResult;
}

bool FakeVideoEdit::AddAudioClip(const QString& path, double start, double stop)
{
    calls << QStringLiteral("AddAudioClip(%1,%2,%3)").arg(path, num(start), num(stop));
    // Audio sets the length only while the timeline is still 0. After a 10 s video, audio 0–30
    // leaves it at 10.
    if (addAudioResult && m_timeline == 0)
        m_timeline = stop - start;
    return addAudioResult;
}

bool FakeVideoEdit::AddVideoClipWithTransition(const QString& path, double start, double stop,
                                               int flags, int transition, double seconds)
{
    calls << QStringLiteral("AddVideoClipWithTransition(%1,%2,%3,%4,%5,%6)")
                 .arg(path, num(start), num(stop))
                 .arg(flags)
                 .arg(transition)
                 .arg(num(seconds));
    if (addVideoResult)
        m_timeline += stop - start;
    return addVideoResult;
}

bool FakeVideoEdit::AddAudioClipWithTransition(const QString& path, double start, double stop,
                                               double seconds)
{
    calls << QStringLiteral("AddAudioClipWithTransition(%1,%2,%3,%4)")
                 .arg(path, num(start), num(stop), num(seconds));
    // This add never changes the timeline, whatever the answer.
    return addAudioResult;
}

bool FakeVideoEdit::startJob(const QString& call, bool result)
{
    calls << call;
    // rendering mirrors the answer, so a refused start leaves it false.
    rendering = result;
    return result;
}

bool FakeVideoEdit::RenderToFile(const QString& path)
{
    return startJob(QStringLiteral("RenderToFile(%1)").arg(path), renderResult);
}

void FakeVideoEdit::CancelRender()
{
    calls << "CancelRender()";
    rendering = false;
}

bool FakeVideoEdit::Save2MP3(const QString& path, qint32 sampleRate, qint16 bitRate)
{
    return startJob(QStringLiteral("Save2MP3(%1,%2,%3)").arg(path).arg(sampleRate).arg(bitRate),
                    exportResult);
}

bool FakeVideoEdit::Save2WAV(const QString& path, qint16 channels, qint32 sampleRate,
                             qint16 bytesPerSample)
{
    return startJob(QStringLiteral("Save2WAV(%1,%2,%3,%4)")
                        .arg(path)
                        .arg(channels)
                        .arg(sampleRate)
                        .arg(bytesPerSample),
                    exportResult);
}

bool FakeVideoEdit::Save2WMA(const QString& path)
{
    return startJob(QStringLiteral("Save2WMA(%1)").arg(path), exportResult);
}

bool FakeVideoEdit::Save2AMR(const QString& path)
{
    return startJob(QStringLiteral("Save2AMR(%1)").arg(path), exportResult);
}

bool FakeVideoEdit::Save2M4a(const QString& path, const QString& bitRate,
                             const QString& sampleRate, const QString& channels)
{
    return startJob(QStringLiteral("Save2M4a(%1,%2,%3,%4)").arg(path, bitRate, sampleRate, channels),
                    exportResult);
}

double FakeVideoEdit::MediaDuration(const QString& path)
{
    calls << QStringLiteral("MediaDuration(%1)").arg(path);
    // A path never registered answers 0.
    return durations.value(path, 0.0);
}

void FakeVideoEdit::setDisplayArea(QWidget* area)
{
    displayArea = area;
}

QString fakeMediaFile(const QString& folder, const QString& name, qint64 bytes, double seconds,
                      std::initializer_list<FakeVideoEdit*> engines)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    // On a failed open or a short write the engines are left untouched.
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(bytes, 'v')) != bytes)
        return QString();
    // A length of 0 or less registers nothing, so that path's MediaDuration answers 0.
    if (seconds > 0)
        for (FakeVideoEdit* engine : engines)
            engine->durations.insert(path, seconds);
    return path;
}
