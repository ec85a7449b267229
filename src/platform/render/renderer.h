#pragma once
// Draws the scene with SDL's renderer, into a window or an offscreen surface:
// sprites (sorted, at positions interpolated between physics steps), then
// effect passes, then the UI canvases. Rendering only reads the scene; the
// game runs the same without a renderer.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/color.h"
#include "platform/base/math.h"
#include "platform/base/result.h"
#include "platform/base/steady_size.h"
#include "platform/render/picture_list.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Vertex;
struct SDL_Color;
struct SDL_FRect;
typedef struct _TTF_Font TTF_Font;

namespace pb {
namespace soft {
struct target;
struct texture_pixels;
}  // namespace soft

class engine;
class game_object;
class sprite;
class ui_image;
class ui_text;
class renderer;
class window_present;

// The 32-bit format with alpha whose channel order matches an output (window
// or surface) of SDL pixel format `output`.
uint32_t native_picture_format(uint32_t output);

// A rasterised picture.
struct texture {
    SDL_Texture* handle = nullptr;
    int w = 0, h = 0;
    // Every pixel fully opaque: drawn untinted it is copied without blending.
    bool opaque = false;
    // Mirrored copies (left-right, top-bottom, both), made the first time one
    // is drawn mirrored on SDL's software renderer and owned by the renderer.
    mutable const texture* mirrors[3] = {};
};

// Pictures by resource path: SVG rasterised at the size it is drawn (in size
// steps, cached per step), PNG loaded once. Missing pictures are logged once.
class texture_cache {
public:
    // `format`: the pixel format pictures are kept in, the output's own
    // channel order, so drawing them converts nothing.
    texture_cache(SDL_Renderer* r, uint32_t format) : renderer_(r), format_(format) {}
    ~texture_cache();
    texture_cache(const texture_cache&) = delete;
    texture_cache& operator=(const texture_cache&) = delete;

    // Natural size in pixels (an SVG's viewBox, a PNG's size); zero when missing.
    vec2 natural_size(std::string_view path);
    // The size step a drawing of max(w, h) pixels uses.
    static int bucket_for(float pixels);
    // The picture rasterised at size step `bucket`; null when missing.
    const texture* get(std::string_view path, int bucket, bool greyed = false);
    // The picture (SVG only) rasterised at exactly w x h pixels, to be drawn
    // without scaling. The worker makes it: null until it is ready, while the
    // caller draws a size step, and for a missing or PNG picture.
    // `never` is set when there will be none (a PNG, a missing picture).
    const texture* exact(std::string_view path, int w, int h, bool greyed, bool& never);
    // That raster if it is made already, without asking the worker for it.
    const texture* exact_ready(std::string_view path, int w, int h, bool greyed) const;
    size_t size() const { return textures_.size(); }
    uint32_t format() const { return format_; }
    // Pictures are made as textures whose pixels the game can read (SDL's
    // software renderer, where the game draws copies of them itself).
    bool readable = false;

    // --- rasterising ahead of the first draw ---
    // Queues a picture for a worker thread to rasterise, so its first draw
    // finds it ready; nothing happens for one cached, queued or missing.
    void prefetch(std::string_view path, int bucket, bool greyed = false);
    void prefetch(const picture_list& list);
    // Turns pictures the worker has finished into textures (that part needs
    // the renderer's thread) for about `budget_ms` at most, at least one when
    // any is ready. Returns how many queued pictures are not textures yet.
    size_t warm(double budget_ms);
    size_t pending() const;

    // While a scene is named here, every picture asked for is noted under it
    // (the renderer names the scene in its first frames); empty stops noting.
    void set_recording_scene(std::string_view scene);
    bool recording_enabled = false;
    const picture_list& recorded() const { return recorded_; }
    picture_list& recorded() { return recorded_; }

private:
    struct picture_info {
        std::string file;
        bool svg = false;
        bool missing = false;
        vec2 natural{};
    };
    // A picture for the worker: what to rasterise and, once done, the pixels.
    struct job {
        std::string key;
        std::string path;
        int bucket = 0;
        bool greyed = false;
        int w = 0, h = 0;              // an exact size, or 0 x 0 for the size step
        std::string file;              // set by the worker
        SDL_Surface* pixels = nullptr; // set by the worker; null when it could not
    };
    const picture_info& info(std::string_view path);
    static std::string key_of(std::string_view path, int bucket, bool greyed);
    static std::string exact_key_of(std::string_view path, int w, int h, bool greyed);
    void queue(job j);
    const texture* upload(std::string key, SDL_Surface* pixels, const std::string& file);
    // The worker's pixels for `key`, waiting while it has the picture in hand;
    // null when it was not queued or not started (then dropped from the queue).
    SDL_Surface* take_from_worker(const std::string& key);
    void worker_loop();
    void stop_worker();

