// A seeded random sweep of MPEG time lines: recordings of random lengths
// joined byte for byte, each one's clock starting where the last one's ended
// plus a random jump (none, on or back, from a few hundredths of a second to
// hours), some with their times or bytes damaged, in transport and program
// streams of three codings. Every picture shows its number, continued from
// one recording to the next, and the sound beeps at each recording's 0.12 s
// and every second after it, so that a render tells which picture and which
// beep of which recording it plays, and when.
//
// What each case must give comes from its plan, not from the engine's rules:
// - the listed length is the recordings' lengths added up, plus every jump on
//   of 10 s or less, which plays as a pause (the last picture held, silence);
//   longer jumps on, and jumps back of more than 0.1 s, close up;
// - a whole render shows every picture once and in order, holding one only
//   for a pause (where damage left a picture that FFmpeg's decoder cannot
//   show either, a neighbour may stand in for it);
// - each beep starts within half a frame of the picture due with it;
// - the WAV export lasts as long as the listing, its beeps where the
//   render's are.
//
// QUILLON_SWEEP_SEED, QUILLON_SWEEP_CASES and QUILLON_SWEEP_MAX_RECORDINGS
// choose the sweep (scripts/sweep.sh runs a long one); a failing case prints
// its seed and its plan.
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"
#include "testkit/MpegTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFps = 25;
constexpr double kFrame = 1.0 / kFps;
constexpr int kRate = 48000;
constexpr int kBits = 16;               // stripes of a picture's number
constexpr double kBeepAt = 0.12;        // each recording's first beep, then one a second
constexpr double kBeepSeconds = 0.08;
constexpr double kWrap = 8589934592.0 / 90000;   // MPEG's times go round here (2^33 / 90 kHz)

unsigned envNumber(const char* name, unsigned fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? unsigned(std::strtoul(text, nullptr, 10)) : fallback;
}
unsigned sweepSeed() { return envNumber("QUILLON_SWEEP_SEED", 1); }
int sweepCases() { return int(envNumber("QUILLON_SWEEP_CASES", 6)); }
int mostRecordings() { return std::max(1, int(envNumber("QUILLON_SWEEP_MAX_RECORDINGS", 8))); }

// How the recordings are coded. Each recording lasts whole steps: a step
// holds whole pictures and whole blocks of the sound, so that both streams
// of a recording end together and the plan's lengths are exact.
struct Coding
{
    const char* name;
    const char* video;
    const char* audio;
    const char* audioOptions;
    double step;
};
constexpr Coding kTsCodings[] = {
    {"MPEG-2 + MP2", "mpeg2video", "mp2", "b=192000", 0.12},    // 1152 samples
    {"H.264 + AAC", "libx264", "aac", "b=128000", 0.32},        // 1024
    {"MPEG-2 + AC-3", "mpeg2video", "ac3", "b=192000", 0.16},   // 1536
};
// A program stream cannot carry AAC: H.264 goes with MP2 there.
constexpr Coding kPsCodings[] = {
    {"MPEG-2 + MP2", "mpeg2video", "mp2", "b=192000", 0.12},
    {"H.264 + MP2", "libx264", "mp2", "b=192000", 0.12},
    {"MPEG-2 + AC-3", "mpeg2video", "ac3", "b=192000", 0.16},
};

enum class Damage { None, OneTime, AgreeingBurst, RandomBurst, Bytes };

const char* nameOf(Damage d)
{
    switch (d) {
    case Damage::None: return "none";
    case Damage::OneTime: return "one time random";
    case Damage::AgreeingBurst: return "a burst of times that agree with each other";
    case Damage::RandomBurst: return "a burst of random times";
    case Damage::Bytes: return "random bytes";
    }
    return "";
}

struct Recording
{
    int pictures = 0;
    int first = 0;          // its first picture's number
    double jump = 0;        // its clock against where the last one's ended (seconds)
    double from = 0;        // its first time
    Damage damage = Damage::None;
    // Where a damage of times lies, when chosen rather than random: in the
    // pictures' times (else the sound's), from the damageAt-th, damageCount
    // of them, moved by damageBy seconds (agreeing bursts).
    int damageAt = -1;
    bool damagePictures = true;
    int damageCount = 0;
    double damageBy = 0;
    std::string damageText; // what was damaged, once done
    double seconds() const { return double(pictures) / kFps; }
};

