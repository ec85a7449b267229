#include "platform/display.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/state_dump.h"

namespace pb {

namespace {
// 60 until the game says otherwise, so even the first frames are paced.
int g_target_fps = 60;
bool g_sleep_allowed = true;

// The window and what is known of it.
SDL_Window* g_window = nullptr;
bool g_fullscreen = false;
window_placement g_windowed;  // last seen as a normal window
bool g_changed = false;
uint64_t g_changed_at = 0;  // SDL ticks, ms

// How long the window keeps still before a change is handed on, ms: a drag
// across the desktop sends many moves, the store needs only the last.
constexpr uint64_t k_settle_ms = 500;
// The smallest saved size taken back.
constexpr int k_min_restored_width = 320, k_min_restored_height = 240;

bool window_is_normal() {
    const Uint32 flags = SDL_GetWindowFlags(g_window);
    return !(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED));
}

void read_windowed() {
    if (!g_window || !window_is_normal()) return;
    SDL_GetWindowPosition(g_window, &g_windowed.x, &g_windowed.y);
    SDL_GetWindowSize(g_window, &g_windowed.width, &g_windowed.height);
}

void apply_fullscreen() {
    if (!g_window) return;
    const bool is_full = SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (is_full == g_fullscreen) return;
    read_windowed();  // the size it has before going fullscreen
    SDL_SetWindowFullscreen(g_window, g_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

std::vector<display_bounds> connected_displays() {
    std::vector<display_bounds> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}
}  // namespace

void set_target_frame_rate(int fps) { g_target_fps = fps > 0 ? fps : 0; }
int target_frame_rate() { return g_target_fps; }

void set_screen_sleep(bool allowed) {
    g_sleep_allowed = allowed;
    apply_display_settings();
}
bool screen_sleep_allowed() { return g_sleep_allowed; }

void apply_display_settings() {
    // Without video (headless, tests) there is no screen to keep awake.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (g_sleep_allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

}  // namespace pb

namespace pb {

void set_fullscreen(bool on) {
    if (on == g_fullscreen) return;
    g_fullscreen = on;
    apply_fullscreen();
    if (g_window) note_window_changed();
}

bool fullscreen() { return g_fullscreen; }

void toggle_fullscreen() { set_fullscreen(!g_fullscreen); }

void attach_window(SDL_Window* window) {
    g_window = window;
    g_changed = false;
    if (!g_window) return;
    // Windowed runs only, so headless dumps stay as they are.
    register_dump_section("window", [] {
        nlohmann::ordered_json w = nlohmann::ordered_json::object();
        if (!g_window) return w;
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(g_window, &x, &y);
        SDL_GetWindowSize(g_window, &width, &height);
        w["position"] = {x, y};
        w["size"] = {width, height};
        w["fullscreen"] = (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        return w;
    });
    read_windowed();
    apply_fullscreen();
}

bool placement_on_displays(const window_placement& p, std::span<const display_bounds> displays) {
    return std::any_of(displays.begin(), displays.end(), [&](const display_bounds& d) {
        return p.x >= d.x && p.y >= d.y && p.x < d.x + d.w && p.y < d.y + d.h;
    });
}

void restore_window_placement(const window_placement& saved, bool keep_size) {
    if (!g_window) return;
    const std::vector<display_bounds> displays = connected_displays();
    // A placement without a size (only fullscreen was kept) has no position either.
    const bool placed = saved.width > 0 && saved.height > 0;
    const bool on_display = placed && placement_on_displays(saved, displays);
    if (on_display) SDL_SetWindowPosition(g_window, saved.x, saved.y);
    if (!keep_size && saved.width >= k_min_restored_width && saved.height >= k_min_restored_height) {
        // Never larger than the display it opens on (a smaller one than last time).
        int w = saved.width, h = saved.height;
        SDL_Rect usable;
        const int display = SDL_GetWindowDisplayIndex(g_window);
        if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
            w = std::min(w, usable.w);
            h = std::min(h, usable.h);
        }
        SDL_SetWindowSize(g_window, w, h);
        if (!on_display) SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    read_windowed();
    g_changed = false;
    set_fullscreen(saved.fullscreen);
    g_changed = false;
}

std::optional<window_placement> current_window_placement() {
    if (!g_window) return std::nullopt;
    read_windowed();
    window_placement p = g_windowed;
    p.fullscreen = g_fullscreen;
    return p;
}

void note_window_changed() {
    if (!g_window) return;
    read_windowed();
    g_changed = true;
    g_changed_at = SDL_GetTicks64();
}

std::optional<window_placement> changed_window_placement() {
    if (!g_changed || SDL_GetTicks64() - g_changed_at < k_settle_ms) return std::nullopt;
    g_changed = false;
    return current_window_placement();
}

}  // namespace pb
