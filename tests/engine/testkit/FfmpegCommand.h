#pragma once
// Running the ffmpeg command from tests (header only): fixtures it makes,
// and what it decodes as the reference a test compares with.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testkit {

// Runs the ffmpeg command; "" when it succeeded, else the end of what it said.
inline std::string runFfmpeg(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("ffmpeg", QStringList{"-hide_banner", "-nostdin", "-y", "-loglevel", "error"} + args);
    if (!p.waitForStarted(10000))
        return "ffmpeg did not start";
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(10000);
        return "ffmpeg took too long";
    }
    const QString said = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
        ? "" : "ffmpeg failed: " + said.right(400).toStdString();
}

// The sound of stream `map` of a file as the ffmpeg command decodes it,
// mono at `rate`: every sample its decoder gives, one after another, by way
// of the file `scratch`. Empty when it could not.
inline std::vector<int16_t> ffmpegSound(const std::string& path, const QString& map, int rate,
                                        const std::string& scratch)
{
    if (!runFfmpeg({"-i", QString::fromStdString(path), "-map", map, "-ac", "1", "-ar",
                    QString::number(rate), "-f", "s16le", QString::fromStdString(scratch)})
             .empty())
        return {};
    QFile raw(QString::fromStdString(scratch));
    if (!raw.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = raw.readAll();
    std::vector<int16_t> samples(size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

} // namespace testkit
