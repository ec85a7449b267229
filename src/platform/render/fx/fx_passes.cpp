#include "platform/render/fx/fx_passes.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/render/fx/fx_pixelation.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"

namespace pb {

// ---------------------------------------------------------------------------
// Internal
// ---------------------------------------------------------------------------

namespace {

constexpr int k_cell = 64;  // pixels per shape in the atlas
constexpr int k_shapes = 6;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Coverage of a shape at (u, v) in [-1, 1]; white pictures tinted per particle.
float shape_alpha(particle_shape s, float u, float v) {
    const float r = std::sqrt(u * u + v * v);
    switch (s) {
    case particle_shape::dot:
        return clamp01((1.0f - r) / 0.12f);
    case particle_shape::spark: {
        const float d = std::sqrt(std::fabs(u)) + std::sqrt(std::fabs(v));
        const float core = clamp01((1.0f - d) / 0.25f);
        const float glow = 0.45f * clamp01(1.0f - r / 0.6f);
        return std::max(core, glow);
    }
    case particle_shape::ring:
        return clamp01((0.28f - std::fabs(r - 0.68f)) / 0.08f);
    case particle_shape::square:
        return clamp01((0.92f - std::max(std::fabs(u), std::fabs(v))) / 0.12f);
    case particle_shape::streak:
        // Bright head at +u, fading tail.
        return clamp01((1.0f - std::fabs(v)) / 0.3f) * clamp01((1.0f - std::fabs(u)) / 0.2f) * (0.45f + 0.55f * (u + 1.0f) * 0.5f);
    case particle_shape::cross: {
        // A plus sign (heal).
        const float au = std::fabs(u), av = std::fabs(v);
        return clamp01((0.34f - std::min(au, av)) / 0.08f) * clamp01((0.9f - std::max(au, av)) / 0.08f);
    }
    }
    return 0.0f;
}

SDL_Color to_sdl(color c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}; }

}  // namespace

// ---------------------------------------------------------------------------
// API
// ---------------------------------------------------------------------------

std::unique_ptr<effect_passes> install_effect_passes(renderer& r, engine& e) {
    camera_effects::install(e);
    auto passes = std::make_unique<effect_passes>(r, e);
    r.add_pass(passes.get());
    return passes;
}

result<frame_pixels> capture_frame(renderer& r) {
    frame_pixels f;
    f.w = r.width();
    f.h = r.height();
    f.rgba.resize(size_t(f.w) * size_t(f.h) * 4);
    if (SDL_RenderReadPixels(r.native(), nullptr, SDL_PIXELFORMAT_RGBA32, f.rgba.data(), f.w * 4) != 0)
        return error{std::string("cannot read the frame: ") + SDL_GetError()};
    return f;
}

effect_passes::effect_passes(renderer& r, engine& e) : renderer_(r) {
    camera_effects::install(e);
    verts_.reserve(4096);
    indices_.reserve(6144);
    order_.reserve(256);
    pixelated_.reserve(8);
    make_atlas();
}

effect_passes::~effect_passes() {
    renderer_.remove_pass(this);
    for (pixelated& p : pixelated_) {
        const auto& live = sprite_pixelation::all();
        release(p, std::find(live.begin(), live.end(), p.key) != live.end());
    }
    if (atlas_) SDL_DestroyTexture(atlas_);
    for (SDL_Texture* t : copy_atlases_)
        if (t) SDL_DestroyTexture(t);
    if (atlas_pixels_) SDL_FreeSurface(atlas_pixels_);
}

void effect_passes::make_atlas() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, k_cell * k_shapes, k_cell, 32, renderer_.pixel_format());
    if (!s) {
        PB_LOG_ERROR("particle shapes: %s", SDL_GetError());
        return;
    }
    SDL_LockSurface(s);
    for (int i = 0; i < k_shapes; ++i)
        for (int y = 0; y < k_cell; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < k_cell; ++x) {
                const float u = (float(x) + 0.5f) / k_cell * 2.0f - 1.0f;
                const float v = (float(y) + 0.5f) / k_cell * 2.0f - 1.0f;
                row[i * k_cell + x] = SDL_MapRGBA(s->format, 255, 255, 255, to_byte(shape_alpha(static_cast<particle_shape>(i), u, v)));
            }
        }
    SDL_UnlockSurface(s);
    atlas_ = SDL_CreateTextureFromSurface(renderer_.native(), s);
    if (!atlas_) PB_LOG_ERROR("particle shapes: %s", SDL_GetError());
    atlas_pixels_ = s;  // kept for the copies' atlases, made when first needed
    atlas_cell_ = k_cell;
}

