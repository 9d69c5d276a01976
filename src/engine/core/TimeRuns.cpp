#include "TimeRuns.h"

#include "MediaInput.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

// A stream's packets usually come at most this far apart: a longer step on
// is believed only when the packets after it go on from it.
constexpr double kUsualStep = 2.0;
// How many of a stream's packets after a doubtful time tell whether it is
// damage or where the time line goes on.
constexpr size_t kLook = 8;
// A picture is shown at most this long after it is decoded.
constexpr double kMostReorder = 5.0;
// Seek points lie about this far apart.
constexpr double kSeekGrain = 0.2;
// Where a stretch's packet ends are read through the parsers, they are read
// from packets timed this long before its end ...
constexpr double kEndLead = 1.0;
// ... and no farther than this many bytes past it.
constexpr int64_t kLookPast = int64_t(4) << 20;

// A decode time this little before the one before is rounding, not a step back.
constexpr double kSlip = 0.002;
// Breaks of two streams this many bytes apart may be one seam.
constexpr int64_t kAlikeBytes = int64_t(4) << 20;
// Files of this size and more are read at spaced places first (transport
// and program streams, which a reader finds its way into anywhere) ...
constexpr int64_t kPlacesFrom = int64_t(16) << 20;
// ... about this far apart, at most kMostPlaces of them between the head and
// the tail ...
constexpr int64_t kPlaceSpacing = int64_t(8) << 20;
constexpr int64_t kMostPlaces = 48;
// ... each at least this many bytes, holding kPlacePackets timed packets of
// each used stream, where they come within kPlaceMost bytes ...
constexpr int64_t kPlaceBytes = int64_t(128) << 10;
constexpr size_t kPlacePackets = 12;
constexpr int64_t kPlaceMost = int64_t(1) << 20;
// ... and the tail this long.
constexpr int64_t kTailBytes = int64_t(512) << 10;
// The times of an unread stretch between two places run on when they step
// by what its bytes last at the file's rate, within this factor (bit rates
// vary) and kStretchSlack seconds.
constexpr double kStretchSpread = 1.5;
constexpr double kStretchSlack = 0.5;
// A stretch that disagrees is looked into half way, until it is this short;
// then it is read whole.
constexpr int64_t kReadWhole = int64_t(4) << 20;
// When more than this share of the file, or more than kMostLooks parts,
// would be read by places, all of it is.
constexpr int64_t kPlacesShare = 4;
constexpr int kMostLooks = 1024;
// A seek into an unread stretch aims this much before its target.
constexpr double kGuessLead = 1.0;

constexpr size_t kNone = size_t(-1);

