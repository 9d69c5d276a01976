// Cuts of MPEG program and transport streams (DVD, camcorder and TV
// recordings), which have no index to seek by: every picture of a cut is the
// source's own from the first, as the file decoded from its start shows it,
// never a later key picture held over the ones before it, nor black.
#include "engine/core/EngineCore.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/FfmpegCommand.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Numbered 5 s clips with a tone, written by the ffmpeg command.
struct Source
{
    std::string name;
    bool ntsc;                   // 29.97 pictures a second, else 25
    QStringList encoding;        // codecs, their options and the muxer
    double fps() const { return ntsc ? 30000.0 / 1001 : 25; }
};

const std::vector<Source> kSources = {
    // DVD-style program streams; the VOB's B pictures after each key
    // picture are shown before it and need the group before (open GOPs).
    {"dvd.mpg", false, {"-c:v", "mpeg2video", "-g", "12", "-c:a", "mp2"}},
    {"dvd.vob", true, {"-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-c:a", "ac3", "-f", "vob"}},
    // TV recordings: a key picture every 2 s; only the first one; open
    // GOPs whose key pictures are no IDR pictures.
    {"tv.ts", false, {"-c:v", "libx264", "-g", "50", "-sc_threshold", "0", "-c:a", "aac"}},
    {"tv-one-key.ts", false, {"-c:v", "libx264", "-g", "300", "-sc_threshold", "0", "-c:a", "aac"}},
    {"tv-open-gop.ts", false,
     {"-c:v", "libx264", "-g", "25", "-sc_threshold", "0", "-x264-params", "open-gop=1", "-c:a", "aac"}},
    // A camcorder's transport stream with 4-byte time codes.
    {"camera.m2ts", false,
     {"-c:v", "libx264", "-g", "12", "-c:a", "ac3", "-f", "mpegts", "-mpegts_m2ts_mode", "1"}},
};

// Writes every source into `dir` in one run of ffmpeg (the pictures are
// drawn once for each rate); "" or why not.
std::string makeSources(const testkit::TempDir& dir)
{
    const QString numbers = QString::fromStdString(testkit::numberingFilter());
    QStringList args = {"-v", "error", "-y"};
    for (const char* rate : {"25", "30000/1001"})
        args << "-f" << "lavfi" << "-i"
             << QString("color=c=black:s=160x120:r=%1:d=5,format=yuv420p,%2").arg(rate, numbers);
    args << "-f" << "lavfi" << "-i" << "sine=f=440:d=5";
    for (const Source& s : kSources)
        args << "-map" << (s.ntsc ? "1:v" : "0:v") << "-map" << "2:a" << s.encoding
             << QString::fromStdString(dir.path(s.name));
    QProcess p;
    p.start("ffmpeg", args);
    if (!p.waitForStarted(10000))
        return "ffmpeg did not start";
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return "ffmpeg took too long";
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "ffmpeg failed: " + p.readAllStandardError().right(400).toStdString();
    return "";
}

struct Piece
{
    std::string source;
    double start, stop;   // whole output frames long
};

class StreamCuts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        s_failed = new std::string;
        *s_failed = makeSources(*s_dir);
        for (const Source& s : kSources) {
            if (!s_failed->empty())
                return;
            // Decoded from its start, each picture shows its own number.
            const std::vector<testkit::NumberedPicture> shown = testkit::pictureNumbers(s_dir->path(s.name));
            bool numbered = shown.size() == size_t(std::lround(5 * s.fps()));
            for (size_t i = 0; numbered && i < shown.size(); ++i)
                numbered = shown[i].number == int(i);
            if (!numbered)
                *s_failed = s.name + ": pictures not numbered 0, 1, 2 ... as decoded from its start";
            s_shown[s.name] = shown;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
        delete s_failed;
        s_failed = nullptr;
        s_shown.clear();
    }
    void SetUp() override { ASSERT_EQ(*s_failed, ""); }

    static double fpsOf(const std::string& source)
    {
        for (const Source& s : kSources)
            if (s.name == source)
                return s.fps();
        return 0;
    }

    // The numbers a cut's output frames should show. The source's pictures
    // are numbered 0, 1, 2 ... at 1/fps apart from its first picture, which
    // lies `lead` after the file's first timestamp (where a range's 0 is;
    // the sound may start before the pictures). Frame k of a cut from S
    // shows picture round-half-up((S - lead) * fps) + k: the one nearest the
    // cut's start (the later when two are as near), then one more a frame.
    static std::vector<int> wanted(const Piece& p)
    {
        const double fps = fpsOf(p.source);
        const double lead = s_shown[p.source].front().time;
        const long first = long(std::floor((p.start - lead) * fps + 0.5));
        const long frames = std::lround((p.stop - p.start) * fps);
        std::vector<int> numbers;
        for (long k = 0; k < frames; ++k)
            numbers.push_back(int(first + k));
        return numbers;
    }

    // Joins the pieces (cuts, with their sound) into an AVI at the
    // source's rate; the numbers its pictures show, or why none.
    static std::vector<int> render(const std::vector<Piece>& pieces, const std::string& out,
                                   std::string& why)
    {
        EngineCore core;
        if (!applySetting(core.settings(), "OutputFormat", "8")) {
            why = "format refused";
            return {};
        }
        for (const Piece& p : pieces) {
            const std::string path = s_dir->path(p.source);
            if (!core.timeline().addVideo(path, p.start, p.stop, -1, 0, why)
                || !core.timeline().addAudio(path, p.start, p.stop, 0, why))
                return {};
        }
        why = testkit::finishJob(
            [&](RenderEvents e, std::string& w) { return core.render(out, std::move(e), w); });
        std::vector<int> numbers;
        for (const testkit::NumberedPicture& picture : testkit::pictureNumbers(out))
            numbers.push_back(picture.number);
        return numbers;
    }

    static testkit::TempDir* s_dir;
    static std::string* s_failed;
    static std::map<std::string, std::vector<testkit::NumberedPicture>> s_shown;
};

