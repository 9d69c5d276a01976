#include "Pipeline.h"

#include "ClipDecoding.h"
#include "ClipPace.h"
#include "ClipSources.h"
#include "ThreadCounts.h"
#include "engine/transitions/Transitions.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <thread>

namespace {

constexpr int kAudioChunk = 1024;        // beside pictures: keeps the two in step
constexpr int kSoundOnlyChunk = 16384;   // sound alone: fewer, larger hand-offs
constexpr int kMaxSide = 8192;
constexpr int kMaxChannels = 8;
// A clip with a side shorter than this (a 1x1 or 2x2 picture, an icon) is
// too small to watch: it never sets a join's size while a larger clip can.
constexpr int kSmallestWatchable = 16;

int64_t toUnits(double seconds, double unitsPerSecond)
{
    return int64_t(std::nearbyint(seconds * unitsPerSecond));
}

// The plan's rate, else the highest of the clips' own (so no clip of a join
// loses pictures; a join of slideshows at a multiple of it, see
// joinFrameRate), else 25; then what the encoder holds.
AVRational chooseFrameRate(const OutputPlan& plan, const std::vector<TimelineClip>& clips,
                           const AVCodec* enc)
{
    AVRational rate{25, 1};
    const AVRational own = joinFrameRate(clips);
    if (plan.video.frameRateNum > 0 && plan.video.frameRateDen > 0)
        rate = {plan.video.frameRateNum, plan.video.frameRateDen};
    else if (own.num > 0)
        rate = own;
    // Time bases past 16 bits are refused by several encoders.
    av_reduce(&rate.num, &rate.den, rate.num, rate.den, 65535);
    const double fps = av_q2d(rate);
    if (!(fps >= 1 && fps <= 240))
        rate = {25, 1};
    if (enc && enc->supported_framerates)
        rate = enc->supported_framerates[av_find_nearest_q_idx(rate, enc->supported_framerates)];
    return rate;
}

int chooseSampleRate(int wanted, const AVCodec* enc)
{
    int rate = wanted > 0 ? wanted : 44100;
    if (enc && enc->supported_samplerates) {
        int best = enc->supported_samplerates[0];
        for (const int* r = enc->supported_samplerates; *r; ++r)
            if (std::abs(*r - rate) < std::abs(best - rate))
                best = *r;
        rate = best;
    }
    return rate;
}

int chooseChannels(int wanted, const AVCodec* enc)
{
    int channels = std::clamp(wanted > 0 ? wanted : 2, 1, kMaxChannels);
    if (enc && enc->ch_layouts && enc->ch_layouts[0].nb_channels > 0) {
        for (const AVChannelLayout* l = enc->ch_layouts; l->nb_channels; ++l)
            if (l->nb_channels == channels)
                return channels;
        return enc->ch_layouts[0].nb_channels;
    }
    return channels;
}

// Shrinks w x h, keeping its shape, to the encoder's largest frame.
void fitWithin(int& w, int& h, const VideoOutPlan& v)
{
    const double maxW = v.maxWidth > 0 ? std::min(v.maxWidth, kMaxSide) : kMaxSide;
    const double maxH = v.maxHeight > 0 ? std::min(v.maxHeight, kMaxSide) : kMaxSide;
    double scale = std::min({1.0, maxW / w, maxH / h});
    if (v.maxArea > 0)
        scale = std::min(scale, std::sqrt(double(v.maxArea) / (double(w) * h)));
    if (scale < 1) {
        w = std::max(2, int(w * scale));
        h = std::max(2, int(h * scale));
    }
}

bool findEncoder(const std::string& name, const AVCodec*& enc, std::string& why)
{
    enc = nullptr;
    if (name.empty())
        return true;   // frames go to a receiver, not an encoder
    enc = avcodec_find_encoder_by_name(name.c_str());
    if (!enc)
        why = "encoder not available: " + name;
    return enc != nullptr;
}

// Beside pictures, the sound lasts its own row, to the sample, when both
// rows hold the same clips: a range's sound is neither cut nor padded to
// whole pictures. Otherwise it is cut or padded to the pictures' length.
bool soundKeepsItsRow(const Timeline& timeline, const RenderFormat& format)
{
    return format.hasVideo && format.hasAudio && !timeline.videoClips().empty()
        && timeline.rowsHoldSameClips();
}

YuvFrameRef yuvRef(const AVFrame* f)
{
    YuvFrameRef r;
    r.width = f->width;
    r.height = f->height;
    r.chromaShift = chromaShift(f->format);
    for (int p = 0; p < 3; ++p) {
        r.data[p] = f->data[p];
        r.linesize[p] = f->linesize[p];
    }
    return r;
}

// Where clips end whose data runs out before their planned length (a header
// that claims more than the file holds). A clip keeps its range while its
// file has data, in either stream: a sound shorter than its pictures goes
// on as silence, pictures shorter than their sound hold the last one.
// When both rows hold the same clips (the same file and range at each
// place), a clip ends once neither its pictures nor its sound have more,
// so the rows keep their boundaries: both drop the same whole frames from
// its end, and the later clips move up on the frame grid with their sound;
// otherwise (an export, a GIF, rows of different clips) the file's other
// stream is read ahead to learn where its data end. A row that has nothing
// of its own for a clip (black for a sound file, silence for a silent
// video) leaves the end to the other row if the output has it; a still
// never runs out.
class ClipEnds
{
public:
    ClipEnds(const Timeline& timeline, const RenderFormat& format, const std::atomic<bool>* cancel)
        : m_fps(format.hasVideo ? av_q2d(format.frameRate) : 0), m_cancel(cancel)
    {
        const auto& v = timeline.videoClips();
        const auto& a = timeline.audioClips();
        m_clips[0] = &v;
        m_clips[1] = &a;
        m_paired = format.hasVideo && format.hasAudio && timeline.rowsHoldSameClips();
        const std::vector<double> overlaps = effectiveOverlaps(v, true);
        for (size_t i = 0; i < v.size(); ++i)
            m_span.push_back(v[i].length() - overlaps[i]);
        m_out[0].assign(v.size(), -1.0);
        m_out[1].assign(a.size(), -1.0);
    }

