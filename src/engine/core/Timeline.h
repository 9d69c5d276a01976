#pragma once
// The timeline: one row of video clips and one row of audio clips, each
// played in the order added.
//
// Overlaps. A video clip carrying transition n (0..69) for s seconds passes
// into the next video clip: its last s seconds and the next clip's first s
// seconds are shown together, drawn by effect n. An audio clip with s
// overlap seconds cross-fades into the next audio clip the same way. So the
// built length is the sum of the clips' lengths less the overlaps.
//  - Transition -1, or s <= 0, is a plain cut.
//  - A transition on the last clip of its row is ignored: the clip simply ends.
//  - s is clamped so that no clip takes part in two overlaps at once: it is
//    at most the next clip's length and at most what the clip has left after
//    the overlap with the clip before it.

#include "MediaInput.h"

#include <string>
#include <vector>

struct TimelineClip
{
    std::string path;
    double start = 0;
    double stop = 0;
    int transition = -1;          // video only: effect number, -1 = cut
    double overlapSeconds = 0;    // as asked; see effectiveOverlaps()
    MediaInfo media;              // what the file held when the clip was added

    double length() const { return stop - start; }
};

class Timeline
{
public:
    void clear();

    // Appends a clip; false (and the timeline unchanged) for a file that
    // cannot be used, start >= stop, or a range outside the file. A file
    // without sound gives silence to the audio row, and a file without
    // pictures gives the video row black (or its cover picture) for the
    // clip's length, so both rows keep the same clip boundaries. A stop
    // within half a hundredth of the file's length is its end.
    bool addVideo(const std::string& path, double start, double stop, int transition,
                  double seconds, std::string& why);
    bool addAudio(const std::string& path, double start, double stop, double seconds,
                  std::string& why);

    const std::vector<TimelineClip>& videoClips() const { return m_video; }
    const std::vector<TimelineClip>& audioClips() const { return m_audio; }
    bool empty() const { return m_video.empty() && m_audio.empty(); }

    // Built length: the video row's, or the audio row's when there is no video.
    double duration() const;
    double videoDuration() const;
    double audioDuration() const;

    // A clip of the audio row has sound of its own (not only silence).
    bool hasSound() const;

    // The rows hold the same clips (file and range, in order), as every
    // window adds them, or the sound row is empty (silence throughout). A
    // picture added to one row but refused by the other (a transition
    // number out of range) leaves rows that disagree: no file could hold
    // that timeline, so a render with pictures is refused with `why`.
    bool rowsAgree(std::string& why) const;
    // Both rows hold the same clips: the same file and range at each place.
    bool rowsHoldSameClips() const;

    // Every input file, for refusing an output that would overwrite one.
    std::vector<std::string> inputPaths() const;

private:
    std::vector<TimelineClip> m_video;
    std::vector<TimelineClip> m_audio;
};

// The overlap (seconds) of each clip with the one after it, after the rules
// above; the last entry is always 0. `video` selects the transition rule.
std::vector<double> effectiveOverlaps(const std::vector<TimelineClip>& clips, bool video);

// Total length of a row with its overlaps taken off.
double rowDuration(const std::vector<TimelineClip>& clips, bool video);