bool setDown(AVFormatContext* ctx, int64_t pos)
{
    return av_seek_frame(ctx, -1, pos, AVSEEK_FLAG_BYTE) >= 0;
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

int64_t orNone(int64_t ts, AVRational from, AVRational to)
{
    return ts == AV_NOPTS_VALUE ? ts : av_rescale_q(ts, from, to);
}

// The used stream (0 or 1) a stream of `ctx` is, by its id; -1 for others.
int slotOf(const TimeRuns& runs, const AVFormatContext* ctx, int index)
{
    if (unsigned(index) >= ctx->nb_streams)
        return -1;
    const int id = ctx->streams[index]->id;
    for (size_t s = 0; s < runs.streams.size(); ++s)
        if (runs.streams[s].id == id)
            return int(s);
    return -1;
}

// How long one packet of `st` usually lasts, in `tb` (0 when unknown).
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

// One packet as stored (a PES packet), its times in the runs' base.
struct Stored
{
    int64_t pos = 0;
    int64_t pts = AV_NOPTS_VALUE;
    int64_t dts = AV_NOPTS_VALUE;
    int size = 0;
    int64_t order() const { return dts != AV_NOPTS_VALUE ? dts : pts; }
};

// A jump of a stream's times that its packets after it bore out: at the
// stored packet at `pos`, by `by` from the kept time before it.
struct Jump
{
    int64_t pos = 0;
    int64_t by = 0;
};

enum class Mark : uint8_t { Untimed, Damaged, Kept, Break };

// What is learnt of one used stream.
struct Learnt
{
    int index = -1;          // in the opened input
    int64_t turn = 0;        // its times wrap round at this (0: never)
    int64_t usual = 0;       // one packet's usual length
    bool isSound = false;    // a sound stream
    std::vector<Stored> packets;
    std::vector<Mark> marks;
    std::vector<int64_t> wrap;   // added to each packet's times to unwrap them
    std::vector<Jump> jumps;     // where its times jumped, borne out
    std::vector<Jump> stepsBack; // where they stepped back by less than kBreakBack
    std::vector<Jump> outvoted;  // jumps its packets after went against, to another time
    std::vector<TimedPlace> guessed;   // its damaged packets before its first kept one, timed
    // Where a part read after an unread stretch starts (packet indices):
    // the stretch was found to run on, so its first time goes on from there.
    std::vector<size_t> resumes;
};

// Reads every stored packet of the used streams, whole and untouched by
// parsers, from the file's start.
bool readStored(const OpenedInput& input, std::vector<Learnt>& learnt, AVRational tb)
{
    InputContextPtr plain;
    if (!openStoredPackets(input, plain))
        return false;
    AVFormatContext* ctx = plain.get();
    const AVFormatContext* opened = input.format.get();
    PacketPtr pkt = makePacket();
    while (pkt && av_read_frame(ctx, pkt.get()) >= 0) {
        const int id = ctx->streams[pkt->stream_index]->id;
        Learnt* mine = nullptr;
        for (Learnt& l : learnt)
            if (opened->streams[l.index]->id == id)
                mine = &l;
        if (!mine) {
            ctx->streams[pkt->stream_index]->discard = AVDISCARD_ALL;
            av_packet_unref(pkt.get());
            continue;
        }
        const AVStream* st = ctx->streams[pkt->stream_index];
        mendWrap(pkt.get(), st);
        if (pkt->pos >= 0 && !isHeaderPacket(st->codecpar, pkt.get()))
            mine->packets.push_back({pkt->pos, orNone(pkt->pts, st->time_base, tb),
                                     orNone(pkt->dts, st->time_base, tb), pkt->size});
        av_packet_unref(pkt.get());
    }
    return true;
}

// A stream's steps on from one timed packet to the next, up to `longest`,
// and which of them is at `share` of the way up their order; 0 when none.
int64_t stepAt(const Learnt& l, int64_t longest, double share)
{
    std::vector<int64_t> steps;
    int64_t last = AV_NOPTS_VALUE;
    for (const Stored& p : l.packets) {
        const int64_t t = p.order();
        if (t == AV_NOPTS_VALUE)
            continue;
        if (last != AV_NOPTS_VALUE && t > last && t - last <= longest)
            steps.push_back(t - last);
        last = t;
    }
    if (steps.empty())
        return 0;
    const auto nth = steps.begin() + std::ptrdiff_t(double(steps.size() - 1) * share);
    std::nth_element(steps.begin(), nth, steps.end());
    return *nth;
}

// How far apart a stream's timed packets lie as a rule: a half more than
// nine in ten of its steps on (a stored packet may hold several sound
// frames, or a picture may start only every few), at least one packet's
// usual length.
int64_t ruleStep(const Learnt& l, int64_t longest)
{
    const int64_t most = stepAt(l, longest, 0.9);
    return std::max<int64_t>({l.usual, most + most / 2, 1});
}

// How long a byte of a sound stream lasts, in `tb`, where its stored packets
// last as their bytes tell (a steady bit rate): nine in ten of its steps
// on, up to `longest`, within a twentieth of one rate. 0 where they do not.
double byteLength(const Learnt& l, int64_t longest)
{
    if (!l.isSound)
        return 0;
    std::vector<double> each;
    const Stored* last = nullptr;
    for (const Stored& p : l.packets) {
        if (p.order() == AV_NOPTS_VALUE)
            continue;
        if (last && last->size > 0 && p.order() > last->order() && p.order() - last->order() <= longest)
            each.push_back(double(p.order() - last->order()) / double(last->size));
        last = &p;
    }
    if (each.size() < 2)
        return 0;
    const auto mid = each.begin() + std::ptrdiff_t(each.size() / 2);
    std::nth_element(each.begin(), mid, each.end());
    const double rate = *mid;
    const auto near = std::count_if(each.begin(), each.end(),
                                    [&](double e) { return std::abs(e - rate) <= rate / 20; });
    return 10 * size_t(near) >= 9 * each.size() ? rate : 0;
}

// The usual step from one timed packet of a stream to the next.
int64_t middleStep(const Learnt& l, int64_t longest)
{
    const int64_t middle = stepAt(l, longest, 0.5);
    return middle > 0 ? middle : l.usual;
}

// Tells of each stored packet of a stream whether its time is kept, starts
// a new stretch of the time line (a break), is damage, or is missing; and
// unwraps the kept times. A doubtful time is judged by the timed packets
// after it: each that goes on from it and not from the time before it
// counts for it, each the other way against it. Where they cannot tell
// (a jump shorter than the steps between its packets), a jump that the
// other stream made alike close by (`alike`) tells: one seam moves both.
void markTimes(Learnt& l, AVRational tb, const std::vector<Jump>& alike)
{
    const int64_t back = std::llround(kBreakBack / av_q2d(tb));
    const int64_t ahead = std::llround(kBreakAhead / av_q2d(tb));
    const int64_t step = std::llround(kUsualStep / av_q2d(tb));
    const int64_t reorder = std::llround(kMostReorder / av_q2d(tb));
    const int64_t gap = ruleStep(l, step);
    const size_t n = l.packets.size();
    l.marks.assign(n, Mark::Untimed);
    l.wrap.assign(n, 0);
    l.jumps.clear();
    l.stepsBack.clear();
    l.outvoted.clear();
    const int64_t slip = std::llround(kSlip / av_q2d(tb));
    auto sound = [&](const Stored& p) {
        return p.order() != AV_NOPTS_VALUE
            && (p.pts == AV_NOPTS_VALUE || p.dts == AV_NOPTS_VALUE
                || (p.pts >= p.dts - back && p.pts <= p.dts + reorder));
    };
    int64_t wrap = 0;
    // The j-th timed packet after one timed `from` goes on from it: it lies
    // at most kBreakBack before it and at most j rule steps after it.
    auto goesOn = [&](int64_t u, int64_t from, size_t j) {
        return u >= from - back && u <= from + int64_t(j) * gap + back;
    };
    struct Votes
    {
        size_t here = 0, before = 0, heard = 0;
        // Those that go on from neither but from the first of them.
        size_t elsewhere = 0;
    };
    // The next kLook timed packets after the i-th, timed `t`; `ref` is the
    // time kept before it (AV_NOPTS_VALUE: none), `since` timed packets back.
    auto vote = [&](size_t i, int64_t t, int64_t ref, size_t since) {
        Votes v;
        int64_t other = AV_NOPTS_VALUE;
        size_t otherAt = 0;
        for (size_t k = i + 1; k < n && v.heard < kLook; ++k) {
            if (!sound(l.packets[k]))
                continue;
            ++v.heard;
            const int64_t u = l.packets[k].order() + wrap;
            const bool here = goesOn(u, t, v.heard);
            const bool before = ref != AV_NOPTS_VALUE && goesOn(u, ref, v.heard + since);
            v.here += here && !before ? 1 : 0;
            v.before += before && !here ? 1 : 0;
            if (here || before)
                continue;
            if (other == AV_NOPTS_VALUE) {
                other = u;
                otherAt = v.heard;
            }
            v.elsewhere += goesOn(u, other, v.heard - otherAt) ? 1 : 0;
        }
        return v;
    };
    auto madeAlike = [&](int64_t pos, int64_t by) {
        for (const Jump& j : alike)
            if (std::llabs(j.pos - pos) <= kAlikeBytes && std::llabs(j.by - by) <= 2 * gap + back)
                return true;
        return false;
    };
    int64_t ref = AV_NOPTS_VALUE;   // the last kept time, unwrapped
    size_t refAt = 0;               // the packet it is of
    const double perByte = byteLength(l, step);
    size_t since = 0;               // timed packets after it
    size_t resume = 0;
    bool resumed = false;
    // The i-th packet's time `t` is the time line's from here on.
    auto take = [&](size_t i, int64_t t, Mark mark) {
        l.marks[i] = mark;
        l.wrap[i] = wrap;
        ref = t;
        refAt = i;
        since = 0;
    };
    for (size_t i = 0; i < n; ++i) {
        for (; resume < l.resumes.size() && l.resumes[resume] <= i; ++resume)
            resumed = true;
        const Stored& p = l.packets[i];
        if (p.order() == AV_NOPTS_VALUE)
            continue;
        ++since;
        if (!sound(p)) {
            l.marks[i] = Mark::Damaged;
            continue;
        }
        int64_t t = p.order() + wrap;
        if (std::exchange(resumed, false) && ref != AV_NOPTS_VALUE) {
            take(i, t, Mark::Kept);
            continue;
        }
        if (ref == AV_NOPTS_VALUE) {
            // The first time: believed when most of those after go on from
            // it, or when the next one jumps from it as the other stream
            // jumped close by (a recording so short that this one packet
            // holds all of its stream).
            const Votes v = vote(i, t, AV_NOPTS_VALUE, 0);
            size_t k = i + 1;
            while (k < n && !sound(l.packets[k]))
                ++k;
            const bool jumpedAlike = k < n && madeAlike(l.packets[k].pos, l.packets[k].order() + wrap - t);
            if (v.heard > 0 && 2 * v.here < v.heard && !jumpedAlike) {
                l.marks[i] = Mark::Damaged;
                continue;
            }
            take(i, t, Mark::Kept);
            continue;
        }
        int64_t d = t - ref;
        // A sound packet holding several frames hides a step back that lands
        // inside the packet before: it is judged against where that one
        // ends, as its bytes last at the stream's steady rate.
        int64_t backBy = d;
        if (perByte > 0 && d >= 0) {
            const int64_t ends = ref + std::llround(double(l.packets[refAt].size) * perByte);
            if (t < ends - std::max(slip, l.usual / 2))
                backBy = t - ends;
        }
        // Decode times never step back: a step back shorter than kBreakBack
        // breaks the time line where the other stream stepped back or broke
        // alike close by (a clock set back a little; a stream timed only now
        // and then, its last time long before its data ended).
        if (backBy < -slip && backBy >= -back)
            l.stepsBack.push_back({p.pos, backBy});
        if (backBy < -slip && backBy >= -back && madeAlike(p.pos, backBy)) {
            l.jumps.push_back({p.pos, backBy});
            take(i, t, Mark::Break);
            continue;
        }
        if (d >= -back && d <= step) {
            take(i, t, Mark::Kept);
            continue;
        }
        // The stream's times wrapping round go on from where they were.
        if (l.turn > 0) {
            for (const int64_t w : {l.turn, -l.turn})
                if (d + w >= -back && d + w <= step) {
                    wrap += w;
                    t += w;
                    d += w;
                }
            if (d >= -back && d <= step) {
                take(i, t, Mark::Kept);
                continue;
            }
        }
        // A doubtful time: the packets after it tell whether the time line
        // goes on from it or from before it. Where more of them go on
        // together from a third time (a burst of damage that agrees with
        // itself, then a jump), it is believed only when the other stream
        // jumped alike.
        const Votes v = vote(i, t, ref, since);
        const bool outvoted = v.here < v.elsewhere;
        const bool bornOut = (v.here > v.before && !outvoted)
            || (v.here >= v.before && (v.here == v.before || outvoted) && madeAlike(p.pos, d));
        if (!bornOut) {
            if (v.here > v.before)
                l.outvoted.push_back({p.pos, d});
            l.marks[i] = Mark::Damaged;
            continue;
        }
        l.jumps.push_back({p.pos, d});
        take(i, t, d >= -back && d <= ahead ? Mark::Kept : Mark::Break);
    }
    // Times before a stream's first kept one that are damage are guessed
    // back from it, a usual step each, so that its first packets keep their
    // place at the time line's start.
    l.guessed.clear();
    size_t first = 0;
    while (first < n && l.marks[first] != Mark::Kept)
        ++first;
    if (first == n)
        return;
    const Stored& kept = l.packets[first];
    const int64_t each = middleStep(l, step);
    int64_t count = 0;
    for (size_t i = first; i-- > 0;) {
        if (l.marks[i] != Mark::Damaged)
            continue;
        const int64_t by = ++count * each;
        l.guessed.push_back({l.packets[i].pos, kept.pts == AV_NOPTS_VALUE ? kept.pts : kept.pts - by,
                             kept.dts == AV_NOPTS_VALUE ? kept.dts : kept.dts - by});
    }
    std::reverse(l.guessed.begin(), l.guessed.end());
}

// A place of the file and the time of the packet there.
struct Known
{
    int64_t time = AV_NOPTS_VALUE;
    int64_t pos = -1;
    bool known() const { return time != AV_NOPTS_VALUE; }
};

// A part of the file read at once: the used streams' stored packets whose
// places lie in [from, to), and what their times tell alone.
struct Part
{
    int64_t from = 0, to = 0;
    std::array<std::vector<Stored>, 2> packets;
    std::array<Known, 2> first, last;   // per stream, its first and last kept time
    bool damaged = false;               // a time in it is damage
    bool doubtfulStart = false;         // a break or wrap among its first few times,
    bool doubtfulEnd = false;           // or its last: judged without those around them
    std::vector<int64_t> breaks;        // places of the reference stream's breaks
};

// Reads parts of the file, its stored packets whole and untouched by parsers.
class PartReader
{
public:
    PartReader(const OpenedInput& input, const std::vector<Learnt>& learnt) : m_input(input)
    {
        for (const Learnt& l : learnt)
            m_ids.push_back(input.format->streams[l.index]->id);
    }

    bool open() { return openStoredPackets(m_input, m_ctx); }

    // Reads the packets placed from `part.from` up to `to`; a window (`window`)
    // ends sooner, once it holds enough of each stream. Adds the bytes it
    // went through to `spent`.
    bool read(Part& part, int64_t to, bool window, AVRational tb, int64_t& spent)
    {
        AVFormatContext* ctx = m_ctx.get();
        if (!setDown(ctx, part.from))
            return false;
        int64_t end = window ? INT64_MAX : to;
        std::array<size_t, 2> timed{0, 0};
        std::array<bool, 2> past{false, false};
        int64_t farthest = part.from;
        PacketPtr pkt = makePacket();
        while (pkt && av_read_frame(ctx, pkt.get()) >= 0) {
            AVStream* st = ctx->streams[pkt->stream_index];
            const auto mine = std::find(m_ids.begin(), m_ids.end(), st->id);
            if (mine == m_ids.end()) {
                st->discard = AVDISCARD_ALL;
                av_packet_unref(pkt.get());
                continue;
            }
            const size_t slot = size_t(mine - m_ids.begin());
            mendWrap(pkt.get(), st);
            const int64_t pos = pkt->pos;
            // A packet begun before a seek may come out after it, with its old place.
            if (pos >= part.from && pos < std::min(end, to)) {
                part.packets[slot].push_back({pos, orNone(pkt->pts, st->time_base, tb),
                                              orNone(pkt->dts, st->time_base, tb), pkt->size});
                timed[slot] += part.packets[slot].back().order() != AV_NOPTS_VALUE ? 1 : 0;
                farthest = std::max(farthest, pos);
            } else if (pos >= end) {
                past[slot] = true;
            }
            av_packet_unref(pkt.get());
            const int64_t at = avio_tell(ctx->pb);
            if (end == INT64_MAX) {
                bool enough = farthest - part.from >= kPlaceBytes;
                for (size_t s = 0; s < m_ids.size(); ++s)
                    enough = enough && timed[s] >= kPlacePackets;
                if (enough || at > part.from + kPlaceMost || farthest + 1 >= to)
                    end = std::min(farthest + 1, to);
                continue;
            }
            // Each stream's packets come out in the order they are placed:
            // one placed past the end tells that none before it is to come.
            bool done = true;
            for (size_t s = 0; s < m_ids.size(); ++s)
                done = done && past[s];
            if (done || at > end + kLookPast)
                break;
        }
        part.to = std::min(end, to);
        spent += std::max(part.to, avio_tell(ctx->pb)) - part.from;
        for (std::vector<Stored>& packets : part.packets) {
            std::sort(packets.begin(), packets.end(), [](const Stored& a, const Stored& b) { return a.pos < b.pos; });
            packets.erase(std::unique(packets.begin(), packets.end(),
                                      [](const Stored& a, const Stored& b) { return a.pos == b.pos; }),
                          packets.end());
        }
        return true;
    }

private:
    const OpenedInput& m_input;
    InputContextPtr m_ctx;
    std::vector<int> m_ids;
};

// Judges the times of a part alone, as markTimes does those of the file.
void judge(Part& part, std::vector<Learnt>& learnt, AVRational tb)
{
    part.damaged = part.doubtfulStart = part.doubtfulEnd = false;
    part.breaks.clear();
    for (size_t s = 0; s < learnt.size(); ++s) {
        Learnt& l = learnt[s];
        l.packets.swap(part.packets[s]);
        l.resumes.clear();
        markTimes(l, tb, {});
        part.first[s] = part.last[s] = Known{};
        // Breaks, wraps and damage, by the count of timed packets before
        // them: near the part's ends, they were judged without the packets
        // that lie around them.
        std::vector<size_t> doubtful, damaged;
        size_t timed = 0;
        int64_t lastWrap = 0;
        for (size_t i = 0; i < l.packets.size(); ++i) {
            if (l.marks[i] == Mark::Damaged)
                damaged.push_back(timed++);
            if (l.marks[i] != Mark::Kept && l.marks[i] != Mark::Break)
                continue;
            if (l.marks[i] == Mark::Break || (timed > 0 && l.wrap[i] != lastWrap))
                doubtful.push_back(timed);
            if (l.marks[i] == Mark::Break && s == 0)
                part.breaks.push_back(l.packets[i].pos);
            lastWrap = l.wrap[i];
            ++timed;
            const Known k{l.packets[i].order() + l.wrap[i], l.packets[i].pos};
            if (!part.first[s].known())
                part.first[s] = k;
            part.last[s] = k;
        }
        auto nearStart = [&](size_t d) { return d <= kLook; };
        auto nearEnd = [&](size_t d) { return d + kLook + 1 >= timed; };
        for (size_t d : doubtful) {
            part.doubtfulStart = part.doubtfulStart || nearStart(d);
            part.doubtfulEnd = part.doubtfulEnd || nearEnd(d);
        }
        for (size_t d : damaged) {
            part.doubtfulStart = part.doubtfulStart || nearStart(d);
            part.doubtfulEnd = part.doubtfulEnd || nearEnd(d);
            part.damaged = part.damaged || (!nearStart(d) && !nearEnd(d));
        }
        l.packets.swap(part.packets[s]);
        l.marks.clear();
        l.wrap.clear();
    }
}

// Reads the used streams' stored packets at spaced places of a large
// transport or program stream: the head, the tail and windows between; a
// stretch between two places is read further only where its times do not
// run on as its bytes would have them. Leaves the packets of the parts read
// in `learnt`, each part after an unread stretch marked as going on from
// the one before. False where the file is to be read whole instead: a small
// one, one that shows damage, or one where looking would read much of it.
bool readAtPlaces(const OpenedInput& input, std::vector<Learnt>& learnt, AVRational tb,
                  std::vector<UnreadStretch>& unread)
{
    const AVFormatContext* opened = input.format.get();
    const std::string_view kind(opened->iformat->name);
    const int64_t size = avio_size(opened->pb);
    if ((kind != "mpegts" && kind != "mpeg") || size < kPlacesFrom)
        return false;
    PartReader reader(input, learnt);
    if (!reader.open())
        return false;
    const int64_t budget = size / kPlacesShare;
    int64_t spent = 0;
    int looks = 0;
    std::vector<Part> parts;   // by place, none overlapping
    // Reads a part into its place among the others, joined to those it touches.
    auto add = [&](int64_t from, int64_t to, bool window) {
        Part part;
        part.from = from;
        if (++looks > kMostLooks || !reader.read(part, to, window, tb, spent))
            return false;
        auto at = std::upper_bound(parts.begin(), parts.end(), part.from,
                                   [](int64_t pos, const Part& p) { return pos < p.from; });
        at = parts.insert(at, std::move(part));
        size_t k = size_t(at - parts.begin());
        for (const size_t other : {k + 1, k}) {
            if (other == 0 || other >= parts.size() || parts[other - 1].to < parts[other].from)
                continue;
            Part& a = parts[other - 1];
            Part& b = parts[other];
            for (size_t s = 0; s < 2; ++s)
                a.packets[s].insert(a.packets[s].end(), b.packets[s].begin(), b.packets[s].end());
            a.to = std::max(a.to, b.to);
            parts.erase(parts.begin() + std::ptrdiff_t(other));
            k = other - 1;
        }
        judge(parts[k], learnt, tb);
        return !parts[k].damaged && spent <= budget;
    };
    const int64_t count = std::clamp<int64_t>(size / kPlaceSpacing, 1, kMostPlaces);
    if (!add(0, size, true))
        return false;
    for (int64_t k = 1; k <= count; ++k) {
        const int64_t from = std::max(parts.back().to, size / (count + 1) * k);
        if (from < size - kTailBytes && !add(from, size - kTailBytes, true))
            return false;
    }
    if (!add(std::max(parts.back().to, size - kTailBytes), size, false))
        return false;

    // The file's rate, bytes a time step: from its head to its tail, unless
    // that disagrees with the rate inside the places (a break between).
    const Known& head = parts.front().first[0];
    const Known& tail = parts.back().last[0];
    int64_t bytes = 0, steps = 0;
    for (const Part& p : parts)
        if (!p.doubtfulStart && !p.doubtfulEnd && p.first[0].known() && p.last[0].time > p.first[0].time) {
            bytes += p.last[0].pos - p.first[0].pos;
            steps += p.last[0].time - p.first[0].time;
        }
    if (steps <= 0 || bytes <= 0)
        return false;
    double rate = double(bytes) / double(steps);
    bool runsThrough = false;   // the file's times run on from its head to its tail
    if (head.known() && tail.known() && tail.time > head.time) {
        const double whole = double(tail.pos - head.pos) / double(tail.time - head.time);
        runsThrough = whole <= rate * kStretchSpread && whole * kStretchSpread >= rate;
        if (runsThrough)
            rate = whole;
    }
    const double slack = kStretchSlack / av_q2d(tb);
    auto runsOn = [&](const Part& a, const Part& b) {
        if (a.doubtfulEnd || b.doubtfulStart)
            return false;
        for (size_t s = 0; s < learnt.size(); ++s) {
            if (!a.last[s].known() || !b.first[s].known())
                return false;
            const double step = double(b.first[s].time - a.last[s].time);
            const double expected = double(b.first[s].pos - a.last[s].pos) / rate;
            if (step < expected / kStretchSpread - slack || step > expected * kStretchSpread + slack)
                return false;
        }
        return true;
    };
    // Where recordings were found joined end to end, a stretch longer than
    // the shortest of them could hide more seams (its times stepping back
    // by that recording's length, and on over the rest, may look as if
    // they ran on): such stretches are looked into too.
    auto shortest = [&] {
        std::vector<int64_t> at{0};
        for (const Part& p : parts)
            at.insert(at.end(), p.breaks.begin(), p.breaks.end());
        at.push_back(size);
        int64_t least = INT64_MAX;
        for (size_t i = 2; i < at.size(); ++i)
            least = std::min(least, at[i] - at[i - 1]);
        return at.size() > 2 ? std::min(least, at[1]) : INT64_MAX;
    };
    for (;;) {
        size_t k = 0;
        while (k + 1 < parts.size() && (parts[k].to >= parts[k + 1].from || runsOn(parts[k], parts[k + 1])))
            ++k;
        if (k + 1 >= parts.size()) {
            const int64_t most = shortest();
            for (k = 0; k + 1 < parts.size() && parts[k + 1].from - parts[k].to <= most; ++k) {
            }
        }
        if (k + 1 >= parts.size())
            break;
        const Part& a = parts[k];
        const Part& b = parts[k + 1];
        const int64_t gap = b.from - a.to;
        bool read = false;
        if (gap <= kReadWhole)
            read = add(a.to, b.from, false);
        else if (a.doubtfulEnd)   // what follows tells how its last times go on
            read = add(a.to, b.from, true);
        else if (b.doubtfulStart)
            read = add(b.from - kReadWhole / 4, b.from, false);
        else
            read = add(a.to + gap / 2, b.from, true);
        if (!read)
            return false;
    }
    // Times that do not run on from head to tail, with no break found
    // between: the stretch that holds it was not found.
    if (!runsThrough && shortest() == INT64_MAX)
        return false;

    for (size_t s = 0; s < learnt.size(); ++s) {
        learnt[s].packets.clear();
        learnt[s].resumes.clear();
    }
    unread.clear();
    for (size_t k = 1; k < parts.size(); ++k) {
        UnreadStretch u;
        u.from = parts[k - 1].to;
        u.to = parts[k].from;
        for (size_t s = 0; s < learnt.size(); ++s) {
            u.before[s] = parts[k - 1].last[s].time;
            u.after[s] = parts[k].first[s].time;
        }
        unread.push_back(u);
    }
    for (size_t k = 0; k < parts.size(); ++k)
        for (size_t s = 0; s < learnt.size(); ++s) {
            std::vector<Stored>& mine = learnt[s].packets;
            if (k > 0)
                learnt[s].resumes.push_back(mine.size());
            mine.insert(mine.end(), parts[k].packets[s].begin(), parts[k].packets[s].end());
            std::vector<Stored>().swap(parts[k].packets[s]);
        }
    return true;
}

// A stretch of one stream's packets between two breaks.
struct Stretch
{
    size_t from = 0, to = 0;          // its packets
    int64_t first = INT64_MAX;        // earliest kept presentation time, unwrapped
    int64_t end = INT64_MIN;          // where its packets end, unwrapped
    int64_t offset = 0;               // added to put it on the joined time line
};

std::vector<Stretch> stretchesOf(const Learnt& l)
{
    std::vector<Stretch> out;
    for (size_t i = 0; i < l.packets.size(); ++i) {
        if (l.marks[i] == Mark::Break || out.empty()) {
            if (!out.empty())
                out.back().to = i;
            out.push_back({i, l.packets.size()});
        }
        if (l.marks[i] != Mark::Kept && l.marks[i] != Mark::Break)
            continue;
        const Stored& p = l.packets[i];
        const int64_t shown = (p.pts != AV_NOPTS_VALUE ? p.pts : p.dts) + l.wrap[i];
        out.back().first = std::min(out.back().first, shown);
        out.back().end = std::max(out.back().end, shown + l.usual);
    }
    for (const TimedPlace& g : l.guessed)
        if (!out.empty() && (g.pts != AV_NOPTS_VALUE || g.dts != AV_NOPTS_VALUE))
            out.front().first = std::min(out.front().first, g.pts != AV_NOPTS_VALUE ? g.pts : g.dts);
    return out;
}

// Breaks of several streams at once, made by one seam in the file.
struct Seam
{
    int64_t pos = 0;
    int64_t first = 0;                          // the time the first break goes to
    std::array<size_t, 2> stretch{kNone, kNone};   // per stream: the stretch it starts
};

// The place of the packet of stretch `st` timed about kEndLead before its end.
int64_t leadPos(const Learnt& l, const Stretch& st, int64_t lead)
{
    int64_t pos = l.packets[st.from].pos;
    for (size_t i = st.from; i < st.to; ++i) {
        if (l.marks[i] != Mark::Kept && l.marks[i] != Mark::Break)
            continue;
        const int64_t t = l.packets[i].order() + l.wrap[i];
        if (t >= st.end - lead)
            return pos;
        pos = l.packets[i].pos;
    }
    return pos;
}

// Whether a packet placed at `pos` lies in a stretch not read when listing
// and is timed far outside the times around that stretch: damage.
bool outsideUnread(const TimeRuns& runs, int slot, int64_t pos, const AVPacket* pkt, const AVStream* st)
{
    const auto after = std::upper_bound(runs.unread.begin(), runs.unread.end(), pos,
                                        [](int64_t p, const UnreadStretch& u) { return p < u.from; });
    if (after == runs.unread.begin() || pos >= std::prev(after)->to)
        return false;
    const UnreadStretch& u = *std::prev(after);
    const int64_t margin = std::llround((kUsualStep + kMostReorder) / av_q2d(runs.timeBase));
    for (const int64_t ts : {pkt->pts, pkt->dts}) {
        if (ts == AV_NOPTS_VALUE || u.before[slot] == INT64_MIN || u.after[slot] == INT64_MIN)
            continue;
        const int64_t t = av_rescale_q(ts, st->time_base, runs.timeBase);
        if (t < u.before[slot] - margin || t > u.after[slot] + margin)
            return true;
    }
    return false;
}

int64_t shiftAt(const StreamTimes& s, int64_t pos)
{
    const auto after = std::upper_bound(s.shifts.begin(), s.shifts.end(), pos,
                                        [](int64_t p, const TimeShift& t) { return p < t.pos; });
    return after == s.shifts.begin() ? 0 : std::prev(after)->add;
}

// Moves a packet read from `ctx` onto the joined time line of `runs`, or
// takes its times away where they are damage; `cursor` follows the reader.
void place(const TimeRuns& runs, const AVFormatContext* ctx, RunCursor& cursor, AVPacket* pkt)
{
    const int slot = slotOf(runs, ctx, pkt->stream_index);
    if (slot < 0)
        return;
    const AVStream* st = ctx->streams[pkt->stream_index];
    const StreamTimes& s = runs.streams[size_t(slot)];
    mendWrap(pkt, st);
    const bool fresh = pkt->pos >= 0 && pkt->pos != cursor.lastPos[slot];
    if (pkt->pos >= 0) {
        cursor.lastPos[slot] = pkt->pos;
        cursor.damaged[slot] = std::binary_search(s.damaged.begin(), s.damaged.end(), pkt->pos);
    }
    const int64_t add = shiftAt(s, cursor.lastPos[slot]);
    if (cursor.damaged[slot] || outsideUnread(runs, slot, cursor.lastPos[slot], pkt, st)) {
        // Its times, and those the reader made up from them for the frames
        // after it in the same stored packet, are damage; the first packets
        // of a stream take the times guessed for them.
        const auto g = std::lower_bound(s.guessed.begin(), s.guessed.end(), pkt->pos,
                                        [](const TimedPlace& a, int64_t pos) { return a.pos < pos; });
        const bool guessed = fresh && g != s.guessed.end() && g->pos == pkt->pos;
        auto moved = [&](int64_t ts) {
            return ts != AV_NOPTS_VALUE ? av_rescale_q(ts + add, runs.timeBase, st->time_base) : ts;
        };
        pkt->pts = guessed ? moved(g->pts) : AV_NOPTS_VALUE;
        pkt->dts = guessed ? moved(g->dts) : AV_NOPTS_VALUE;
        return;
    }
    if (add == 0)
        return;
    const int64_t offset = av_rescale_q(add, runs.timeBase, st->time_base);
    for (int64_t* ts : {&pkt->pts, &pkt->dts})
        if (*ts != AV_NOPTS_VALUE)
            *ts += offset;
}

// The runs' own reading of packets through the opened input's parsers
// (which time the pictures and sound frames inside a stored packet): the
// shift and damage of each, as placeInRun gives them, from what is learnt.
class PlacedReader
{
public:
    PlacedReader(const OpenedInput& input, const TimeRuns& runs) : m_input(input), m_runs(runs) {}

    // Reads from byte `from` and hands `look` each used packet with its
    // stream's slot and its place, its times placed; `look` returns false
    // to stop. Stops too past `until` plus kLookPast.
    template <typename Look>
    void read(int64_t from, int64_t until, Look look)
    {
        AVFormatContext* ctx = m_input.format.get();
        if (!setDown(ctx, from))
            return;
        m_cursor = RunCursor{};
        for (int64_t& p : m_cursor.lastPos)
            p = from;
        PacketPtr pkt = makePacket();
        while (pkt && av_read_frame(ctx, pkt.get()) >= 0) {
            const int slot = slotOf(m_runs, ctx, pkt->stream_index);
            bool more = true;
            if (slot >= 0) {
                place(m_runs, ctx, m_cursor, pkt.get());
                if (!isHeaderPacket(ctx->streams[pkt->stream_index]->codecpar, pkt.get()))
                    more = look(pkt.get(), slot, m_cursor.lastPos[slot]);
            }
            av_packet_unref(pkt.get());
            if (!more || avio_tell(ctx->pb) > until + kLookPast)
                return;
        }
    }

    const RunCursor& cursor() const { return m_cursor; }

private:
    const OpenedInput& m_input;
    const TimeRuns& m_runs;
    RunCursor m_cursor;
};


// Where a stream's shift may change: each place its wrap or its stretch
// changes, with the stretch whose offset it takes.
struct ShiftPoint
{
    int64_t pos = 0;
    int64_t wrap = 0;
    size_t stretch = 0;
};

std::vector<ShiftPoint> shiftPoints(const Learnt& l, const std::vector<Stretch>& stretches,
                                    std::vector<int64_t>& damaged)
{
    std::vector<ShiftPoint> points{{0, 0, 0}};
    size_t k = 0;
    for (size_t i = 0; i < l.packets.size(); ++i) {
        while (k + 1 < stretches.size() && stretches[k + 1].from <= i)
            ++k;
        if (l.marks[i] == Mark::Damaged)
            damaged.push_back(l.packets[i].pos);
        if (l.marks[i] != Mark::Kept && l.marks[i] != Mark::Break)
            continue;
        ShiftPoint& last = points.back();
        if (l.wrap[i] == last.wrap && k == last.stretch)
            continue;
        if (last.pos == l.packets[i].pos)
            last = {last.pos, l.wrap[i], k};
        else
            points.push_back({l.packets[i].pos, l.wrap[i], k});
    }
    std::sort(damaged.begin(), damaged.end());
    return points;
}

// Sets each stream's shifts from its points and its stretches' offsets.
void writeShifts(TimeRuns& runs, const std::vector<std::vector<ShiftPoint>>& points,
                 const std::vector<std::vector<Stretch>>& stretches)
{
    for (size_t s = 0; s < points.size(); ++s) {
        std::vector<TimeShift>& shifts = runs.streams[s].shifts;
        shifts.resize(points[s].size());
        for (size_t j = 0; j < points[s].size(); ++j)
            shifts[j] = {points[s][j].pos, points[s][j].wrap + stretches[s][points[s][j].stretch].offset};
    }
}

} // namespace