    // Row 0 (video) or 1 (sound) has no more data for clip i after `at`
    // seconds of it.
    void ranOut(int row, size_t i, double at)
    {
        if (i < m_out[row].size() && m_out[row][i] < 0)
            m_out[row][i] = std::max(0.0, at);
    }

    // The file's own stream of row `row` ended after `at` seconds of clip
    // i; without the other row beside it, the file's other stream tells
    // whether its data go on.
    void streamEnded(int row, size_t i, double at)
    {
        if (i >= m_out[row].size() || m_out[row][i] >= 0)
            return;
        const TimelineClip& c = (*m_clips[row])[i];
        const bool otherIsVideo = row == 1;
        const bool hasOther = otherIsVideo ? c.media.hasVideo && !c.media.still : c.media.hasAudio;
        if (!m_paired && hasOther)
            at = std::max(at, streamDataEnd(c.path, c.media, otherIsVideo, c.start + at, c.stop,
                                            m_cancel) - c.start);
        ranOut(row, i, at);
    }

    // How many of the `body` units (frames or samples at `unitsPerSecond`)
    // that clip i plays before its overlap into the next one it keeps now
    // that its data ran out, or -1 while it keeps its planned length.
    int64_t keeps(int row, size_t i, int64_t body, double unitsPerSecond) const
    {
        if (i >= m_out[row].size() || m_out[row][i] < 0)
            return -1;
        double end = m_out[row][i];
        if (!m_paired)
            return int64_t(std::ceil(end * unitsPerSecond - 1e-6));
        // Rows of unlike length are never paired; a clip the other row
        // lacks keeps its length all the same.
        const std::vector<double>& others = m_out[1 - row];
        const double other = i < others.size() ? others[i] : -1;
        if (other < 0)
            return -1;
        end = std::max(end, other);
        // Whole frames off its planned end, the same for both rows.
        const double dropped = std::floor((m_span[i] - end) * m_fps + 1e-6) / m_fps;
        if (!(dropped > 0))
            return -1;
        return body - toUnits(dropped, unitsPerSecond);
    }

private:
    double m_fps;
    const std::atomic<bool>* m_cancel;
    const std::vector<TimelineClip>* m_clips[2];
    bool m_paired = false;
    std::vector<double> m_out[2];
    std::vector<double> m_span;   // seconds from each video clip's start to the next one's
};

// What both rows share: the clips in order, the open clip and the one it
// passes into, and the position inside the current clip.
template <typename Source>
class TrackCursor
{
protected:
    TrackCursor(const std::vector<TimelineClip>& clips, const RenderFormat& format,
                const std::atomic<bool>* cancel, bool video, double unitsPerSecond, ClipEnds& ends)
        : m_clips(clips), m_format(format), m_cancel(cancel),
          m_plan(planRow(clips, video, unitsPerSecond)), m_ends(ends), m_row(video ? 0 : 1),
          m_unitsPerSecond(unitsPerSecond)
    {
    }

public:
    // The row's length in units, which shrinks when a clip's data runs out.
    int64_t total() const { return m_plan.total; }

protected:
    // Reports that clip i's row has nothing of its own after `at` units of it.
    void ranOut(size_t i, int64_t at) { m_ends.ranOut(m_row, i, double(at) / m_unitsPerSecond); }
    // Reports that the row's stream of clip i's file ended after `at` units of it.
    void streamEnded(size_t i, int64_t at)
    {
        m_ends.streamEnded(m_row, i, double(at) / m_unitsPerSecond);
    }

