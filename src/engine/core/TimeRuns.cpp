#include "TimeRuns.h"

#include "MediaInput.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Places where the times are read to tell whether a file's times jump.
constexpr int kSamples = 48;
// How far past its byte a place's first packet may be looked for.
constexpr int64_t kLookPast = int64_t(1) << 20;
// The last place: the file's last packet, found within this many bytes of its end.
constexpr int64_t kTail = int64_t(1) << 20;
// Packets of the streams lie in the file up to about this many seconds
// apart from those of the same time.
constexpr double kInterleaved = 2.0;
// A seek narrows a run's bytes down to this many before reading them through.
constexpr int64_t kNear = int64_t(256) << 10;

// Leaves only `keep` to be read while the runs are learnt; the streams'
// settings come back afterwards.
class OnlyStreams
{
public:
    OnlyStreams(AVFormatContext* ctx, std::initializer_list<int> keep) : m_ctx(ctx)
    {
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            m_was.push_back(ctx->streams[i]->discard);
            if (std::find(keep.begin(), keep.end(), int(i)) == keep.end())
                ctx->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    ~OnlyStreams()
    {
        for (unsigned i = 0; i < m_ctx->nb_streams && i < m_was.size(); ++i)
            m_ctx->streams[i]->discard = m_was[i];
    }
    OnlyStreams(const OnlyStreams&) = delete;
    OnlyStreams& operator=(const OnlyStreams&) = delete;

private:
    AVFormatContext* m_ctx;
    std::vector<AVDiscard> m_was;
};

bool setDown(AVFormatContext* ctx, int64_t pos)
{
    return av_seek_frame(ctx, -1, pos, AVSEEK_FLAG_BYTE) >= 0;
}

int64_t orNone(int64_t ts, AVRational from, AVRational to)
{
    return ts == AV_NOPTS_VALUE ? ts : av_rescale_q(ts, from, to);
}

// Puts a packet's presentation time on the same side of its stream's wrap
// round (2^33 in MPEG) as its decode time: a wrap between the two leaves
// them that far apart.
void mendWrap(AVPacket* pkt, const AVStream* st)
{
    if (pkt->pts == AV_NOPTS_VALUE || pkt->dts == AV_NOPTS_VALUE || st->pts_wrap_bits <= 0
        || st->pts_wrap_bits >= 62)
        return;
    const int64_t turn = int64_t(1) << st->pts_wrap_bits;
    if (pkt->pts < pkt->dts - turn / 2)
        pkt->pts += turn;
    else if (pkt->pts > pkt->dts + turn / 2)
        pkt->pts -= turn;
}

// A packet's place in the file and one of its times, in its stream's base.
struct Timed
{
    int64_t pos = -1;
    int64_t ts = AV_NOPTS_VALUE;
};

// Reads on from byte `from` while the packets of `stream` start before
// `until` (and the reader is not far past it), handing each of them to
// `look` with the place it starts at (a packet split from the one before it,
// one block of several frames, carries no place of its own: it has that
// one's), its wrap mended; `look` returns false to stop.
template <typename Look>
void readStretch(AVFormatContext* ctx, int stream, int64_t from, int64_t until, Look look)
{
    if (!setDown(ctx, from))
        return;
    PacketPtr pkt = makePacket();
    int64_t lastPos = -1;
    while (pkt && av_read_frame(ctx, pkt.get()) >= 0) {
        const bool mine = pkt->stream_index == stream;
        if (mine) {
            mendWrap(pkt.get(), ctx->streams[stream]);
            if (pkt->pos >= 0)
                lastPos = pkt->pos;
        }
        const bool past = lastPos >= until
            || (until < INT64_MAX - kLookPast && avio_tell(ctx->pb) > until + kLookPast);
        const bool more = !past && (!mine || look(pkt.get(), lastPos));
        av_packet_unref(pkt.get());
        if (!more)
            return;
    }
}

// The first packet of `stream` (a key packet when `key`) whose bytes start
// at or after `from` and before `until`, read from `from` on; `ts` is its
// presentation time when `shown`, else its decode time, each standing in
// for the other when missing.
bool firstTimed(AVFormatContext* ctx, int stream, int64_t from, int64_t until, bool key,
                bool shown, Timed& got)
{
    bool found = false;
    readStretch(ctx, stream, from, until, [&](const AVPacket* pkt, int64_t pos) {
        const int64_t first = shown ? pkt->pts : pkt->dts;
        const int64_t ts = first != AV_NOPTS_VALUE ? first : shown ? pkt->dts : pkt->pts;
        if ((key && !(pkt->flags & AV_PKT_FLAG_KEY)) || ts == AV_NOPTS_VALUE || pos < from)
            return true;
        got = {pos, ts};
        found = true;
        return false;
    });
    return found;
}

// The place of the last key packet of `stream` shown by `target` among
// those from byte `from` (one) to `until`; `from` when none is found.
int64_t lastKeyBy(AVFormatContext* ctx, int stream, int64_t from, int64_t until, int64_t target)
{
    int64_t best = from;
    readStretch(ctx, stream, from, until, [&](const AVPacket* pkt, int64_t pos) {
        const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (!(pkt->flags & AV_PKT_FLAG_KEY) || ts == AV_NOPTS_VALUE || pos < from)
            return true;
        if (ts > target)
            return false;
        best = pos;
        return true;
    });
    return best;
}

// The last timed packet of `stream` in the file.
bool lastTimed(AVFormatContext* ctx, int stream, int64_t fileSize, Timed& got)
{
    bool found = false;
    readStretch(ctx, stream, std::max<int64_t>(0, fileSize - kTail), INT64_MAX,
                [&](const AVPacket* pkt, int64_t pos) {
                    const int64_t ts = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
                    if (ts != AV_NOPTS_VALUE && pos >= 0) {
                        got = {pos, ts};
                        found = true;
                    }
                    return true;
                });
    return found;
}

// How long one packet of `st` usually lasts, in `tb`: for packets that do
// not say (0 when unknown).
int64_t usualLength(const AVStream* st, AVRational tb)
{
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        AVRational rate = st->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = st->r_frame_rate;
        return rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), tb) : 0;
    }
    if (par->frame_size > 0 && par->sample_rate > 0)
        return av_rescale_q(par->frame_size, AVRational{1, par->sample_rate}, tb);
    return 0;
}

