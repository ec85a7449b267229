/*
 * Translates SDL events into a queue of pointer, back and pause events, then folds that queue into
 * the state the game reads. push_sdl_event appends to the queue and tracks which finger drives the
 * pointer; the flags and the position change in begin_frame, so events pushed between two frames
 * show up together. Mouse and touch end up as the same pointer kinds, so begin_frame need not know
 * the source.
 */
#include "platform/core/input.h"

#include <SDL_events.h>

namespace pb {

input_state::frame_changes input_state::begin_frame() {
    frame_changes changes;
    // These three last one frame; held_, paused_ and position_ carry over.
    began_ = ended_ = back_ = false;
    for (const input_event& e : queue_) {
        switch (e.kind) {
            case input_event_kind::pointer_down:
                // A second press without a release (lost event) ends the first one cleanly.
                if (held_) ended_ = true;
                began_ = true;
                held_ = true;
                position_ = e.position;
                break;
            case input_event_kind::pointer_move:
                position_ = e.position;
                break;
            case input_event_kind::pointer_up:
                // A tap whose down and up land in one queue leaves began_ and ended_ both true and
                // held_ false. An up that follows a pause from an earlier frame reports no second
                // end.
                if (held_ || began_) ended_ = true;
                held_ = false;
                position_ = e.position;
                break;
            case input_event_kind::back:
                back_ = true;
                break;
            case input_event_kind::pause:
                // Losing focus cuts off a touch in progress, so no drag is left hanging.
                if (held_) { ended_ = true; held_ = false; }
                // Focus loss and minimising can both queue a pause, but only the first flips
                // paused_ and is reported. A pause and a resume in one queue set both flags in
                // changes, and paused_ tells which came last.
                if (!paused_) { paused_ = true; changes.paused = true; }
                break;
            case input_event_kind::resume:
                if (paused_) { paused_ = false; changes.resumed = true; }
                break;
        }
    }
    queue_.clear();
    return changes;
}

bool input_state::push_sdl_event(const SDL_Event& e, int window_w, int window_h) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also sends mouse events made up from touches; taking them would count each touch
            // twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            push({input_event_kind::pointer_down, {float(e.button.x), float(e.button.y)}});
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            push({input_event_kind::pointer_up, {float(e.button.x), float(e.button.y)}});
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            push({input_event_kind::pointer_move, {float(e.motion.x), float(e.motion.y)}});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Only the first finger down drives the pointer, until it lifts: another
            // finger neither moves it nor ends its drag. Finger ids are arbitrary
            // numbers on most platforms, so the one that pressed is remembered.
            const bool same = finger_down_ && e.tfinger.touchId == finger_touch_ && e.tfinger.fingerId == finger_id_;
            if (e.type == SDL_FINGERDOWN) {
                if (finger_down_) return false;
                finger_down_ = true;
                finger_touch_ = e.tfinger.touchId;
                finger_id_ = e.tfinger.fingerId;
            } else if (!same) {
                return false;
            } else if (e.type == SDL_FINGERUP) {
                // Cleared after same was worked out, so this lift still gets through and the next
                // finger down can take over.
                finger_down_ = false;
            }
            // Touch coordinates are fractions of the window: x 0.5 in a window 1280 wide becomes
            // 640.
            const vec2 p{e.tfinger.x * float(window_w), e.tfinger.y * float(window_h)};
            const auto kind = e.type == SDL_FINGERDOWN ? input_event_kind::pointer_down
                            : e.type == SDL_FINGERUP   ? input_event_kind::pointer_up
                                                       : input_event_kind::pointer_move;
            push({kind, p});
            return true;
        }
        case SDL_KEYDOWN:
            // A held key repeats its down event; one press must give one back.
            if (e.key.repeat) return false;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                push({input_event_kind::back, {}});
                return true;
            }
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                finger_down_ = false;  // the pause cuts the touch off; its lift may never come
                push({input_event_kind::pause, {}});
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
                push({input_event_kind::resume, {}});
                return true;
            }
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
            // Left set, this would turn away new fingers if the lift never came.
            finger_down_ = false;
            push({input_event_kind::pause, {}});
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            push({input_event_kind::resume, {}});
            return true;
        default:
            return false;
    }
}

}  // namespace pb
