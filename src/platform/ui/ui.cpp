/*
 * Lays out the interface and routes the pointer to it. Each canvas enters a shared registry when
 * attached; rectangles are worked out on demand from anchors up the parent chain, in canvas units
 * with y upwards, then scaled and flipped into screen pixels with y downwards. Hit tests use those
 * screen rectangles, cut by clipping ancestors, and the last graphic hit in draw order wins. The
 * ui_system turns that hit into a control and carries one press from began through held to ended,
 * remembering the control's object id so that a destroyed one is noticed.
 */
#include "platform/ui/ui.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace pb {

// Set by the renderer while it lives: frees a text's cached textures.
void (*g_ui_text_release)(ui_text&) = nullptr;

// ---------------------------------------------------------------------------
// canvas
// ---------------------------------------------------------------------------

namespace {
// Holds plain pointers without owning them, so on_detached must take each canvas out again.
std::vector<canvas*>& canvas_registry() {
    static std::vector<canvas*> r;
    return r;
}
}  // namespace

canvas::canvas(canvas_def def) : def_(def) {}
canvas::~canvas() = default;

// Children look for a ui_rect on their direct parent; without one here they would be laid out
// against an empty rectangle.
void canvas::on_attached() {
    canvas_registry().push_back(this);
    if (!owner().get_component<ui_rect>())
        owner().add_component<ui_rect>(ui_rect_def{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
}

void canvas::on_detached() {
    auto& r = canvas_registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<canvas*>& canvas::all() { return canvas_registry(); }

const std::vector<canvas*>& canvas::sorted() {
    // Reused every frame; an insertion sort keeps creation order for equal
    // sort orders and, unlike stable_sort, needs no temporary buffer.
    static std::vector<canvas*> v;
    // Refills one static list, so the returned reference shows new contents after the next call.
    v.assign(canvas_registry().begin(), canvas_registry().end());
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && v[j]->sort_order() < v[j - 1]->sort_order(); --j) std::swap(v[j], v[j - 1]);
    return v;
}

float canvas::scale_factor() const {
    // The reference fits inside the screen whatever its shape: a screen wider
    // than the reference gives the canvas more width, a taller one more height,
    // so anchored controls spread to the edges and nothing is cut or stretched.
    const camera& cam = owner().eng().main_camera();
    const vec2 ref = def_.reference;
    // Written as !(x > 0) so that NaN is caught too. Returning 1 keeps the divisions in size() and
    // screen_to_canvas() away from zero.
    if (!(ref.x > 0.0f) || !(ref.y > 0.0f) || !(cam.screen_w > 0.0f) || !(cam.screen_h > 0.0f)) return 1.0f;
    // Reference 800x600 on a 1920x900 screen: min(2.4, 1.5) = 1.5, so size() gives 1280x600, the
    // spare width going to the canvas.
    return std::min(cam.screen_w / ref.x, cam.screen_h / ref.y);
}

vec2 canvas::size() const {
    const camera& cam = owner().eng().main_camera();
    const float s = scale_factor();
    return {cam.screen_w / s, cam.screen_h / s};
}

vec2 canvas::canvas_to_screen(vec2 c) const {
    const float s = scale_factor();
    return {c.x * s, owner().eng().main_camera().screen_h - c.y * s};
}

vec2 canvas::screen_to_canvas(vec2 p) const {
    const float s = scale_factor();
    return {p.x / s, (owner().eng().main_camera().screen_h - p.y) / s};
}

// ---------------------------------------------------------------------------
// ui_rect
// ---------------------------------------------------------------------------

ui_rect::ui_rect(ui_rect_def def) : def_(def) {}

// Starts at the object itself, so the nearest canvas wins when canvases are nested.
canvas* ui_rect::owner_canvas() const {
    for (game_object* o = &owner(); o; o = o->parent())
        if (auto* c = o->get_component<canvas>()) return c;
    return nullptr;
}

// Ignores scale; canvas_rect() adds it. A canvas's own object always fills the canvas, whatever
// its anchors say.
rect ui_rect::layout_rect() const {
    if (canvas* c = owner().get_component<canvas>()) {
        const vec2 s = c->size();
        return {0, 0, s.x, s.y};
    }
    rect parent{0, 0, 0, 0};
    if (game_object* p = owner().parent()) {
        // Only the direct parent counts: if it has no ui_rect, the anchors collapse to the canvas
        // origin.
        if (auto* pr = p->get_component<ui_rect>()) parent = pr->layout_rect();
    }
    const vec2 amin{parent.x + def_.anchor_min.x * parent.w, parent.y + def_.anchor_min.y * parent.h};
    const vec2 amax{parent.x + def_.anchor_max.x * parent.w, parent.y + def_.anchor_max.y * parent.h};
    // The size is added to the anchor span, so a negative one makes a margin. Parent width 800,
    // anchors 0 to 1, size -20, pivot 0.5, position 0: width 780, pivot at 400, left edge at 10.
    const vec2 size{amax.x - amin.x + def_.size.x, amax.y - amin.y + def_.size.y};
    const vec2 anchor_ref{amin.x + (amax.x - amin.x) * def_.pivot.x, amin.y + (amax.y - amin.y) * def_.pivot.y};
    const vec2 pivot = anchor_ref + def_.position;
    return {pivot.x - size.x * def_.pivot.x, pivot.y - size.y * def_.pivot.y, size.x, size.y};
}

vec2 ui_rect::pivot_point() const {
    const rect r = layout_rect();
    return {r.x + r.w * def_.pivot.x, r.y + r.h * def_.pivot.y};
}

vec2 ui_rect::ui_scale() const {
    vec2 s{1, 1};
    for (const game_object* o = &owner(); o; o = o->parent()) {
        // Stops before the canvas object's own scale is taken in; canvas_rect() stops at the same
        // place, and the two must agree.
        if (o->get_component<canvas>()) break;
        s = {s.x * o->local_scale().x, s.y * o->local_scale().y};
    }
    return s;
}

rect ui_rect::canvas_rect() const {
    // Scale applies about each ancestor's pivot; composing about this pivot is
    // exact for the usual case (scale tweens on a popup and its children).
    const rect r = layout_rect();
    const vec2 s = ui_scale();
    vec2 pivot = pivot_point();
    // Ancestors' scale moves this pivot towards theirs.
    for (const game_object* o = owner().parent(); o; o = o->parent()) {
        if (o->get_component<canvas>()) break;
        const vec2 ls = o->local_scale();
        if (ls.x == 1.0f && ls.y == 1.0f) continue;
        if (auto* pr = o->get_component<ui_rect>()) {
            const vec2 pp = pr->pivot_point();
            // Pivots here are unscaled layout points, so the walk must go from the nearest
            // ancestor outwards. A pivot at 140 under a parent pivot at 100 with scale 0.5 moves
            // to 120.
            pivot = {pp.x + (pivot.x - pp.x) * ls.x, pp.y + (pivot.y - pp.y) * ls.y};
        }
    }
    const float w = r.w * s.x, h = r.h * s.y;
    return {pivot.x - w * def_.pivot.x, pivot.y - h * def_.pivot.y, w, h};
}

rect ui_rect::screen_rect() const {
    const canvas* c = owner_canvas();
    const rect r = canvas_rect();
    // Without a canvas there is no scale or flip to apply, so the canvas rectangle is returned as
    // it is.
    if (!c) return r;
    const float k = c->scale_factor();
    const float screen_h = owner().eng().main_camera().screen_h;
    // Negative sizes (a mirrored scale) still give a well-formed rectangle.
    float x0 = r.x * k, x1 = (r.x + r.w) * k;
    // The flip swaps the edges: the canvas top becomes the smaller screen y. Screen height 600,
    // factor 1, y 100 and height 50 give 450 to 500.
    float y0 = screen_h - (r.y + r.h) * k, y1 = screen_h - r.y * k;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

rect ui_rect::visible_area() const {
    // With no clipping ancestor these bounds stand, in effect unlimited. The walk starts at the
    // parent, so a clipping rectangle does not cut itself.
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
    for (const game_object* o = owner().parent(); o; o = o->parent()) {
        const ui_rect* r = o->get_component<ui_rect>();
        if (!r || !r->clips_children()) continue;
        const rect c = r->screen_rect();
        x0 = std::max(x0, c.x);
        y0 = std::max(y0, c.y);
        x1 = std::min(x1, c.x + c.w);
        y1 = std::min(y1, c.y + c.h);
    }
    // Clips that do not overlap would give a negative size; zero makes the area empty.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool ui_rect::contains_screen_point(vec2 p) const { return screen_rect().contains(p) && visible_area().contains(p); }

vec2 ui_rect::screen_to_local(vec2 p) const {
    const canvas* c = owner_canvas();
    const vec2 cp = c ? c->screen_to_canvas(p) : p;
    const rect r = canvas_rect();
    const vec2 s = ui_scale();
    // Undoes the last step of canvas_rect() to get the scaled pivot back, which becomes the local
    // origin.
    const vec2 pivot{r.x + r.w * def_.pivot.x, r.y + r.h * def_.pivot.y};
    // An axis scaled to zero has no inverse, so it reports 0 instead of dividing.
    return {s.x != 0 ? (cp.x - pivot.x) / s.x : 0.0f, s.y != 0 ? (cp.y - pivot.y) / s.y : 0.0f};
}

// ---------------------------------------------------------------------------
// graphics
// ---------------------------------------------------------------------------

ui_image::ui_image(ui_image_def def)
    : fill(def.fill), fill_amount(def.fill_amount), fill_from_end(def.fill_from_end), greyed(def.greyed),
      preserve_aspect(def.preserve_aspect), picture_(std::move(def.picture)) {
    raycast_target = def.raycast_target;
    tint = def.tint;
}

ui_text::ui_text(ui_text_def def)
    : size(def.size), align(def.align), wrap(def.wrap), outline(def.outline), outline_color(def.outline_color),
      shadow(def.shadow), shadow_color(def.shadow_color), text_(std::move(def.text)), font_(std::move(def.font)) {
    raycast_target = def.raycast_target;
    tint = def.tint;
}

ui_text::~ui_text() {
    // The hook is null when no renderer lives, and then there are no cached textures to free.
    if (g_ui_text_release) g_ui_text_release(*this);
}

// ---------------------------------------------------------------------------
// ui_system
// ---------------------------------------------------------------------------

ui_system& ui_system::install(engine& e) {
    // Installing twice returns the existing system, so a press in progress is kept.
    if (ui_system* s = find(e)) return *s;
    auto& s = e.add_system(std::make_unique<ui_system>());
    s.engine_ = &e;
    return s;
}

ui_system* ui_system::find(engine& e) { return e.find_system<ui_system>(); }

ui_system::~ui_system() = default;

ui_graphic* ui_system::raycast(vec2 screen) const {
    ui_graphic* hit = nullptr;
    for (canvas* c : canvas::sorted()) {
        if (!c->owner().active_in_hierarchy()) continue;
        // Later in draw order is on top: keep the last hit.
        for_each_in_draw_order(c->owner(), [&](game_object& o) {
            for (auto& comp : o.components()) {
                auto* g = dynamic_cast<ui_graphic*>(comp.get());
                if (!g || !g->raycast_target || !g->visible) continue;
                auto* r = o.get_component<ui_rect>();
                // A graphic without a ui_rect has no area and can never be hit.
                if (r && r->contains_screen_point(screen)) hit = g;
            }
        });
    }
    return hit;
}

ui_interactive* ui_system::control_at(vec2 screen) const {
    ui_graphic* g = raycast(screen);
    if (!g) return nullptr;
    // Climbs from the topmost graphic only, so a label on a button finds the button, while a
    // graphic with no control above it in the hierarchy blocks whatever lies beneath.
    for (game_object* o = &g->owner(); o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* i = dynamic_cast<ui_interactive*>(comp.get())) return i;
    return nullptr;
}

// Forgets the press without a release call, since its control may go with the scene.
void ui_system::on_scene_unloading(engine&) {
    pressed_ = nullptr;
    pressed_object_id_ = 0;
}

void ui_system::early_update(engine& e) {
    const input_state& in = e.input();
    // The pressed control may have been destroyed or hidden since the press.
    if (pressed_) {
        // Looks the object up by id because the pointer itself may already dangle and must not be
        // followed.
        const game_object* o = e.find_by_id(pressed_object_id_);
        if (!o || !o->active_in_hierarchy()) {
            pressed_ = nullptr;
            pressed_object_id_ = 0;
        }
    }
    if (in.pointer_began()) {
        // True for a hit on any raycast target, even one that leads to no control or to a disabled
        // one.
        press_on_ui_ = raycast(in.pointer_position()) != nullptr;
        ui_interactive* target = control_at(in.pointer_position());
        pressed_ = target && target->interactable() ? target : nullptr;
        pressed_object_id_ = 0;
        if (pressed_) {
            if (auto* c = dynamic_cast<component*>(pressed_))
                pressed_object_id_ = c->owner().id();
            else
                pressed_ = nullptr;  // a control is always a component; nothing to track otherwise
        }
        if (pressed_) pressed_->on_ui_press(in.pointer_position());
    } else if (in.pointer_held() && pressed_) {
        // Being the else branch, this sends no drag in the frame of the press.
        pressed_->on_ui_drag(in.pointer_position());
    }
    // A tap that begins and ends in one frame leaves the flag as the press set it.
    if (in.pointer_ended() && !in.pointer_began()) press_on_ui_ = false;
    if (in.pointer_ended() && pressed_) {
        // The press is cleared before the callback, so code run by the release finds nothing still
        // pressed.
        ui_interactive* p = pressed_;
        pressed_ = nullptr;
        pressed_object_id_ = 0;
        // Inside means the pointer would still pick this same control; another one covering it
        // counts as outside.
        const bool inside = control_at(in.pointer_position()) == p;
        p->on_ui_release(in.pointer_position(), inside);
    }
}

}  // namespace pb
