#pragma once
// Process-wide display settings the game asks for: the target frame rate and
// whether the screen may dim or sleep while the game runs. The main loop reads
// target_frame_rate() to pace frames; screen sleep is applied to the video
// system at once when it is up, and again by apply_display_settings() when a
// window is created later.
//
// The window: fullscreen on and off, and where it is on the desktop, so the
// game can keep both across starts. Nothing here needs a window: without one
// (headless, tests) fullscreen is only a wish the next window opens with.
#include <optional>
#include <span>

struct SDL_Window;

namespace pb {

// Frames per second the loop aims for, 60 from the start; 0 or less means
// unlimited (as fast as vsync, if any, allows).
void set_target_frame_rate(int fps);
int target_frame_rate();

// false keeps the screen awake (no dimming, no screen saver).
void set_screen_sleep(bool allowed);
bool screen_sleep_allowed();

// Re-applies the screen-sleep setting to the video system (after it starts).
void apply_display_settings();

// Where a window is: the top-left corner of its inside in desktop
// coordinates, its windowed size in screen coordinates, and fullscreen.
struct window_placement {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool fullscreen = false;
    bool operator==(const window_placement&) const = default;
};

// Desktop-sized fullscreen. Acts on the window at once when there is one.
void set_fullscreen(bool on);
bool fullscreen();
void toggle_fullscreen();

// The window the game shows, from the front door (null when it closes). A
// window attached takes the fullscreen wish at once.
void attach_window(SDL_Window* window);

// Places the attached window where `saved` says: its size unless keep_size
// (a size asked for on the command line) or it is smaller than the smallest
// window, shrunk to fit the display; its position only when it lies on a
// connected display; then its fullscreen state.
void restore_window_placement(const window_placement& saved, bool keep_size);

// The attached window's placement now. While it is fullscreen or maximised
// the position and size are the last ones it had as a normal window.
std::optional<window_placement> current_window_placement();

// The front door reports each window event that moves, resizes or changes
// fullscreen; changed_window_placement() returns the placement once the
// window has kept still for a moment, then nothing until the next change.
void note_window_changed();
std::optional<window_placement> changed_window_placement();

// A display's bounds in desktop coordinates.
struct display_bounds {
    int x = 0, y = 0, w = 0, h = 0;
};
// True when the window's top-left corner lies on one of the displays.
bool placement_on_displays(const window_placement& p, std::span<const display_bounds> displays);

}  // namespace pb