struct Plan
{
    unsigned seed = 0;
    int index = 0;
    std::string label;   // of a plan made by hand
    bool programStream = false;
    Coding coding{};
    std::vector<Recording> recordings;

    const char* extension() const { return programStream ? ".mpg" : ".ts"; }
    int pictures() const { return recordings.empty() ? 0 : recordings.back().first + recordings.back().pictures; }

    // What a jump plays as: a pause of its length when it is on by 10 s or
    // less, else nothing (it closes up, or there is none).
    static double pauseOf(double jump) { return jump > 0 && jump <= 10 ? jump : 0; }
    // A jump back of less than 0.1 s is no break: the recordings overlap.
    static double overlapOf(double jump) { return jump < 0 && jump > -0.1 ? -jump : 0; }

    double seconds() const
    {
        double s = 0;
        for (const Recording& r : recordings)
            s += r.seconds() + pauseOf(r.jump);
        return s;
    }
    double overlaps() const
    {
        double s = 0;
        for (const Recording& r : recordings)
            s += overlapOf(r.jump);
        return s;
    }
    bool damaged() const
    {
        return std::any_of(recordings.begin(), recordings.end(),
                           [](const Recording& r) { return r.damage != Damage::None; });
    }
    bool crossesWrap() const
    {
        return std::any_of(recordings.begin(), recordings.end(),
                           [](const Recording& r) { return r.from + r.seconds() > kWrap; });
    }

    std::string text() const
    {
        std::ostringstream o;
        o.setf(std::ios::fixed);
        o.precision(2);
        o << (label.empty() ? "seed " + std::to_string(seed) + " case " + std::to_string(index) : label) << ": "
          << (programStream ? "PS " : "TS ") << coding.name
          << ", " << recordings.size() << " recordings, " << pictures() << " pictures, " << seconds()
          << " s planned" << (crossesWrap() ? ", across the 2^33 wrap" : "") << "\n";
        for (size_t i = 0; i < recordings.size(); ++i) {
            const Recording& r = recordings[i];
            o << "  [" << i << "] " << r.seconds() << " s, pictures " << r.first << "-"
              << r.first + r.pictures - 1 << ", from " << r.from << " s";
            if (i > 0) {
                o << ", jump " << (r.jump >= 0 ? "+" : "") << r.jump << " s";
                if (pauseOf(r.jump) > 0)
                    o << " (a pause)";
                else if (overlapOf(r.jump) > 0)
                    o << " (an overlap)";
                else if (r.jump != 0)
                    o << " (closes up)";
            }
            if (r.damage != Damage::None)
                o << ", damage: " << nameOf(r.damage) << " (" << r.damageText << ")";
            o << "\n";
        }
        return o.str();
    }
};

// A jump's size: from 0.05 s to three hours, evenly on a log scale, in whole
// frames; none close to 10 s, where a pause and a closed-up jump meet.
double jumpSize(std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const bool small = unit(random) < 0.6;   // the pauses and overlaps, mostly
    const double lo = small ? std::log(0.05) : std::log(12.0);
    const double hi = small ? std::log(12.0) : std::log(3 * 3600.0);
    double size = std::ceil(std::exp(lo + (hi - lo) * unit(random)) / kFrame) * kFrame;
    if (size > 9.7 && size < 10.3)
        size = unit(random) < 0.5 ? 9.6 : 10.4;
    return size;
}

