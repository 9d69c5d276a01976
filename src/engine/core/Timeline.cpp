/*
 * Holds two rows of clips, pictures and sound, each clip a checked range of a probed file. Each
 * add first checks its own arguments, then builds the clip through makeClip, which probes the file
 * and refuses bad ranges; a refused add leaves the row as it was. A row lasts the sum of its
 * clips' lengths less the overlaps effectiveOverlaps allows, and the timeline lasts as long as its
 * picture row, unless that row is empty. rowsAgree holds when the sound row is empty or matches
 * the picture row clip for clip.
 */
#include "Timeline.h"

#include "engine/transitions/Transitions.h"

#include <algorithm>
#include <cmath>

namespace {

// Callers keep lengths to two decimals, so a stop may pass the true end a little.
constexpr double kRangeSlack = 0.05;

// Where a clip stops: a stop that is the file's length rounded to two
// decimals means the file's end, so a whole file gives all its samples.
double clipStop(const MediaInfo& info, double stop)
{
    // Example: for a file of 12.3456 s, a stop of 12.35 gives 12.355 >= 12.3456 and becomes
    // 12.3456; a stop of 12.33 gives 12.335 and stays.
    return stop + 0.005 >= info.duration ? info.duration : stop;
}

// Sound clips overlap whenever a positive length was asked; picture clips also need a transition
// set.
bool overlapAsked(const TimelineClip& c, bool video)
{
    return c.overlapSeconds > 0 && (!video || c.transition >= 0);
}

// A clip of a usable file over a range inside it; false with the reason.
bool makeClip(const std::string& path, double start, double stop, TimelineClip& clip,
              std::string& why)
{
    MediaInfo info = probeMedia(path);
    if (!info.usable) {
        why = info.why;
        return false;
    }
    // NaN and infinities fail isfinite, and a start equal to the stop is refused, so an empty
    // range never becomes a clip.
    if (!std::isfinite(start) || !std::isfinite(stop) || start < 0 || start >= stop) {
        why = "bad range";
        return false;
    }
    // Example: in a 10.0 s file, a stop of 10.04 passes and clipStop turns it into 10.0; a stop of
    // 10.06 is refused.
    if (stop > info.duration + kRangeSlack) {
        why = "range outside the file";
        return false;
    }
    clip.path = path;
    clip.start = start;
    clip.stop = clipStop(info, stop);
    clip.media = std::move(info);
    return true;
}

} // namespace

void Timeline::clear()
{
    m_video.clear();
    m_audio.clear();
}

bool Timeline::addVideo(const std::string& path, double start, double stop, int transition,
                        double seconds, std::string& why)
{
    // -1 means no transition; any other value must index transitionNames.
    if (transition < -1 || transition >= int(transitionNames().size())) {
        why = "no such transition";
        return false;
    }
    if (!std::isfinite(seconds)) {
        why = "bad transition length";
        return false;
    }
    // A sound file is a picture-less clip: black, or its cover picture.
    TimelineClip clip;
    if (!makeClip(path, start, stop, clip, why))
        return false;
    // A zero or negative length turns the transition off, and without a transition the overlap is
    // 0, so overlapSeconds is positive only when both were given.
    clip.transition = seconds > 0 ? transition : -1;
    clip.overlapSeconds = clip.transition >= 0 ? seconds : 0;
    m_video.push_back(std::move(clip));
    return true;
}

bool Timeline::addAudio(const std::string& path, double start, double stop, double seconds,
                        std::string& why)
{
    if (!std::isfinite(seconds)) {
        why = "bad overlap length";
        return false;
    }
    TimelineClip clip;
    if (!makeClip(path, start, stop, clip, why))
        return false;
    // A negative overlap becomes no overlap; infinities were already refused above.
    clip.overlapSeconds = std::max(0.0, seconds);
    m_audio.push_back(std::move(clip));
    return true;
}

double Timeline::videoDuration() const { return rowDuration(m_video, true); }
double Timeline::audioDuration() const { return rowDuration(m_audio, false); }

double Timeline::duration() const
{
    // With no picture clips, the sound row sets the length.
    return m_video.empty() ? audioDuration() : videoDuration();
}

bool Timeline::hasSound() const
{
    for (const TimelineClip& c : m_audio)
        if (c.media.hasAudio)
            return true;
    return false;
}

bool Timeline::rowsHoldSameClips() const
{
    const auto same = [](const TimelineClip& v, const TimelineClip& a) {
        return v.path == a.path && v.start == a.start && v.stop == a.stop;
    };
    return m_video.size() == m_audio.size()
        && std::equal(m_video.begin(), m_video.end(), m_audio.begin(), same);
}

bool Timeline::rowsAgree(std::string& why) const
{
    if (m_audio.empty() || rowsHoldSameClips())
        return true;
    why = "the timeline's rows disagree: " + std::to_string(m_video.size())
        + " picture clip(s) against " + std::to_string(m_audio.size())
        + " sound clip(s), or not the same files and ranges (was an add refused?)";
    return false;
}

std::vector<std::string> Timeline::inputPaths() const
{
    std::vector<std::string> paths;
    // Picture paths come first, then sound paths, with duplicates kept.
    for (const auto* row : {&m_video, &m_audio})
        for (const TimelineClip& c : *row)
            paths.push_back(c.path);
    return paths;
}

std::vector<double> effectiveOverlaps(const std::vector<TimelineClip>& clips, bool video)
{
    std::vector<double> overlaps(clips.size(), 0.0);
    double before = 0;   // overlap of the current clip with the one before it
    // The last clip overlaps nothing, so its entry stays 0.
    for (size_t i = 0; i + 1 < clips.size(); ++i) {
        double o = 0;
        if (overlapAsked(clips[i], video)) {
            // The cap is what this clip has left after its overlap with the clip before, and the
            // next clip's whole length. Example: lengths 3, 2, 5 with 2 asked of each: clip 0 gets
            // min(2, 3, 2) = 2, and clip 1 gets min(2, 2 - 2, 5) = 0.
            o = std::min({clips[i].overlapSeconds, clips[i].length() - before, clips[i + 1].length()});
            o = std::max(0.0, o);
        }
        overlaps[i] = o;
        before = o;
    }
    return overlaps;
}

double rowDuration(const std::vector<TimelineClip>& clips, bool video)
{
    double total = 0;
    for (const TimelineClip& c : clips)
        total += c.length();
    for (double o : effectiveOverlaps(clips, video))
        total -= o;
    // The max keeps the result from going below zero.
    return std::max(0.0, total);
}