    // Ends the current clip early once its data has run out (see ClipEnds):
    // the rest of it (its overlap into the next clip aside) is dropped and
    // the later clips move up.
    void endEarlyIfOver(int64_t done)
    {
        const int64_t n = m_plan.units[m_clip];
        const int64_t o = m_plan.overlaps[m_clip];
        if (m_pos >= n - o)
            return;   // the overlap has begun: it plays out
        const int64_t keeps = m_ends.keeps(m_row, m_clip, n - o, m_unitsPerSecond);
        if (keeps < 0)
            return;
        const int64_t body = std::max(done, keeps);
        if (body >= n - o)
            return;
        m_plan.total -= n - o - body;
        m_plan.units[m_clip] = body + o;
    }

    std::unique_ptr<Source> openClip(size_t i, std::string& why)
    {
        auto src = std::make_unique<Source>();
        if (!src->open(m_clips[i], m_format, m_cancel, why))
            return nullptr;
        return src;
    }

    // Moves on by k units. At the clip's end the next clip, which already
    // gave the overlap, becomes the current one, past the units the overlap
    // took. An overlap may take a clip whole (a transition as long as the
    // clip it leads into, or clamped to it): that clip is over too, and the
    // one after it, which it meets at a cut, starts from its first unit.
    // Each finished clip is handed to `finished`.
    template <typename Finished>
    void advance(int64_t k, Finished&& finished)
    {
        m_pos += k;
        while (m_clip < m_clips.size() && m_pos >= m_plan.units[m_clip]) {
            const int64_t o = m_plan.overlaps[m_clip];
            finished(std::move(m_cur));
            m_cur = std::move(m_next);
            ++m_clip;
            m_pos = o;
        }
    }

    const std::vector<TimelineClip>& m_clips;
    RenderFormat m_format;
    const std::atomic<bool>* m_cancel;
    RowPlan m_plan;
    ClipEnds& m_ends;
    int m_row;
    double m_unitsPerSecond;
    size_t m_clip = 0;
    int64_t m_pos = 0;
    std::unique_ptr<Source> m_cur, m_next;
};

// Opens the clips of the video row ahead of their turn, and closes finished
// ones, on a thread of its own, so that the thread feeding the encoders does
// not wait for files to open or clips to be torn down. Clips open one at a
// time, in order, each once, and start decoding their first pictures; a
// failure is kept and answered when the clip is taken, as if it had been
// opened then. A clip that follows a cut and whose stream the previous
// clip's decoder decodes as well opens without one: it goes on with that
// decoder as soon as the previous clip has decoded its last picture (see
// DecoderRelay), so a join of like clips keeps one decoder.
class ClipPrefetcher
{
public:
    ClipPrefetcher(const std::vector<TimelineClip>& clips, const RowPlan& plan,
                   const RenderFormat& format, const std::atomic<bool>* cancel)
        : m_clips(clips), m_plan(plan), m_format(format), m_cancel(cancel),
          m_pictures(format.hasVideo ? std::make_shared<VideoFramePool>(format.width, format.height,
                                                                              format.pictureFormat())
                                     : nullptr),
          m_workers(format.hasVideo ? std::make_shared<PictureWorkers>(threadCounts().pictureWorkers)
                                    : nullptr),
          m_tasks(2 * clips.size() + 1), m_opened(clips.size() + 1)
    {
    }

    ~ClipPrefetcher()
    {
        // Clips still to close close here.
        m_tasks.cancel();
        if (m_thread.joinable())
            m_thread.join();
    }

    ClipPrefetcher(const ClipPrefetcher&) = delete;
    ClipPrefetcher& operator=(const ClipPrefetcher&) = delete;

    // Starts opening clip i (and the ones before it not yet asked for).
    void request(size_t i)
    {
        if (i >= m_clips.size() || i < m_requested)
            return;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
        for (; m_requested <= i; ++m_requested)
            m_tasks.push(Task{m_requested, nullptr});
    }

