// The audio thread's work per device buffer: the limiter over one 512-frame
// stereo buffer of a loud mix, against the buffer's own length (11.6 ms at
// 44.1 kHz). The device buffer can only be this small while mixing a buffer
// takes a small share of the time the buffer lasts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_limiter.h"

namespace {

void BM_LimiterPerDeviceBuffer(benchmark::State& state) {
    constexpr int frames = pb::audio_system::k_buffer_frames;
    std::vector<float> mix(size_t(frames) * 2);
    pb::audio_limiter limiter;
    long buffer = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A sum that goes over full scale now and then, so the gain works.
        for (int f = 0; f < frames; ++f) {
            const double t = double(buffer * frames + f) / pb::audio_system::k_sample_rate;
            const auto x = float(1.6 * std::sin(2 * 3.14159265 * 110 * t) * (0.5 + 0.5 * std::sin(2 * 3.14159265 * 3 * t)));
            mix[size_t(2 * f)] = x;
            mix[size_t(2 * f + 1)] = -x;
        }
        ++buffer;
        state.ResumeTiming();
        limiter.process(mix.data(), frames, 2);
        benchmark::DoNotOptimize(mix.data());
    }
    state.counters["share_of_buffer_time"] = benchmark::Counter(
        double(frames) / pb::audio_system::k_sample_rate, benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_LimiterPerDeviceBuffer);

}  // namespace

BENCHMARK_MAIN();
