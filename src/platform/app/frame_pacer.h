#pragma once
// Paces the window's loop at a frame rate where nothing else does (no vsync,
// or vsync at a faster refresh than the rate asked for): it sleeps the rest of
// each frame and wakes close to the frame's deadline.
#include <cstdint>

namespace pb {

class frame_pacer {
public:
    // Waits until this frame's deadline at `fps` frames per second; fps <= 0
    // resets the pacer and returns at once. Returns the milliseconds waited.
    double wait(int fps);

    // The deadline of the frame after one that ended at `now`, in counter
    // ticks: one period after the last deadline, so the rate holds on average
    // and a short frame does not shift the ones after it; a frame that ran
    // more than a period late starts afresh from `now` rather than rushing
    // through frames to catch up. A `last` of 0 is the first frame.
    static uint64_t next_deadline(uint64_t last, uint64_t now, uint64_t period);

private:
    uint64_t deadline_ = 0;
};

// Whether the loop at `fps` needs the pacer: not when vsync presents at a
// refresh rate of at most fps (or fps is unlimited and vsync paces alone);
// yes without vsync, unless fps is unlimited. A refresh rate of 0 is unknown.
bool needs_pacer(int fps, bool vsync, int refresh_hz);

}  // namespace pb
