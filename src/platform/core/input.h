#pragma once
// One primary pointer (the finger; the mouse on desktop), the back key and the
// app-pause notification. Events are queued by SDL or by a script and applied
// at the start of a frame, so every behaviour sees the same state all frame.
#include <cstdint>
#include <vector>

#include "platform/base/math.h"

union SDL_Event;

namespace pb {

enum class input_event_kind : uint8_t { pointer_down, pointer_move, pointer_up, back, pause, resume };

struct input_event {
    input_event_kind kind;
    vec2 position{};  // screen pixels, origin top-left
};

class input_state {
public:
    input_state() { queue_.reserve(64); }

    // --- what the game reads ---
    bool pointer_began() const { return began_; }   // pressed this frame
    bool pointer_held() const { return held_; }     // down now
    bool pointer_ended() const { return ended_; }   // released (or cut off) this frame
    vec2 pointer_position() const { return position_; }
    bool back_pressed() const { return back_; }
    bool app_paused() const { return paused_; }

    // --- feeding ---
    void push(const input_event& e) { queue_.push_back(e); }
    // What the next frame will apply (replays record it), and dropping it
    // (a replay feeds its own events instead).
    const std::vector<input_event>& queued() const { return queue_; }
    void drop_queued() { queue_.clear(); }
    // Translates one SDL event (mouse, touch, keys, window focus); returns true if used.
    // Window size is needed to turn normalised touch coordinates into pixels.
    bool push_sdl_event(const SDL_Event& e, int window_w, int window_h);

    // Applies queued events; returns the pause transitions seen (for on_app_pause).
    struct frame_changes { bool paused = false; bool resumed = false; };
    frame_changes begin_frame();

private:
    std::vector<input_event> queue_;
    bool began_ = false, held_ = false, ended_ = false, back_ = false, paused_ = false;
    vec2 position_{};
    // The finger that drives the pointer, from its SDL down event to its up.
    bool finger_down_ = false;
    int64_t finger_touch_ = 0, finger_id_ = 0;
};

}  // namespace pb
