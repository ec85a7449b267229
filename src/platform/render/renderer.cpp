#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/io/atomic_file.h"
#include "platform/io/resources.h"
#include "platform/render/display.h"
#include "platform/render/soft_copy.h"
#include "platform/render/soft_raster.h"
#include "platform/render/sprite.h"
#include "platform/render/window_present.h"
#include "platform/ui/ui.h"

namespace pb {

extern void (*g_ui_text_release)(ui_text&);

namespace {

renderer* g_text_owner = nullptr;

// Size steps for rasterising SVG: the picture is drawn scaled from the step at
// or above its on-screen size, so a scale tween re-rasterises only a few times.
// 1280 and 1536 spare a full-screen picture of the usual window sizes the
// 2048 step (2.5 times the pixels to rasterise, hold and filter down).
constexpr std::array<int, 18> k_buckets = {16,  24,  32,  48,  64,  96,   128,  160,  192,
                                           256, 320, 384, 512, 768, 1024, 1280, 1536, 2048};

// Reads the picture's natural size from an SVG's width/height or viewBox.
vec2 svg_natural_size(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[2048] = {};
    in.read(head, sizeof head - 1);
    const std::string text(head, static_cast<size_t>(in.gcount()));
    const size_t svg = text.find("<svg");
    if (svg == std::string::npos) return {};
    const size_t end = text.find('>', svg);
    const std::string tag = text.substr(svg, end == std::string::npos ? std::string::npos : end - svg);
    const auto attr = [&](const char* name) -> std::string {
        const std::string key = std::string(" ") + name + "=\"";
        const size_t p = tag.find(key);
        if (p == std::string::npos) return {};
        const size_t q = tag.find('"', p + key.size());
        return tag.substr(p + key.size(), q - p - key.size());
    };
    if (std::string vb = attr("viewBox"); !vb.empty()) {
        for (char& c : vb) if (c == ',') c = ' ';
        std::istringstream s(vb);
        float x = 0, y = 0, w = 0, h = 0;
        if (s >> x >> y >> w >> h && w > 0 && h > 0) return {w, h};
    }
    const float w = std::strtof(attr("width").c_str(), nullptr);
    const float h = std::strtof(attr("height").c_str(), nullptr);
    return w > 0 && h > 0 ? vec2{w, h} : vec2{};
}

void make_grey(SDL_Surface* s) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            uint8_t* p = row + x * 4;  // RGBA32
            const uint8_t l = static_cast<uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(l * 0.8f);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

bool all_opaque(SDL_Surface* s) {
    if (!s || !s->format->Amask || s->format->BytesPerPixel != 4) return false;
    const uint32_t amask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & amask) != amask) return false;
    }
    return true;
}

// A picture in `format` (with alpha): an SVG rasterised with its longer side
// at the size step `bucket`, a PNG as it is; greyed when asked. Touches no
// renderer, so the worker thread runs it too. Null on failure (IMG_GetError
// says why).
SDL_Surface* rasterise(const std::string& file, bool svg, vec2 natural, int bucket, bool greyed, uint32_t format) {
    SDL_Surface* raw = nullptr;
    if (svg) {
        const float k = float(bucket) / std::max(natural.x, natural.y);
        const int w = std::max(1, int(std::lround(natural.x * k)));
        const int h = std::max(1, int(std::lround(natural.y * k)));
        if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
            raw = IMG_LoadSizedSVG_RW(rw, w, h);
            SDL_RWclose(rw);
        }
    } else {
        raw = IMG_Load(file.c_str());
    }
    if (!raw) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, greyed ? uint32_t(SDL_PIXELFORMAT_RGBA32) : format, 0);
    SDL_FreeSurface(raw);
    if (s && greyed) {
        make_grey(s);
        if (format != SDL_PIXELFORMAT_RGBA32) {
            SDL_Surface* native = SDL_ConvertSurfaceFormat(s, format, 0);
            SDL_FreeSurface(s);
            s = native;
        }
    }
    return s;
}

// An SVG at exactly w x h: rasterised evenly to cover the size, then, when
// its shape differs, filtered once to it (nanosvg scales evenly).
SDL_Surface* rasterise_exact(const std::string& file, vec2 natural, int w, int h, bool greyed, uint32_t format) {
    const float k = std::max(float(w) / natural.x, float(h) / natural.y);
    const int longer = std::max(1, int(std::ceil(std::max(natural.x, natural.y) * k)));
    SDL_Surface* s = rasterise(file, true, natural, longer, greyed, format);
    if (!s || (s->w == w && s->h == h)) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    // The whole picture to the whole size, as a size step is drawn.
    if (out) {
        if (SDL_SoftStretchLinear(s, nullptr, out, nullptr) != 0) {
            SDL_FreeSurface(out);
            out = nullptr;
        }
    }
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

// The 32-bit format with alpha in the channel order of an output of `output`
// format: a copy between the two then moves whole pixels, without swapping
// channels (SDL's software blitters have fast paths only for that).
uint32_t native_picture_format(uint32_t output) {
    switch (output) {
    case SDL_PIXELFORMAT_XBGR8888:
    case SDL_PIXELFORMAT_ABGR8888:
    case SDL_PIXELFORMAT_BGR24: return SDL_PIXELFORMAT_ABGR8888;
    case SDL_PIXELFORMAT_RGBX8888:
    case SDL_PIXELFORMAT_RGBA8888: return SDL_PIXELFORMAT_RGBA8888;
    case SDL_PIXELFORMAT_BGRX8888:
    case SDL_PIXELFORMAT_BGRA8888: return SDL_PIXELFORMAT_BGRA8888;
    default: return SDL_PIXELFORMAT_ARGB8888;  // XRGB8888, the usual window, and the GPUs' own
    }
}

namespace {

// The GL renderer's name when it is a software rasteriser (Mesa's llvmpipe,
// softpipe, swrast; the Windows and Apple fallbacks); empty for real hardware
// and for renderers other than GL.
std::string software_gl_name(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
    using get_string_fn = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<get_string_fn>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int k_gl_renderer = 0x1F01;
    const auto* name = get_string ? reinterpret_cast<const char*>(get_string(k_gl_renderer)) : nullptr;
    if (!name) return {};
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR", "GDI Generic",
                             "Apple Software Renderer", "Microsoft Basic Render"})
        if (std::strstr(name, soft)) return name;
    return {};
}

}  // namespace

void release_text_hook(ui_text& t) {
    if (g_text_owner) g_text_owner->release_text(t);
}

// ---------------------------------------------------------------------------
// texture_cache
// ---------------------------------------------------------------------------

texture_cache::~texture_cache() {
    stop_worker();
    for (auto& [key, t] : textures_)
        if (t.handle) SDL_DestroyTexture(t.handle);
}

int texture_cache::bucket_for(float pixels) {
    for (int b : k_buckets)
        if (pixels <= float(b)) return b;
    return k_buckets.back();
}

const texture_cache::picture_info& texture_cache::info(std::string_view path) {
    if (auto it = infos_.find(path); it != infos_.end()) return it->second;
    picture_info pi;
    if (auto file = find_resource(path, {".svg", ".png"})) {
        pi.file = file->string();
        pi.svg = file->extension() == ".svg";
        if (pi.svg) {
            pi.natural = svg_natural_size(pi.file);
        } else if (SDL_Surface* s = IMG_Load(pi.file.c_str())) {
            pi.natural = {float(s->w), float(s->h)};
            SDL_FreeSurface(s);
        }
        if (pi.natural.x <= 0) {
            PB_LOG_ERROR("picture \"%.*s\" (%s) has no readable size", int(path.size()), path.data(), pi.file.c_str());
            pi.missing = true;
        }
    } else {
        PB_LOG_ERROR("missing picture \"%.*s\"", int(path.size()), path.data());
        pi.missing = true;
    }
    return infos_.emplace(std::string(path), std::move(pi)).first->second;
}

vec2 texture_cache::natural_size(std::string_view path) {
    const picture_info& pi = info(path);
    return pi.missing ? vec2{} : pi.natural;
}

std::string texture_cache::exact_key_of(std::string_view path, int w, int h, bool greyed) {
    std::string key(path);
    key += '@';
    key += std::to_string(w);
    key += 'x';
    key += std::to_string(h);
    if (greyed) key += 'g';
    return key;
}

namespace {
// A cache key built on the stack, so looking a picture up allocates nothing
// (paths are longer than std::string keeps without the heap).
class key_buffer {
public:
    key_buffer(std::string_view path, char mark, int a, int b, bool greyed) {
        const int n = b < 0 ? std::snprintf(text_, sizeof text_, "%.*s%c%d%s", int(path.size()), path.data(), mark, a, greyed ? "g" : "")
                            : std::snprintf(text_, sizeof text_, "%.*s%c%dx%d%s", int(path.size()), path.data(), mark, a, b,
                                            greyed ? "g" : "");
        size_ = n < 0 ? 0 : std::min(size_t(n), sizeof text_ - 1);
        fits_ = n >= 0 && size_t(n) < sizeof text_;
    }
    // False for a path too long for the buffer: then the caller uses the std::string key.
    bool fits() const { return fits_; }
    std::string_view view() const { return {text_, size_}; }

private:
    char text_[480];
    size_t size_ = 0;
    bool fits_ = false;
};
}  // namespace

