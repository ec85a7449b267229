#include "platform/render/display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

#include "platform/base/dump_sections.h"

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

// Fullscreen made by hand: the window moved over its whole display (see
// apply_fullscreen); SDL still counts it as a normal window.
bool g_covering = false;

// Whether the window's X display runs a window manager. Without one nobody
// answers SDL's fullscreen request, yet SDL takes it as granted: the game then
// draws and reads the pointer for a screen the window does not cover. libX11
// is opened at run time (SDL does the same), so the game links no X library.
bool x11_without_window_manager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    static void* const x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return false;
    using intern_fn = Atom (*)(Display*, const char*, Bool);
    using property_fn = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                unsigned long*, unsigned char**);
    using free_fn = int (*)(void*);
    using root_fn = Window (*)(Display*);
    auto intern = reinterpret_cast<intern_fn>(SDL_LoadFunction(x11, "XInternAtom"));
    auto property = reinterpret_cast<property_fn>(SDL_LoadFunction(x11, "XGetWindowProperty"));
    auto release = reinterpret_cast<free_fn>(SDL_LoadFunction(x11, "XFree"));
    auto root = reinterpret_cast<root_fn>(SDL_LoadFunction(x11, "XDefaultRootWindow"));
    if (!intern || !property || !release || !root) return false;
    Display* d = info.info.x11.display;
    // A window manager that follows the desktop conventions names its window here.
    const Atom check = intern(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = property(d, root(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
    if (data) release(data);
    return rc == Success && !(type == XA_WINDOW && count == 1);
#else
    (void)window;
    return false;
#endif
}

bool window_is_normal() {
    const Uint32 flags = SDL_GetWindowFlags(g_window);
    return !g_covering &&
           !(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED));
}

bool window_fullscreen_now() {
    return g_covering || (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void read_windowed() {
    if (!g_window || !window_is_normal()) return;
    SDL_GetWindowPosition(g_window, &g_windowed.x, &g_windowed.y);
    SDL_GetWindowSize(g_window, &g_windowed.width, &g_windowed.height);
}

void apply_fullscreen() {
    if (!g_window) return;
    if (window_fullscreen_now() == g_fullscreen) return;
    read_windowed();  // the size it has before going fullscreen
    if (!g_covering && !x11_without_window_manager(g_window)) {
        SDL_SetWindowFullscreen(g_window, g_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // No window manager: the X server places the window as asked, so the
    // window itself is moved over its display and back, and the size events
    // that follow refit the game as after any resize.
    if (g_fullscreen) {
        SDL_Rect b;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(g_window));
        if (SDL_GetDisplayBounds(display, &b) != 0) return;
        g_covering = true;
        SDL_SetWindowPosition(g_window, b.x, b.y);
        SDL_SetWindowSize(g_window, b.w, b.h);
    } else {
        g_covering = false;
        SDL_SetWindowSize(g_window, g_windowed.width, g_windowed.height);
        SDL_SetWindowPosition(g_window, g_windowed.x, g_windowed.y);
    }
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
        w["fullscreen"] = window_fullscreen_now();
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