Plan makePlan(unsigned seed, int index, int most)
{
    Plan plan;
    plan.seed = seed;
    plan.index = index;
    std::mt19937 random(seed * 7919u + unsigned(index) * 104729u + 17u);
    std::uniform_real_distribution<double> unit(0, 1);
    const int kind = int((seed + unsigned(index)) % 6);   // every container and coding in six cases
    plan.programStream = kind >= 3;
    plan.coding = plan.programStream ? kPsCodings[kind % 3] : kTsCodings[kind % 3];
    const int count = 1 + int(random() % unsigned(most));
    // Times within [1 s, 90000 s), or, in one case in six, anywhere across
    // the wrap at 2^33.
    const bool acrossWrap = unit(random) < 1.0 / 6;
    const double lowest = acrossWrap ? kWrap - 40000 : 1;
    const double highest = acrossWrap ? kWrap + 40000 : 90000;
    const int leastSteps = int(std::ceil(0.3 / plan.coding.step - 1e-9));
    const int mostSteps = int(std::floor(8.0 / plan.coding.step + 1e-9));
    const int stepPictures = int(std::lround(plan.coding.step * kFps));
    double end = 0;
    for (int i = 0; i < count; ++i) {
        Recording r;
        r.pictures = stepPictures * (leastSteps + int(random() % unsigned(mostSteps - leastSteps + 1)));
        r.first = plan.pictures();
        if (i == 0) {
            // On the frame grid, so that both streams start together.
            r.from = std::floor((acrossWrap ? kWrap - unit(random) * 3 * r.seconds() : 1000 + unit(random) * 40000)
                                / kFrame) * kFrame;
        } else {
            const double way = unit(random);
            r.jump = way < 0.3 ? 0 : (way < 0.65 ? 1 : -1) * jumpSize(random);
            if (end + r.jump < lowest || end + r.jump + r.seconds() > highest)
                r.jump = -r.jump;
            r.from = end + r.jump;
        }
        end = r.from + r.seconds();
        const double d = unit(random);
        r.damage = d < 0.06 ? Damage::OneTime : d < 0.10 ? Damage::AgreeingBurst
                 : d < 0.13 ? Damage::RandomBurst : d < 0.16 ? Damage::Bytes : Damage::None;
        plan.recordings.push_back(r);
    }
    return plan;
}

// Damages a recording's bytes as its plan says, with `random`; what was
// done goes into its text.
void damage(std::string& bytes, Recording& r, std::mt19937& random)
{
    std::vector<testkit::PtsField> fields = testkit::ptsFields(bytes);
    if (r.damage == Damage::Bytes) {
        const size_t span = 1024;
        if (bytes.size() < 2 * span)
            return;
        const size_t at = random() % (bytes.size() - span);
        for (int n = 0; n < 16; ++n)
            bytes[at + random() % span] = char(random() & 0xFF);
        r.damageText = "16 random bytes in the 1 KB from byte " + std::to_string(at) + " of "
            + std::to_string(bytes.size());
        return;
    }
    // One stream's times: the pictures' or the sound's.
    const bool chosen = r.damageAt >= 0;
    const bool pictures = chosen ? r.damagePictures : random() % 2;
    std::erase_if(fields, [&](const testkit::PtsField& f) { return (f.stream >= 0xE0) != pictures; });
    if (fields.empty())
        return;
    const std::string which = pictures ? "picture" : "sound";
    const int64_t turn = int64_t(1) << 33;
    if (r.damage == Damage::OneTime) {
        const size_t k = chosen ? std::min(size_t(r.damageAt), fields.size() - 1) : random() % fields.size();
        const int64_t was = testkit::readPts(bytes, fields[k].at);
        const int64_t now = (int64_t(random()) << 1 | int64_t(random() & 1)) & (turn - 1);
        testkit::writePts(bytes, fields[k].at, now);
        r.damageText = which + " time " + std::to_string(k + 1) + " of " + std::to_string(fields.size())
            + " (" + std::to_string(double(was) / 90000) + " s) set to " + std::to_string(double(now % turn) / 90000) + " s";
        return;
    }
    const size_t count = chosen ? size_t(r.damageCount)
                                : r.damage == Damage::AgreeingBurst ? 3 + random() % 3 : 5 + random() % 16;
    const size_t k = chosen ? std::min(size_t(r.damageAt), fields.size() - 1) : random() % fields.size();
    const size_t to = std::min(fields.size(), k + count);
    // Agreeing times move together by minutes to hours, on or back.
    const int64_t by = chosen ? std::llround(r.damageBy * 90000)
                              : int64_t(60 + random() % 36000) * 90000 * (random() % 2 ? 1 : -1);
    for (size_t j = k; j < to; ++j) {
        const int64_t was = testkit::readPts(bytes, fields[j].at);
        testkit::writePts(bytes, fields[j].at, r.damage == Damage::AgreeingBurst ? was + by + turn
                                                                                 : int64_t(random()) << 1);
    }
    r.damageText = which + " times " + std::to_string(k + 1) + "-" + std::to_string(to) + " of "
        + std::to_string(fields.size())
        + (r.damage == Damage::AgreeingBurst ? " moved by " + std::to_string(by / 90000) + " s" : " random");
}

