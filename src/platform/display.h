#pragma once
// Process-wide display settings the game asks for: the target frame rate and
// whether the screen may dim or sleep while the game runs. The main loop reads
// target_frame_rate() to pace frames; screen sleep is applied to the video
// system at once when it is up, and again by apply_display_settings() when a
// window is created later.

namespace pb {

// Frames per second the loop aims for; 0 or less means "as fast as vsync allows".
void set_target_frame_rate(int fps);
int target_frame_rate();

// false keeps the screen awake (no dimming, no screen saver).
void set_screen_sleep(bool allowed);
bool screen_sleep_allowed();

// Re-applies the screen-sleep setting to the video system (after it starts).
void apply_display_settings();

}  // namespace pb