// Where a run begins: its byte, the end of the run before it and its own
// earliest time (as stored, in the runs' base).
struct Seam
{
    int64_t pos = 0;
    int64_t endBefore = INT64_MIN;
    int64_t first = INT64_MAX;
    int64_t wrap = 0;   // the times wrapped round by this much: they go on from the run before
};

// Reads the packets of `streams` whose bytes lie from `from` to `to` (and
// on, until each stream has shown its times after the last seam found) and
// adds each seam found there to `seams`. A packet lies in the run its bytes
// lie in: a parser hands on a stream's last frame before a seam after the
// first packets of another stream past it.
void findSeams(AVFormatContext* ctx, const std::vector<int>& streams, AVRational tb, int64_t from,
               int64_t to, std::vector<Seam>& seams)
{
    if (!setDown(ctx, from))
        return;
    const int64_t back = std::llround(kRunJumpBack / av_q2d(tb));
    const int64_t ahead = std::llround(kRunJumpAhead / av_q2d(tb));
    const size_t count = ctx->nb_streams;
    // Each stream's last time in the run being read, and in the run before it.
    std::vector<int64_t> lastTs(count, AV_NOPTS_VALUE), beforeTs(count, AV_NOPTS_VALUE);
    std::vector<int64_t> lastPos(count, -1), length(count, 0);
    std::vector<bool> seen(count, false);   // since the last seam
    for (int s : streams)
        length[size_t(s)] = usualLength(ctx->streams[s], tb);
    const size_t before = seams.size();
    int64_t end = INT64_MIN;   // of the run being read
    PacketPtr pkt = makePacket();
    while (pkt && av_read_frame(ctx, pkt.get()) >= 0) {
        const size_t s = size_t(pkt->stream_index);
        const bool used = std::find(streams.begin(), streams.end(), int(s)) != streams.end();
        if (!used || s >= count) {
            av_packet_unref(pkt.get());
            continue;
        }
        const AVStream* st = ctx->streams[s];
        mendWrap(pkt.get(), st);
        if (pkt->pos >= 0)
            lastPos[s] = pkt->pos;
        const int64_t pos = lastPos[s];
        const int64_t pts = orNone(pkt->pts, st->time_base, tb);
        const int64_t dts = orNone(pkt->dts, st->time_base, tb);
        const int64_t start = pts != AV_NOPTS_VALUE ? pts : dts;
        const int64_t order = dts != AV_NOPTS_VALUE ? dts : pts;
        const int64_t packetEnd = start + (pkt->duration > 0
                                               ? av_rescale_q(pkt->duration, st->time_base, tb)
                                               : length[s]);
        const bool placed = pkt->pos >= 0;
        av_packet_unref(pkt.get());
        if (pos >= to) {
            const bool allSeen = std::all_of(streams.begin(), streams.end(),
                                             [&](int i) { return seen[size_t(i)]; });
            if (allSeen || pos >= to + kLookPast)
                break;
        }
        if (pos < 0 || start == AV_NOPTS_VALUE)
            continue;
        auto jumps = [&](int64_t from) { return order < from - back || order > from + ahead; };
        // Past a seam, a stream's times that go on from before it are the
        // run before's still (a stream wrapping round after another).
        if (seams.size() > before
            && (pos < seams.back().pos
                || (lastTs[s] == AV_NOPTS_VALUE && beforeTs[s] != AV_NOPTS_VALUE && !jumps(beforeTs[s])))) {
            seams.back().endBefore = std::max(seams.back().endBefore, packetEnd);
            if (pos >= seams.back().pos)
                beforeTs[s] = order;
            continue;
        }
        if (lastTs[s] != AV_NOPTS_VALUE && jumps(lastTs[s])) {
            if (!placed)
                continue;   // a seam is placed at a packet that tells its byte
            int64_t wrap = 0;
            if (st->pts_wrap_bits > 0 && st->pts_wrap_bits < 62) {
                const int64_t turn = av_rescale_q(int64_t(1) << st->pts_wrap_bits, st->time_base, tb);
                for (const int64_t w : {turn, -turn})
                    if (order + w >= lastTs[s] - back && order + w <= lastTs[s] + ahead)
                        wrap = w;
            }
            seams.push_back({pos, end, start, wrap});
            end = INT64_MIN;
            beforeTs = lastTs;
            std::fill(lastTs.begin(), lastTs.end(), AV_NOPTS_VALUE);
            std::fill(seen.begin(), seen.end(), false);
        }
        lastTs[s] = order;
        seen[s] = true;
        end = std::max(end, packetEnd);
        if (seams.size() > before)
            seams.back().first = std::min(seams.back().first, start);
    }
}