// When a beep starts, in seconds, for sound decoded mono: the first loud
// sample after a twentieth of a second of quiet.
std::vector<double> beepOnsets(const std::vector<int16_t>& samples, int rate, int channels)
{
    std::vector<double> onsets;
    const int loud = int(0.1 * 32767);
    const int64_t quiet = rate / 20;
    int64_t lastLoud = -quiet - 1;
    const int64_t n = int64_t(samples.size()) / std::max(1, channels);
    for (int64_t i = 0; i < n; ++i) {
        if (std::abs(int(samples[size_t(i * channels)])) <= loud)
            continue;
        if (i - lastLoud > quiet)
            onsets.push_back(double(i) / rate);
        lastLoud = i;
    }
    return onsets;
}


// Makes the plan's recordings, damages them and joins them into `file`;
// "" when done.
std::string makeJoin(Plan& plan, const std::string& file, const testkit::TempDir& dir)
{
    std::vector<std::string> parts;
    std::vector<std::future<std::string>> made;
    for (size_t i = 0; i < plan.recordings.size(); ++i) {
        const Recording& r = plan.recordings[i];
        parts.push_back(dir.path("part" + std::to_string(i) + plan.extension()));
        testkit::ClipOptions o;
        o.seconds = r.seconds();
        o.width = 160;
        o.height = 120;
        o.fpsNum = kFps;
        o.numberFrom = r.first;
        o.numberBits = kBits;
        o.videoEncoder = plan.coding.video;
        o.videoBitRate = 300000;
        o.keyEvery = 12;
        o.bFrames = 2;
        o.audioEncoder = plan.coding.audio;
        o.audioEncoderOptions = plan.coding.audioOptions;
        o.sampleRate = kRate;
        o.channels = 1;
        o.toneHz = 1000;
        o.toneStart = kBeepAt;
        o.toneSeconds = kBeepSeconds;
        o.toneEvery = 1;
        o.firstTimestamp = r.from;
        o.muxDelay = 0.7;
        o.muxer = plan.programStream ? "vob" : "mpegts";
        const std::string to = parts.back();
        made.push_back(std::async(std::launch::async, [o, to] {
            std::string why;
            return testkit::makeClip(to, o, &why) ? std::string() : to + ": " + why;
        }));
        // A few at a time.
        if (made.size() >= 3 || i + 1 == plan.recordings.size()) {
            for (std::future<std::string>& m : made)
                if (const std::string why = m.get(); !why.empty())
                    return why;
            made.clear();
        }
    }
    std::mt19937 random(plan.seed * 31u + unsigned(plan.index));
    for (size_t i = 0; i < plan.recordings.size(); ++i) {
        Recording& r = plan.recordings[i];
        if (r.damage == Damage::None)
            continue;
        std::string bytes = testkit::readBytes(parts[i]);
        damage(bytes, r, random);
        if (!testkit::writeBytes(parts[i], bytes))
            return "cannot write " + parts[i];
    }
    if (!testkit::joinFiles(parts, file))
        return "cannot join into " + file;
    for (const std::string& p : parts)
        std::filesystem::remove(p);
    return "";
}

