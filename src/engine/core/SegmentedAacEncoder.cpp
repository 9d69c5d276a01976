/*
 * Cuts planar-float AAC-LC sound into segments, encodes each segment on a worker thread with an
 * encoder of its own, and writes the packets in order on the caller's thread. add() gathers
 * samples into blocks aligned to segment boundaries. Once a segment's tail has arrived, dispatch()
 * turns the segment into a Job that shares the needed block ranges. work() and encode() run on the
 * workers and keep only packets timed inside the segment, and writeDone() writes finished jobs
 * oldest first. finish() must follow the last add() so that the rest of the sound is sent and
 * flushed.
 */
#include "SegmentedAacEncoder.h"

#include "ThreadCounts.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// Samples in one AAC frame. suits() also demands this much initial padding, and the keep ranges in
// dispatch() rely on it.
constexpr int kFrame = 1024;

// The settings an encoder is opened with, not its state.
void copySettings(const AVCodecContext* from, AVCodecContext* to)
{
    // Used for the constructor's copy and for every worker's fresh encoder, so all segment
    // encoders open with identical parameters. The channel layout goes through
    // av_channel_layout_copy because it may own memory.
    to->sample_rate = from->sample_rate;
    av_channel_layout_copy(&to->ch_layout, &from->ch_layout);
    to->sample_fmt = from->sample_fmt;
    to->bit_rate = from->bit_rate;
    to->time_base = from->time_base;
    to->flags = from->flags;
    to->global_quality = from->global_quality;
    to->profile = from->profile;
    to->cutoff = from->cutoff;
}

} // namespace

// Frame size and initial padding must both be exactly kFrame, because segments are cut and kept
// packet times chosen in whole 1024-sample frames.
bool SegmentedAacEncoder::suits(const AVCodecContext* encoder)
{
    // Only AAC-LC from the native encoder: its packets stand alone. (MP3's
    // bit reservoir and the like point into earlier packets.)
    return encoder && encoder->codec && std::string_view(encoder->codec->name) == "aac"
        && encoder->frame_size == kFrame && encoder->initial_padding == kFrame
        && encoder->sample_fmt == AV_SAMPLE_FMT_FLTP
        && (encoder->profile == FF_PROFILE_UNKNOWN || encoder->profile == FF_PROFILE_AAC_LOW);
}

