#pragma once
// How a clip's pictures fall on the output's frames, and the rate a render
// of clips runs at.
//
// Each output frame shows the picture due by its middle. In a join the
// clips' pictures lie on the output's frame grid by the timeline's running
// time (see planRow in Pipeline.h). A clip rendered alone at its own rate,
// when that is under 25 pictures a second, is paced as the preview (at a
// multiple of that rate) shows it. For a slideshow this matters: a frame
// there lasts a whole picture, so a range's last picture, shown while less
// than half of it lies inside, would be left out, and rounding the range to
// whole frames would cut its end by up to half a picture. Such a clip gets
// as many frames as cover its range (the last frame may reach past the
// range's end, by less than a picture), and they show the source's pictures
// one each, counted back from the last one the preview shows. In a join
// that pacing would move the later clips off the grid, away from their
// sound, so there the grid decides; a join of slideshows runs at a higher
// rate instead (see joinFrameRate).

#include "Timeline.h"

#include <cstdint>
#include <deque>
#include <vector>

// Whether a picture at `time` is due by `moment`: lies at it or before it,
// to within `margin` seconds. An output frame's middle often falls exactly
// on a picture's time (a range that starts half a frame off the pictures,
// 30 pictures a second into 25, 50 into 25), and the times, summed in
// doubles or rounded by the container to its clock, land a hair either side
// of it; rounding would then decide some of these ties each way and show a
// picture twice where the next is skipped. Every tie counts as due.
inline bool dueBy(double time, double moment, double margin)
{
    return time <= moment + margin;
}

// Seconds of margin past double rounding, for times that are exact.
constexpr double kExactTimesMargin = 1e-6;

// The margin for pictures of `rate` timed in units of `timeBase`: where a
// picture lasts whole units their times are exact; otherwise each was
// rounded to a unit (a millisecond in FLV and Matroska), and a picture
// within just over half a unit past a moment may truly lie at it. Never
// more than an eighth of a picture.
double dueMargin(AVRational timeBase, AVRational rate);

// The rate a preview shows pictures of `rate` at: a whole multiple of it of
// at least 25 a second (`rate` itself when unknown).
AVRational previewFrameRate(AVRational rate);

// The rate the clips' own pictures ask for: the highest rate of 1 to 240
// pictures a second among the clips with moving pictures; {0, 1} when none
// has one.
AVRational clipsFrameRate(const std::vector<TimelineClip>& clips);

// The rate a render of `clips` runs at when nothing else sets one: the
// fastest clip's own (clipsFrameRate), so 24 stays 24 and 23.976 stays
// 23.976. A join, whose later clips' pictures are each up to half a frame
// off their sound, runs a rate under 12.5 a second (half a picture over
// 40 ms, where sound ahead of its picture begins to be noticed) at
// previewFrameRate of it instead. {0, 1} when no clip has a rate.
AVRational joinFrameRate(const std::vector<TimelineClip>& clips);

struct ClipPace
{
    int64_t frames = 0;   // output frames of the clip
    double shift = 0;     // seconds: frame k shows the picture due by
                          // start + shift + (k + 0.5) / framesPerSecond
};

// A video clip's frames at `framesPerSecond` when it is rendered alone.
ClipPace clipPace(const TimelineClip& clip, double framesPerSecond);

// Times the pictures of a stream whose times come with its stored blocks
// rather than with each picture (MPEG program and transport streams). Where
// only a picture that begins a block has a time of its own, the demuxer's
// parser now and then hands a block's time to a picture near the one it
// belongs to (a few pictures early or late, or two pictures the same time),
// and the decode time the decoder gives an untimed picture is a later
// packet's. Such a stream runs at its pictures' own pace: each picture is
// taken to follow the one before after that one's length, and a picture's
// own time is kept where it agrees with that count to within half a
// picture. One that does not waits for the timed pictures after it: when
// one agrees with the count and not with the doubtful time, the doubtful
// time was the parser's mistake; when one agrees with neither, or
// kOwnVotes in a row agree with the doubtful time alone, it stands (a gap
// in the recording, pictures the decoder dropped, a count drifted off the
// stream's clock). The parser can give a short run of pictures times that
// agree with each other, all a few pictures off (an anchor picture given
// the time of the one shown before it, the pictures after it each given
// the time of the one before), so one agreeing picture is not enough.
// Pictures from the first without a time of its own (decoding started
// after a seek) wait for two timed pictures that agree with the count
// between them, and are counted back from them.
// A stream that begins with a timed picture keeps the decoder's times until
// a picture comes without a time of its own or timed no later than the one
// before (a stream that times every picture keeps them all).
class BlockPictureClock
{
public:
    // The next picture in the order shown: its own time (NaN when it has
    // none), how long it lasts (seconds, > 0) and the time the decoder
    // gives it.
    void add(double own, double lasts, double guess);
    // Pictures added whose times are not taken yet.
    size_t held() const { return m_pictures.size(); }
    // The first of them has its time.
    bool ready() const { return !m_pictures.empty() && m_pictures.front().placed; }
    // Takes the first picture's time (ready() first).
    double take();
    // Times every picture held (no more come, or too many wait): from the
    // last timed one, else by the decoder's times; a doubtful time gives
    // way to the count.
    void settle();

private:
    struct Picture
    {
        double own, lasts, guess, time = 0;
        bool placed = false;
    };
    static constexpr size_t kNoDoubt = size_t(-1);
    static constexpr int kOwnVotes = 3;
    void placeFrom(size_t i);
    void settleDoubt(double time);
    void countBackFrom(size_t anchor, double time);
    void goOnFrom(size_t at, double time);

    std::deque<Picture> m_pictures;
    double m_next = 0;     // when the picture after the last placed one is due by the count
    double m_lasts = 0;    // how long the last placed picture lasts
    bool m_started = false;
    bool m_counting = false;
    size_t m_doubtful = kNoDoubt;   // the held picture whose own time is in doubt
    int m_ownVotes = 0;   // timed pictures since it that agree with its own time alone
};