bool readsTimeRuns(const OpenedInput& input)
{
    const AVFormatContext* ctx = input.format.get();
    return ctx && (ctx->iformat->flags & AVFMT_TS_DISCONT) && ctx->pb
        && (ctx->pb->seekable & AVIO_SEEKABLE_NORMAL) && !input.still;
}

std::shared_ptr<const TimeRuns> findTimeRuns(const OpenedInput& input)
{
    AVFormatContext* ctx = input.format.get();
    if (!readsTimeRuns(input))
        return nullptr;
    std::vector<Learnt> learnt;
    for (int index : {input.videoStream, input.audioStream})
        if (index >= 0) {
            Learnt l;
            l.index = index;
            learnt.push_back(std::move(l));
        }
    if (learnt.empty())
        return nullptr;
    auto runs = std::make_shared<TimeRuns>();
    const AVRational tb = ctx->streams[learnt.front().index]->time_base;
    runs->timeBase = tb;
    for (Learnt& l : learnt) {
        const AVStream* st = ctx->streams[l.index];
        l.usual = usualLength(st, tb);
        l.isSound = st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        if (st->pts_wrap_bits > 0 && st->pts_wrap_bits < 62)
            l.turn = av_rescale_q(int64_t(1) << st->pts_wrap_bits, st->time_base, tb);
        StreamTimes s;
        s.id = st->id;
        runs->streams.push_back(s);
    }
    // A large file is read at places first; one whose times are damage
    // there, or that needs looking into much of, is read whole.
    auto readWhole = [&] {
        for (Learnt& l : learnt) {
            std::vector<Stored>().swap(l.packets);
            l.resumes.clear();
        }
        runs->unread.clear();
        return readStored(input, learnt, tb);
    };
    bool whole = !readAtPlaces(input, learnt, tb, runs->unread);
    if (whole && !readWhole())
        return nullptr;
    bool plain = true;
    for (bool again = true; again;) {
        plain = true;
        bool damaged = false;
        for (Learnt& l : learnt)
            markTimes(l, tb, {});
        if (learnt.size() == 2) {
            // Jumps one stream's packets cannot judge, the other's can.
            std::array<std::vector<Jump>, 2> made;
            for (size_t s = 0; s < 2; ++s) {
                made[s] = learnt[s].jumps;
                made[s].insert(made[s].end(), learnt[s].stepsBack.begin(), learnt[s].stepsBack.end());
                made[s].insert(made[s].end(), learnt[s].outvoted.begin(), learnt[s].outvoted.end());
            }
            markTimes(learnt[0], tb, made[1]);
            markTimes(learnt[1], tb, made[0]);
        }
        for (Learnt& l : learnt)
            for (size_t i = 0; i < l.packets.size(); ++i) {
                damaged = damaged || l.marks[i] == Mark::Damaged;
                plain = plain && l.marks[i] != Mark::Damaged && l.marks[i] != Mark::Break
                    && l.wrap[i] == 0;
            }
        again = damaged && !whole;
        if (again && !(whole = readWhole()))
            return nullptr;
    }
    if (plain && runs->unread.empty())
        return nullptr;
    if (plain) {
        runs->plain = true;
        return runs;
    }

    std::vector<std::vector<Stretch>> stretches;
    for (const Learnt& l : learnt)
        stretches.push_back(stretchesOf(l));

    // Breaks of the streams that go to about the same time are one seam.
    const int64_t ahead = std::llround(kBreakAhead / av_q2d(tb));
    std::vector<Seam> seams;
    {
        struct At
        {
            int64_t pos;
            size_t stream, stretch;
        };
        std::vector<At> breaks;
        for (size_t s = 0; s < learnt.size(); ++s)
            for (size_t k = 1; k < stretches[s].size(); ++k)
                breaks.push_back({learnt[s].packets[stretches[s][k].from].pos, s, k});
        std::sort(breaks.begin(), breaks.end(), [](const At& a, const At& b) { return a.pos < b.pos; });
        for (const At& b : breaks) {
            const Learnt& l = learnt[b.stream];
            const size_t i = stretches[b.stream][b.stretch].from;
            const int64_t to = l.packets[i].order() + l.wrap[i];
            // Where this stream's stretch before the break begins: a seam
            // before that is one it broke at already.
            const int64_t begun = l.packets[stretches[b.stream][b.stretch - 1].from].pos;
            Seam* joins = nullptr;
            for (size_t back = 0; back < 3 && back < seams.size() && !joins; ++back) {
                Seam& seam = seams[seams.size() - 1 - back];
                const bool free = seam.stretch[b.stream] == kNone && (b.stretch == 1 || begun < seam.pos);
                if (free && std::llabs(to - seam.first) <= ahead)
                    joins = &seam;
            }
            if (!joins) {
                seams.push_back({b.pos, to, {kNone, kNone}});
                joins = &seams.back();
            }
            joins->stretch[b.stream] = b.stretch;
        }
    }

    // Each seam moves the stretches after it to go on after those before it,
    // in every stream it breaks, by the same amount: where the packets before
    // it end is read through the parsers, which time every picture and
    // sound frame inside a stored packet.
    std::vector<std::vector<ShiftPoint>> points;
    for (size_t s = 0; s < learnt.size(); ++s)
        points.push_back(shiftPoints(learnt[s], stretches[s], runs->streams[s].damaged));
    for (size_t s = 0; s < learnt.size(); ++s)
        runs->streams[s].guessed = learnt[s].guessed;
    writeShifts(*runs, points, stretches);
    PlacedReader reader(input, *runs);
    for (const Seam& seam : seams) {
        int64_t from = INT64_MAX, until = 0;
        std::array<int64_t, 2> breakPos{INT64_MAX, INT64_MAX};
        std::array<int64_t, 2> end{INT64_MIN, INT64_MIN};
        for (size_t s = 0; s < learnt.size(); ++s) {
            if (seam.stretch[s] == kNone)
                continue;
            const Stretch& before = stretches[s][seam.stretch[s] - 1];
            breakPos[s] = learnt[s].packets[stretches[s][seam.stretch[s]].from].pos;
            until = std::max(until, breakPos[s]);
            if (before.end != INT64_MIN) {
                from = std::min(from, leadPos(learnt[s], before, std::llround(kEndLead / av_q2d(tb))));
                end[s] = before.end + before.offset;
            }
        }
        if (from != INT64_MAX) {
            reader.read(from, until, [&](const AVPacket* pkt, int slot, int64_t pos) {
                const AVStream* st = ctx->streams[pkt->stream_index];
                int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
                const int64_t length = pkt->duration > 0 ? pkt->duration
                                                         : av_rescale_q(learnt[slot].usual, tb, st->time_base);
                // A picture with a decode time alone (a program stream's
                // parser times them so) is shown as many pictures after it
                // as the decoder holds back.
                if (pkt->pts == AV_NOPTS_VALUE && ts != AV_NOPTS_VALUE)
                    ts += int64_t(st->codecpar->video_delay) * length;
                if (pos < breakPos[slot] && ts != AV_NOPTS_VALUE) {
                    end[slot] = std::max(end[slot], av_rescale_q(ts + length, st->time_base, tb));
                }
                for (size_t s = 0; s < learnt.size(); ++s)
                    if (seam.stretch[s] != kNone && reader.cursor().lastPos[s] < breakPos[s])
                        return true;
                return false;
            });
        }
        int64_t offset = INT64_MIN;
        for (size_t s = 0; s < learnt.size(); ++s) {
            if (seam.stretch[s] == kNone)
                continue;
            const Stretch& after = stretches[s][seam.stretch[s]];
            if (end[s] != INT64_MIN && after.first != INT64_MAX)
                offset = std::max(offset, end[s] - after.first);
        }
        for (size_t s = 0; s < learnt.size(); ++s) {
            if (seam.stretch[s] == kNone)
                continue;
            // Without a time before it, a stretch goes on as it was.
            const int64_t moved = offset != INT64_MIN ? offset : stretches[s][seam.stretch[s] - 1].offset;
            for (size_t k = seam.stretch[s]; k < stretches[s].size(); ++k)
                stretches[s][k].offset = moved;
        }
        writeShifts(*runs, points, stretches);
    }

    // The joined time line starts with the first kept time of any stream.
    runs->start = INT64_MAX;
    for (size_t s = 0; s < learnt.size(); ++s)
        for (const Stretch& st : stretches[s])
            if (st.first != INT64_MAX)
                runs->start = std::min(runs->start, st.first + st.offset);
    if (runs->start == INT64_MAX)
        return nullptr;

    // Seek points of the pictures, else the sound, on the joined time line.
    const Learnt& ref = learnt.front();
    const int64_t grain = std::llround(kSeekGrain / av_q2d(tb));
    int64_t latest = INT64_MIN;
    for (size_t i = 0, k = 0; i < ref.packets.size(); ++i) {
        while (k + 1 < stretches[0].size() && stretches[0][k + 1].from <= i)
            ++k;
        if (ref.marks[i] != Mark::Kept && ref.marks[i] != Mark::Break)
            continue;
        const int64_t t = ref.packets[i].order() + ref.wrap[i] + stretches[0][k].offset;
        if (latest == INT64_MIN || t >= latest + grain) {
            runs->seekPoints.push_back({t, ref.packets[i].pos});
            latest = t;
        }
    }
    return runs;
}