// "" when the frames `shown` by a render show the plan's pictures each once
// and in order; else what differs. `decodable`: the numbers FFmpeg's decoder
// reads from the file, which a damaged picture may be missing from.
std::string checkPictures(const Plan& plan, const std::vector<int>& shown, const std::set<int>& decodable,
                          int unreadableByDecoder)
{
    const int total = plan.pictures();
    // Frames a picture may be held for, beyond its own: a pause after it,
    // and one frame where recordings meet.
    std::vector<int> pauseAfter(size_t(total), 0);
    std::vector<bool> atSeam(size_t(total), false);
    for (size_t i = 0; i < plan.recordings.size(); ++i) {
        const Recording& r = plan.recordings[i];
        atSeam[size_t(r.first)] = true;
        atSeam[size_t(r.first + r.pictures - 1)] = true;
        if (i > 0)
            pauseAfter[size_t(r.first - 1)] = int(std::lround(Plan::pauseOf(r.jump) * kFps));
    }
    auto missingAfter = [&](int n) {   // pictures after n the decoder cannot show either
        int k = 0;
        while (n + 1 + k < total && !decodable.count(n + 1 + k))
            ++k;
        return k;
    };
    int unreadable = 0;
    int last = -1;
    size_t runStart = 0;
    auto endRun = [&](size_t at) -> std::string {
        if (last < 0)
            return "";
        const int held = int(at - runStart) - 1;
        const int pause = pauseAfter[size_t(last)];
        const int may = pause + (atSeam[size_t(last)] ? 1 : 0) + missingAfter(last) + (pause > 0 ? 1 : 0);
        if (held > may)
            return "picture " + std::to_string(last) + " is held for " + std::to_string(held + 1)
                + " frames from frame " + std::to_string(runStart) + ", at most "
                + std::to_string(may + 1) + " planned";
        if (pause > 0 && held < pause - 1)
            return "picture " + std::to_string(last) + " is held for " + std::to_string(held + 1)
                + " frames from frame " + std::to_string(runStart) + ": the pause after it lasts "
                + std::to_string(pause) + " frames";
        return "";
    };
    for (size_t i = 0; i < shown.size(); ++i) {
        const int n = shown[i];
        if (n < 0 || n >= total) {
            ++unreadable;
            continue;
        }
        if (n == last)
            continue;
        if (n < last)
            return "frame " + std::to_string(i) + " shows picture " + std::to_string(n) + " after "
                + std::to_string(last);
        if (const std::string held = endRun(i); !held.empty())
            return held;
        for (int k = last + 1; k < n; ++k)
            if (decodable.count(k))
                return "pictures " + std::to_string(k) + "-" + std::to_string(n - 1) + " are lost before frame "
                    + std::to_string(i);
        last = n;
        runStart = i;
    }
    if (const std::string held = endRun(shown.size()); !held.empty())
        return held;
    for (int k = last + 1; k < total; ++k)
        if (decodable.count(k))
            return "the render ends with picture " + std::to_string(last) + ": pictures from "
                + std::to_string(k) + " are lost";
    if (unreadable > unreadableByDecoder + 2)
        return std::to_string(unreadable) + " frames show no picture of the plan (the decoder gives "
            + std::to_string(unreadableByDecoder) + ")";
    return "";
}

