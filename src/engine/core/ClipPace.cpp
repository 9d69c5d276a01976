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

void BlockPictureClock::add(double own, double lasts, double guess)
{
    m_pictures.push_back({own, lasts, guess});
    const size_t last = m_pictures.size() - 1;
    if (!m_started) {
        if (last == 0 && std::isfinite(own)) {
            // Timed from its first picture: the decoder's times stand for now.
            m_started = true;
            placeFrom(0);
            return;
        }
        if (!std::isfinite(own))
            return;
        // A timed picture that an earlier one agrees with, counted between them.
        double between = 0;
        for (size_t i = last; i-- > 0;) {
            between += m_pictures[i].lasts;
            if (std::isfinite(m_pictures[i].own)
                && std::fabs(own - m_pictures[i].own - between) <= 0.5 * m_pictures[i].lasts) {
                m_counting = true;
                m_started = true;
                countBackFrom(last, own);
                return;
            }
        }
        return;
    }
    if (m_doubtful == kNoDoubt) {
        placeFrom(last);
    } else if (std::isfinite(own)) {
        // The next timed picture tells whether the doubtful one's own time
        // or the count was right.
        const Picture& d = m_pictures[m_doubtful];
        double between = 0;
        for (size_t i = m_doubtful; i < last; ++i)
            between += m_pictures[i].lasts;
        const bool countHolds = std::fabs(own - (m_next + between)) <= 0.5 * lasts;
        const bool ownHolds = std::fabs(own - (d.own + between)) <= 0.5 * lasts;
        if (countHolds && !ownHolds)
            settleDoubt(m_next);
        else if (!ownHolds || ++m_ownVotes >= kOwnVotes)
            settleDoubt(d.own);
    }
}

double BlockPictureClock::take()
{
    const double time = m_pictures.front().time;
    m_pictures.pop_front();
    if (m_doubtful != kNoDoubt)
        --m_doubtful;
    return time;
}

void BlockPictureClock::settle()
{
    if (m_pictures.empty())
        return;
    if (m_started) {
        // Too few later timed pictures to tell: the count stands unless
        // those there were keep to the doubtful time.
        if (m_doubtful != kNoDoubt)
            settleDoubt(m_ownVotes > 0 ? m_pictures[m_doubtful].own : m_next);
        return;
    }
    for (size_t i = m_pictures.size(); i-- > 0;)
        if (std::isfinite(m_pictures[i].own)) {
            m_counting = true;
            m_started = true;
            countBackFrom(i, m_pictures[i].own);
            return;
        }
    m_started = true;
    for (size_t i = 0; i < m_pictures.size() && m_doubtful == kNoDoubt; ++i)
        placeFrom(i);
}

// Times the doubtful picture at `time` and those held after it.
void BlockPictureClock::settleDoubt(double time)
{
    const size_t at = m_doubtful;
    m_doubtful = kNoDoubt;
    m_ownVotes = 0;
    goOnFrom(at, time);
}

// Times the pictures held from the one at `anchor` (at `time`), those
// before it counted back and those after it on.
void BlockPictureClock::countBackFrom(size_t anchor, double time)
{
    double t = time;
    for (size_t i = anchor; i-- > 0;) {
        t -= m_pictures[i].lasts;
        m_pictures[i].time = t;
        m_pictures[i].placed = true;
    }
    goOnFrom(anchor, time);
}

// Times the picture at `at` at `time`, and those held after it on from it.
void BlockPictureClock::goOnFrom(size_t at, double time)
{
    m_pictures[at].time = time;
    m_pictures[at].placed = true;
    m_lasts = m_pictures[at].lasts;
    m_next = time + m_lasts;
    for (size_t i = at + 1; i < m_pictures.size() && m_doubtful == kNoDoubt; ++i)
        placeFrom(i);
}

// Times the picture at `i` on from the last one, unless its own time is in
// doubt (then it and those after it wait).
void BlockPictureClock::placeFrom(size_t i)
{
    Picture& p = m_pictures[i];
    const bool timed = std::isfinite(p.own);
    // Until a picture comes without a time of its own or timed no later
    // than the one before, the stream times every picture.
    if (m_lasts > 0 && !m_counting)
        m_counting = !timed || p.own <= m_next - m_lasts;
    double time = p.guess;
    if (m_counting) {
        time = m_next;
        if (timed) {
            if (std::fabs(p.own - m_next) > 0.5 * m_lasts) {
                m_doubtful = i;
                return;
            }
            time = p.own;
        }
    }
    p.time = time;
    p.placed = true;
    m_lasts = p.lasts;
    m_next = time + p.lasts;
}