void effect_passes::quad(vec2 c, vec2 half, float angle_deg, color col, int shape) {
    const float a = deg_to_rad(angle_deg);
    const float cs = std::cos(a), sn = std::sin(a);
    const vec2 ax{half.x * cs, half.x * sn}, ay{-half.y * sn, half.y * cs};
    float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
    if (shape >= 0) {
        const float w = float(k_cell * k_shapes);
        u0 = (float(shape * k_cell) + 0.5f) / w;
        u1 = (float((shape + 1) * k_cell) - 0.5f) / w;
        v0 = 0.5f / k_cell;
        v1 = 1.0f - 0.5f / k_cell;
    }
    const SDL_Color sc = to_sdl(col);
    const int base = static_cast<int>(verts_.size());
    const vec2 p0 = c - ax - ay, p1 = c + ax - ay, p2 = c + ax + ay, p3 = c - ax + ay;
    verts_.push_back({{p0.x, p0.y}, sc, {u0, v0}});
    verts_.push_back({{p1.x, p1.y}, sc, {u1, v0}});
    verts_.push_back({{p2.x, p2.y}, sc, {u1, v1}});
    verts_.push_back({{p3.x, p3.y}, sc, {u0, v1}});
    for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
}

// On the software renderer an upright atlas shape is drawn as a scaled copy,
// which SDL blits row by row, instead of two triangles it rasterises pixel by
// pixel over their bounding box. Copies that would cross the screen's edge stay
// triangles (a clipped scaled copy can go through a temporary surface).
// SDL's software renderer keeps one blit set-up per picture and makes it again,
// allocating, whenever the picture's blending, scaling or the presence of a
// colour or alpha modulation changes. So the copies do not share the
// triangles' atlas, and each kind of copy (blended or added, opaque or not,
// white or tinted, at the cell's size or scaled) has its own, whose set-up
// then holds from copy to copy.
SDL_Texture* effect_passes::copy_atlas(bool additive, bool opaque, bool white, bool scaled) {
    SDL_Texture*& t = copy_atlases_[(scaled ? 8 : 0) + (additive ? 4 : 0) + (opaque ? 2 : 0) + (white ? 1 : 0)];
    if (t || !atlas_pixels_) return t;
    t = SDL_CreateTextureFromSurface(renderer_.native(), atlas_pixels_);
    if (!t) {
        PB_LOG_ERROR("particle shapes: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);  // as the software triangles sample
    SDL_SetTextureBlendMode(t, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    return t;
}

bool effect_passes::copy_upright(SDL_Texture* tex, vec2 c, vec2 half, color col, int shape, bool additive) {
    if (!renderer_.copies_without_temporaries || tex != atlas_ || shape < 0) return false;
    // Whole pixels (a copy's corners are truncated); the floor lands closest to the triangles' edges.
    const float x0 = std::floor(c.x - half.x), y0 = std::floor(c.y - half.y);
    const float x1 = std::floor(c.x + half.x), y1 = std::floor(c.y + half.y);
    if (x1 <= x0 || y1 <= y0) return false;
    if (x0 < 0.0f || y0 < 0.0f || x1 > float(renderer_.width()) || y1 > float(renderer_.height())) return false;
    const SDL_Color sc = to_sdl(col);
    const bool scaled = int(x1 - x0) != k_cell || int(y1 - y0) != k_cell;
    SDL_Texture* copy = copy_atlas(additive, sc.a == 255, (sc.r & sc.g & sc.b) == 255, scaled);
    if (!copy) return false;
    flush(tex, additive);  // the triangles queued so far go first: the drawing order holds
    SDL_SetTextureColorMod(copy, sc.r, sc.g, sc.b);
    SDL_SetTextureAlphaMod(copy, sc.a);
    const SDL_Rect src{shape * k_cell, 0, k_cell, k_cell};
    // The game's own blitter reads the shapes' pixels; else SDL copies its texture of them.
    if (renderer_.copy_pixels(atlas_pixels_, copy, src, {x0, y0, x1 - x0, y1 - y0}, sc, additive)) return true;
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderCopyF(renderer_.native(), copy, &src, &dst);
    return true;
}

void effect_passes::flush(SDL_Texture* tex, bool additive) {
    if (!indices_.empty())
        renderer_.draw_geometry(tex, tex == atlas_ ? atlas_pixels_ : nullptr, verts_.data(), int(verts_.size()),
                                indices_.data(), int(indices_.size()), additive);
    verts_.clear();
    indices_.clear();
}

// ---------------------------------------------------------------------------
// Shake and pixelation (before the sprites are drawn)
// ---------------------------------------------------------------------------

vec2 effect_passes::camera_offset(const engine& e) {
    const camera_effects* fx = camera_effects::find(e);
    shake_ = fx ? fx->shake.offset() : vec2{};
    prepare_pixelation(e);
    return shake_;
}

void effect_passes::release(pixelated& p, bool reset_sprite) {
    if (reset_sprite && p.target) p.target->draw_cache() = {};
    if (p.handle) SDL_DestroyTexture(p.handle);
    p.handle = nullptr;
    p.small = {};
}

// The pixelated sprite is drawn by the renderer as usual, from a tiny copy of
// its picture that this pass puts into the sprite's draw cache; the copy is
// scaled up with nearest filtering, so the blocks stay sharp.
void effect_passes::prepare_pixelation(const engine& e) {
    for (pixelated& p : pixelated_) p.seen = false;
    const camera& cam = e.main_camera();
    for (const sprite_pixelation* px : sprite_pixelation::all()) {
        if (&px->owner().eng() != &e) continue;
        auto it = std::find_if(pixelated_.begin(), pixelated_.end(),
                               [&](const pixelated& p) { return p.key == px && p.object_id == px->owner().id(); });
        sprite* s = px->owner().get_component<sprite>();
        const bool on = px->enabled() && s && !s->picture().empty() && px->owner().active_in_hierarchy();
        if (!on) {
            if (it != pixelated_.end()) {
                it->seen = true;
                if (it->handle) release(*it, true);
            }
            continue;
        }
        if (it == pixelated_.end()) {
            pixelated_.push_back({px, px->owner().id(), s, nullptr, {}, false});
            it = pixelated_.end() - 1;
        }
        it->seen = true;
        it->target = s;

        // The same size and size step the renderer computes for this sprite.
        const vec2 natural = renderer_.textures().natural_size(s->picture());
        if (natural.x <= 0.0f) continue;
        const vec2 world = s->size().x > 0.0f ? s->size() : natural / 100.0f;
        const vec2 scale = px->owner().lossy_scale();
        const float w = world.x * std::fabs(scale.x) * cam.pixels_per_unit();
        const float h = world.y * std::fabs(scale.y) * cam.pixels_per_unit();
        if (w < 0.5f || h < 0.5f) continue;
        const int bucket = texture_cache::bucket_for(std::max(w, h));
        const texture* sharp = renderer_.textures().get(s->picture(), bucket);
        if (!sharp) continue;

        const float blocks = std::clamp(std::isfinite(px->amount) ? px->amount : 1.0f, 1.0f, std::max(w, h));
        const float k = blocks / std::max(natural.x, natural.y);
        const int sw = std::max(1, int(std::lround(natural.x * k)));
        const int sh = std::max(1, int(std::lround(natural.y * k)));
        if (!it->handle || it->small.w != sw || it->small.h != sh) {
            if (it->handle) SDL_DestroyTexture(it->handle);
            it->handle = SDL_CreateTexture(renderer_.native(), renderer_.pixel_format(), SDL_TEXTUREACCESS_TARGET, sw, sh);
            if (!it->handle) continue;
            SDL_SetTextureScaleMode(it->handle, SDL_ScaleModeNearest);
            SDL_SetTextureBlendMode(it->handle, SDL_BLENDMODE_BLEND);
            it->small = {it->handle, sw, sh};
        }
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_.native());
        SDL_SetRenderTarget(renderer_.native(), it->handle);
        SDL_SetRenderDrawColor(renderer_.native(), 0, 0, 0, 0);
        SDL_RenderClear(renderer_.native());
        // Copy colour and alpha as they are: blending onto the cleared target would darken the edges.
        SDL_SetTextureBlendMode(sharp->handle, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(sharp->handle, 255, 255, 255);
        SDL_SetTextureAlphaMod(sharp->handle, 255);
        SDL_RenderCopy(renderer_.native(), sharp->handle, nullptr, nullptr);
        SDL_SetTextureBlendMode(sharp->handle, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer_.native(), previous);

        sprite::cache& c = s->draw_cache();
        c.texture = &it->small;
        c.bucket = bucket;
        c.natural_px = natural;
        c.resolved = true;
        c.owned_by_effect = true;
    }
    // Pixelations that are gone took their sprites with them: only free the copies.
    for (pixelated& p : pixelated_)
        if (!p.seen) release(p, false);
    pixelated_.erase(std::remove_if(pixelated_.begin(), pixelated_.end(), [](const pixelated& p) { return !p.seen; }),
                     pixelated_.end());
}

// ---------------------------------------------------------------------------
// World: particles and weather
// ---------------------------------------------------------------------------

void effect_passes::draw_world(renderer& r, const engine& e) {
    draw_emitters(e);
    draw_weather(e);
    // On SDL's software renderer in a window the blur and the grading need no
    // world layer: the world is all the screen holds yet, so they are drawn
    // over it where it is.
    const camera_effects* fx = camera_effects::find(e);
    if (!fx || !in_place()) return;
    if (blurred(*fx)) zoom_blur(r, *fx, nullptr);
    if (fx->grading.enabled() && known_grade(*fx)) grade(r, *fx);
}

bool effect_passes::in_place() const { return renderer_.draws_itself(); }

bool effect_passes::blurred(const camera_effects& fx) {
    return fx.blur.enabled() && fx.blur.intensity > 0.0f && std::isfinite(fx.blur.intensity);
}

// Zoomed copies around the centre, each weighted so the stack averages, with
// the outer copies fainter: a cheap zoom blur. Of `world` (the layer), or of
// the window where it is when null.
void effect_passes::zoom_blur(renderer& r, const camera_effects& fx, SDL_Texture* world) {
    constexpr int k_copies = 8;
    const float w = float(r.width()), h = float(r.height());
    const float intensity = std::min(fx.blur.intensity, 0.5f);
    const float cx = std::clamp(fx.blur.centre.x, -1.0f, 2.0f) * w;
    const float cy = (1.0f - std::clamp(fx.blur.centre.y, -1.0f, 2.0f)) * h;
    float scales[k_copies];
    uint8_t alphas[k_copies];
    for (int i = 1; i <= k_copies; ++i) {
        scales[i - 1] = 1.0f + intensity * float(i) / k_copies;
        const float falloff = 1.0f - 0.5f * float(i - 1) / k_copies;
        alphas[i - 1] = to_byte(falloff / float(i + 1));
    }
    if (!world) {
        (void)r.zoom_copies_in_place({cx, cy}, scales, alphas, k_copies);
        return;
    }
    SDL_SetTextureBlendMode(world, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < k_copies; ++i) {
        SDL_SetTextureAlphaMod(world, alphas[i]);
        const float s = scales[i];
        const SDL_FRect dst{cx - cx * s, cy - cy * s, w * s, h * s};
        SDL_RenderCopyF(r.native(), world, nullptr, &dst);
    }
    SDL_SetTextureAlphaMod(world, 255);
}

bool effect_passes::known_grade(const camera_effects& fx) {
    const bool known = colour_grading::known(fx.grading.preset);
    if (fx.grading.enabled() && !known && !warned_grade_) {
        PB_LOG_WARN("colour grading preset %d does not exist (1..%d); drawing without it", fx.grading.preset,
                    colour_grading::k_presets);
        warned_grade_ = true;
    }
    return known;
}

void effect_passes::grade(renderer& r, const camera_effects& fx) {
    const grade_look look = colour_grading::look(fx.grading.preset);
    const rect all{0, 0, float(r.width()), float(r.height())};
    SDL_Renderer* sr = r.native();
    SDL_SetRenderDrawBlendMode(sr, SDL_BLENDMODE_MOD);
    r.fill_rect(all, {look.multiply.r, look.multiply.g, look.multiply.b, 1.0f});
    SDL_SetRenderDrawBlendMode(sr, SDL_BLENDMODE_ADD);
    r.fill_rect(all, {look.add.r, look.add.g, look.add.b, 1.0f});
    SDL_SetRenderDrawBlendMode(sr, SDL_BLENDMODE_BLEND);
    if (look.tint.a > 0.0f) r.fill_rect(all, look.tint);
}

void effect_passes::draw_emitters(const engine& e) {
    particles_drawn = 0;
    order_.clear();
    for (const particle_emitter* em : particle_emitter::all())
        if (em->alive_count() > 0 && em->owner().active_in_hierarchy() && &em->owner().eng() == &e) order_.push_back(em);
    if (order_.empty()) return;
    std::sort(order_.begin(), order_.end(), [](const particle_emitter* a, const particle_emitter* b) {
        if (a->def().layer != b->def().layer) return a->def().layer < b->def().layer;
        return a->owner().id() < b->owner().id();
    });
    camera cam = e.main_camera();
    cam.position += shake_;
    const float ppu = cam.pixels_per_unit();
    for (const particle_emitter* em : order_) {
        const particle_def& d = em->def();
        SDL_Texture* tex = atlas_;
        int shape = static_cast<int>(d.shape);
        if (!d.picture.empty()) {
            const float px = std::max(d.size_start, d.size_end) * ppu * 1.5f;
            const texture* t = renderer_.textures().get(d.picture, texture_cache::bucket_for(px));
            if (t) {
                tex = t->handle;
                shape = -1;
            }
        }
        if (!tex) continue;
        const bool stretched = d.align_to_velocity || d.shape == particle_shape::streak;
        const bool rim = d.outline.a > 0.0f;
        const particle* ps = em->particles();
        // Two rounds when outlined: every rim first, then every body over them,
        // so one particle's rim never cuts across another's colour.
        for (int round = rim ? 0 : 1; round < 2; ++round) {
            for (int i = 0; i < em->alive_count(); ++i) {
                const particle& p = ps[i];
                const float size = em->current_size(p) * ppu;
                if (size < 0.3f) continue;
                color c = em->current_color(p);
                if (c.a <= 0.0f) continue;
                const vec2 at = cam.world_to_screen(em->world_position(p));
                float angle = -p.rotation;
                if (d.align_to_velocity && p.velocity.length_squared() > 1e-8f) angle = -rad_to_deg(std::atan2(p.velocity.y, p.velocity.x));
                vec2 half = stretched ? vec2{size * d.stretch * 0.5f, size * 0.5f} : vec2{size * 0.5f, size * 0.5f};
                if (round == 0) {
                    const float grow = std::max(2.0f, size * 0.22f);  // rim width, pixels
                    half += vec2{grow, grow};
                    c = {d.outline.r, d.outline.g, d.outline.b, d.outline.a * c.a};
                } else {
                    ++particles_drawn;
                }
                // Round shapes look the same at any angle, so they are drawn upright.
                const bool round_shape = !stretched && (d.shape == particle_shape::dot || d.shape == particle_shape::ring);
                const bool upright = angle == 0.0f || (round_shape && shape >= 0);
                if (!upright || !copy_upright(tex, at, half, c, shape, round == 1 && d.additive)) quad(at, half, angle, c, shape);
            }
            if (round == 0) flush(tex, false);
        }
        flush(tex, d.additive);
    }
}

void effect_passes::draw_weather(const engine& e) {
    const camera_effects* fx = camera_effects::find(e);
    if (!fx || !atlas_) return;
    const float w = float(renderer_.width()), h = float(renderer_.height());
    const float k = h / 720.0f;
    for (const weather_overlay* o : {&fx->rain, &fx->snow, &fx->blizzard}) {
        if (!o->enabled()) continue;
        color wash = o->kind() == weather_kind::rain ? color::rgb(0x2b3a55) : color::rgb(0xeef5ff);
        wash.a = o->wash();
        renderer_.fill_rect({0, 0, w, h}, wash);
        const weather_particle* ps = o->particles();
        for (int i = 0; i < o->count(); ++i) {
            const weather_particle& p = ps[i];
            const vec2 at{p.position.x * w, p.position.y * h};
            const float angle = rad_to_deg(std::atan2(p.velocity.y * h, p.velocity.x * w));
            switch (o->kind()) {
            case weather_kind::rain:
                quad(at, {p.size * 0.5f * k, 2.0f * k}, angle, color::rgb(0xe2f1ff, p.alpha), int(particle_shape::streak));
                break;
            case weather_kind::snow:
                if (const vec2 half{p.size * 0.5f * k, p.size * 0.5f * k};
                    !copy_upright(atlas_, at, half, color::rgb(0xffffff, p.alpha), int(particle_shape::dot), false))
                    quad(at, half, 0.0f, color::rgb(0xffffff, p.alpha), int(particle_shape::dot));
                break;
            case weather_kind::blizzard:
                // Every fifth particle is a gust: a long faint streak along the wind.
                if (i % 5 == 0)
                    quad(at, {p.size * 9.0f * k, p.size * 0.35f * k}, angle, color::rgb(0xffffff, p.alpha * 0.45f), int(particle_shape::streak));
                else
                    quad(at, {p.size * 0.8f * k, p.size * 0.5f * k}, angle, color::rgb(0xffffff, p.alpha), int(particle_shape::dot));
                break;
            }
        }
        flush(atlas_, false);
    }
}

// ---------------------------------------------------------------------------
// Composite: radial blur and colour grading of the world layer
// ---------------------------------------------------------------------------

bool effect_passes::wants_world_layer(const engine& e) {
    const camera_effects* fx = camera_effects::find(e);
    if (!fx) return false;
    // On SDL's software renderer in a window both are drawn where the world is
    // (the layer would take the world through SDL's drawing instead of the
    // game's own). An unknown grading preset still goes through
    // composite_world, which reports it once.
    return !in_place() && (blurred(*fx) || fx->grading.enabled());
}

bool effect_passes::composite_world(renderer& r, const engine& e, SDL_Texture* world) {
    const camera_effects* fx = camera_effects::find(e);
    if (!fx || in_place()) return false;  // drawn at the end of draw_world
    const bool blur = blurred(*fx);
    const bool grading = fx->grading.enabled() && known_grade(*fx);
    if (!blur && !grading) return false;

    SDL_Renderer* sr = r.native();
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(world, &mode);
    SDL_SetTextureBlendMode(world, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(world, 255);
    SDL_RenderCopy(sr, world, nullptr, nullptr);
    if (blur) zoom_blur(r, *fx, world);
    SDL_SetTextureBlendMode(world, mode);

    if (grading) grade(r, *fx);
    return true;
}

// ---------------------------------------------------------------------------
// Overlay: comic flashes
// ---------------------------------------------------------------------------

void effect_passes::draw_overlay(renderer&, const engine& e) {
    const camera_effects* fx = camera_effects::find(e);
    if (!fx) return;
    draw_flash(fx->colour_flash);
    draw_flash(fx->white_flash);
}

void effect_passes::draw_flash(const comic_flash& f) {
    const float k = f.strength();
    if (k <= 0.0f) return;
    const float w = float(renderer_.width()), h = float(renderer_.height());
    color wash = f.wash;
    wash.a *= k;
    renderer_.fill_rect({0, 0, w, h}, wash);

    // Speed lines: thin wedges from beyond the screen's corners towards the
    // centre, stopping short of it; their layout changes with the pattern.
    const vec2 c{f.centre.x * w, f.centre.y * h};
    const float reach = std::sqrt(w * w + h * h);
    random_source layout(0xf1a5ull + uint64_t(f.pattern()) * 0x9e3779b97f4a7c15ull);
    constexpr int k_lines = 40;
    color lc = f.lines;
    lc.a *= k;
    const SDL_Color tip = to_sdl({lc.r, lc.g, lc.b, 0.0f});
    const SDL_Color body = to_sdl(lc);
    for (int i = 0; i < k_lines; ++i) {
        const float a = (float(i) + layout.range(-0.4f, 0.4f)) * (360.0f / k_lines);
        const float half_width = layout.range(1.0f, 2.6f);
        const float inner = layout.range(0.16f, 0.3f) * reach;
        const vec2 t = c + rotate({inner, 0.0f}, a);
        const vec2 b1 = c + rotate({reach * 0.6f, 0.0f}, a - half_width);
        const vec2 b2 = c + rotate({reach * 0.6f, 0.0f}, a + half_width);
        const int base = int(verts_.size());
        verts_.push_back({{t.x, t.y}, tip, {0, 0}});
        verts_.push_back({{b1.x, b1.y}, body, {0, 0}});
        verts_.push_back({{b2.x, b2.y}, body, {0, 0}});
        for (int j : {0, 1, 2}) indices_.push_back(base + j);
    }
    flush(nullptr, false);
}

}  // namespace pb
