#include "platform/app/frame_pacer.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace pb {

namespace {
// The last stretch before a deadline is waited out awake: a sleep may
// overshoot by the scheduler's slack, which on a loaded machine is a large
// part of a frame. Microseconds.
constexpr uint64_t k_awake_us = 400;
}  // namespace

uint64_t frame_pacer::next_deadline(uint64_t last, uint64_t now, uint64_t period) {
    if (last == 0) return now + period;
    const uint64_t next = last + period;
    // Late by more than a whole period: start again from now.
    if (now > next + period) return now + period;
    return next;
}

double frame_pacer::wait(int fps) {
    if (fps <= 0) {
        deadline_ = 0;
        return 0.0;
    }
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = freq / uint64_t(fps);
    const uint64_t start = SDL_GetPerformanceCounter();
    // The first call only sets the clock going: it ends the frame now.
    if (deadline_ == 0) {
        deadline_ = start;
        return 0.0;
    }
    deadline_ = next_deadline(deadline_, start, period);
    const uint64_t awake = freq * k_awake_us / 1000000;
    uint64_t now = start;
    while (now + awake < deadline_) {
        const uint64_t us = (deadline_ - now - awake) * 1000000 / freq;
        std::this_thread::sleep_for(std::chrono::microseconds(us));
        now = SDL_GetPerformanceCounter();
    }
    while (now < deadline_) {
        std::this_thread::yield();
        now = SDL_GetPerformanceCounter();
    }
    return double(now - start) * 1000.0 / double(freq);
}

bool needs_pacer(int fps, bool vsync, int refresh_hz) {
    if (fps <= 0) return false;
    if (!vsync) return true;
    return refresh_hz <= 0 ? false : refresh_hz > fps + 1;
}

}  // namespace pb