// Stretches of the file to read through: around each pair of neighbouring
// places whose times jump (from a place a little time before to the one
// after next).
std::vector<std::pair<int64_t, int64_t>> jumpyStretches(const std::vector<Timed>& at,
                                                        AVRational tb, int64_t fileSize)
{
    const int64_t back = std::llround(kRunJumpBack / av_q2d(tb));
    const double ahead = kRunJumpAhead / av_q2d(tb);
    const int64_t interleaved = std::llround(kInterleaved / av_q2d(tb));
    // The usual time per byte, from the middle of the pairs that go on.
    std::vector<double> perByte;
    for (size_t i = 0; i + 1 < at.size(); ++i)
        if (at[i + 1].ts >= at[i].ts)
            perByte.push_back(double(at[i + 1].ts - at[i].ts) / double(at[i + 1].pos - at[i].pos));
    double usual = 0;
    if (!perByte.empty()) {
        std::nth_element(perByte.begin(), perByte.begin() + perByte.size() / 2, perByte.end());
        usual = perByte[perByte.size() / 2];
    }
    std::vector<std::pair<int64_t, int64_t>> stretches;
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        const int64_t step = at[i + 1].ts - at[i].ts;
        // Far more time than the bytes hold at the usual rate: twice what
        // is usual still passes (a still scene costs few bytes).
        const double expected = usual * double(at[i + 1].pos - at[i].pos);
        const bool jumps = step < -back || double(step) - expected > std::max(ahead, 2 * expected);
        if (!jumps)
            continue;
        // Every stream's packets from well before the jump: the streams
        // are interleaved up to about a second apart.
        size_t k = i;
        while (k > 0 && at[k - 1].ts <= at[k].ts && at[i].ts - at[k].ts < interleaved)
            --k;
        const int64_t from = k > 0 ? at[k - 1].pos : 0;
        const int64_t to = i + 2 < at.size() ? at[i + 2].pos : fileSize;
        if (!stretches.empty() && from <= stretches.back().second)
            stretches.back().second = std::max(stretches.back().second, to);
        else
            stretches.emplace_back(from, to);
    }
    return stretches;
}

} // namespace