// The workers start here and block in m_toEncode.pop() until dispatch() pushes a job.
SegmentedAacEncoder::SegmentedAacEncoder(const AVCodecContext* reference, CodecOptions options,
                                         Layout layout, Writer write)
    : m_options(std::move(options)), m_layout(layout), m_write(std::move(write))
{
    // Zero or negative layout values are raised to at least one segment frame, one pre-roll frame
    // and two tail frames.
    m_layout.segmentFrames = std::max(1, m_layout.segmentFrames);
    m_layout.preRollFrames = std::max(1, m_layout.preRollFrames);
    m_layout.tailFrames = std::max(2, m_layout.tailFrames);
    // With the default 768 frames this is 786432 samples. Blocks start on multiples of it, so
    // every frame fed to an encoder starts on a multiple of kFrame.
    m_segmentSamples = int64_t(m_layout.segmentFrames) * kFrame;
    m_channels = reference->ch_layout.nb_channels;
    m_filling.samples.resize(size_t(m_channels));

    // A copy of the reference's settings (not its state) for the workers.
    AVCodecContext* copy = avcodec_alloc_context3(reference->codec);
    if (copy) {
        copySettings(reference, copy);
        if (reference->extradata_size > 0) {
            // This header is what encode() compares every segment encoder against. It is allocated
            // with FFmpeg's zeroed input padding.
            copy->extradata = static_cast<uint8_t*>(
                av_mallocz(size_t(reference->extradata_size) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (copy->extradata) {
                std::memcpy(copy->extradata, reference->extradata, size_t(reference->extradata_size));
                copy->extradata_size = reference->extradata_size;
            }
        }
    }
    // If allocation failed this stays null, and add() and finish() then report out of memory
    // without dispatching anything.
    m_reference.reset(copy);

    // Four segments in flight already take the export to a third of its
    // one-pass time on 8 cores; each more holds another segment's sound
    // (about 6 MB).
    int threads = m_layout.threads > 0 ? m_layout.threads : threadCounts().aacSegments;
    threads = std::max(1, threads);
    m_maxInFlight = size_t(threads);
    // Both stages hold as many jobs as may be in flight, so neither dispatch()'s push nor a
    // worker's push back has to wait.
    m_toEncode.resize(m_maxInFlight);
    m_encoded.resize(m_maxInFlight);
    for (int i = 0; i < threads; ++i)
        m_workers.emplace_back([this] { work(); });
}

SegmentedAacEncoder::~SegmentedAacEncoder() { stopWorkers(); }

void SegmentedAacEncoder::stopWorkers()
{
    // Cancelling wakes workers blocked in pop() or push() and stops encode() at its next frame, so
    // the joins below return. Jobs still queued are dropped.
    m_toEncode.cancel();
    m_encoded.cancel();
    for (std::thread& t : m_workers)
        if (t.joinable())
            t.join();
    m_workers.clear();
}

bool SegmentedAacEncoder::add(const AVFrame* frame, std::string& why)
{
    if (!m_reference) {
        why = "out of memory";
        return false;
    }
    // Only the channel count is checked. The planes are read as float.
    const int n = frame->nb_samples;
    if (frame->ch_layout.nb_channels != m_channels) {
        why = "sound channel count changed";
        return false;
    }
    for (int done = 0; done < n;) {
        // Filling stops at the segment boundary, so each sealed block holds exactly one segment.
        // Example: with 785000 samples held and a 4096-sample frame, 1432 samples are taken, the
        // block is sealed, and the other 2664 start the next block.
        const int64_t room = m_filling.first + m_segmentSamples - m_filling.end();
        const int take = int(std::min<int64_t>(room, n - done));
        for (int c = 0; c < m_channels; ++c) {
            const float* p = reinterpret_cast<const float*>(frame->extended_data[c]) + done;
            m_filling.samples[size_t(c)].insert(m_filling.samples[size_t(c)].end(), p, p + take);
        }
        done += take;
        m_received += take;
        if (m_filling.end() == m_filling.first + m_segmentSamples) {
            // Sealing moves the samples into a shared block that jobs reference without copying.
            // The new block starts where the sealed one ended.
            auto sealed = std::make_shared<Block>(std::move(m_filling));
            m_filling = Block{};
            m_filling.first = sealed->end();
            m_filling.samples.resize(size_t(m_channels));
            for (auto& ch : m_filling.samples)
                ch.reserve(size_t(m_segmentSamples));
            m_blocks.push_back(std::move(sealed));
        }
    }
    // A segment goes out once the sound past its end (the tail) is here.
    while (m_received >= (m_nextSegment + 1) * m_segmentSamples
                            + int64_t(m_layout.tailFrames) * kFrame) {
        // Segment k leaves once (k+1)·S plus the tail has arrived, so with the defaults segment 0
        // waits for 786432 + 3072 = 789504 samples. Waiting first keeps m_jobs below
        // m_maxInFlight.
        if (!waitForRoom(why))
            return false;
        dispatch(false);
    }
    // Writes, without blocking, whatever finished jobs are ready at the head.
    return writeDone(false, why);
}

// Writes finished segments until another may go out.
bool SegmentedAacEncoder::waitForRoom(std::string& why)
{
    // Each blocking writeDone() writes exactly one job, the oldest, which frees one slot.
    while (m_jobs.size() >= m_maxInFlight)
        if (!writeDone(true, why))
            return false;
    return true;
}

bool SegmentedAacEncoder::finish(std::string& why)
{
    if (!m_reference) {
        why = "out of memory";
        return false;
    }
    if (!waitForRoom(why))
        return false;
    // The last job runs from the next segment's pre-roll to the end of all received sound.
    dispatch(true);
    while (!m_jobs.empty())
        if (!writeDone(true, why))
            return false;
    return true;
}

void SegmentedAacEncoder::dispatch(bool last)
{
    auto job = std::make_shared<Job>();
    const int64_t segmentStart = m_nextSegment * m_segmentSamples;
    // Pre-roll starts the encoder early, clamped at 0. With the defaults, segment 1 (start 786432)
    // is fed from 262144.
    job->first = std::max<int64_t>(0, segmentStart - int64_t(m_layout.preRollFrames) * kFrame);
    job->last = last;
    // A packet's time is its first decoded sample; the first packet (the
    // priming) starts one frame early.
    job->keepFrom = m_nextSegment == 0 ? std::numeric_limits<int64_t>::min() : segmentStart - kFrame;
    // The kept ranges tile the timeline, because packets lead their frames by one frame. Segment 1
    // keeps [785408, 1571840), segment 0 keeps everything before 785408 (including the priming
    // packet), and the last job keeps everything from its start.
    job->keepTo = last ? std::numeric_limits<int64_t>::max()
                       : segmentStart + m_segmentSamples - kFrame;
    // A non-last job gets its tail frames past the segment end. The last job gets all received
    // sound, which may end in a partial frame.
    const int64_t end = last ? m_received
                             : segmentStart + m_segmentSamples + int64_t(m_layout.tailFrames) * kFrame;
    for (const auto& block : m_blocks)
        if (block->end() > job->first && block->first < end)
            job->pieces.push_back({block, std::max(block->first, job->first), std::min(block->end(), end)});
    // m_filling keeps growing after this call, so the part needed here is copied rather than
    // shared.
    if (end > m_filling.first) {
        // The part of the block still being filled is copied.
        auto copy = std::make_shared<Block>();
        copy->first = std::max(m_filling.first, job->first);
        const size_t from = size_t(copy->first - m_filling.first);
        const size_t to = size_t(end - m_filling.first);
        copy->samples.resize(size_t(m_channels));
        for (int c = 0; c < m_channels; ++c) {
            const auto& src = m_filling.samples[size_t(c)];
            copy->samples[size_t(c)].assign(src.begin() + ptrdiff_t(from), src.begin() + ptrdiff_t(to));
        }
        job->pieces.push_back({copy, copy->first, end});
    }
    ++m_nextSegment;
    // Blocks before the next segment's pre-roll are not needed any more.
    const int64_t keep = m_nextSegment * m_segmentSamples - int64_t(m_layout.preRollFrames) * kFrame;
    while (!m_blocks.empty() && m_blocks.front()->end() <= keep)
        m_blocks.pop_front();
    m_jobs.push_back(job);
    m_toEncode.push(std::move(job));   // never full: as many as are in flight
}

bool SegmentedAacEncoder::writeDone(bool wait, std::string& why)
{
    // Only the head job may be written. A finished job behind an unfinished head is marked done
    // and waits its turn.
    while (!m_jobs.empty()) {
        // Segments come back in any order; they are written in order.
        while (!m_jobs.front()->done) {
            // The job returned need not be the head. A waiting pop returns nothing only once the
            // stage is cancelled, failed or closed.
            std::optional<std::shared_ptr<Job>> back = wait ? m_encoded.pop() : m_encoded.tryPop();
            if (!back) {
                if (!wait)
                    return true;
                why = "stopped";
                return false;
            }
            (*back)->done = true;
        }
        std::shared_ptr<Job> head = std::move(m_jobs.front());
        m_jobs.pop_front();
        // A worker's failure ends the output; the job has already left m_jobs.
        if (!head->why.empty()) {
            why = head->why;
            return false;
        }
        for (PacketPtr& p : head->packets)
            if (!m_write(p.get(), why))
                return false;
        // In blocking mode, one job is written per call.
        if (wait)
            return true;
    }
    return true;
}

void SegmentedAacEncoder::work()
{
    // The loop ends when pop() returns nothing, which happens after stopWorkers() cancels the
    // stage.
    while (std::optional<std::shared_ptr<Job>> job = m_toEncode.pop()) {
        std::string why;
        if (!encode(**job, why) && why.empty())
            why = "audio encoding failed";
        (*job)->pieces = {};
        (*job)->why = why;
        // The pieces were cleared before this push, so block memory can go as soon as no other job
        // shares it. A failed push means the stage was cancelled, and the worker ends.
        if (!m_encoded.push(std::move(*job)))
            return;
    }
}

bool SegmentedAacEncoder::encode(Job& job, std::string& why)
{
    const AVCodecContext* ref = m_reference.get();
    // A fresh encoder per job, brought close to the one-pass state only by the pre-roll.
    CodecContextPtr enc(avcodec_alloc_context3(ref->codec));
    FramePtr frame = makeFrame();
    PacketPtr packet = makePacket();
    if (!enc || !frame || !packet) {
        why = "out of memory";
        return false;
    }
    copySettings(ref, enc.get());
    // The parallelism comes from the segments, so each encoder gets one thread.
    enc->thread_count = 1;
    AvDict options;
    for (const auto& [key, value] : m_options)
        options.set(key, value);
    // avcodec_open2 removes the options it used from the dictionary, so any left over were not
    // recognised.
    int ret = avcodec_open2(enc.get(), ref->codec, options.ptr());
    if (ret < 0) {
        why = "cannot open audio encoder " + std::string(ref->codec->name) + ": " + avErrorText(ret);
        return false;
    }
    if (options.count() > 0) {
        why = "audio encoder option not recognised: " + options.firstKey();
        return false;
    }
    // All packets go out under one stream header, so an encoder whose extradata differs from the
    // reference's is refused.
    if (enc->extradata_size != ref->extradata_size
        || (ref->extradata_size > 0
            && std::memcmp(enc->extradata, ref->extradata, size_t(ref->extradata_size)) != 0)) {
        why = "the sound encoder's segments disagree on the stream header";
        return false;
    }

    // Drains every packet ready now. EAGAIN (more input needed) and EOF (after the flush) both end
    // the drain with success.
    auto receive = [&]() -> bool {
        for (;;) {
            int r = avcodec_receive_packet(enc.get(), packet.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0) {
                why = "audio encoding failed: " + avErrorText(r);
                return false;
            }
            // Packets outside [keepFrom, keepTo) come from the pre-roll or tail and belong to a
            // neighbouring segment.
            if (packet->pts >= job.keepFrom && packet->pts < job.keepTo) {
                PacketPtr kept = makePacket();
                if (!kept) {
                    why = "out of memory";
                    return false;
                }
                av_packet_move_ref(kept.get(), packet.get());
                job.packets.push_back(std::move(kept));
            } else {
                av_packet_unref(packet.get());
            }
        }
    };

    for (Piece& piece : job.pieces) {
        // Piece bounds are multiples of kFrame except where the last job's sound ends, so a frame
        // never straddles two pieces.
        for (int64_t at = piece.from; at < piece.to; at += kFrame) {
            if (m_toEncode.cancelled()) {
                why = "stopped";
                return false;
            }
            const int n = int(std::min<int64_t>(kFrame, piece.to - at));
            // The encoder may still hold the last frame sent, which leaves its buffer unwritable.
            // A new full-frame buffer is allocated then, and also when none exists yet (nb_samples
            // 0).
            if (!av_frame_is_writable(frame.get()) || frame->nb_samples == 0) {
                av_frame_unref(frame.get());
                frame->format = enc->sample_fmt;
                frame->sample_rate = enc->sample_rate;
                frame->nb_samples = kFrame;
                if (av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0
                    || av_frame_get_buffer(frame.get(), 0) < 0) {
                    why = "out of memory";
                    return false;
                }
            }
            // A short frame only ends the sound (the encoder takes one there).
            frame->nb_samples = n;
            // Example: a block starting at 786432 read from 1048576 is copied from offset 262144.
            const size_t offset = size_t(at - piece.block->first);
            for (int c = 0; c < m_channels; ++c)
                std::memcpy(frame->extended_data[c], piece.block->samples[size_t(c)].data() + offset,
                            size_t(n) * sizeof(float));
            // The pts is the absolute sample position, so every encoder's packets land on the
            // one-pass timeline.
            frame->pts = at;
            ret = avcodec_send_frame(enc.get(), frame.get());
            if (ret < 0) {
                why = "audio encoding failed: " + avErrorText(ret);
                return false;
            }
            if (!receive())
                return false;
            frame->nb_samples = kFrame;
        }
        piece.block.reset();   // its memory may go once no other segment needs it
    }
    // Flushing releases the packets held back by the encoder's lookahead. Only the last job's open
    // keepTo keeps those past the segment.
    ret = avcodec_send_frame(enc.get(), nullptr);
    if (ret < 0) {
        why = "audio flush failed: " + avErrorText(ret);
        return false;
    }
    return receive();
}