    // Clip i, waiting for it if need be; null and why when it cannot be
    // opened. Clips are taken in order.
    std::unique_ptr<VideoClipSource> take(size_t i, std::string& why)
    {
        request(i);
        while (std::optional<Opened> opened = m_opened.pop()) {
            if (opened->index < i)
                continue;   // passed over: it closes here
            if (!opened->clip)
                why = std::move(opened->why);
            return std::move(opened->clip);
        }
        why = "cancelled";
        return nullptr;
    }

    // Closes a finished clip off the caller's thread; its decoder goes on.
    void retire(std::unique_ptr<VideoClipSource> clip)
    {
        if (clip && m_thread.joinable())
            m_tasks.push(Task{0, std::move(clip)});
    }

private:
    // Open clip `open`, or close `close`, in the order asked for.
    struct Task
    {
        size_t open = 0;
        std::unique_ptr<VideoClipSource> close;
    };
    struct Opened
    {
        size_t index = 0;
        std::unique_ptr<VideoClipSource> clip;
        std::string why;
    };

    void work()
    {
        while (std::optional<Task> task = m_tasks.pop()) {
            if (task->close) {
                task->close->releaseDecoder();
                continue;
            }
            if (!m_opened.push(open(task->open)))
                return;
        }
    }

    Opened open(size_t i)
    {
        Opened result;
        result.index = i;
        auto clip = std::make_unique<VideoClipSource>();
        clip->sharePool(m_pictures);
        clip->shareWorkers(m_workers);
        clip->shiftPictures(m_plan.shifts[i]);
        const bool afterCut = i > 0 && m_plan.overlaps[i - 1] == 0;
        std::shared_ptr<DecoderRelay> from = std::move(m_lastRelay);
        VideoClipSource::StreamShape previous = std::move(m_lastShape);
        if (!clip->open(m_clips[i], m_format, m_cancel, result.why, false))
            return result;
        if (!(afterCut && from && clip->decodesLike(previous))) {
            from.reset();
            VideoClipSource::Decoder none;
            if (!clip->attachDecoder(none, result.why))
                return result;
        }
        m_lastRelay = std::make_shared<DecoderRelay>();
        m_lastShape = clip->streamShape();
        clip->relayDecoders(std::move(from), m_lastRelay);
        clip->decodeAhead();
        result.clip = std::move(clip);
        return result;
    }

    const std::vector<TimelineClip>& m_clips;
    const RowPlan& m_plan;
    const RenderFormat m_format;
    const std::atomic<bool>* m_cancel;
    const std::shared_ptr<VideoFramePool> m_pictures;   // shared by the clips' pictures
    const std::shared_ptr<PictureWorkers> m_workers;    // normalise the clips' pictures
    size_t m_requested = 0;   // clips below this were asked for (caller's thread only)
    // Of the clip opened last (worker only): where its decoder goes, and its stream.
    std::shared_ptr<DecoderRelay> m_lastRelay;
    VideoClipSource::StreamShape m_lastShape;

    Stage<Task> m_tasks;       // to the prefetching thread
    Stage<Opened> m_opened;    // from it, in order
    std::thread m_thread;
};

// The video row, frame by frame, transitions drawn. The clip after the
// current one is opened ahead of its turn (see ClipPrefetcher).
class VideoTrack : private TrackCursor<VideoClipSource>
{
public:
    VideoTrack(const std::vector<TimelineClip>& clips, const RenderFormat& format,
               const std::atomic<bool>* cancel, ClipEnds& ends)
        : TrackCursor(clips, format, cancel, true, av_q2d(format.frameRate), ends),
          m_prefetch(clips, m_plan, format, cancel)
    {
    }

    using TrackCursor::total;

    // Starts opening the first clip, e.g. while the encoders start.
    void prepare() { m_prefetch.request(0); }

