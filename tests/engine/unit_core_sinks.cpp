// ThreadedSink: order kept per stream, end after everything, failures passed back.
#include "engine/core/ClipSources.h"
#include "engine/core/ThreadedSink.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

// Stands in as the inner sink. It records each stream's pts in call order and counts begin, end
// and abort calls. On end it snapshots how many frames of each stream had arrived, so a test can
// tell whether end came after every queued frame. Only video and audio take the mutex; begin, end
// and abort do not.
class RecordingSink : public RenderSink
{
public:
    // feed numbers pictures from 0 upward, so the default -1 matches none and nothing is refused.
    int failVideoAt = -1;   // pts of the picture to refuse
    std::mutex mutex;
    std::vector<int64_t> videoPts, audioPts;
    int begins = 0, ends = 0, aborts = 0;
    // Filled only by end, so both stay 0 when end never reaches this sink.
    size_t videoAtEnd = 0, audioAtEnd = 0;

    bool begin(const RenderFormat&, std::string&) override { return ++begins, true; }
    bool video(const AVFrame* f, std::string& why) override
    {
        std::lock_guard lock(mutex);
        // A refused picture is not recorded, so videoPts ends up holding exactly the pts below
        // failVideoAt; the failure test checks this as a count.
        if (f->pts == failVideoAt) {
            why = "disk full";
            return false;
        }
        videoPts.push_back(f->pts);
        return true;
    }
    bool audio(const AVFrame* f, std::string&) override
    {
        std::lock_guard lock(mutex);
        audioPts.push_back(f->pts);
        return true;
    }
    bool end(std::string&) override
    {
        videoAtEnd = videoPts.size();
        audioAtEnd = audioPts.size();
        return ++ends, true;
    }
    void abort() override { ++aborts; }
};

RenderFormat bothStreams()
{
    RenderFormat f;
    f.hasVideo = f.hasAudio = true;
    f.width = 16;
    f.height = 16;
    return f;
}

// Feeds n pictures and n sound chunks; false at the first refusal.
bool feed(RenderSink& sink, int n, std::string& why)
{
    // The same two frames are reused each round with only pts rewritten. Sound pts steps by 64,
    // the value passed to makeAudioFrame, so the expected sequences are 0, 1, 2... and 0, 64,
    // 128...
    FramePtr picture = makeVideoFrame(16, 16);
    FramePtr sound = makeAudioFrame(2, 44100, 64);
    for (int i = 0; i < n; ++i) {
        picture->pts = i;
        sound->pts = i * 64;
        // The || short-circuits: a refused picture skips that round's sound and stops the feeding.
        if (!sink.video(picture.get(), why) || !sink.audio(sound.get(), why))
            return false;
    }
    return true;
}

} // namespace

TEST(ThreadedSink, KeepsEachStreamInOrderAndEndsAfterEverything)
{
    // Counts below, at and past a wake-up batch (half the depth) and the depth.
    const struct { size_t depth; int frames; } cases[] = {
        {1, 1}, {1, 50}, {2, 1}, {3, 200}, {8, 1}, {8, 3}, {8, 4}, {8, 9}, {8, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << ", frames " << c.frames);
        RecordingSink inner;
        std::string why;
        {
            // The inner block ends the ThreadedSink's lifetime before anything recorded is
            // checked.
            ThreadedSink sink(inner, c.depth);
            ASSERT_TRUE(sink.begin(bothStreams(), why));
            ASSERT_TRUE(feed(sink, c.frames, why));
            ASSERT_TRUE(sink.end(why));
        }
        std::vector<int64_t> video, audio;
        for (int i = 0; i < c.frames; ++i) {
            video.push_back(i);
            audio.push_back(i * 64);
        }
        EXPECT_EQ(inner.videoPts, video);
        EXPECT_EQ(inner.audioPts, audio);
        // Both snapshots equal to the frame count mean end reached the inner sink only after every
        // fed frame had.
        EXPECT_EQ(inner.videoAtEnd, size_t(c.frames));
        EXPECT_EQ(inner.audioAtEnd, size_t(c.frames));
        EXPECT_EQ(inner.begins, 1);
        EXPECT_EQ(inner.ends, 1);
        EXPECT_EQ(inner.aborts, 0);
    }
}

TEST(ThreadedSink, PassesTheInnerFailureBack)
{
    // 0 refuses the very first picture; 150 lies well inside the 200 pictures fed.
    for (int failAt : {0, 5, 150}) {
        SCOPED_TRACE(failAt);
        RecordingSink inner;
        inner.failVideoAt = failAt;
        ThreadedSink sink(inner, 2);
        std::string why;
        ASSERT_TRUE(sink.begin(bothStreams(), why));
        // The refusal shows on a later call or at the end, never lost.
        bool ok = feed(sink, 200, why) && sink.end(why);
        EXPECT_FALSE(ok);
        EXPECT_EQ(why, "disk full");
        // After a failure the caller aborts instead of ending, so the inner sink must see one
        // abort and no end.
        sink.abort();
        EXPECT_EQ(inner.aborts, 1);
        EXPECT_EQ(inner.ends, 0);
        EXPECT_EQ(inner.videoPts.size(), size_t(failAt));
    }
}

TEST(ThreadedSink, AbortDropsWhatIsQueued)
{
    RecordingSink inner;
    ThreadedSink sink(inner, 8);
    std::string why;
    ASSERT_TRUE(sink.begin(bothStreams(), why));
    ASSERT_TRUE(feed(sink, 20, why));
    sink.abort();
    EXPECT_EQ(inner.aborts, 1);
    EXPECT_EQ(inner.ends, 0);
    // Only an upper bound: how many of the 20 queued pictures were written before abort is left
    // open.
    EXPECT_LE(inner.videoPts.size(), 20u);
}