// "" when each beep of an undamaged recording starts within half a frame of
// the first frame that shows the picture due with it; else the first that
// does not, and how many.
std::string checkBeeps(const Plan& plan, const std::vector<int>& shown, const std::vector<double>& onsets)
{
    std::vector<long> firstShown(size_t(plan.pictures()), -1);
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] >= 0 && shown[i] < plan.pictures() && firstShown[size_t(shown[i])] < 0)
            firstShown[size_t(shown[i])] = long(i);
    std::string first;
    int wrong = 0, checked = 0;
    for (const Recording& r : plan.recordings) {
        if (r.damage != Damage::None)
            continue;
        for (double at = kBeepAt; at + kFrame <= r.seconds() + 1e-9; at += 1) {
            const int picture = r.first + int(std::lround(at * kFps));
            if (firstShown[size_t(picture)] < 0)
                continue;   // told by the picture check
            ++checked;
            const double due = double(firstShown[size_t(picture)]) / kFps;
            const auto near = std::min_element(onsets.begin(), onsets.end(), [&](double a, double b) {
                return std::fabs(a - due) < std::fabs(b - due);
            });
            const double off = near == onsets.end() ? 1e9 : *near - due;
            if (std::fabs(off) <= kFrame / 2 + 1e-6)
                continue;
            if (++wrong == 1) {
                std::ostringstream o;
                o << "the beep with picture " << picture << " (shown from " << due << " s) ";
                if (near == onsets.end() || std::fabs(off) > 0.5)
                    o << "is missing";
                else
                    o << "starts " << off * 1000 << " ms off it";
                first = o.str();
            }
        }
    }
    if (wrong == 0)
        return "";
    return first + "; " + std::to_string(wrong) + " of " + std::to_string(checked) + " beeps out of step";
}

std::vector<int> numbersOf(const std::vector<testkit::NumberedPicture>& pictures)
{
    std::vector<int> numbers;
    for (const testkit::NumberedPicture& p : pictures)
        numbers.push_back(p.number);
    return numbers;
}

// Failures so far in the running test.
int failures()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// With QUILLON_SWEEP_KEEP naming a folder, the joined file of a failing
// case is copied there, to be looked into.
void keepIfFailed(const std::string& file, int failuresBefore)
{
    const char* keep = std::getenv("QUILLON_SWEEP_KEEP");
    if (!keep || !*keep || failures() == failuresBefore)
        return;
    std::error_code ec;
    std::filesystem::create_directories(keep, ec);
    const std::filesystem::path to = std::filesystem::path(keep) / std::filesystem::path(file).filename();
    std::filesystem::copy_file(file, to, std::filesystem::copy_options::overwrite_existing, ec);
    std::fprintf(stderr, "kept %s\n", ec ? ec.message().c_str() : to.c_str());
}

