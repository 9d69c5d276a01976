#include "ClipPace.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kLeastPreviewRate = 25;   // frames a second
// A join at a lower rate runs at a multiple of it (see joinFrameRate).
constexpr double kLeastJoinRate = 12.5;
constexpr double kLowestRate = 1, kHighestRate = 240;

int64_t wholeUnits(double seconds, double unitsPerSecond)
{
    return int64_t(std::nearbyint(seconds * unitsPerSecond));
}

bool usableRate(AVRational r)
{
    if (r.num <= 0 || r.den <= 0)
        return false;
    const double fps = av_q2d(r);
    return fps >= kLowestRate && fps <= kHighestRate;
}

} // namespace

double dueMargin(AVRational timeBase, AVRational rate)
{
    if (timeBase.num <= 0 || timeBase.den <= 0)
        return kExactTimesMargin;
    const bool rated = rate.num > 0 && rate.den > 0;
    // A picture lasts tb.den * rate.den / (tb.num * rate.num) units.
    if (rated && (int64_t(timeBase.den) * rate.den) % (int64_t(timeBase.num) * rate.num) == 0)
        return kExactTimesMargin;
    const double most = rated ? 0.125 / av_q2d(rate) : 0.001;
    return std::clamp(0.6 * av_q2d(timeBase), kExactTimesMargin, std::max(kExactTimesMargin, most));
}

AVRational previewFrameRate(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return rate;
    const int64_t times = std::max<int64_t>(
        1, int64_t(std::ceil(kLeastPreviewRate * double(rate.den) / rate.num - 1e-9)));
    AVRational out{};
    av_reduce(&out.num, &out.den, int64_t(rate.num) * times, rate.den, INT_MAX);
    return out;
}

AVRational clipsFrameRate(const std::vector<TimelineClip>& clips)
{
    AVRational best{0, 1};
    for (const TimelineClip& c : clips)
        if (c.media.hasVideo && !c.media.still && usableRate(c.media.frameRate)
            && (best.num == 0 || av_cmp_q(c.media.frameRate, best) > 0))
            best = c.media.frameRate;
    return best;
}

AVRational joinFrameRate(const std::vector<TimelineClip>& clips)
{
    const AVRational own = clipsFrameRate(clips);
    if (own.num > 0 && clips.size() > 1 && av_q2d(own) < kLeastJoinRate)
        return previewFrameRate(own);
    return own;
}

ClipPace clipPace(const TimelineClip& clip, double framesPerSecond)
{
    const double f = framesPerSecond;
    const double length = clip.length();
    ClipPace pace;
    pace.frames = std::max<int64_t>(1, wholeUnits(length, f));
    const AVRational own = clip.media.frameRate;
    if (!clip.media.hasVideo || clip.media.still || !usableRate(own)
        || std::fabs(av_q2d(own) - f) > 1e-9 * f)
        return pace;
    const AVRational preview = previewFrameRate(own);
    const int64_t times = int64_t(std::llround(av_q2d(preview) / f));
    if (times <= 1)
        return pace;
    // The preview's frames of the range, and the last picture it shows: due
    // by the middle of its last frame.
    const double previewRate = av_q2d(preview);
    const int64_t previewFrames = std::max<int64_t>(1, wholeUnits(length, previewRate));
    const double lastDue = (double(previewFrames) - 0.5) / previewRate;
    // Frames enough to cover the range, but no more than the pictures the
    // preview shows (the source's pictures taken to lie every 1/f seconds
    // from the file's start), so none shows one before the preview's first.
    const int64_t covering = std::max<int64_t>(1, int64_t(std::ceil(length * f - 1e-6)));
    auto picture = [&](double due) {
        return int64_t(std::floor((clip.start + due + kExactTimesMargin) * f));
    };
    const int64_t shown = picture(lastDue) - picture(0.5 / previewRate) + 1;
    pace.frames = std::clamp<int64_t>(shown, 1, covering);
    pace.shift = lastDue - (double(pace.frames) - 0.5) / f;
    return pace;
}