void placeInRun(const OpenedInput& input, AVPacket* pkt)
{
    place(input.timeRuns ? *input.timeRuns : *input.unreadTimes, input.format.get(), input.runCursor, pkt);
}

bool seekInRuns(const OpenedInput& input, double seconds)
{
    const TimeRuns& runs = *input.timeRuns;
    AVFormatContext* ctx = input.format.get();
    const int64_t target = runs.start + int64_t(std::floor(seconds / av_q2d(runs.timeBase)));
    const auto after = std::upper_bound(runs.seekPoints.begin(), runs.seekPoints.end(), target,
                                        [](int64_t t, const SeekPoint& p) { return t < p.time; });
    int64_t pos = after == runs.seekPoints.begin() ? 0 : std::prev(after)->pos;
    // Between points far apart lies a stretch not read when listing, whose
    // times run on with its bytes: the place is guessed from those, early.
    if (after != runs.seekPoints.begin() && after != runs.seekPoints.end()) {
        const SeekPoint& a = *std::prev(after);
        const SeekPoint& b = *after;
        const int64_t aim = target - std::llround(kGuessLead / av_q2d(runs.timeBase));
        if (b.time - a.time > 2 * std::llround(kSeekGrain / av_q2d(runs.timeBase)) && aim > a.time
            && b.pos > a.pos)
            pos = a.pos + int64_t(double(b.pos - a.pos) * double(aim - a.time) / double(b.time - a.time));
    }
    if (!setDown(ctx, pos))
        return false;
    for (size_t s = 0; s < 2; ++s) {
        input.runCursor.lastPos[s] = pos;
        input.runCursor.damaged[s] = false;
    }
    return true;
}

void restartRuns(const OpenedInput& input)
{
    input.runCursor = RunCursor{};
}