size_t TimeRuns::runAt(int64_t pos) const
{
    const auto after = std::upper_bound(runs.begin(), runs.end(), pos,
                                        [](int64_t p, const TimeRun& r) { return p < r.pos; });
    return after == runs.begin() ? 0 : size_t(after - runs.begin()) - 1;
}

size_t TimeRuns::runOf(int64_t pos, int64_t ts) const
{
    const size_t i = runAt(pos);
    if (i == 0 || ts == AV_NOPTS_VALUE)
        return i;
    const int64_t margin = std::llround(kRunJumpAhead / av_q2d(timeBase));
    auto holds = [&](const TimeRun& r) { return ts >= r.first - margin && ts <= r.last + margin; };
    return !holds(runs[i]) && holds(runs[i - 1]) ? i - 1 : i;
}

std::shared_ptr<const TimeRuns> findTimeRuns(const OpenedInput& input)
{
    AVFormatContext* ctx = input.format.get();
    if (!ctx || !(ctx->iformat->flags & AVFMT_TS_DISCONT) || !ctx->pb
        || !(ctx->pb->seekable & AVIO_SEEKABLE_NORMAL))
        return nullptr;
    const int64_t fileSize = avio_size(ctx->pb);
    const int reference = input.audioStream >= 0 ? input.audioStream : input.videoStream;
    if (fileSize <= 0 || reference < 0)
        return nullptr;
    const AVRational tb = ctx->streams[reference]->time_base;
    std::vector<Timed> at;
    {
        OnlyStreams only(ctx, {reference});
        for (int i = 0; i < kSamples; ++i) {
            Timed t;
            const int64_t from = fileSize * i / kSamples;
            if (firstTimed(ctx, reference, from, fileSize * (i + 1) / kSamples, false, false, t)
                && (at.empty() || t.pos > at.back().pos))
                at.push_back(t);
        }
        Timed last;
        if (lastTimed(ctx, reference, fileSize, last) && (at.empty() || last.pos > at.back().pos))
            at.push_back(last);
    }
    const auto stretches = jumpyStretches(at, tb, fileSize);
    if (stretches.empty())
        return nullptr;
    std::vector<int> streams;
    for (int s : {input.videoStream, input.audioStream})
        if (s >= 0)
            streams.push_back(s);
    std::vector<Seam> seams;
    {
        OnlyStreams only(ctx, {input.videoStream, input.audioStream});
        for (const auto& [from, to] : stretches)
            findSeams(ctx, streams, tb, from, to, seams);
    }
    std::sort(seams.begin(), seams.end(), [](const Seam& a, const Seam& b) { return a.pos < b.pos; });
    auto runs = std::make_shared<TimeRuns>();
    runs->timeBase = tb;
    constexpr int64_t kUnknown = INT64_MAX / 4;   // far from any time, with room for margins
    TimeRun first;
    first.first = ctx->start_time != AV_NOPTS_VALUE ? orNone(ctx->start_time, AV_TIME_BASE_Q, tb) : -kUnknown;
    first.last = kUnknown;
    runs->runs.push_back(first);
    for (const Seam& seam : seams) {
        if (seam.endBefore == INT64_MIN || seam.first == INT64_MAX || seam.pos <= runs->runs.back().pos)
            continue;   // nothing of the run before was read: its end is unknown
        TimeRun& previous = runs->runs.back();
        previous.last = seam.endBefore;
        TimeRun run;
        run.pos = seam.pos;
        run.first = seam.first;
        run.last = kUnknown;
        run.offset = previous.offset + (seam.wrap != 0 ? seam.wrap : seam.endBefore - seam.first);
        runs->runs.push_back(run);
    }
    // The last run ends with the file's last packet.
    if (!at.empty() && at.back().pos >= runs->runs.back().pos)
        runs->runs.back().last = std::max(runs->runs.back().first, at.back().ts);
    if (runs->runs.size() < 2)
        return nullptr;
    return runs;
}

