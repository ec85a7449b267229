#pragma once
// A plain view of the physics world (colliders as filled shapes), drawn with
// SDL's renderer into a window or an offscreen surface. It lets the sandbox
// be seen and screenshotted before the full renderer is in place.
#include <memory>
#include <string>

#include "platform/result.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace pb {

class engine;

class debug_view {
public:
    ~debug_view();
    debug_view(const debug_view&) = delete;
    debug_view& operator=(const debug_view&) = delete;

    // A resizable window; fails (with a message) when there is no display.
    static result<std::unique_ptr<debug_view>> create_window(const char* title, int w, int h);
    // An offscreen target, for headless screenshots.
    static result<std::unique_ptr<debug_view>> create_offscreen(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    SDL_Window* window() const { return window_; }
    void refresh_size();
    void draw(const engine& e);
    void present();
    status save_png(const std::string& file);
    void toggle_fullscreen();

private:
    debug_view() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    int w_ = 0, h_ = 0;
};

}  // namespace pb