testkit::TempDir* StreamCuts::s_dir = nullptr;
std::string* StreamCuts::s_failed = nullptr;
std::map<std::string, std::vector<testkit::NumberedPicture>> StreamCuts::s_shown;

std::string listed(const std::vector<int>& numbers)
{
    std::string text;
    for (int n : numbers)
        text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

// A cut (or a join of cuts) shows the source's pictures from its first
// frame, each where the source decoded from its start shows it.
TEST_F(StreamCuts, EveryPictureIsTheSourcesOwnFromTheFirst)
{
    struct Case
    {
        const char* what;
        std::vector<Piece> pieces;
    };
    const std::vector<Case> cases = {
        {"MPEG-2 program stream, a key picture every 12",
         {{"dvd.mpg", 1, 2}}},
        {"H.264 transport stream, key pictures 2 s apart",
         {{"tv.ts", 0.4, 2}}},
        {"... the first frame shows the picture before a key picture",
         {{"tv.ts", 2, 3}}},
        {"only the first picture is a key picture", {{"tv-one-key.ts", 3, 5}}},
        {"MPEG-2 VOB at 29.97 with open GOPs", {{"dvd.vob", 2.5, 3.5}}},
        {"... the cut starts on a key picture", {{"dvd.vob", 3.0, 3.5}}},
        {"H.264 open GOPs (key pictures by recovery points), just before one", {{"tv-open-gop.ts", 0.98, 2}}},
        {"... past one", {{"tv-open-gop.ts", 1.4, 2.4}}},
        {"camcorder M2TS, a key picture every 12", {{"camera.m2ts", 1, 2}}},
        // A join: the second cut's packets read for it at its opening reach
        // the decoder the first cut hands on to it.
        {"two cuts of one H.264 stream", {{"tv.ts", 0.4, 1.4}, {"tv.ts", 2.6, 3.6}}},
        {"two cuts of one MPEG-2 stream", {{"dvd.mpg", 1, 2}, {"dvd.mpg", 3.1, 4.1}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> want;
        for (const Piece& p : c.pieces) {
            const std::vector<int> part = wanted(p);
            want.insert(want.end(), part.begin(), part.end());
        }
        std::string why;
        const std::vector<int> got = render(c.pieces, s_dir->path("cut" + std::to_string(n++) + ".avi"), why);
        ASSERT_EQ(why, "");
        EXPECT_EQ(listed(got), listed(want));
    }
}

} // namespace

// Listed as long as its pictures last, decoded from its start: a program
// stream's last pictures may carry no showing time of their own.
TEST_F(StreamCuts, ListedLengthHoldsEveryPicture)
{
    for (const Source& s : kSources) {
        const std::vector<testkit::NumberedPicture>& shown = s_shown[s.name];
        ASSERT_FALSE(shown.empty()) << s.name;
        const double end = shown.back().time + 1 / s.fps();
        const MediaInfo info = probeMedia(s_dir->path(s.name));
        EXPECT_TRUE(info.usable) << s.name << ": " << info.why;
        EXPECT_GE(info.duration, end - 0.5 / s.fps()) << s.name;
        EXPECT_LE(info.duration, end + 0.1) << s.name;
    }
}

namespace {

// Program streams time only the pictures that begin one of their stored
// blocks; small pictures leave most untimed. Numbered in 12 stripes (0 to
// 4095), 25 a second.
constexpr int kPsBits = 12;

QString psNumbers(int from, int pictures, const QString& size)
{
    return QString("color=c=black:s=" + size + ":r=25:d=%1,format=yuv420p,"
                   "geq=lum='if(eq(mod(floor((N+%2)/pow(2\\,floor(X*%3/W)))\\,2)\\,lt(Y\\,H/2))\\,16\\,235)'"
                   ":cb=128:cr=128")
        .arg(pictures / 25.0, 0, 'f', 2)
        .arg(from)
        .arg(kPsBits);
}

// `pictures` numbered from `from`, with a tone `soundShort` seconds shorter,
// encoded as `encoding` says.
std::string makePs(const std::string& path, int from, int pictures, const QString& size,
                   const QString& extra, const QStringList& encoding, double soundShort = 0)
{
    const double sound = pictures / 25.0 - soundShort;
    return testkit::runFfmpeg(QStringList{"-f", "lavfi", "-i", psNumbers(from, pictures, size) + extra, "-f", "lavfi",
                                          "-i", QString("sine=f=440:d=%1").arg(sound, 0, 'f', 2)}
                              + encoding + QStringList{QString::fromStdString(path)});
}

// The numbers a render of a file from `start` to `stop` (0: its end) shows, or why none.
std::vector<int> renderedNumbers(const std::string& path, double start, double stop, const std::string& out,
                                 std::string& why)
{
    EngineCore core;
    if (!applySetting(core.settings(), "OutputFormat", "8")) {
        why = "format refused";
        return {};
    }
    if (stop <= 0)
        stop = probeMedia(path).duration;
    if (!core.timeline().addVideo(path, start, stop, -1, 0, why) || !core.timeline().addAudio(path, start, stop, 0, why))
        return {};
    why = testkit::finishJob([&](RenderEvents e, std::string& w) { return core.render(out, std::move(e), w); });
    std::vector<int> numbers;
    for (const testkit::NumberedPicture& picture : testkit::pictureNumbers(out, kPsBits))
        numbers.push_back(picture.number);
    return numbers;
}

std::vector<int> counted(int from, int count)
{
    std::vector<int> numbers;
    for (int k = 0; k < count; ++k)
        numbers.push_back(from + k);
    return numbers;
}

} // namespace

// Every picture of a program stream once and in order: rendered whole, cut
// (a seek that lands on an untimed key picture), and many recordings joined
// byte for byte. The pictures lie 1/25 s apart from the first.
TEST(ProgramStreamPictures, EveryPictureOnceInOrder)
{
    testkit::TempDir dir;
    const QStringList mpeg2 = {"-c:v", "mpeg2video", "-bf", "2", "-c:a", "mp2", "-f", "vob"};
    const QStringList h264 = {"-c:v", "libx264", "-c:a", "mp2", "-f", "vob"};
    const QStringList h264Keys = {"-c:v", "libx264", "-g", "12", "-bf", "0", "-c:a", "mp2", "-f", "vob"};
    struct Case
    {
        const char* what;
        const char* file;
        QString size, extra;
        QStringList encoding;
        double start, stop;   // stop 0: whole
    };
    const std::vector<Case> cases = {
        {"MPEG-2 with B pictures, whole", "m2.mpg", "160x120", ",noise=alls=20:allf=t", mpeg2, 0, 0},
        {"H.264, whole", "h.vob", "320x240", "", h264, 0, 0},
        {"... smaller pictures, grain", "hs.vob", "160x120", ",noise=alls=5:allf=t", h264, 0, 0},
        {"H.264, a key picture every 12, cut 5-7 s", "hk.vob", "320x240", "", h264Keys, 5, 7},
        {"... cut 3.3-5 s", "hk.vob", "320x240", "", h264Keys, 3.3, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.path(c.file);
        if (!std::ifstream(path).good()) {
            ASSERT_EQ(makePs(path, 0, 300, c.size, c.extra, c.encoding), "");
        }
        std::string why;
        const std::vector<int> got = renderedNumbers(path, c.start, c.stop, dir.path("out" + std::to_string(n++) + ".avi"), why);
        ASSERT_EQ(why, "");
        // The first picture lies where the test kit's own decode puts it
        // past the file's first timestamp (the sound's may come first).
        const std::vector<testkit::NumberedPicture> shown = testkit::pictureNumbers(path, kPsBits);
        ASSERT_FALSE(shown.empty());
        const int first = int(std::floor((c.start - shown.front().time) * 25 + 0.5));
        const int count = c.stop > 0 ? int(std::lround((c.stop - c.start) * 25)) : 300;
        EXPECT_EQ(listed(got), listed(counted(first, count)));
    }

    // 40 recordings of 1 to 3 s, each numbered on from the last, joined as a
    // camera's files are put together. Their sound ends before their
    // pictures, so the pictures decide where each goes on after the last.
    std::string joined;
    int total = 0;
    unsigned seed = 7;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int pictures = 25 + int((seed >> 16) % 51);
        const std::string part = dir.path("part" + std::to_string(i) + ".mpg");
        ASSERT_EQ(makePs(part, total, pictures, "320x240", "", {"-c:v", "mpeg2video", "-c:a", "mp2"}, 0.1), "");
        std::ifstream in(part, std::ios::binary);
        joined.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        total += pictures;
    }
    const std::string path = dir.path("joined.mpg");
    ASSERT_TRUE(testkit::writeBytes(path, joined));
    std::string why;
    const std::vector<int> got = renderedNumbers(path, 0, 0, dir.path("joined.avi"), why);
    ASSERT_EQ(why, "");
    EXPECT_EQ(listed(got), listed(counted(0, total)));
}
