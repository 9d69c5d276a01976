// Cancelling a render returns at each of its thread stages. Each render is
// held for a moment at its first progress, so that its threads settle where
// a cancel finds them: the next clip waiting for the decoder of a like clip,
// a clip's decoder ahead of a full queue, picture workers and encoder
// threads waiting for work, sound segments waiting to be encoded. Then it is
// cancelled. A cancel that has not returned within the limit means a thread
// was not woken: the test says which and ends the process, since that
// thread still uses the test's objects.
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "testkit/MediaFixtures.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace testkit;
using namespace std::chrono_literals;

namespace {

constexpr auto kLimit = std::chrono::milliseconds(testkit::kWaitLimitMs);

// Runs `job` on a thread of its own and waits for it within the limit.
template <typename Job>
void returnsWithinLimit(const std::string& what, Job job)
{
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(kLimit) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: %s did not return within %lld s: a thread was not woken\n",
                     what.c_str(), static_cast<long long>(kLimit.count() / 1000));
        std::fflush(stderr);
        std::_Exit(1);
    }
    thread.join();
}

// Sets an environment variable while it lives.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* v = std::getenv(name))
            m_before = v;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_before)
            setenv(m_name, m_before->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_before;
};

struct Clip
{
    const char* file;
    double start, stop;
};

struct Case
{
    const char* stage;          // where the cancel must reach
    std::vector<Clip> clips;    // pictures and sound of each
    int format;                 // output format code; -1 an M4A export of the sound
    int width = 0, height = 0;  // output size; 0 keeps the source's
};

class RenderCancel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        ClipOptions small;   // 160x120 MPEG-4 at 25 fps with AAC
        small.seconds = 4;
        ASSERT_TRUE(makeClip(s_dir->path("like.mp4"), small));
        ClipOptions large = small;
        large.width = 640;
        large.height = 480;
        ASSERT_TRUE(makeClip(s_dir->path("large.mp4"), large));
        ClipOptions sound;
        sound.video = false;
        sound.seconds = 60;
        ASSERT_TRUE(makeClip(s_dir->path("sound.wav"), sound));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Renders as the case says, cancels at the first progress, and checks
    // that nothing of the job is left.
    void cancelAtFirstProgress(const Case& c)
    {
        SCOPED_TRACE(c.stage);
        TempDir out;
        const std::string target = out.path(c.format < 0 ? "out.m4a" : "out.avi");
        EngineCore core;
        std::string why;
        for (const Clip& clip : c.clips) {
            const std::string file = s_dir->path(clip.file);
            if (c.format >= 0) {
                ASSERT_TRUE(core.timeline().addVideo(file, clip.start, clip.stop, -1, 0, why)) << why;
            }
            ASSERT_TRUE(core.timeline().addAudio(file, clip.start, clip.stop, 0, why)) << why;
        }
        OutputPlan plan;
        if (c.format < 0) {
            ASSERT_TRUE(planM4aExport("128000", "44100", "2", plan, why)) << why;
        } else {
            core.settings().OutputFormat = c.format;
            core.settings().OutputWidth = c.width;
            core.settings().OutputHeight = c.height;
            ASSERT_TRUE(resolveOutputPlan(core.settings(), plan, why)) << why;
        }

        std::promise<void> held;
        std::future<void> reached = held.get_future();
        std::atomic<bool> first{true};
        std::atomic<int> finished{0};
        RenderEvents events;
        events.progress = [&](double, double) {
            if (!first.exchange(false))
                return;
            std::this_thread::sleep_for(300ms);   // the other threads settle
            held.set_value();
        };
        events.finished = [&](bool, const std::string&) { ++finished; };
        ASSERT_TRUE(core.render(plan, target, std::move(events), why)) << why;
        if (reached.wait_for(kLimit) != std::future_status::ready) {
            // Without progress the render cannot be held: it is left to the
            // destructor's cancel, itself within the limit.
            ADD_FAILURE() << "no progress came";
        }
        returnsWithinLimit(std::string("the cancel of a render (") + c.stage + ")",
                           [&] { core.cancel(); });
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(std::filesystem::is_empty(out.root()));
    }

    static TempDir* s_dir;
};

TempDir* RenderCancel::s_dir = nullptr;

// A job that wrote its file and ended, whose end its owner has not received
// yet (it passes ends on later), counts as cancelled when a cancel comes
// first: its file goes. Once the end was received, a cancel keeps the file.
TEST_F(RenderCancel, ACancelBeforeTheEndIsDeliveredRemovesTheFile)
{
    TempDir out;
    EngineCore core;
    std::string why;
    const std::string file = s_dir->path("like.mp4");
    ASSERT_TRUE(core.timeline().addVideo(file, 0, 1, -1, 0, why)) << why;
    ASSERT_TRUE(core.timeline().addAudio(file, 0, 1, 0, why)) << why;
    core.settings().OutputFormat = 8;
    for (const bool delivered : {false, true}) {
        SCOPED_TRACE(delivered ? "end delivered" : "end not delivered");
        const std::string target = out.path(delivered ? "kept.avi" : "gone.avi");
        std::promise<bool> ended;
        std::future<bool> end = ended.get_future();
        RenderEvents events;
        events.deliveredLater = true;
        events.finished = [&](bool ok, const std::string&) { ended.set_value(ok); };
        ASSERT_TRUE(core.render(target, std::move(events), why)) << why;
        ASSERT_EQ(end.wait_for(kLimit), std::future_status::ready) << "the job did not end";
        ASSERT_TRUE(end.get());
        ASSERT_TRUE(std::filesystem::exists(target));
        if (delivered)
            core.finishDelivered();
        returnsWithinLimit("the cancel of an ended job", [&] { core.cancel(); });
        EXPECT_EQ(std::filesystem::exists(target), delivered);
    }
}

TEST_F(RenderCancel, ACancelReturnsFromEveryThreadStage)
{
    const Case cases[] = {
        {"decoder relay: the second of two like clips waits for the first one's decoder",
         {{"like.mp4", 0, 4}, {"like.mp4", 0, 4}}, 8},
        {"decode-ahead: a clip's decoder waits for room", {{"like.mp4", 0, 4}}, 8},
        {"picture workers: large pictures scaled down", {{"large.mp4", 0, 4}}, 8, 320, 240},
        {"threaded sink: both encoders on threads of their own", {{"like.mp4", 0, 4}}, 12},
        {"segmented AAC: sound alone encoded in segments", {{"sound.wav", 0, 60}}, -1},
    };
    // The sound is cut into segments only where cores are free: take every
    // core as free, so that it is on a busy machine too.
    ScopedEnv allFree("QUILLON_IDLE_CORES", "64");
    for (const Case& c : cases)
        cancelAtFirstProgress(c);
}

} // namespace