    FramePtr next(std::string& why)
    {
        if (m_clip >= m_clips.size()) {
            if (!m_black)
                m_black = makeVideoFrame(m_format.width, m_format.height, m_format.pictureFormat());
            if (!m_black)
                why = "out of memory";
            return m_black ? refFrame(m_black.get()) : nullptr;
        }
        if (!m_cur && !(m_cur = takeClip(m_clip, why)))
            return nullptr;
        // The next clip opens while this one plays.
        m_prefetch.request(m_clip + 1);
        FramePtr out;
        if (m_pos < m_plan.units[m_clip] - m_plan.overlaps[m_clip]) {
            out = m_cur->next(why);
            if (out && m_cur->dataEnded())
                streamEnded(m_clip, m_pos);   // this picture is the one frame held past the end
            if (out)
                endEarlyIfOver(m_pos + 1);
        } else {
            const int64_t n = m_plan.units[m_clip];
            const int64_t o = m_plan.overlaps[m_clip];
            if (!m_next && !(m_next = takeClip(m_clip + 1, why)))
                return nullptr;
            FramePtr a = m_cur->next(why);
            FramePtr b = a ? m_next->next(why) : nullptr;
            if (!b)
                return nullptr;
            const double progress = double(m_pos - (n - o) + 1) / double(o + 1);
            out = compose(m_clips[m_clip].transition, a.get(), b.get(), progress, why);
        }
        if (!out)
            return nullptr;
        advance(1, [this](std::unique_ptr<VideoClipSource> done) {
            m_prefetch.retire(std::move(done));
        });
        return out;
    }

private:
    std::unique_ptr<VideoClipSource> takeClip(size_t i, std::string& why)
    {
        std::unique_ptr<VideoClipSource> clip = m_prefetch.take(i, why);
        // Black or a cover: the sound decides, when the output has sound;
        // without it (a GIF) the clip keeps its length.
        if (clip && !clip->hasMovingPictures() && !m_clips[i].media.still && m_format.hasAudio)
            ranOut(i, 0);
        return clip;
    }

    FramePtr compose(int number, const AVFrame* a, const AVFrame* b, double progress,
                     std::string& why)
    {
        FramePtr out = makeVideoFrame(m_format.width, m_format.height, m_format.pictureFormat());
        if (!out) {
            why = "out of memory";
            return nullptr;
        }
        YuvFrameRef ra = yuvRef(a), rb = yuvRef(b), ro = yuvRef(out.get());
        if (!composeTransition(number, ra, rb, progress, ro)) {
            why = "transition " + std::to_string(number) + " could not be drawn";
            return nullptr;
        }
        out->sample_aspect_ratio = m_format.sampleAspect;
        return out;
    }

    FramePtr m_black;
    ClipPrefetcher m_prefetch;
};

// The audio row, sample by sample, overlaps cross-faded. The clip after the
// current one opens ahead of its turn.
class AudioTrack : private TrackCursor<AudioClipSource>
{
public:
    AudioTrack(const std::vector<TimelineClip>& clips, const RenderFormat& format,
               const std::atomic<bool>* cancel, ClipEnds& ends)
        : TrackCursor(clips, format, cancel, false, format.sampleRate, ends)
    {
    }

    using TrackCursor::total;

    bool read(AVFrame* dst, std::string& why)
    {
        auto planes = reinterpret_cast<float* const*>(dst->extended_data);
        const int count = dst->nb_samples;
        int done = 0;
        while (done < count) {
            if (m_clip >= m_clips.size()) {   // past the row's end: silence
                for (int c = 0; c < m_format.channels; ++c)
                    std::fill(planes[c] + done, planes[c] + count, 0.0f);
                break;
            }
            if (!m_cur && !(m_cur = openSound(m_clip, why)))
                return false;
            const int64_t n = m_plan.units[m_clip];
            const int64_t o = m_plan.overlaps[m_clip];
            int k;
            if (m_pos < n - o) {
                k = int(std::min<int64_t>(count - done, n - o - m_pos));
                if (!m_cur->read(planes, done, k, why))
                    return false;
                if (m_cur->dataEnded())
                    streamEnded(m_clip, m_pos + m_cur->lastReadFromFile());
                endEarlyIfOver(m_pos + k);
            } else {
                k = int(std::min<int64_t>(count - done, n - m_pos));
                if (!m_next && !(m_next = openSound(m_clip + 1, why)))
                    return false;
                if (!m_mix || m_mix->nb_samples < k)
                    m_mix = makeAudioFrame(m_format.channels, m_format.sampleRate, count);
                if (!m_mix) {
                    why = "out of memory";
                    return false;
                }
                auto other = reinterpret_cast<float* const*>(m_mix->extended_data);
                if (!m_cur->read(planes, done, k, why) || !m_next->read(other, 0, k, why))
                    return false;
                const int64_t first = m_pos - (n - o);
                for (int c = 0; c < m_format.channels; ++c) {
                    float* out = planes[c] + done;
                    for (int s = 0; s < k; ++s) {
                        const float w = float((double(first + s) + 0.5) / double(o));
                        out[s] = out[s] * (1.0f - w) + other[c][s] * w;
                    }
                }
            }
            done += k;
            advance(k, [](std::unique_ptr<AudioClipSource>) {});
        }
        return true;
    }

private:
    struct Opened
    {
        std::unique_ptr<AudioClipSource> clip;
        std::string why;
    };