    SDL_Renderer* renderer_;
    uint32_t format_;
    std::map<std::string, picture_info, std::less<>> infos_;
    std::map<std::string, texture, std::less<>> textures_;

    // Shared with the worker, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;   // the worker: a job came, or stop
    std::condition_variable done_;   // the renderer's thread: a job finished
    std::deque<job> jobs_;           // waiting for the worker
    std::deque<job> finished_;       // rasterised, waiting for upload
    std::string working_;            // the key the worker has in hand
    bool stopping_ = false;
    std::thread worker_;
    std::set<std::string, std::less<>> queued_;  // renderer's thread: queued and not yet textures

    std::string recording_scene_;
    picture_list recorded_;
};

// Effect passes (particles, weather, camera effects) plug in here.
class render_pass {
public:
    virtual ~render_pass() = default;
    // Added to the camera position for this frame's world drawing (screen shake).
    virtual vec2 camera_offset(const engine&) { return {}; }
    // After the sprites, on the world layer (particles, weather).
    virtual void draw_world(renderer&, const engine&) {}
    // Replaces the plain copy of the world layer to the screen when it returns true (radial blur, grading).
    virtual bool composite_world(renderer&, const engine&, SDL_Texture* /*world*/) { return false; }
    // Whether composite_world has work this frame; without any, the world is
    // drawn straight to the screen and the layer's extra full-screen copy is saved.
    virtual bool wants_world_layer(const engine&) { return false; }
    // After the UI (flashes).
    virtual void draw_overlay(renderer&, const engine&) {}
};

class renderer {
public:
    ~renderer();
    renderer(const renderer&) = delete;
    renderer& operator=(const renderer&) = delete;