const texture* texture_cache::exact(std::string_view path, int w, int h, bool greyed, bool& never) {
    never = false;
    const picture_info& pi = info(path);
    if (w <= 0 || h <= 0 || pi.missing || !pi.svg) {
        never = true;
        return nullptr;
    }
    if (const key_buffer quick(path, '@', w, h, greyed); quick.fits()) {
        if (auto it = textures_.find(quick.view()); it != textures_.end()) {
            never = !it->second.handle;
            return it->second.handle ? &it->second : nullptr;
        }
        if (queued_.count(quick.view())) return nullptr;
    }
    std::string key = exact_key_of(path, w, h, greyed);
    if (auto it = textures_.find(key); it != textures_.end()) {
        never = !it->second.handle;
        return it->second.handle ? &it->second : nullptr;
    }
    if (queued_.count(key)) return nullptr;
    job j;
    j.key = std::move(key);
    j.path = std::string(path);
    j.greyed = greyed;
    j.w = w;
    j.h = h;
    queue(std::move(j));
    return nullptr;
}

const texture* texture_cache::exact_ready(std::string_view path, int w, int h, bool greyed) const {
    const key_buffer quick(path, '@', w, h, greyed);
    if (!quick.fits()) return nullptr;
    auto it = textures_.find(quick.view());
    return it != textures_.end() && it->second.handle ? &it->second : nullptr;
}

std::string texture_cache::key_of(std::string_view path, int bucket, bool greyed) {
    std::string key(path);
    key += '#';
    key += std::to_string(bucket);
    if (greyed) key += 'g';
    return key;
}

const texture* texture_cache::get(std::string_view path, int bucket, bool greyed) {
    const picture_info& pi = info(path);
    if (pi.missing) return nullptr;
    if (!recording_scene_.empty())
        add_picture_key(recorded_, {.scene = recording_scene_, .path = std::string(path), .bucket = bucket, .greyed = greyed});
    if (!pi.svg) bucket = 0;  // PNGs exist at one size
    if (const key_buffer quick(path, '#', bucket, -1, greyed); quick.fits())
        if (auto it = textures_.find(quick.view()); it != textures_.end()) return it->second.handle ? &it->second : nullptr;
    std::string key = key_of(path, bucket, greyed);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.handle ? &it->second : nullptr;

    SDL_Surface* pixels = pi.svg ? take_from_worker(key) : nullptr;
    if (!pixels) pixels = rasterise(pi.file, pi.svg, pi.natural, bucket, greyed, format_);
    return upload(std::move(key), pixels, pi.file);
}

static_assert(SDL_TEXTUREACCESS_STREAMING == 1 && SDL_TEXTUREACCESS_STATIC == 0, "renderer::picture_access");

namespace {
// A texture of `s`; `readable`: one whose pixels the game can read (see renderer::pixels_of).
SDL_Texture* make_texture(SDL_Renderer* r, SDL_Surface* s, bool readable) {
    if (!readable || !s || SDL_MUSTLOCK(s)) return SDL_CreateTextureFromSurface(r, s);
    SDL_Texture* t = SDL_CreateTexture(r, s->format->format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    if (!t) return SDL_CreateTextureFromSurface(r, s);
    if (SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
        SDL_DestroyTexture(t);
        return SDL_CreateTextureFromSurface(r, s);
    }
    // Blended as the surface is, as SDL_CreateTextureFromSurface would set it.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(s, &mode);
    SDL_SetTextureBlendMode(t, mode);
    return t;
}
}  // namespace

const texture* texture_cache::upload(std::string key, SDL_Surface* s, const std::string& file) {
    texture t;
    if (s) {
        t.handle = make_texture(renderer_, s, readable);
        t.w = s->w;
        t.h = s->h;
        t.opaque = all_opaque(s);
        SDL_FreeSurface(s);
        if (t.handle) SDL_SetTextureBlendMode(t.handle, SDL_BLENDMODE_BLEND);
    }
    if (!t.handle) PB_LOG_ERROR("cannot load picture \"%s\": %s", file.c_str(), IMG_GetError());
    auto [it, _] = textures_.emplace(std::move(key), t);
    return it->second.handle ? &it->second : nullptr;
}

// ---------------------------------------------------------------------------
// texture_cache: rasterising ahead, on a worker thread
// ---------------------------------------------------------------------------
//
// Rasterising an SVG is most of the cost of a picture's first draw (a title
// or a battle asks for dozens at once). The worker does that part, which only
// touches files and surfaces; making the texture stays on the renderer's
// thread, in warm(). A picture asked for while it is queued is taken out of
// the queue (or waited for, when the worker has it in hand), so it is never
// rasterised twice.

void texture_cache::prefetch(std::string_view path, int bucket, bool greyed) {
    if (bucket_for(float(bucket)) != bucket) return;
    std::string key = key_of(path, bucket, greyed);
    if (textures_.count(key) || queued_.count(key)) return;
    if (auto it = infos_.find(path); it != infos_.end() && (it->second.missing || !it->second.svg)) return;
    job j;
    j.key = std::move(key);
    j.path = std::string(path);
    j.bucket = bucket;
    j.greyed = greyed;
    queue(std::move(j));
}

void texture_cache::queue(job j) {
    queued_.insert(j.key);
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(j));
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { worker_loop(); });
    wake_.notify_one();
}

void texture_cache::prefetch(const picture_list& list) {
    for (const picture_key& k : list.keys) prefetch(k.path, k.bucket, k.greyed);
}

size_t texture_cache::warm(double budget_ms) {
    if (budget_ms <= 0.0 || queued_.empty()) return queued_.size();
    const uint64_t start = SDL_GetPerformanceCounter();
    const double ticks_per_ms = double(SDL_GetPerformanceFrequency()) / 1000.0;
    for (;;) {
        job j;
        {
            std::lock_guard lock(mutex_);
            if (finished_.empty()) break;
            j = std::move(finished_.front());
            finished_.pop_front();
        }
        queued_.erase(j.key);
        if (j.pixels) upload(std::move(j.key), j.pixels, j.file);
        if (double(SDL_GetPerformanceCounter() - start) / ticks_per_ms >= budget_ms) break;
    }
    return queued_.size();
}

size_t texture_cache::pending() const { return queued_.size(); }

SDL_Surface* texture_cache::take_from_worker(const std::string& key) {
    if (!queued_.count(key)) return nullptr;
    queued_.erase(key);
    std::unique_lock lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
        if (it->key == key) {
            jobs_.erase(it);
            return nullptr;  // not started: the caller rasterises it now
        }
    done_.wait(lock, [&] { return working_ != key; });
    for (auto it = finished_.begin(); it != finished_.end(); ++it)
        if (it->key == key) {
            SDL_Surface* pixels = it->pixels;
            finished_.erase(it);
            return pixels;
        }
    return nullptr;
}

void texture_cache::worker_loop() {
    // Below the game's own thread: the frames come first.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
    for (;;) {
        job j;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            j = std::move(jobs_.front());
            jobs_.pop_front();
            working_ = j.key;
        }
        // Only SVG is rasterised ahead; a PNG, a missing or a broken picture is
        // left to its first draw, which reports it.
        if (auto file = find_resource(j.path, {".svg", ".png"}); file && file->extension() == ".svg") {
            j.file = file->string();
            const vec2 natural = svg_natural_size(j.file);
            if (natural.x > 0 && natural.y > 0)
                j.pixels = j.w > 0 ? rasterise_exact(j.file, natural, j.w, j.h, j.greyed, format_)
                                   : rasterise(j.file, true, natural, j.bucket, j.greyed, format_);
        }
        {
            std::lock_guard lock(mutex_);
            working_.clear();
            finished_.push_back(std::move(j));
        }
        done_.notify_all();
    }
}

void texture_cache::stop_worker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (job& j : finished_)
        if (j.pixels) SDL_FreeSurface(j.pixels);
    finished_.clear();
    jobs_.clear();
    queued_.clear();
}

void texture_cache::set_recording_scene(std::string_view scene) {
    if (!recording_enabled) scene = {};
    if (recording_scene_ != scene) recording_scene_ = std::string(scene);
}

// ---------------------------------------------------------------------------
// renderer: set-up
// ---------------------------------------------------------------------------