    // Clip i; the clip after it then opens on a thread of its own while this
    // one plays. A failure is answered when the clip's turn comes.
    std::unique_ptr<AudioClipSource> openSound(size_t i, std::string& why)
    {
        std::unique_ptr<AudioClipSource> clip;
        if (m_ahead.valid() && m_aheadIndex == i) {
            Opened opened = m_ahead.get();
            clip = std::move(opened.clip);
            if (!clip)
                why = std::move(opened.why);
        } else {
            clip = openClip(i, why);
        }
        // Silence: the pictures decide, when the output has pictures;
        // without them (an export) the clip keeps its length.
        if (clip && !clip->hasSound() && m_format.hasVideo)
            ranOut(i, 0);
        if (clip && i + 1 < m_clips.size() && !m_ahead.valid()) {
            m_aheadIndex = i + 1;
            m_ahead = std::async(std::launch::async, [this, next = i + 1] {
                Opened opened;
                opened.clip = std::make_unique<AudioClipSource>();
                if (!opened.clip->open(m_clips[next], m_format, m_cancel, opened.why))
                    opened.clip.reset();
                return opened;
            });
        }
        return clip;
    }

    FramePtr m_mix;
    std::future<Opened> m_ahead;   // the next clip, opening
    size_t m_aheadIndex = 0;
};

} // namespace

RowPlan planRow(const std::vector<TimelineClip>& clips, bool video, double unitsPerSecond)
{
    RowPlan plan;
    const std::vector<double> seconds = effectiveOverlaps(clips, video);
    plan.shifts.assign(clips.size(), 0.0);
    if (!video) {
        // Sound: each range to the sample.
        int64_t before = 0;
        for (size_t i = 0; i < clips.size(); ++i) {
            const int64_t n = std::max<int64_t>(1, toUnits(clips[i].length(), unitsPerSecond));
            int64_t o = 0;
            if (i + 1 < clips.size()) {
                const int64_t next = std::max<int64_t>(1, toUnits(clips[i + 1].length(), unitsPerSecond));
                o = std::clamp<int64_t>(toUnits(seconds[i], unitsPerSecond), 0, std::min(n - before, next));
            }
            plan.units.push_back(n);
            plan.overlaps.push_back(o);
            before = o;
            plan.total += n - o;
        }
        return plan;
    }
    if (clips.size() == 1) {
        const ClipPace pace = clipPace(clips[0], unitsPerSecond);
        plan.units = {pace.frames};
        plan.overlaps = {0};
        plan.shifts = {pace.shift};
        plan.total = pace.frames;
        return plan;
    }
    // Pictures: each clip on the output's frame grid by the running time,
    // so that its pictures keep within half a frame of its sound however
    // many clips come before it. The running time of a clip's start or end
    // is summed as rowDuration() sums the row, so the row's last end is the
    // length the timeline tells, rounded to whole frames. A clip keeps at
    // least one frame (one shorter takes it from the next clip), and no
    // clip takes part in two overlaps at once.
    auto runningTime = [&](size_t clipsWhole, size_t overlapsTaken) {
        double t = 0;
        for (size_t j = 0; j < clipsWhole; ++j)
            t += clips[j].length();
        for (size_t j = 0; j < overlapsTaken; ++j)
            t -= seconds[j];
        return t;
    };
    int64_t first = 0;        // frame the current clip starts at
    int64_t endBefore = 0;    // frame the clip before it ends at
    for (size_t i = 0; i < clips.size(); ++i) {
        const double begin = runningTime(i, i);
        const int64_t last = std::max({toUnits(runningTime(i + 1, i), unitsPerSecond), first + 1, endBefore});
        int64_t next = last;   // frame the next clip starts at
        if (i + 1 < clips.size() && seconds[i] > 0)
            next = std::clamp(toUnits(runningTime(i + 1, i + 1), unitsPerSecond), endBefore, last);
        plan.units.push_back(last - first);
        plan.overlaps.push_back(last - next);
        // Frame k of the clip shows its picture due by the middle of
        // output frame first + k, at its own time from `begin`.
        plan.shifts[i] = double(first) / unitsPerSecond - begin;
        endBefore = last;
        first = next;
    }
    plan.total = endBefore;
    return plan;
}

std::vector<TransitionPlan> planTransitions(const std::vector<TimelineClip>& clips,
                                            double framesPerSecond)
{
    std::vector<TransitionPlan> out;
    const RowPlan row = planRow(clips, true, framesPerSecond);
    const std::vector<double> overlaps = effectiveOverlaps(clips, true);
    for (size_t i = 0; i < clips.size(); ++i) {
        const TimelineClip& c = clips[i];
        if (c.transition < 0 || !(c.overlapSeconds > 0))
            continue;
        TransitionPlan t;
        t.clip = i;
        t.asked = c.overlapSeconds;
        t.given = double(row.overlaps[i]) / framesPerSecond;
        // Short of the asked length because a clip beside it is too short,
        // not by where the frame grid falls.
        t.shortened = row.overlaps[i] < toUnits(c.overlapSeconds, framesPerSecond)
            && toUnits(overlaps[i], framesPerSecond) < toUnits(c.overlapSeconds, framesPerSecond);
        out.push_back(t);
    }
    return out;
}