    // Which of SDL's renderers a window draws with: the fastest there is (a
    // real GPU's, else the software renderer, which beats GL emulated in
    // software), or one forced.
    enum class choice { automatic, software, gpu };
    // A resizable, high-DPI window; with vsync where the renderer has it. Fails
    // with a message when there is no display. The choice is logged.
    static result<std::unique_ptr<renderer>> create_window(const char* title, int w, int h,
                                                           choice which = choice::automatic);
    // Offscreen (software) rendering, for headless screenshots and tests.
    static result<std::unique_ptr<renderer>> create_offscreen(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    SDL_Window* window() const { return window_; }
    // Whether presenting waits for the display's refresh, and that rate (0 unknown).
    bool vsync() const { return vsync_; }
    int refresh_rate() const;
    // The SDL renderer's name ("software", "opengl", ...).
    const char* renderer_name() const;
    SDL_Renderer* native() const { return renderer_; }
    // The pixel format textures drawn here are made in (the output's own).
    uint32_t pixel_format() const { return pixel_format_; }
    texture_cache& textures() { return *textures_; }
    // Rereads the output size (after a window resize) and tells the engine's
    // camera, which fits its view again when the size has changed.
    void refresh_size(engine& e);
    void toggle_fullscreen();

    void draw(engine& e);
    // Shows the frame. Once a warm-up has begun, the time left of the frame
    // (at the target frame rate, less a margin) first goes to rasterising
    // pictures ahead. The frame's time so far is measured from the last
    // present, unless the caller gives it (a loop paced some other way).
    void present(double frame_spent_ms = -1.0);
    // Starts rasterising the pictures of `kept` (else `shipped`) ahead; a
    // window does this as it opens. The kept list is written as the renderer goes.
    void begin_warmup(const std::filesystem::path& kept, const std::filesystem::path& shipped);
    static constexpr double k_warm_margin_ms = 4.0;
    static constexpr double k_min_warm_ms = 0.5;
    // Frames a picture keeps one whole-pixel size before it is rasterised at
    // exactly that size (a scale tween changes it every frame and never is).
    static constexpr int k_steady_frames = 12;
    // Whether pictures that keep their size are drawn from rasters of exactly
    // that size; windows do, offscreen drawing keeps the size steps.
    bool exact_sizes = false;
    // SDL's software renderer makes temporary surfaces for every filtered
    // scaled, turned or mirrored copy, and for a scaled copy across the
    // output's edge: with this set (windows on the software renderer), a
    // scaled copy samples the nearest pixel and is cut to the output first, a
    // turned one is drawn as a textured quad and a mirrored one from a
    // mirrored copy of its picture, which allocate nothing.
    bool copies_without_temporaries = false;
    // Whether a frame the game drew itself is shown by its own present
    // (window_present: no round trip to the window system) rather than SDL's;
    // on where the window system allows it. Turned off before the first frame
    // or not at all: the window's surface then draws into the present's buffers.
    bool presents_itself = false;
    // The own present's frames that had to ask the server outright (0 while
    // its fence works; see window_present::round_trips).
    int present_round_trips() const;
    status save_png(const std::string& file);

    void add_pass(render_pass* p) { passes_.push_back(p); }
    void remove_pass(render_pass* p);
    color clear_color = color::rgb(0x222a44);
    bool debug_physics = false;

    // Drawing helpers for passes and widgets.
    // `lasting`: `t` lives as long as the renderer (a cached picture), so a
    // mirrored copy of it may be kept.
    void draw_texture(const texture& t, const rect& dst_screen, float angle_deg, bool flip_x, bool flip_y, color tint,
                      bool lasting = false);
    // The exact raster to draw instead of a size step when the picture has
    // kept the whole-pixel size `w` x `h` (null: draw the step). Asks the
    // worker for it the first time the size has been steady.
    const texture* steady_picture(steady_size& s, std::string_view path, bool greyed, float w, float h);
    void fill_rect(const rect& dst_screen, color c);
    // One white pixel, for shapes filled with their vertices' colours: SDL's
    // software renderer fills a blended untextured triangle through a
    // temporary surface, a textured one in place.
    SDL_Texture* white_texture();
    // Triangles with their vertices' colours, textured by `tex` (null: filled
    // with the colours alone), blended or added. On SDL's software renderer,
    // drawing into the window, a texture whose `pixels` are given (in the
    // pictures' format), one made readable (a picture's; `pixels` null) or
    // none is drawn by the game's own rasteriser, which fills each row's span
    // where SDL walks the bounding box; SDL draws the rest.
    void draw_geometry(SDL_Texture* tex, const SDL_Surface* pixels, const SDL_Vertex* vertices, int vertex_count,
                       const int* indices, int index_count, bool additive);
    // A copy of the `src` part of pixels the caller keeps (in the pictures'
    // format), blended or added with the modulation `mod`, by the game's own
    // blitter; false when it cannot (not SDL's software renderer in a window),
    // and the caller draws `tex`, SDL's texture of the same pixels, itself.
    bool copy_pixels(const SDL_Surface* pixels, SDL_Texture* tex, const SDL_Rect& src, const rect& dst, SDL_Color mod,
                     bool additive);
    // Whether the game draws copies, fills and triangles itself: SDL's software
    // renderer in a window of 32-bit pixels without alpha.
    bool draws_itself() const;
    // Copies of what the window shows so far, each `scales[i]` times its size
    // about `centre` (pixels) and blended at `alphas[i]`: a zoom blur drawn in
    // place by the game's own blitter on SDL's software renderer in a window.
    // False when it cannot (the caller then blurs a world layer).
    bool zoom_copies_in_place(vec2 centre, const float* scales, const uint8_t* alphas, int n);
    // Told of every draw_geometry drawn by the game's rasteriser (benchmarks
    // replay them through SDL).
    using geometry_observer = void (*)(SDL_Texture* tex, const SDL_Vertex* vertices, int vertex_count, const int* indices,
                                       int index_count, bool additive);
    static inline geometry_observer observe_own_geometry = nullptr;
    // Likewise for copies of pictures drawn by the game's own blitter.
    using copy_observer = void (*)(SDL_Texture* tex, const SDL_Rect& src, const rect& dst);
    static inline copy_observer observe_own_copy = nullptr;
    static inline void (*observe_own_fill)(const SDL_FRect& r) = nullptr;
    // Renders `text` (UTF-8) with a font resource at a pixel size; cached by the caller.
    TTF_Font* font(std::string_view path, int px, int outline_px = 0);
    // Fonts the current scene's texts will ask for at their full size and not
    // opened yet (a present opens them in the frame's spare time).
    size_t fonts_to_open() const { return font_wants_.size() - fonts_opened_ahead_; }
    // Fonts open (by file, pixel size and outline).
    size_t fonts_open() const { return fonts_.size(); }

    // Frames of a scene whose pictures are noted for rasterising ahead (half a
    // second: what the frame that loads it and the ones just after draw).
    static constexpr int k_recorded_frames = 30;

    // Statistics of the last frame.
    int sprites_drawn = 0;
    int texts_drawn = 0;

private:
    renderer() = default;
    void init_common();
    void draw_sprites(engine& e, vec2 camera_offset);
    // Clears the output unless this frame has done so (or covered it whole).
    void clear_once();
    bool cleared_ = false;
    void draw_ui(engine& e);
    void draw_ui_tree(game_object& o, const rect* clip);
    void draw_image(ui_image& img);
    void draw_radial(SDL_Texture* tex, const rect& d, float amount, bool from_end, color tint);
    void draw_text(ui_text& txt);
    void draw_debug_physics(engine& e);
    void release_text(ui_text& t);
    friend void release_text_hook(ui_text&);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Texture* world_layer_ = nullptr;
    SDL_Texture* white_ = nullptr;
    // Mirrored copies of cached pictures (texture::mirrors points into it).
    std::deque<texture> mirrors_;
    const texture* mirrored(const texture& t, bool flip_x, bool flip_y);
    std::vector<uint32_t> read_back(const texture& t);
    std::vector<uint32_t> snapshot_;  // zoom_copies_in_place's source, kept at the window's size
    // The window's pixels to draw into with the game's own rasteriser and
    // blitter, with SDL's queue drawn first; false when SDL must draw.
    bool own_target(soft::target& t);
    bool pixels_of(SDL_Texture* t, soft::texture_pixels& out) const;
    int picture_access() const { return copies_without_temporaries ? 1 /* SDL_TEXTUREACCESS_STREAMING */ : 0; }
    // A copy of the `src` part of `t` to `d`; on SDL's software renderer a
    // scaled one across the output's edge is cut to the part inside first.
    void copy_within_output(SDL_Texture* t, const SDL_Rect& src, const rect& d);
    int world_w_ = 0, world_h_ = 0;
    int w_ = 0, h_ = 0;
    uint32_t pixel_format_ = 0;
    bool vsync_ = false;
    std::string drawn_scene_;  // the scene of the last frame drawn, and its frames so far
    int scene_frames_ = 0;
    std::unique_ptr<picture_warmup> warmup_;
    std::unique_ptr<window_present> own_present_;
    // Opening a font at a new pixel size and its first rendering take a
    // millisecond or more (several for the CJK collection, whose shaping
    // tables are loaded then), in the frame a text of that size first shows:
    // the fonts every text of a scene asks for at its full size, noted when
    // the scene or the output's size changes, are opened ahead instead.
    struct font_want {
        std::string path;
        int px = 0, outline_px = 0;
        std::string sample;  // rendered once when opened: the first shaping loads the font's tables
    };
    std::vector<font_want> font_wants_;
    size_t fonts_opened_ahead_ = 0;
    std::string fonts_scene_;
    int fonts_w_ = 0, fonts_h_ = 0;
    void note_fonts(engine& e);
    void open_fonts_ahead(uint64_t deadline);
    bool drawn_since_present_ = false;
    uint64_t last_present_ = 0;
    std::unique_ptr<texture_cache> textures_;
    std::map<std::string, TTF_Font*, std::less<>> fonts_;
    std::vector<render_pass*> passes_;
    std::vector<sprite*> draw_list_;
    std::vector<ui_text*> live_texts_;
    // Text rasters by font, sizes, alignment and text, each shown by one
    // text at a time; those no text shows are kept for a later one (the
    // oldest dropped beyond k_unused_text_rasters), so a text that changes
    // to something shown before (a turn counter, a damage number) is not
    // rasterised again.
    struct text_raster {
        void* fill = nullptr;
        void* outline = nullptr;
        int w = 0, h = 0;
        int users = 0;          // 0 or 1
        uint64_t released = 0;  // when its text let go of it
    };
    static constexpr int k_unused_text_rasters = 256;
    using text_raster_map = std::multimap<std::string, text_raster, std::less<>>;
    text_raster_map text_rasters_;
    std::map<void*, text_raster_map::iterator> text_raster_of_;  // by fill texture
    uint64_t text_releases_ = 0;
    int unused_text_rasters_ = 0;
    void keep_text_raster(std::string_view key, void* fill, void* outline, int w, int h);
    void drop_oldest_text_raster();
};

}  // namespace pb