result<std::unique_ptr<renderer>> renderer::create_window(const char* title, int w, int h, choice which) {
#if defined(__linux__) && !defined(__ANDROID__)
    // No X11 or Wayland display named: say so at once, before the display
    // libraries print their own complaints.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        return error{"no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return error{std::string("no display available (") + SDL_GetError() + ")"};
    // With no X11 or Wayland display SDL falls back to its offscreen driver,
    // which would run the game with nothing on screen: treat that as no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return error{"no display available"};
    }
    std::unique_ptr<renderer> r(new renderer());
    r->window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!r->window_) return error{std::string("cannot open a window (") + SDL_GetError() + ")"};
    std::string why;
    if (which != choice::software) {
        r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        if (!r->renderer_) {
            why = std::string("no accelerated renderer: ") + SDL_GetError();
        } else if (const std::string gl = software_gl_name(r->renderer_); which == choice::automatic && !gl.empty()) {
            // GL emulated on the processor draws at half the software renderer's speed.
            why = "OpenGL is emulated in software (" + gl + ")";
            SDL_DestroyRenderer(r->renderer_);
            r->renderer_ = nullptr;
        } else {
            why = which == choice::gpu ? "--renderer gpu" : "a GPU";
        }
    } else {
        why = "--renderer software";
    }
    if (!r->renderer_) {
        // The window's own framebuffer (shared memory on X11) rather than a GL
        // texture under it, which would bring the emulated GL back for every present.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // No vsync asked of it: SDL would only imitate one with coarse sleeps;
        // the loop paces itself instead.
        r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!r->renderer_) return error{std::string("cannot create a renderer (") + SDL_GetError() + ")"};
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r->renderer_, &info);
    r->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
    PB_LOG_DEBUG("renderer: %s (%s)%s", info.name ? info.name : "?", why.c_str(), r->vsync_ ? ", vsync" : "");
    SDL_GetRendererOutputSize(r->renderer_, &r->w_, &r->h_);
    r->init_common();
    r->exact_sizes = true;
    r->copies_without_temporaries = std::strcmp(r->renderer_name(), "software") == 0;
    r->textures_->readable = r->copies_without_temporaries;
    if (r->copies_without_temporaries) r->own_present_ = window_present::open(r->window_);
    r->presents_itself = r->own_present_ != nullptr;
    r->begin_warmup(picture_list_file(), asset_root() / k_picture_list_name);
    return r;
}

result<std::unique_ptr<renderer>> renderer::create_offscreen(int w, int h) {
    std::unique_ptr<renderer> r(new renderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!r->surface_) return error{std::string("cannot create an offscreen surface (") + SDL_GetError() + ")"};
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) return error{std::string("cannot create an offscreen renderer (") + SDL_GetError() + ")"};
    r->w_ = w;
    r->h_ = h;
    r->init_common();
    return r;
}

void renderer::init_common() {
    // Pictures drawn larger or smaller than their size step are filtered, in the
    // window and offscreen alike (textures take the hint when they are created).
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (!TTF_WasInit()) TTF_Init();
    const uint32_t output = window_ ? SDL_GetWindowPixelFormat(window_) : surface_->format->format;
    pixel_format_ = native_picture_format(output);
    textures_ = std::make_unique<texture_cache>(renderer_, pixel_format_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    draw_list_.reserve(1024);
    live_texts_.reserve(256);
    g_text_owner = this;
    g_ui_text_release = &release_text_hook;
}

renderer::~renderer() {
    if (g_text_owner == this) {
        g_text_owner = nullptr;
        g_ui_text_release = nullptr;
    }
    for (ui_text* t : live_texts_) {
        if (!text_raster_of_.count(t->cache.fill)) {
            if (t->cache.fill) SDL_DestroyTexture(static_cast<SDL_Texture*>(t->cache.fill));
            if (t->cache.outline) SDL_DestroyTexture(static_cast<SDL_Texture*>(t->cache.outline));
        }
        t->cache = {};
    }
    for (auto& [key, kept] : text_rasters_) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(kept.fill));
        if (kept.outline) SDL_DestroyTexture(static_cast<SDL_Texture*>(kept.outline));
    }
    // The list is a hint: a folder that cannot take it (read-only, full) is no
    // reason to warn the player, who is already told when progress is not kept.
    if (warmup_)
        if (status kept = end_picture_warmup(*this, *warmup_); !kept)
            PB_LOG_INFO("%s (the next start rasterises its pictures late)", kept.message().c_str());
    // Sprites and images keep only raw pointers into the cache: forget them.
    for (sprite* s : sprite::all()) s->draw_cache() = {};
    textures_.reset();
    for (texture& m : mirrors_) SDL_DestroyTexture(m.handle);
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    if (world_layer_) SDL_DestroyTexture(world_layer_);
    if (white_) SDL_DestroyTexture(white_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    own_present_.reset();  // after the window, whose surface may draw into its buffers
    if (surface_) SDL_FreeSurface(surface_);
}

int renderer::refresh_rate() const {
    SDL_DisplayMode mode{};
    if (!window_) return 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

const char* renderer::renderer_name() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "";
}

void renderer::refresh_size(engine& e) {
    if (window_) SDL_GetRendererOutputSize(renderer_, &w_, &h_);
    camera& cam = e.main_camera();
    if (cam.screen_w == float(w_) && cam.screen_h == float(h_)) return;
    // A new size (a resize, fullscreen): the view is fitted again, once.
    cam.screen_w = float(w_);
    cam.screen_h = float(h_);
    cam.fit();
}