namespace {

// The output's picture size, rates, layout and exact length; the rows'
// agreement is planJob()'s to check.
bool planRender(const Timeline& timeline, const OutputPlan& plan, RenderFormat& format,
                std::string& why)
{
    format = RenderFormat{};
    if (timeline.empty()) {
        why = "the timeline is empty";
        return false;
    }
    format.hasVideo = plan.video.enabled;
    format.hasAudio = plan.audio.enabled;
    if (!format.hasVideo && !format.hasAudio) {
        why = "nothing to write";
        return false;
    }
    const auto& videoClips = timeline.videoClips();
    const auto& audioClips = timeline.audioClips();
    if (format.hasVideo) {
        const AVCodec* enc = nullptr;
        if (!findEncoder(plan.video.encoder, enc, why))
            return false;
        // The size comes from the first clip with pictures of its own big
        // enough to watch (the largest when none is).
        const TimelineClip* sized = nullptr;
        for (const TimelineClip& c : videoClips) {
            if (!c.media.hasVideo)
                continue;
            if (c.media.width >= kSmallestWatchable && c.media.height >= kSmallestWatchable) {
                sized = &c;
                break;
            }
            if (!sized || int64_t(c.media.width) * c.media.height
                              > int64_t(sized->media.width) * sized->media.height)
                sized = &c;
        }
        int w = plan.video.width, h = plan.video.height;
        // yuv420p needs even sides; full-colour pictures (GIF) take any.
        int align = plan.video.fullChroma ? 1 : 2;
        AVRational sar{1, 1};
        if (plan.video.sarNum > 0 && plan.video.sarDen > 0)
            sar = {plan.video.sarNum, plan.video.sarDen};
        if (w <= 0 || h <= 0) {
            w = sized ? sized->media.width : 640;
            h = sized ? sized->media.height : 480;
            if (sized && plan.video.sarNum <= 0 && sized->media.sampleAspect.num > 0)
                sar = sized->media.sampleAspect;
            if (plan.video.squarePixels && av_cmp_q(sar, AVRational{1, 1}) != 0) {
                // Wider (or taller) square pixels show the same shape.
                if (av_cmp_q(sar, AVRational{1, 1}) > 0)
                    w = int(std::lround(w * av_q2d(sar)));
                else
                    h = int(std::lround(h / av_q2d(sar)));
                sar = {1, 1};
            }
            if (plan.video.sizeAlign > 2 && plan.video.sizeAlign % 2 == 0)
                align = plan.video.sizeAlign;
        }
        fitWithin(w, h, plan.video);
        // Odd sides are cropped to what the encoder takes.
        format.width = std::clamp(w / align * align, align, kMaxSide);
        format.height = std::clamp(h / align * align, align, kMaxSide);
        format.sampleAspect = sar;
        format.frameRate = chooseFrameRate(plan, videoClips, enc);
        format.fullChroma = plan.video.fullChroma;
    }
    if (format.hasAudio) {
        const AVCodec* enc = nullptr;
        if (!findEncoder(plan.audio.encoder, enc, why))
            return false;
        format.sampleRate = chooseSampleRate(plan.audio.sampleRate, enc);
        format.channels = chooseChannels(plan.audio.channels, enc);
    }
    if (format.hasVideo) {
        const double fps = av_q2d(format.frameRate);
        format.videoFrames = videoClips.empty() ? toUnits(timeline.audioDuration(), fps)
                                                : planRow(videoClips, true, fps).total;
        format.duration = double(format.videoFrames) / fps;
        if (soundKeepsItsRow(timeline, format)) {
            format.audioSamples = planRow(audioClips, false, format.sampleRate).total;
            format.duration = std::max(format.duration, double(format.audioSamples) / format.sampleRate);
        } else if (format.hasAudio)
            format.audioSamples = toUnits(format.duration, format.sampleRate);
    } else {
        format.audioSamples = audioClips.empty()
            ? toUnits(timeline.videoDuration(), format.sampleRate)
            : planRow(audioClips, false, format.sampleRate).total;
        format.duration = double(format.audioSamples) / format.sampleRate;
    }
    if (!(format.duration > 0)) {
        why = "the timeline is empty";
        return false;
    }
    return true;
}

} // namespace

