/*
 * Draws the enabled physics bodies as flat shapes through an SDL renderer bound to either a window
 * or a memory surface. A factory builds the target and sets its pixel size, draw maps world
 * positions onto that size, and save_png reads the pixels back. For a window, a screenshot belongs
 * between draw and present, since SDL leaves the back buffer undefined once it has been presented.
 */
#include "platform/debug_view.h"

#include <SDL.h>
#include <SDL_image.h>
#include <box2d/box2d.h>

#include <cmath>

#include "platform/engine.h"

namespace pb {

// The renderer goes first because it draws into the window or surface. The null checks let a
// factory that fails halfway drop its partly built object.
debug_view::~debug_view() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
}

result<std::unique_ptr<debug_view>> debug_view::create_window(const char* title, int w, int h) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return error{std::string("no display available (") + SDL_GetError() + ")"};
    // std::make_unique cannot reach the private constructor, hence the plain new.
    std::unique_ptr<debug_view> v(new debug_view());
    v->window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!v->window_) return error{std::string("cannot open a window (") + SDL_GetError() + ")"};
    v->renderer_ = SDL_CreateRenderer(v->window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!v->renderer_) v->renderer_ = SDL_CreateRenderer(v->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!v->renderer_) return error{std::string("cannot create a renderer (") + SDL_GetError() + ")"};
    v->refresh_size();
    return v;
}

result<std::unique_ptr<debug_view>> debug_view::create_offscreen(int w, int h) {
    std::unique_ptr<debug_view> v(new debug_view());
    v->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!v->surface_) return error{std::string("cannot create an offscreen surface (") + SDL_GetError() + ")"};
    v->renderer_ = SDL_CreateSoftwareRenderer(v->surface_);
    if (!v->renderer_) return error{std::string("cannot create an offscreen renderer (") + SDL_GetError() + ")"};
    v->w_ = w;
    v->h_ = h;
    return v;
}

// Reads the size in pixels, which can exceed the window's own size on a high-DPI display. Call it
// after a resize, as draw and save_png rely on w_ and h_. An offscreen target has no window and
// keeps its fixed size.
void debug_view::refresh_size() {
    if (renderer_ && window_) SDL_GetRendererOutputSize(renderer_, &w_, &h_);
}

void debug_view::toggle_fullscreen() {
    if (!window_) return;
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

namespace {
// Fills the circle with one horizontal line per pixel row. For radius 2.5 the rows run from -3 to
// 3: row 2 gets half width sqrt(6.25 - 4) = 1.5, while row 3 would give sqrt(-2.75), so the clamp
// makes it 0.
void fill_circle(SDL_Renderer* r, float cx, float cy, float radius) {
    const int ir = static_cast<int>(std::ceil(radius));
    for (int dy = -ir; dy <= ir; ++dy) {
        const float half = std::sqrt(std::max(0.0f, radius * radius - float(dy * dy)));
        SDL_RenderDrawLineF(r, cx - half, cy + float(dy), cx + half, cy + float(dy));
    }
}
}  // namespace

void debug_view::draw(const engine& e) {
    // Works on a copy, so setting this target's size leaves the engine's camera alone.
    camera cam = e.main_camera();
    cam.screen_w = float(w_);
    cam.screen_h = float(h_);
    SDL_SetRenderDrawColor(renderer_, 0x22, 0x2a, 0x44, 0xff);
    SDL_RenderClear(renderer_);
    const float ppu = cam.pixels_per_unit();
    b2World& world = const_cast<engine&>(e).physics().native();
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        if (!b->IsEnabled()) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            const bool dynamic = b->GetType() == b2_dynamicBody;
            const bool sensor = f->IsSensor();
            // Sensors are green whatever their body type, then dynamic bodies orange, and static
            // and kinematic ones grey-blue.
            SDL_SetRenderDrawColor(renderer_, sensor ? 0x80 : dynamic ? 0xff : 0x70, sensor ? 0xff : dynamic ? 0xb8 : 0x90,
                                   sensor ? 0x80 : dynamic ? 0x4a : 0xb0, 0xff);
            if (f->GetType() == b2Shape::e_circle) {
                const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
                const b2Vec2 p = b->GetWorldPoint(c->m_p);
                const vec2 s = cam.world_to_screen({p.x, p.y});
                fill_circle(renderer_, s.x, s.y, c->m_radius * ppu);
                // A spoke shows the spin.
                const b2Vec2 edge = b->GetWorldPoint(c->m_p + b2Vec2(c->m_radius, 0));
                const vec2 se = cam.world_to_screen({edge.x, edge.y});
                SDL_SetRenderDrawColor(renderer_, 0x2a, 0x1f, 0x3d, 0xff);
                SDL_RenderDrawLineF(renderer_, s.x, s.y, se.x, se.y);
            } else if (f->GetType() == b2Shape::e_polygon) {
                const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
                SDL_Vertex verts[b2_maxPolygonVertices];
                const int n = poly->m_count;
                SDL_Color col;
                // SDL_RenderGeometry takes its colour from the vertices, not from the draw colour,
                // so the colour chosen above is read back.
                SDL_GetRenderDrawColor(renderer_, &col.r, &col.g, &col.b, &col.a);
                for (int i = 0; i < n; ++i) {
                    const b2Vec2 p = b->GetWorldPoint(poly->m_vertices[i]);
                    const vec2 s = cam.world_to_screen({p.x, p.y});
                    verts[i] = SDL_Vertex{SDL_FPoint{s.x, s.y}, col, SDL_FPoint{0, 0}};
                }
                int indices[3 * (b2_maxPolygonVertices - 2)];
                int k = 0;
                // Box2D polygons are convex, so a fan of triangles from vertex 0 covers them. A
                // box (n = 4) gives 0,1,2 and 0,2,3, so k ends at 6.
                for (int i = 1; i + 1 < n; ++i) { indices[k++] = 0; indices[k++] = i; indices[k++] = i + 1; }
                SDL_RenderGeometry(renderer_, nullptr, verts, n, indices, k);
            }
        }
    }
    // The pointer, while held.
    if (e.input().pointer_held()) {
        SDL_SetRenderDrawColor(renderer_, 0xff, 0xff, 0xff, 0xff);
        // Used as target pixels directly, without the camera mapping.
        const vec2 p = e.input().pointer_position();
        fill_circle(renderer_, p.x, p.y, 6.0f);
    }
}

void debug_view::present() {
    if (window_) SDL_RenderPresent(renderer_);
}

status debug_view::save_png(const std::string& file) {
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) return error{std::string("screenshot failed: ") + SDL_GetError()};
    // The null rectangle reads the whole target, so w_ and h_ must match its current size.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
        SDL_FreeSurface(shot);
        return error{std::string("screenshot failed: ") + SDL_GetError()};
    }
    const int rc = IMG_SavePNG(shot, file.c_str());
    SDL_FreeSurface(shot);
    if (rc != 0) return error{"cannot write screenshot \"" + file + "\": " + IMG_GetError()};
    return {};
}

}  // namespace pb