void renderer::toggle_fullscreen() {
    if (!window_) return;
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void renderer::remove_pass(render_pass* p) { passes_.erase(std::remove(passes_.begin(), passes_.end(), p), passes_.end()); }

TTF_Font* renderer::font(std::string_view path, int px, int outline_px) {
    // The key on the stack: a font found allocates nothing.
    char quick[320];
    const int n = std::snprintf(quick, sizeof quick, "%.*s#%d#%d", int(path.size()), path.data(), px, outline_px);
    if (n < 0 || size_t(n) >= sizeof quick) {
        PB_LOG_ERROR("font path too long: \"%.*s\"", int(path.size()), path.data());
        return nullptr;
    }
    const std::string_view key(quick, size_t(n));
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (auto file = find_resource(path, {".ttf", ".otf", ".ttc", ".woff2", ".woff"})) {
        f = TTF_OpenFont(file->string().c_str(), px);
        if (f && outline_px > 0) TTF_SetFontOutline(f, outline_px);
        if (!f) PB_LOG_ERROR("cannot open font \"%s\": %s", file->string().c_str(), TTF_GetError());
    } else {
        PB_LOG_ERROR("missing font \"%.*s\"", int(path.size()), path.data());
    }
    fonts_.emplace(std::string(key), f);
    return f;
}

void renderer::note_fonts(engine& e) {
    fonts_scene_ = e.scene_name();
    fonts_w_ = w_;
    fonts_h_ = h_;
    font_wants_.clear();
    fonts_opened_ahead_ = 0;
    const auto want = [&](const std::string& path, int px, int outline_px, const std::string& text) {
        char key[320];
        const int n = std::snprintf(key, sizeof key, "%s#%d#%d", path.c_str(), px, outline_px);
        if (n < 0 || size_t(n) >= sizeof key || fonts_.count(std::string_view(key, size_t(n)))) return;
        for (const font_want& w : font_wants_)
            if (w.px == px && w.outline_px == outline_px && w.path == path) return;
        // A short sample: the first words, cut where a character begins.
        size_t cut = std::min<size_t>(text.size(), 24);
        while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
        font_wants_.push_back({path, px, outline_px, cut > 0 ? text.substr(0, cut) : std::string("0")});
    };
    // Every text under every canvas, shown or not: the pools of damage
    // numbers and the popups wait inactive for their first showing.
    std::vector<const game_object*> open;
    for (canvas* c : canvas::all()) {
        const float k = c->scale_factor();
        open.assign(1, &c->owner());
        while (!open.empty()) {
            const game_object* o = open.back();
            open.pop_back();
            for (const auto& comp : o->components())
                if (const auto* t = dynamic_cast<const ui_text*>(comp.get()); t && !t->font().empty()) {
                    const int px = std::max(1, int(std::lround(t->size * k)));
                    want(t->font(), px, 0, t->text());
                    if (t->outline > 0.0f) want(t->font(), px, std::max(1, int(std::lround(t->outline * k))), t->text());
                }
            for (const game_object* child : o->children()) open.push_back(child);
        }
    }
}

// Opens and first renders the noted fonts one by one while the frame has
// time for one more (one is not cut short: it starts only with 2 ms left).
void renderer::open_fonts_ahead(uint64_t deadline) {
    const uint64_t room = SDL_GetPerformanceFrequency() / 500;
    while (fonts_opened_ahead_ < font_wants_.size() && SDL_GetPerformanceCounter() + room < deadline) {
        const font_want& w = font_wants_[fonts_opened_ahead_++];
        if (TTF_Font* f = font(w.path, w.px, w.outline_px))
            SDL_FreeSurface(TTF_RenderUTF8_Blended(f, w.sample.c_str(), SDL_Color{255, 255, 255, 255}));
    }
}

// ---------------------------------------------------------------------------
// renderer: drawing
// ---------------------------------------------------------------------------

namespace {
// Tint and blending for one copy: an opaque picture drawn at full alpha is
// copied as it is, without reading the pixels under it.
void set_tint(const texture& t, color tint) {
    const Uint8 a = to_byte(tint.a);
    SDL_SetTextureColorMod(t.handle, to_byte(tint.r), to_byte(tint.g), to_byte(tint.b));
    SDL_SetTextureAlphaMod(t.handle, a);
    SDL_SetTextureBlendMode(t.handle, t.opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

// Whether a copy of `t` into `d` scales it (SDL's software renderer works in whole pixels).
bool scales(const texture& t, const SDL_Rect* src, const rect& d) {
    const int sw = src ? src->w : t.w, sh = src ? src->h : t.h;
    return int(d.w) != sw || int(d.h) != sh;
}

// A turned and mirrored copy as two textured triangles about the centre of `d`.
void copy_as_quad(renderer& r, const texture& t, const rect& d, float angle_deg, bool flip_x, bool flip_y, color tint) {
    const float a = deg_to_rad(angle_deg);
    const float cs = std::cos(a), sn = std::sin(a);
    const float cx = d.x + d.w * 0.5f, cy = d.y + d.h * 0.5f;
    const float hx = d.w * 0.5f, hy = d.h * 0.5f;
    const SDL_Color col{to_byte(tint.r), to_byte(tint.g), to_byte(tint.b), to_byte(tint.a)};
    constexpr float k_corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float x = k_corner[i][0] * hx, y = k_corner[i][1] * hy;
        float u = k_corner[i][0] > 0 ? 1.0f : 0.0f, w = k_corner[i][1] > 0 ? 1.0f : 0.0f;
        if (flip_x) u = 1.0f - u;
        if (flip_y) w = 1.0f - w;
        // SDL turns copies clockwise on screen (y down) for a positive angle.
        v[i] = {{cx + x * cs - y * sn, cy + x * sn + y * cs}, col, {u, w}};
    }
    constexpr int k_indices[6] = {0, 1, 2, 0, 2, 3};
    // SDL's geometry takes the tint from the vertices, not the texture's modulation.
    r.draw_geometry(t.handle, nullptr, v, 4, k_indices, 6, false);
}
}  // namespace

const texture* renderer::steady_picture(steady_size& s, std::string_view path, bool greyed, float w, float h) {
    if (!exact_sizes) return nullptr;
    const int iw = int(std::lround(w)), ih = int(std::lround(h));
    if (iw != s.w || ih != s.h) {
        s = {iw, ih, 1, nullptr, false};
        return nullptr;
    }
    if (s.exact || s.never) return static_cast<const texture*>(s.exact);
    if (s.frames < k_steady_frames) {
        ++s.frames;
        // A raster of this size made before (for another object showing the
        // picture, or this one earlier) is used once the size has held a frame.
        const texture* ready = textures_->exact_ready(path, iw, ih, greyed);
        if (ready) s.exact = ready;
        return ready;
    }
    const texture* t = textures_->exact(path, iw, ih, greyed, s.never);
    s.exact = t;
    return t;
}

void renderer::draw_texture(const texture& t, const rect& d, float angle_deg, bool flip_x, bool flip_y, color tint,
                            bool lasting) {
    if (copies_without_temporaries) {
        // SDL's software renderer takes two triangles that make an upright
        // rectangle for a copy (mirrored when their corners are), so only a
        // turned copy can be a quad; an upright mirrored one is a plain copy
        // of a mirrored picture.
        const texture* m = (flip_x || flip_y) && angle_deg == 0.0f && lasting ? mirrored(t, flip_x, flip_y) : nullptr;
        if (angle_deg != 0.0f || ((flip_x || flip_y) && !m)) {
            set_tint(t, tint);
            copy_as_quad(*this, t, d, angle_deg, flip_x, flip_y, tint);
            return;
        }
        const texture& drawn = m ? *m : t;
        set_tint(drawn, tint);
        const bool scaled = scales(drawn, nullptr, d);
        SDL_SetTextureScaleMode(drawn.handle, scaled ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        copy_within_output(drawn.handle, {0, 0, drawn.w, drawn.h}, d);
        return;
    }
    set_tint(t, tint);
    const SDL_FRect dst{d.x, d.y, d.w, d.h};
    const int flip = (flip_x ? SDL_FLIP_HORIZONTAL : 0) | (flip_y ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(renderer_, t.handle, nullptr, &dst, angle_deg, nullptr, static_cast<SDL_RendererFlip>(flip));
}

bool renderer::copy_pixels(const SDL_Surface* pixels, SDL_Texture* tex, const SDL_Rect& src, const rect& d, SDL_Color mod,
                           bool additive) {
    if (!pixels || pixels->format->format != pixel_format_ || SDL_MUSTLOCK(pixels)) return false;
    soft::target out;
    if (!own_target(out)) return false;
    const soft::texture_pixels tp{static_cast<const uint32_t*>(pixels->pixels), pixels->pitch / 4, pixels->w, pixels->h};
    if (!soft::copy(out, tp, src, {int(d.x), int(d.y), int(d.w), int(d.h)}, mod,
                    additive ? soft::copy_mode::add : soft::copy_mode::blend))
        return false;
    if (observe_own_copy) observe_own_copy(tex, src, d);
    return true;
}

bool renderer::zoom_copies_in_place(vec2 centre, const float* scales, const uint8_t* alphas, int n) {
    soft::target out;
    if (!own_target(out) || out.w <= 0 || out.h <= 0) return false;
    // What the window shows so far, opaque, as the copies' source.
    const size_t count = size_t(out.w) * size_t(out.h);
    if (snapshot_.size() != count) snapshot_.assign(count, 0);
    for (int y = 0; y < out.h; ++y) {
        const uint32_t* from = out.pixels + size_t(y) * size_t(out.pitch);
        uint32_t* to = snapshot_.data() + size_t(y) * size_t(out.w);
        for (int x = 0; x < out.w; ++x) to[x] = from[x] | 0xff000000u;
    }
    const soft::texture_pixels whole{snapshot_.data(), out.w, out.w, out.h};
    out.clip_x0 = out.clip_y0 = 0;
    out.clip_x1 = out.w;
    out.clip_y1 = out.h;
    const float w = float(out.w), h = float(out.h);
    for (int i = 0; i < n; ++i) {
        const float k = scales[i];
        const rect d{centre.x - centre.x * k, centre.y - centre.y * k, w * k, h * k};
        (void)soft::copy(out, whole, {0, 0, out.w, out.h}, {int(d.x), int(d.y), int(d.w), int(d.h)}, {255, 255, 255, alphas[i]},
                         soft::copy_mode::blend);
    }
    return true;
}

bool renderer::draws_itself() const {
    if (!copies_without_temporaries || !window_) return false;
    const SDL_Surface* out = SDL_GetWindowSurface(window_);
    return out && out->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(out) && !out->format->Amask &&
           soft::usable({out->format->Rshift, out->format->Gshift, out->format->Bshift, 24});
}

bool renderer::own_target(soft::target& t) {
    if (!draws_itself() || SDL_GetRenderTarget(renderer_)) return false;
    SDL_Surface* out = SDL_GetWindowSurface(window_);
    t.pixels = static_cast<uint32_t*>(out->pixels);
    t.pitch = out->pitch / 4;
    t.w = out->w;
    t.h = out->h;
    t.clip_x0 = t.clip_y0 = 0;
    t.clip_x1 = out->w;
    t.clip_y1 = out->h;
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect c{};
        SDL_RenderGetClipRect(renderer_, &c);
        t.clip_x0 = std::max(0, c.x);
        t.clip_y0 = std::max(0, c.y);
        t.clip_x1 = std::min(out->w, c.x + c.w);
        t.clip_y1 = std::min(out->h, c.y + c.h);
    }
    t.alpha = false;
    t.channels = {out->format->Rshift, out->format->Gshift, out->format->Bshift, 24};
    SDL_RenderFlush(renderer_);  // what SDL has queued lands first
    return true;
}

// The pixels of a texture made readable (streaming, in the pictures'
// format): on SDL's software renderer a streaming texture's lock hands out
// the pixels it draws from, which stay where they are after the unlock.
bool renderer::pixels_of(SDL_Texture* t, soft::texture_pixels& out) const {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(t, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING || format != pixel_format_)
        return false;
    void* px = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &px, &pitch) != 0) return false;
    SDL_UnlockTexture(t);
    out = {static_cast<const uint32_t*>(px), pitch / 4, w, h};
    return true;
}

void renderer::copy_within_output(SDL_Texture* t, const SDL_Rect& src, const rect& d) {
    // Whole pixels, as SDL takes a copy's rectangle.
    const int dx = int(d.x), dy = int(d.y), dw = int(d.w), dh = int(d.h);
    if (copies_without_temporaries) {
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(t, &mode);
        soft::texture_pixels tp;
        soft::target out;
        if ((mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_NONE) && pixels_of(t, tp) && own_target(out)) {
            SDL_Color mod{255, 255, 255, 255};
            SDL_GetTextureColorMod(t, &mod.r, &mod.g, &mod.b);
            SDL_GetTextureAlphaMod(t, &mod.a);
            if (soft::copy(out, tp, src, {dx, dy, dw, dh}, mod, mode == SDL_BLENDMODE_BLEND ? soft::copy_mode::blend : soft::copy_mode::set)) {
                if (observe_own_copy) observe_own_copy(t, src, d);
                return;
            }
        }
    }
    const bool scaled = dw != src.w || dh != src.h;
    const bool across = dx < 0 || dy < 0 || dx + dw > w_ || dy + dh > h_;
    if (!copies_without_temporaries || !scaled || !across) {
        const SDL_FRect dst{d.x, d.y, d.w, d.h};
        SDL_RenderCopyF(renderer_, t, &src, &dst);
        return;
    }
    // SDL would scale the whole copy into a temporary and cut that.
    const int x0 = std::max(dx, 0), y0 = std::max(dy, 0), x1 = std::min(dx + dw, w_), y1 = std::min(dy + dh, h_);
    if (dw <= 0 || dh <= 0 || x1 <= x0 || y1 <= y0) return;
    // The source pixels the visible part samples: output column i of the
    // whole copy reads source column (i + 0.5) * src.w / dw, as SDL's nearest
    // stretch does; rows likewise.
    const auto at = [](int i, int n, int out) { return int((double(i) + 0.5) * double(n) / double(out)); };
    const int sx0 = at(x0 - dx, src.w, dw), sx1 = std::min(src.w, at(x1 - 1 - dx, src.w, dw) + 1);
    const int sy0 = at(y0 - dy, src.h, dh), sy1 = std::min(src.h, at(y1 - 1 - dy, src.h, dh) + 1);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const SDL_Rect part{src.x + sx0, src.y + sy0, sx1 - sx0, sy1 - sy0};
    const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderCopy(renderer_, t, &part, &dst);
}

// The pixels of `t` as they are (copied unblended into a target and read
// back); empty when SDL cannot.
std::vector<uint32_t> renderer::read_back(const texture& t) {
    std::vector<uint32_t> px;
    if (t.w <= 0 || t.h <= 0) return px;
    SDL_Texture* scratch = SDL_CreateTexture(renderer_, pixel_format_, SDL_TEXTUREACCESS_TARGET, t.w, t.h);
    if (!scratch) return px;
    px.resize(size_t(t.w) * size_t(t.h));
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureBlendMode(t.handle, &blend);
    SDL_GetTextureColorMod(t.handle, &r, &g, &b);
    SDL_GetTextureAlphaMod(t.handle, &a);
    bool read = SDL_SetRenderTarget(renderer_, scratch) == 0;
    if (read) {
        SDL_SetTextureBlendMode(t.handle, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(t.handle, 255, 255, 255);
        SDL_SetTextureAlphaMod(t.handle, 255);
        read = SDL_RenderCopy(renderer_, t.handle, nullptr, nullptr) == 0 &&
               SDL_RenderReadPixels(renderer_, nullptr, pixel_format_, px.data(), t.w * 4) == 0;
    }
    SDL_SetRenderTarget(renderer_, previous);
    if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
    SDL_SetTextureBlendMode(t.handle, blend);
    SDL_SetTextureColorMod(t.handle, r, g, b);
    SDL_SetTextureAlphaMod(t.handle, a);
    SDL_DestroyTexture(scratch);
    if (!read) px.clear();
    return px;
}

const texture* renderer::mirrored(const texture& t, bool flip_x, bool flip_y) {
    const int which = (flip_x ? 1 : 0) + (flip_y ? 2 : 0) - 1;
    if (t.mirrors[which]) return t.mirrors[which];
    // The picture's pixels as they are, mirrored, in a picture of their own.
    std::vector<uint32_t> px = read_back(t);
    if (px.empty()) return nullptr;
    for (int y = 0; y < t.h; ++y) {
        uint32_t* row = px.data() + size_t(y) * size_t(t.w);
        if (flip_x) std::reverse(row, row + t.w);
    }
    if (flip_y)
        for (int y = 0; y < t.h / 2; ++y)
            std::swap_ranges(px.begin() + y * t.w, px.begin() + (y + 1) * t.w, px.begin() + (t.h - 1 - y) * t.w);
    SDL_Texture* m = SDL_CreateTexture(renderer_, pixel_format_, picture_access(), t.w, t.h);
    if (!m) return nullptr;
    SDL_UpdateTexture(m, nullptr, px.data(), t.w * 4);
    SDL_SetTextureBlendMode(m, SDL_BLENDMODE_BLEND);
    mirrors_.push_back({m, t.w, t.h, t.opaque});
    t.mirrors[which] = &mirrors_.back();
    return t.mirrors[which];
}

void renderer::draw_geometry(SDL_Texture* tex, const SDL_Surface* pixels, const SDL_Vertex* vertices, int vertex_count,
                             const int* indices, int index_count, bool additive) {
    if (vertex_count <= 0) return;
    soft::texture_pixels tp;
    bool own_texture_ok = !tex;
    if (tex && pixels && pixels->format->format == pixel_format_ && !SDL_MUSTLOCK(pixels)) {
        tp = {static_cast<const uint32_t*>(pixels->pixels), pixels->pitch / 4, pixels->w, pixels->h};
        own_texture_ok = true;
    } else if (tex && !pixels) {
        own_texture_ok = copies_without_temporaries && pixels_of(tex, tp);  // a picture's own texture
    }
    if (soft::target t; own_texture_ok && own_target(t)) {
        soft::draw_triangles(t, tex ? &tp : nullptr, vertices, vertex_count, indices, index_count,
                             additive ? soft::blend::add : soft::blend::blend);
        if (observe_own_geometry) observe_own_geometry(tex, vertices, vertex_count, indices, index_count, additive);
        return;
    }
    if (!tex) tex = white_texture();  // filled in place, not through a temporary surface
    if (!tex) return;
    SDL_SetTextureBlendMode(tex, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(renderer_, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, tex, vertices, vertex_count, indices, index_count);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_Texture* renderer::white_texture() {
    if (white_) return white_;
    white_ = SDL_CreateTexture(renderer_, pixel_format_, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) {
        const uint32_t pixel = 0xffffffffu;
        SDL_UpdateTexture(white_, nullptr, &pixel, 4);
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
    return white_;
}

void renderer::fill_rect(const rect& d, color c) {
    SDL_SetRenderDrawColor(renderer_, to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a));
    const SDL_FRect r{d.x, d.y, d.w, d.h};
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(renderer_, &mode);
    if (soft::target out; (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_NONE) && own_target(out)) {
        // Whole pixels, at least one each way, as SDL takes a filled rectangle.
        soft::fill(out, {int(d.x), int(d.y), std::max(int(d.w), 1), std::max(int(d.h), 1)},
                   {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}, mode == SDL_BLENDMODE_BLEND);
        if (observe_own_fill) observe_own_fill(r);
        return;
    }
    SDL_RenderFillRectF(renderer_, &r);
}

void renderer::draw(engine& e) {
    refresh_size(e);
    drawn_since_present_ = true;
    if (textures_->recording_enabled) {
        if (drawn_scene_ != e.scene_name()) {
            drawn_scene_ = e.scene_name();
            scene_frames_ = 0;
        }
        textures_->set_recording_scene(scene_frames_ < k_recorded_frames ? std::string_view(drawn_scene_) : std::string_view());
        if (scene_frames_ <= k_recorded_frames) ++scene_frames_;
    }
    vec2 offset{};
    for (render_pass* p : passes_) offset += p->camera_offset(e);

    // World layer into its own texture when an effect post-processes it.
    bool wanted = false;
    for (render_pass* p : passes_) wanted = wanted || p->wants_world_layer(e);
    if (wanted && (!world_layer_ || world_w_ != w_ || world_h_ != h_)) {
        if (world_layer_) SDL_DestroyTexture(world_layer_);
        world_layer_ = SDL_CreateTexture(renderer_, pixel_format_, SDL_TEXTUREACCESS_TARGET, w_, h_);
        world_w_ = w_;
        world_h_ = h_;
    }
    const bool layered = wanted && world_layer_ && SDL_SetRenderTarget(renderer_, world_layer_) == 0;
    cleared_ = false;
    draw_sprites(e, offset);
    clear_once();
    for (render_pass* p : passes_) p->draw_world(*this, e);
    if (debug_physics || e.debug_draw_physics) draw_debug_physics(e);
    if (layered) {
        SDL_SetRenderTarget(renderer_, nullptr);
        bool composited = false;
        for (render_pass* p : passes_)
            if (!composited) composited = p->composite_world(*this, e, world_layer_);
        if (!composited) SDL_RenderCopy(renderer_, world_layer_, nullptr, nullptr);
    }
    draw_ui(e);
    for (render_pass* p : passes_) p->draw_overlay(*this, e);
    // After the frame's own texts have opened theirs.
    if (warmup_ && (fonts_scene_ != e.scene_name() || fonts_w_ != w_ || fonts_h_ != h_)) note_fonts(e);
}

namespace {
// Where a body-driven object is drawn this frame: between its last two steps.
vec2 drawn_position(const game_object& o, float alpha, float& rotation) {
    rotation = o.rotation();
    for (const game_object* a = &o; a; a = a->parent()) {
        const rigid_body* rb = a->body();
        if (!rb || rb->type() == body_type::static_body) continue;
        const vec2 cur = a->position();
        const vec2 drawn = rb->previous_position() + (cur - rb->previous_position()) * alpha;
        if (a == &o) {
            float dr = o.rotation() - rb->previous_rotation();
            if (std::fabs(dr) < 180.0f) rotation = rb->previous_rotation() + dr * alpha;
        }
        return o.position() + (drawn - cur);
    }
    return o.position();
}

// Draws a picture scrolled by a texture offset `uv` (texture units, v up, as
// the big engines state it): the picture wraps around inside `d`, in up to
// four pieces that each turn about the centre of `d`, so rotation and mirroring
// act on the whole sprite.
void draw_scrolled(SDL_Renderer* r, const texture& t, const rect& d, float angle_deg, bool flip_x, bool flip_y,
                   vec2 uv) {
    const float ox = uv.x - std::floor(uv.x);  // source column shown at the left edge
    const float oy = -uv.y - std::floor(-uv.y);  // source row shown at the top edge (source y runs down)
    const float src_x[2][2] = {{ox, 1.0f}, {0.0f, ox}};  // [piece] {from, to} as fractions
    const float src_y[2][2] = {{oy, 1.0f}, {0.0f, oy}};
    const int flip = (flip_x ? SDL_FLIP_HORIZONTAL : 0) | (flip_y ? SDL_FLIP_VERTICAL : 0);
    const float cx = d.x + d.w * 0.5f, cy = d.y + d.h * 0.5f;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const float fx0 = src_x[i][0], fx1 = src_x[i][1], fy0 = src_y[j][0], fy1 = src_y[j][1];
            if (fx1 - fx0 <= 0.0f || fy1 - fy0 <= 0.0f) continue;
            // Where the piece lands: after the pieces before it, mirrored with the sprite.
            float px = i == 0 ? 0.0f : 1.0f - ox, py = j == 0 ? 0.0f : 1.0f - oy;
            const float pw = fx1 - fx0, ph = fy1 - fy0;
            if (flip_x) px = 1.0f - px - pw;
            if (flip_y) py = 1.0f - py - ph;
            const SDL_Rect src{static_cast<int>(std::lround(fx0 * static_cast<float>(t.w))),
                               static_cast<int>(std::lround(fy0 * static_cast<float>(t.h))),
                               static_cast<int>(std::lround(pw * static_cast<float>(t.w))),
                               static_cast<int>(std::lround(ph * static_cast<float>(t.h)))};
            if (src.w <= 0 || src.h <= 0) continue;
            const SDL_FRect dst{d.x + px * d.w, d.y + py * d.h, pw * d.w, ph * d.h};
            const SDL_FPoint centre{cx - dst.x, cy - dst.y};
            SDL_RenderCopyExF(r, t.handle, &src, &dst, angle_deg, &centre, static_cast<SDL_RendererFlip>(flip));
        }
    }
}
}  // namespace

void renderer::clear_once() {
    if (cleared_) return;
    cleared_ = true;
    SDL_SetRenderDrawColor(renderer_, to_byte(clear_color.r), to_byte(clear_color.g), to_byte(clear_color.b), 255);
    SDL_RenderClear(renderer_);
}

void renderer::draw_sprites(engine& e, vec2 offset) {
    draw_list_.clear();
    for (sprite* s : sprite::all())
        if (s->visible() && !s->picture().empty() && s->owner().active_in_hierarchy()) draw_list_.push_back(s);
    std::sort(draw_list_.begin(), draw_list_.end(), [](const sprite* a, const sprite* b) {
        if (a->layer() != b->layer()) return a->layer() < b->layer();
        if (a->order() != b->order()) return a->order() < b->order();
        return a->owner().id() < b->owner().id();
    });
    camera cam = e.main_camera();
    cam.position += offset;
    const float ppu = cam.pixels_per_unit();
    const float alpha = e.interpolation_alpha();
    sprites_drawn = 0;
    for (sprite* s : draw_list_) {
        sprite::cache& c = s->draw_cache();
        if (!c.resolved) {
            c.natural_px = textures_->natural_size(s->picture());
            c.resolved = true;
        }
        if (c.natural_px.x <= 0) continue;
        const vec2 world_size = s->size().x > 0 ? s->size() : c.natural_px / 100.0f;
        const vec2 scale = s->owner().lossy_scale();
        float w = world_size.x * std::fabs(scale.x) * ppu, h = world_size.y * std::fabs(scale.y) * ppu;
        if (w < 0.5f || h < 0.5f) continue;
        if (s->covers_view()) {
            // Enough to reach every screen edge from where it stands, shake included.
            const vec2 at = cam.world_to_screen(s->owner().position());
            const float need_w = 2.0f * std::max(at.x, float(w_) - at.x), need_h = 2.0f * std::max(at.y, float(h_) - at.y);
            const float k = std::max({1.0f, need_w / w, need_h / h});
            w *= k;
            h *= k;
        }
        const int bucket = texture_cache::bucket_for(std::max(w, h));
        if (bucket != c.bucket) {
            c.texture = textures_->get(s->picture(), bucket);
            c.bucket = bucket;
        }
        if (!c.texture) continue;
        float rot = 0.0f;
        const vec2 p = cam.world_to_screen(drawn_position(s->owner(), alpha, rot));
        const bool fx = s->flip_x() != (scale.x < 0), fy = s->flip_y() != (scale.y < 0);
        const vec2 uv = s->uv_offset();
        const bool plain = uv.x == 0.0f && uv.y == 0.0f;
        // Upright and not scrolled at a size it keeps: its own raster, at whole pixels.
        const texture* own = plain && rot == 0.0f && !c.owned_by_effect ? steady_picture(c.steady, s->picture(), false, w, h) : nullptr;
        const texture& tex = own ? *own : *static_cast<const texture*>(c.texture);
        const rect dst = own ? rect{std::floor(p.x - float(own->w) * 0.5f + 0.5f), std::floor(p.y - float(own->h) * 0.5f + 0.5f),
                                    float(own->w), float(own->h)}
                             : rect{p.x - w * 0.5f, p.y - h * 0.5f, w, h};
        // The clear is saved where the first picture is an opaque backdrop
        // that covers the whole output (on SDL's software renderer, where
        // it costs a pass over every pixel).
        if (!cleared_) {
            const color tint = s->tint();
            const bool covers = copies_without_temporaries && s->covers_view() && tex.opaque && plain && rot == 0.0f &&
                                tint.r >= 1.0f && tint.g >= 1.0f && tint.b >= 1.0f && tint.a >= 1.0f && int(dst.x) <= 0 &&
                                int(dst.y) <= 0 && int(dst.x) + int(dst.w) >= w_ && int(dst.y) + int(dst.h) >= h_;
            if (covers) cleared_ = true;
            else clear_once();
        }
        if (plain) {
            draw_texture(tex, dst, -rot, fx, fy, s->tint(), !c.owned_by_effect);
        } else {
            set_tint(tex, s->tint());
            draw_scrolled(renderer_, tex, dst, -rot, fx, fy, uv);
        }
        ++sprites_drawn;
    }
}

void renderer::draw_ui(engine& e) {
    (void)e;
    texts_drawn = 0;
    for (canvas* c : canvas::sorted()) {
        if (!c->owner().active_in_hierarchy()) continue;
        draw_ui_tree(c->owner(), nullptr);
    }
}

void renderer::draw_ui_tree(game_object& o, const rect* clip) {
    if (!o.active_in_hierarchy()) return;
    if (clip) {
        const SDL_Rect r{int(std::floor(clip->x)), int(std::floor(clip->y)), int(std::ceil(clip->w)), int(std::ceil(clip->h))};
        SDL_RenderSetClipRect(renderer_, &r);
    }
    for (auto& comp : o.components()) {
        if (auto* img = dynamic_cast<ui_image*>(comp.get())) draw_image(*img);
        else if (auto* txt = dynamic_cast<ui_text*>(comp.get())) draw_text(*txt);
    }
    // A clipping rectangle narrows the area for its descendants.
    rect inner;
    const rect* child_clip = clip;
    if (const ui_rect* r = o.get_component<ui_rect>(); r && r->clips_children()) {
        const rect own = r->screen_rect();
        if (clip) {
            const float x0 = std::max(own.x, clip->x), y0 = std::max(own.y, clip->y);
            const float x1 = std::min(own.x + own.w, clip->x + clip->w), y1 = std::min(own.y + own.h, clip->y + clip->h);
            inner = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        } else {
            inner = own;
        }
        child_clip = &inner;
    }
    for (game_object* c : o.children()) draw_ui_tree(*c, child_clip);
    // Back to this object's own area for its later siblings.
    if (clip) {
        const SDL_Rect r{int(std::floor(clip->x)), int(std::floor(clip->y)), int(std::ceil(clip->w)), int(std::ceil(clip->h))};
        SDL_RenderSetClipRect(renderer_, &r);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

void renderer::draw_image(ui_image& img) {
    if (!img.visible || img.tint.a <= 0.0f) return;
    const ui_rect* r = img.owner().get_component<ui_rect>();
    if (!r) return;
    rect d = r->screen_rect();
    if (d.w < 0.5f || d.h < 0.5f) return;
    const float amount = std::clamp(img.fill_amount, 0.0f, 1.0f);
    if (img.fill != fill_method::none && amount <= 0.0f) return;
    if (img.picture().empty()) {
        if (img.fill == fill_method::radial360 && amount < 1.0f) {
            draw_radial(nullptr, d, amount, img.fill_from_end, img.tint);
            return;
        }
        rect f = d;
        if (img.fill == fill_method::horizontal) { f.w *= amount; if (img.fill_from_end) f.x = d.x + d.w - f.w; }
        if (img.fill == fill_method::vertical) { f.h *= amount; if (!img.fill_from_end) f.y = d.y + d.h - f.h; }
        fill_rect(f, img.tint);
        return;
    }
    if (img.cache.natural_px.x <= 0) img.cache.natural_px = textures_->natural_size(img.picture());
    if (img.cache.natural_px.x <= 0) return;
    if (img.preserve_aspect) {
        const float k = std::min(d.w / img.cache.natural_px.x, d.h / img.cache.natural_px.y);
        const float w = img.cache.natural_px.x * k, h = img.cache.natural_px.y * k;
        d = {d.x + (d.w - w) * 0.5f, d.y + (d.h - h) * 0.5f, w, h};
    }
    const int bucket = texture_cache::bucket_for(std::max(d.w, d.h));
    if (bucket != img.cache.bucket || img.greyed != img.cache.greyed) {
        img.cache.texture = textures_->get(img.picture(), bucket, img.greyed);
        img.cache.bucket = bucket;
        img.cache.greyed = img.greyed;
    }
    if (!img.cache.texture) return;
    const bool straight = img.fill == fill_method::none || amount >= 1.0f || img.fill == fill_method::horizontal ||
                          img.fill == fill_method::vertical;
    // At a size it keeps: its own raster at whole pixels, so nothing is scaled.
    const texture* own = straight ? steady_picture(img.cache.steady, img.picture(), img.greyed, d.w, d.h) : nullptr;
    if (own) d = {std::floor(d.x + 0.5f), std::floor(d.y + 0.5f), float(own->w), float(own->h)};
    const texture& t = own ? *own : *static_cast<const texture*>(img.cache.texture);
    set_tint(t, img.tint);
    if (copies_without_temporaries) SDL_SetTextureScaleMode(t.handle, own ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (img.fill == fill_method::none || amount >= 1.0f) {
        copy_within_output(t.handle, {0, 0, t.w, t.h}, d);
        return;
    }
    if (img.fill == fill_method::horizontal || img.fill == fill_method::vertical) {
        SDL_Rect src{0, 0, t.w, t.h};
        SDL_FRect dst{d.x, d.y, d.w, d.h};
        if (img.fill == fill_method::horizontal) {
            src.w = std::max(1, int(std::lround(t.w * amount)));
            dst.w = own ? float(src.w) : d.w * amount;
            if (img.fill_from_end) { src.x = t.w - src.w; dst.x = d.x + d.w - dst.w; }
        } else {
            src.h = std::max(1, int(std::lround(t.h * amount)));
            dst.h = own ? float(src.h) : d.h * amount;
            if (!img.fill_from_end) { src.y = t.h - src.h; dst.y = d.y + d.h - dst.h; }
        }
        copy_within_output(t.handle, src, {dst.x, dst.y, dst.w, dst.h});
        return;
    }
    draw_radial(t.handle, d, amount, img.fill_from_end, img.tint);
}

// A fan from the top centre, anticlockwise by default (clockwise when from_end),
// covering `amount` of the turn; a null texture fills with the tint alone.
void renderer::draw_radial(SDL_Texture* tex, const rect& d, float amount, bool from_end, color tint) {
    constexpr int k_segments = 48;
    SDL_Vertex verts[k_segments + 2];
    int indices[k_segments * 3];
    const SDL_Color col{to_byte(tint.r), to_byte(tint.g), to_byte(tint.b), to_byte(tint.a)};
    const vec2 c{d.x + d.w * 0.5f, d.y + d.h * 0.5f};
    verts[0] = {{c.x, c.y}, col, {0.5f, 0.5f}};
    const int n = std::max(1, int(std::ceil(k_segments * amount)));
    const float dir = from_end ? 1.0f : -1.0f;
    for (int i = 0; i <= n; ++i) {
        const float a = -k_pi * 0.5f + dir * 2.0f * k_pi * amount * float(i) / float(n);
        // Project the ray onto the rectangle's border, so corners fill too.
        const float dx = std::cos(a), dy = std::sin(a);
        const float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
        const float u = 0.5f + 0.5f * dx * k, v = 0.5f + 0.5f * dy * k;
        verts[i + 1] = {{d.x + u * d.w, d.y + v * d.h}, col, {u, v}};
    }
    int k = 0;
    for (int i = 0; i < n; ++i) { indices[k++] = 0; indices[k++] = i + 1; indices[k++] = i + 2; }
    draw_geometry(tex, nullptr, verts, n + 2, indices, k, false);
}

void renderer::release_text(ui_text& t) {
    if (auto by = text_raster_of_.find(t.cache.fill); t.cache.fill && by != text_raster_of_.end()) {
        text_raster& kept = by->second->second;
        kept.users = 0;
        kept.released = ++text_releases_;
        ++unused_text_rasters_;
        if (unused_text_rasters_ > k_unused_text_rasters) drop_oldest_text_raster();
    } else {
        if (t.cache.fill) SDL_DestroyTexture(static_cast<SDL_Texture*>(t.cache.fill));
        if (t.cache.outline) SDL_DestroyTexture(static_cast<SDL_Texture*>(t.cache.outline));
    }
    t.cache = {};
    live_texts_.erase(std::remove(live_texts_.begin(), live_texts_.end(), &t), live_texts_.end());
}

void renderer::keep_text_raster(std::string_view key, void* fill, void* outline, int w, int h) {
    auto it = text_rasters_.emplace(std::string(key), text_raster{fill, outline, w, h, 1, 0});
    text_raster_of_.emplace(fill, it);
}

void renderer::drop_oldest_text_raster() {
    auto oldest = text_rasters_.end();
    for (auto it = text_rasters_.begin(); it != text_rasters_.end(); ++it)
        if (it->second.users == 0 && (oldest == text_rasters_.end() || it->second.released < oldest->second.released)) oldest = it;
    if (oldest == text_rasters_.end()) return;
    text_raster_of_.erase(oldest->second.fill);
    SDL_DestroyTexture(static_cast<SDL_Texture*>(oldest->second.fill));
    if (oldest->second.outline) SDL_DestroyTexture(static_cast<SDL_Texture*>(oldest->second.outline));
    text_rasters_.erase(oldest);
    --unused_text_rasters_;
}

void renderer::draw_text(ui_text& txt) {
    if (!txt.visible || txt.text().empty() || txt.tint.a <= 0.0f) return;
    const ui_rect* r = txt.owner().get_component<ui_rect>();
    const canvas* cv = r ? r->owner_canvas() : nullptr;
    if (!r || !cv) return;
    const rect d = r->screen_rect();
    const vec2 s = r->ui_scale();
    // A text scaled to nothing (a pop-up folded away) draws nothing.
    if (std::fabs(s.x) < 1e-3f || std::fabs(s.y) < 1e-3f) return;
    // Rasterised at its full size while a tween scales it up to 1.5x (a pop,
    // a pulse) and drawn scaled, so an animated text is not rendered anew
    // every frame; larger scales rasterise in half steps to stay sharp.
    const float scale = std::fabs(s.y);
    const float raster = scale <= 1.5f ? 1.0f : std::ceil(scale * 2.0f) * 0.5f;
    const float fit = scale / raster;
    const float k = cv->scale_factor() * raster;
    const int px = std::max(1, int(std::lround(txt.size * k)));
    // Wrapped at the rectangle's unscaled width: a popup that grows or shrinks
    // scales its laid-out lines instead of breaking them anew every frame.
    const int wrap_px = txt.wrap ? std::max(1, int(std::lround(d.w / std::fabs(s.x) * raster))) : 0;
    const int outline_px = txt.outline > 0.0f ? std::max(1, int(std::lround(txt.outline * k))) : 0;
    auto& c = txt.cache;
    if (!c.fill || c.revision != txt.revision || c.px != px || c.wrap_px != wrap_px || c.outline_px != outline_px) {
        if (c.fill || c.outline) release_text(txt);
        c.revision = txt.revision;
        c.px = px;
        c.wrap_px = wrap_px;
        c.outline_px = outline_px;
        const bool centre = txt.align == text_align::upper_center || txt.align == text_align::middle_center || txt.align == text_align::lower_center;
        const bool right = txt.align == text_align::upper_right || txt.align == text_align::middle_right || txt.align == text_align::lower_right;
        const int wrapped_align = centre ? TTF_WRAPPED_ALIGN_CENTER : right ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_LEFT;
        // A text shown before with the same font, sizes and lines (a turn
        // counter, a damage number) takes the rasters made then.
        char quick[512];
        const int n = std::snprintf(quick, sizeof quick, "%d|%d|%d|%d|%s|%s", px, wrap_px, outline_px, wrapped_align,
                                    txt.font().c_str(), txt.text().c_str());
        const bool keyed = n > 0 && size_t(n) < sizeof quick;
        // One text at a time per raster: SDL's software renderer sets a
        // picture's blit up again, allocating, each time its tint changes
        // between plain and tinted, which texts of different tints sharing
        // it would do every frame.
        if (keyed) {
            auto [from, to] = text_rasters_.equal_range(std::string_view(quick, size_t(n)));
            for (auto it = from; it != to; ++it) {
                if (it->second.users > 0) continue;
                it->second.users = 1;
                --unused_text_rasters_;
                c.fill = it->second.fill;
                c.outline = it->second.outline;
                c.w = it->second.w;
                c.h = it->second.h;
                live_texts_.push_back(&txt);
                break;
            }
        }
        if (!c.fill) {
            TTF_Font* f = font(txt.font(), px);
            if (!f) return;
            const SDL_Color white{255, 255, 255, 255};
            const auto render = [&](TTF_Font* font_) -> SDL_Surface* {
                TTF_SetFontWrappedAlign(font_, wrapped_align);
                return wrap_px > 0 ? TTF_RenderUTF8_Blended_Wrapped(font_, txt.text().c_str(), white, Uint32(wrap_px))
                                   : TTF_RenderUTF8_Blended(font_, txt.text().c_str(), white);
            };
            // In the output's own format, like the pictures.
            const auto native = [&](SDL_Surface* surf) -> SDL_Surface* {
                if (!surf || surf->format->format == pixel_format_) return surf;
                SDL_Surface* out = SDL_ConvertSurfaceFormat(surf, pixel_format_, 0);
                SDL_FreeSurface(surf);
                return out;
            };
            if (SDL_Surface* surf = native(render(f))) {
                c.fill = make_texture(renderer_, surf, copies_without_temporaries);
                c.w = surf->w;
                c.h = surf->h;
                SDL_FreeSurface(surf);
            }
            if (outline_px > 0)
                if (TTF_Font* of = font(txt.font(), px, outline_px))
                    if (SDL_Surface* surf = native(render(of))) {
                        c.outline = make_texture(renderer_, surf, copies_without_temporaries);
                        SDL_FreeSurface(surf);
                    }
            if (!c.fill) return;
            if (keyed) keep_text_raster(std::string_view(quick, size_t(n)), c.fill, c.outline, c.w, c.h);
            live_texts_.push_back(&txt);
        }
    }
    // Place the block in the rectangle by the alignment.
    const int col = static_cast<int>(txt.align) % 3, row = static_cast<int>(txt.align) / 3;
    const float cw = float(c.w) * fit, ch = float(c.h) * fit;
    const float x = col == 0 ? d.x : col == 1 ? d.x + (d.w - cw) * 0.5f : d.x + d.w - cw;
    const float y = row == 0 ? d.y : row == 1 ? d.y + (d.h - ch) * 0.5f : d.y + d.h - ch;
    const auto blit = [&](void* tex, float ox, float oy, int w, int h, color tint) {
        auto* t = static_cast<SDL_Texture*>(tex);
        SDL_SetTextureColorMod(t, to_byte(tint.r), to_byte(tint.g), to_byte(tint.b));
        SDL_SetTextureAlphaMod(t, to_byte(tint.a * txt.tint.a));
        if (copies_without_temporaries) SDL_SetTextureScaleMode(t, fit != 1.0f ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        copy_within_output(t, {0, 0, w, h}, {x + ox, y + oy, float(w) * fit, float(h) * fit});
    };
    if (txt.shadow.x != 0.0f || txt.shadow.y != 0.0f)
        blit(c.fill, txt.shadow.x * k * fit, -txt.shadow.y * k * fit, c.w, c.h, {txt.shadow_color.r, txt.shadow_color.g, txt.shadow_color.b, txt.shadow_color.a});
    if (c.outline) {
        int ow = 0, oh = 0;
        SDL_QueryTexture(static_cast<SDL_Texture*>(c.outline), nullptr, nullptr, &ow, &oh);
        blit(c.outline, -float(c.outline_px) * fit, -float(c.outline_px) * fit, ow, oh, txt.outline_color);
    }
    blit(c.fill, 0, 0, c.w, c.h, {txt.tint.r, txt.tint.g, txt.tint.b, 1.0f});
    ++texts_drawn;
}

void renderer::draw_debug_physics(engine& e) {
    const camera& cam = e.main_camera();
    b2World& world = e.physics().native();
    SDL_SetRenderDrawColor(renderer_, 0x80, 0xff, 0x80, 0xc0);
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        if (!b->IsEnabled()) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            if (f->GetType() == b2Shape::e_circle) {
                const auto* cs = static_cast<const b2CircleShape*>(f->GetShape());
                const b2Vec2 p = b->GetWorldPoint(cs->m_p);
                const vec2 sp = cam.world_to_screen({p.x, p.y});
                const float rr = cs->m_radius * cam.pixels_per_unit();
                for (int i = 0; i < 32; ++i) {
                    const float a0 = 2 * k_pi * float(i) / 32, a1 = 2 * k_pi * float(i + 1) / 32;
                    SDL_RenderDrawLineF(renderer_, sp.x + rr * std::cos(a0), sp.y + rr * std::sin(a0), sp.x + rr * std::cos(a1), sp.y + rr * std::sin(a1));
                }
            } else if (f->GetType() == b2Shape::e_polygon) {
                const auto* ps = static_cast<const b2PolygonShape*>(f->GetShape());
                for (int i = 0; i < ps->m_count; ++i) {
                    const b2Vec2 a = b->GetWorldPoint(ps->m_vertices[i]);
                    const b2Vec2 c2 = b->GetWorldPoint(ps->m_vertices[(i + 1) % ps->m_count]);
                    const vec2 sa = cam.world_to_screen({a.x, a.y}), sb = cam.world_to_screen({c2.x, c2.y});
                    SDL_RenderDrawLineF(renderer_, sa.x, sa.y, sb.x, sb.y);
                }
            }
        }
    }
}

void renderer::begin_warmup(const std::filesystem::path& kept, const std::filesystem::path& shipped) {
    warmup_ = std::make_unique<picture_warmup>(begin_picture_warmup(*this, kept, shipped));
    last_present_ = SDL_GetPerformanceCounter();
}

int renderer::present_round_trips() const { return own_present_ ? own_present_->round_trips() : 0; }

void renderer::present(double frame_spent_ms) {
    if (warmup_) {
        const int fps = target_frame_rate() > 0 ? target_frame_rate() : 60;
        const uint64_t now = SDL_GetPerformanceCounter();
        const double freq = double(SDL_GetPerformanceFrequency());
        const double spent = frame_spent_ms >= 0.0 ? frame_spent_ms : double(now - last_present_) * 1000.0 / freq;
        const double left = 1000.0 / fps - spent - k_warm_margin_ms;
        // A frame over its time still takes one finished picture: pictures
        // drawn at a size they keep would otherwise wait for a quiet frame.
        textures_->warm(std::max(left, k_min_warm_ms));
        // Fonts for texts still to show wait for a frame with time to spare.
        if (fonts_to_open() > 0 && left > 0.0) open_fonts_ahead(now + uint64_t(left * freq / 1000.0));
    }
    if (window_) {
        if (presents_itself && own_present_ && draws_itself()) {
            SDL_RenderFlush(renderer_);
            // A hidden or minimised window shows nothing, as SDL's present
            // skips it; nor does a present with no frame drawn since the last
            // (the buffer to draw into holds an older frame).
            const bool drawn = drawn_since_present_;
            drawn_since_present_ = false;
            if (!drawn || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) ||
                own_present_->show(SDL_GetWindowSurface(window_))) {
                last_present_ = SDL_GetPerformanceCounter();
                return;
            }
        }
        SDL_RenderPresent(renderer_);
    }
    last_present_ = SDL_GetPerformanceCounter();
}

namespace {

// An SDL stream that appends to a string, so a PNG is encoded whole in memory
// before any of it reaches the disk.
SDL_RWops* string_writer(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->hidden.unknown.data2 = nullptr;  // the write position, as an offset
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const auto* text = static_cast<std::string*>(self->hidden.unknown.data1);
        const auto at = static_cast<Sint64>(reinterpret_cast<uintptr_t>(self->hidden.unknown.data2));
        const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? at : static_cast<Sint64>(text->size());
        const Sint64 to = base + offset;
        if (to < 0) return SDL_SetError("seek before the start");
        self->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(to));
        return to;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* text = static_cast<std::string*>(self->hidden.unknown.data1);
        const auto at = static_cast<size_t>(reinterpret_cast<uintptr_t>(self->hidden.unknown.data2));
        const size_t bytes = size * count;
        if (text->size() < at + bytes) text->resize(at + bytes);
        std::memcpy(text->data() + at, data, bytes);
        self->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(at + bytes));
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

}  // namespace

status renderer::save_png(const std::string& file) {
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) return error{std::string("screenshot failed: ") + SDL_GetError()};
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
        SDL_FreeSurface(shot);
        return error{std::string("screenshot failed: ") + SDL_GetError()};
    }
    // Encoded in memory, then written whole under a temporary name and renamed:
    // a full disk leaves no truncated picture behind.
    std::string png;
    SDL_RWops* out = string_writer(png);
    const int rc = out ? IMG_SavePNG_RW(shot, out, 1) : -1;
    SDL_FreeSurface(shot);
    if (rc != 0 || png.empty()) return error{"cannot encode screenshot \"" + file + "\": " + IMG_GetError()};
    return write_file_atomically(file, png, "screenshot");
}

}  // namespace pb