bool plannedFrameRate(const Timeline& timeline, const OutputPlan& plan, double& framesPerSecond,
                      std::string& why)
{
    OutputPlan withVideo = plan;
    withVideo.video.enabled = true;
    RenderFormat format;
    if (!planRender(timeline, withVideo, format, why))
        return false;
    framesPerSecond = av_q2d(format.frameRate);
    return framesPerSecond > 0;
}

bool planJob(const Timeline& timeline, const OutputPlan& plan, RenderFormat& format,
             std::string& why)
{
    if (!planRender(timeline, plan, format, why))
        return false;
    return !format.hasVideo || timeline.rowsAgree(why);
}

bool runRender(const Timeline& timeline, const RenderFormat& format, RenderSink& sink,
               const RenderControl& control, std::string& why)
{
    auto fail = [&](std::string reason) {
        sink.abort();
        why = std::move(reason);
        return false;
    };
    ClipEnds ends(timeline, format, control.cancel);
    VideoTrack video(timeline.videoClips(), format, control.cancel, ends);
    AudioTrack audio(timeline.audioClips(), format, control.cancel, ends);
    if (format.hasVideo)
        video.prepare();   // the first clip opens while the encoders start
    if (!sink.begin(format, why))
        return fail(why);

    const AVRational fps = format.frameRate;
    // The planned lengths, shortened as clips run out of data early.
    int64_t frames = format.hasVideo ? format.videoFrames : 0;
    int64_t samples = format.hasAudio ? format.audioSamples : 0;
    const bool videoLeads = format.hasVideo && !timeline.videoClips().empty();
    const bool soundLeads = !format.hasVideo && !timeline.audioClips().empty();
    const bool soundSetsPictures = format.hasVideo && timeline.videoClips().empty()
        && !timeline.audioClips().empty();
    const int64_t plannedRow = videoLeads ? video.total() : soundLeads || soundSetsPictures ? audio.total() : 0;
    double duration = format.duration;
    const bool ownSound = soundKeepsItsRow(timeline, format);
    auto followRows = [&] {
        if (ownSound && audio.total() != samples) {
            // The rows end a clip whose data ran out at the same picture.
            samples = audio.total();
            duration = std::max(double(frames) * fps.den / fps.num, double(samples) / format.sampleRate);
        }
        if (videoLeads && video.total() < plannedRow) {
            frames = format.videoFrames - (plannedRow - video.total());
        } else if ((soundLeads || soundSetsPictures) && audio.total() < plannedRow) {
            const int64_t left = format.audioSamples - (plannedRow - audio.total());
            if (soundLeads)
                samples = left;
            else
                frames = toUnits(double(left) / format.sampleRate, av_q2d(fps));
        } else {
            return;
        }
        if (format.hasVideo) {
            duration = double(frames) * fps.den / fps.num;
            if (ownSound)
                duration = std::max(duration, double(samples) / format.sampleRate);
            else if (format.hasAudio)
                samples = toUnits(duration, format.sampleRate);
        } else {
            duration = double(samples) / format.sampleRate;
        }
    };
    const int chunk = frames > 0 ? kAudioChunk : kSoundOnlyChunk;
    AudioFramePool chunks(format.channels, format.sampleRate, chunk);
    int64_t vk = 0, as = 0;
    while (vk < frames || as < samples) {
        if (control.cancel && control.cancel->load())
            return fail("cancelled");
        // Whichever stream is behind in time goes next.
        const bool takeVideo = vk < frames
            && (as >= samples || vk * int64_t(fps.den) * format.sampleRate <= as * int64_t(fps.num));
        double position;
        if (takeVideo) {
            FramePtr f = video.next(why);
            if (!f)
                return fail(why);
            f->pts = vk;
            if (!sink.video(f.get(), why))
                return fail(why);
            ++vk;
            position = double(vk) * fps.den / fps.num;
        } else {
            const int n = int(std::min<int64_t>(chunk, samples - as));
            // read() writes every sample: no need to clear the frame first.
            FramePtr f = chunks.get(n);
            if (!f)
                return fail("out of memory");
            if (!audio.read(f.get(), why))
                return fail(why);
            f->pts = as;
            if (!sink.audio(f.get(), why))
                return fail(why);
            as += n;
            position = frames > 0 ? double(vk) * fps.den / fps.num : double(as) / format.sampleRate;
        }
        followRows();
        if (control.progress)
            control.progress(std::min(position, duration), duration);
    }
    if (control.cancel && control.cancel->load())
        return fail("cancelled");
    if (!sink.end(why))
        return fail(why);
    return true;
}
