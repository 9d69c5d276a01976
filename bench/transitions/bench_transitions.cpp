// One 1280x720 frame pair composited by each transition, on one thread.
// The progress walks through nine steps from 0.1 to 0.9, so a figure is the
// mean over the course of the effect. The first frame of a mask effect
// builds its map; that is done before timing starts.

#include "engine/transitions/Transitions.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1280, kH = 720;

struct Frame
{
    std::vector<uint8_t> planes[3];
    YuvFrameRef ref;
    explicit Frame(int seed)
    {
        ref.width = kW;
        ref.height = kH;
        for (int i = 0; i < 3; ++i) {
            const int w = i == 0 ? kW : kW / 2, h = i == 0 ? kH : kH / 2;
            planes[i].resize(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    planes[i][size_t(y) * size_t(w) + size_t(x)] =
                        uint8_t(16 + (x * (seed + 1) + y * (3 - seed) + i * 40) % 220);
            ref.data[i] = planes[i].data();
            ref.linesize[i] = w;
        }
    }
};

void composite(benchmark::State& state, int number)
{
    static Frame a(0), b(1);
    Frame out(2);
    composeTransition(number, a.ref, b.ref, 0.5, out.ref);
    int step = 0;
    for (auto _ : state) {
        const double progress = 0.1 + 0.1 * step;
        step = (step + 1) % 9;
        if (!composeTransition(number, a.ref, b.ref, progress, out.ref))
            state.SkipWithError("compose failed");
        benchmark::DoNotOptimize(out.planes[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

int registerAll()
{
    const auto& names = transitionNames();
    for (int n = 0; n < int(names.size()); ++n) {
        const std::string label = std::to_string(n) + " " + names[size_t(n)];
        benchmark::RegisterBenchmark(label.c_str(), composite, n)->Unit(benchmark::kMicrosecond);
    }
    return 0;
}

const int registered = registerAll();

} // namespace

BENCHMARK_MAIN();