// Makes the plan's file and checks what the engine makes of it, in `dir`.
void checkPlan(Plan& plan, const testkit::TempDir& dir, const std::string& name)
{
    auto path = [&](const std::string& n) { return dir.path(n); };
    const int failuresBefore = failures();
    const std::string file = path(name + plan.extension());
    ASSERT_EQ(makeJoin(plan, file, dir), "") << plan.text();
    SCOPED_TRACE(plan.text());
    std::fprintf(stderr, "%s", plan.text().c_str());

    // The fixture: FFmpeg's decoder reads the numbering back, each
    // recording after the one before, wherever no damage was done.
    const std::vector<int> decoded = numbersOf(testkit::pictureNumbers(file, kBits));
    std::set<int> decodable;
    int unreadableByDecoder = 0;
    for (const int n : decoded)
        (n >= 0 && n < plan.pictures() ? decodable.insert(n).second : ++unreadableByDecoder);
    if (!plan.damaged()) {
        std::vector<int> all(size_t(plan.pictures()));
        for (int n = 0; n < plan.pictures(); ++n)
            all[size_t(n)] = n;
        ASSERT_EQ(decoded, all) << "the fixture's pictures: " << testkit::numberSummary(decoded);
    }

    const double planned = plan.seconds();
    const double slack = 2 * kFrame + plan.overlaps();
    const MediaInfo info = probeMedia(file);
    ASSERT_TRUE(info.usable) << info.why;
    EXPECT_NEAR(info.duration, planned - plan.overlaps() / 2, slack / 2 + kFrame) << "the listed length";

    // Renders are held to the plan's length: one that says it writes much
    // more (a listing hours long) is cancelled, not played out.
    const double bound = planned + 10;
    const std::string avi = path(name + ".avi");
    const std::string rendered = testkit::renderFileWithin(file, 0, -1, true, testkit::pcmAviPlan(kRate), avi,
                                                           bound);
    ASSERT_EQ(rendered, "") << "the render";
    const std::vector<int> shown = numbersOf(testkit::pictureNumbers(avi, kBits));
    const testkit::DecodedSound renderSound = testkit::decodeSound(avi, true);
    std::filesystem::remove(avi);
    EXPECT_NEAR(double(shown.size()) / kFps, info.duration, 2 * kFrame) << "the render against the listing";
    EXPECT_EQ(checkPictures(plan, shown, decodable, unreadableByDecoder), "")
        << "shown: " << testkit::numberSummary(shown);
    ASSERT_TRUE(renderSound.decoded) << renderSound.why;
    const std::vector<double> renderBeeps = beepOnsets(renderSound.s16, renderSound.rate, renderSound.channels);
    EXPECT_EQ(checkBeeps(plan, shown, renderBeeps), "") << "shown: " << testkit::numberSummary(shown);

    OutputPlan wavPlan;
    std::string why;
    ASSERT_TRUE(planWavExport(1, kRate, 2, wavPlan, why)) << why;
    const std::string wav = path(name + ".wav");
    ASSERT_EQ(testkit::renderFileWithin(file, 0, -1, false, wavPlan, wav, bound), "")
        << "the WAV export";
    const testkit::DecodedSound exported = testkit::decodeSound(wav, true);
    std::filesystem::remove(wav);
    ASSERT_TRUE(exported.decoded) << exported.why;
    EXPECT_NEAR(double(exported.samples) / exported.rate, info.duration, 2 * kFrame)
        << "the WAV export against the listing";
    // The export's beeps where the render's are.
    const std::vector<double> exportBeeps = beepOnsets(exported.s16, exported.rate, exported.channels);
    size_t apart = 0;
    std::string firstApart;
    for (const double b : renderBeeps) {
        const auto near = std::min_element(exportBeeps.begin(), exportBeeps.end(), [&](double x, double y) {
            return std::fabs(x - b) < std::fabs(y - b);
        });
        if (near == exportBeeps.end() || std::fabs(*near - b) > kFrame / 2) {
            if (++apart == 1)
                firstApart = "the render's beep at " + std::to_string(b) + " s";
        }
    }
    EXPECT_EQ(apart, 0u) << firstApart << " is not in the export; " << renderBeeps.size() << " beeps in the render, "
                         << exportBeeps.size() << " in the export";
    keepIfFailed(file, failuresBefore);
    std::filesystem::remove(file);
}

class TimeLines : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_dir = new testkit::TempDir; }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static testkit::TempDir* s_dir;
};
testkit::TempDir* TimeLines::s_dir = nullptr;

class TsSweep : public TimeLines, public ::testing::WithParamInterface<int>
{
};

TEST_P(TsSweep, EveryPictureOnceInOrderWithItsSound)
{
    Plan plan = makePlan(sweepSeed(), GetParam(), mostRecordings());
    checkPlan(plan, *s_dir, "case" + std::to_string(GetParam()));
}

// A plan made by hand: recordings of `seconds[i]` (whole steps of its
// coding), the first starting at `from`, each after it `jumps[i - 1]` on from
// where the one before ended.
Plan handPlan(bool programStream, int coding, double from, const std::vector<double>& seconds,
              const std::vector<double>& jumps)
{
    Plan plan;
    plan.programStream = programStream;
    plan.coding = programStream ? kPsCodings[coding] : kTsCodings[coding];
    double end = std::floor(from / kFrame) * kFrame;
    for (size_t i = 0; i < seconds.size(); ++i) {
        Recording r;
        r.pictures = int(std::lround(seconds[i] * kFps));
        r.first = plan.pictures();
        r.jump = i > 0 ? jumps[i - 1] : 0;
        r.from = end + r.jump;
        end = r.from + r.seconds();
        plan.recordings.push_back(r);
    }
    return plan;
}

// Recording `r` of `plan` gets `count` of its pictures' (or sound's) times
// from the `at`-th moved together by `by` seconds: times that agree with
// each other, and not with those around them.
void agreeingBurst(Plan& plan, size_t r, bool pictures, int at, int count, double by)
{
    Recording& rec = plan.recordings[r];
    rec.damage = Damage::AgreeingBurst;
    rec.damagePictures = pictures;
    rec.damageAt = at;
    rec.damageCount = count;
    rec.damageBy = by;
}