void placeInRun(const OpenedInput& input, AVPacket* pkt)
{
    const TimeRuns& runs = *input.timeRuns;
    if (unsigned(pkt->stream_index) >= input.format->nb_streams)
        return;
    const AVStream* st = input.format->streams[pkt->stream_index];
    const AVRational tb = st->time_base;
    mendWrap(pkt, st);
    if (pkt->pos >= 0)
        input.run = runs.runOf(pkt->pos, orNone(pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts, tb,
                                                runs.timeBase));
    const TimeRun& run = runs.runs[std::min(input.run, runs.runs.size() - 1)];
    if (run.offset == 0)
        return;
    const int64_t offset = av_rescale_q(run.offset, runs.timeBase, tb);
    for (int64_t* ts : {&pkt->pts, &pkt->dts})
        if (*ts != AV_NOPTS_VALUE)
            *ts += offset;
}

bool seekInRuns(const OpenedInput& input, int index, double seconds)
{
    const TimeRuns& runs = *input.timeRuns;
    AVFormatContext* ctx = input.format.get();
    const int64_t fileSize = ctx->pb ? avio_size(ctx->pb) : -1;
    if (fileSize <= 0 || unsigned(index) >= ctx->nb_streams)
        return false;
    const AVRational tb = ctx->streams[index]->time_base;
    const int64_t joined = int64_t(std::floor((seconds + input.startTime) / av_q2d(runs.timeBase)));
    size_t r = 0;
    while (r + 1 < runs.runs.size() && runs.runs[r + 1].first + runs.runs[r + 1].offset <= joined)
        ++r;
    const int64_t target = av_rescale_q(joined - runs.runs[r].offset, runs.timeBase, tb);
    // The run's times go on in step with its bytes: halve its bytes around
    // the last key packet at or before the target, then read the rest.
    int64_t lo = runs.runs[r].pos;
    int64_t hi = r + 1 < runs.runs.size() ? runs.runs[r + 1].pos : fileSize;
    int64_t best = lo;
    while (hi - lo > kNear) {
        const int64_t mid = lo + (hi - lo) / 2;
        Timed key;
        // A key packet of the run before, its times wrapping round later
        // than another stream's, lies at the run's beginning.
        const bool found = firstTimed(ctx, index, mid, hi, true, true, key);
        if (!found || (key.ts > target && runs.runOf(key.pos, orNone(key.ts, tb, runs.timeBase)) == r)) {
            hi = mid;
        } else {
            best = key.pos;
            lo = std::max(mid, key.pos) + 1;
        }
    }
    best = lastKeyBy(ctx, index, best, hi, target);
    if (!setDown(ctx, best))
        return false;
    input.run = r;
    return true;
}