// Time lines chosen for what they hold: bursts of damaged times long enough
// to agree with each other for a few packets, and clocks that cross the
// wrap of MPEG's times at 2^33 (26.5 hours), or set back to under the
// file's first time, where FFmpeg's reader takes them for times past the
// wrap and the recording then crosses back over it.
TEST_F(TimeLines, DamagedTimesAndWrapsPlayEveryPictureOnce)
{
    std::vector<std::pair<std::string, Plan>> plans;
    {
        Plan p = handPlan(false, 0, 1000, {7.92, 7.92}, {0});
        agreeingBurst(p, 0, true, 60, 4, 3600);
        agreeingBurst(p, 1, false, 3, 3, -1800);
        plans.emplace_back("bursts-ts", p);
    }
    {
        Plan p = handPlan(true, 2, 1000, {7.84, 7.84}, {0});
        agreeingBurst(p, 0, true, 30, 5, -3600);
        agreeingBurst(p, 1, false, 40, 5, 600);
        plans.emplace_back("bursts-ps", p);
    }
    plans.emplace_back("under-first-time-ts", handPlan(false, 0, 1000, {3, 7.92, 3}, {-68, 0}));
    plans.emplace_back("under-first-time-ps", handPlan(true, 0, 1000, {3, 7.92, 3}, {-68, 0}));
    plans.emplace_back("across-wrap-ts", handPlan(false, 0, kWrap - 3, {6, 3.96, 3}, {0, 3}));
    plans.emplace_back("pause-over-wrap-ts", handPlan(false, 1, kWrap - 5.16, {3.84, 3.84}, {3}));
    plans.emplace_back("across-wrap-ps", handPlan(true, 0, kWrap - 2, {6, 3.96}, {0}));
    for (auto& [name, plan] : plans) {
        plan.label = name;
        checkPlan(plan, *s_dir, name);
    }
}

// A pause (a jump on of 10 s or less) holds the last picture before it,
// whatever the times around it: also in program streams, whose pictures
// do not all carry a time of their own.
TEST_F(TimeLines, APauseHoldsTheLastPictureBeforeIt)
{
    std::vector<std::pair<std::string, Plan>> plans;
    plans.emplace_back("pause-ts", handPlan(false, 0, 1000, {3, 3}, {1.52}));
    plans.emplace_back("pause-ps", handPlan(true, 0, 1000, {3, 3}, {1.52}));
    plans.emplace_back("pause-ac3-ps", handPlan(true, 2, 1000, {3.84, 3.84}, {4}));
    plans.emplace_back("under-first-time-ps", handPlan(true, 0, 1000, {3, 7.92, 3}, {-68, 1.52}));
    plans.emplace_back("pause-over-wrap-ps", handPlan(true, 2, kWrap - 5, {3.84, 3.84}, {3}));
    for (auto& [name, plan] : plans) {
        plan.label = name;
        checkPlan(plan, *s_dir, name);
    }
}

// Seams that one stream's packets hide: a clock set back by less than a
// sound packet lasts (its stored packets hold five frames, so its first
// time still lies after the last one's start), and a jump on followed at
// once by a few picture times damaged alike, which agree with each other
// but with nothing else.
TEST_F(TimeLines, HiddenStepsBackAndBurstsAfterJumps)
{
    std::vector<std::pair<std::string, Plan>> plans;
    plans.emplace_back("overlap-in-sound-packet-ts", handPlan(false, 0, 9200.44, {3.96, 3.48, 3}, {-0.08, 0}));
    {
        Plan p = handPlan(false, 0, 9204.32, {3.48, 5.04}, {60.24});
        agreeingBurst(p, 1, true, 0, 4, 10404);
        plans.emplace_back("burst-after-jump-ts", p);
    }
    for (auto& [name, plan] : plans) {
        plan.label = name;
        checkPlan(plan, *s_dir, name);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, TsSweep, ::testing::Range(0, sweepCases()));

} // namespace
