/*
 * Turns presses, drags and releases into clicks, toggle switches, slider values and scrolling, and
 * builds the object trees in which these controls look up their parts by child name. A button
 * inside a scroll view owns the press at first; once the pointer travels far enough, it hands the
 * gesture over through begin_drag(), drag_to() and end_drag(). Sliders and toggles update their
 * visuals before they notify. Scroll positions written here go through clamped(), so dragging,
 * coasting and resizing obey the same limits. Button animation and coasting run on unscaled time,
 * so a paused game does not stop them.
 */
#include "platform/ui/ui_widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/tween.h"

namespace pb {

namespace {

// ---------------------------------------------------------------------------
// Tuning
// ---------------------------------------------------------------------------

constexpr float k_press_in_seconds = 0.06f;   // button shrinking to its pressed scale, real time
constexpr float k_release_seconds = 0.15f;    // button springing back, real time
// Multiplied by the canvas scale before it is compared with a distance in screen pixels: at a
// scale of 1.5 the pointer has to travel more than 15 pixels.
constexpr float k_drag_threshold = 10.0f;     // canvas units a press inside a scroll view may move before it scrolls
constexpr float k_velocity_smoothing = 10.0f; // per second: how fast the drag speed estimate follows the pointer
// The decay only ever multiplies the speed, so without this floor it would creep on in invisible
// steps instead of reaching the exact zero that lets update() return early.
constexpr float k_min_coast_speed = 1.0f;     // canvas units per second below which coasting stops

// ---------------------------------------------------------------------------
// Internal
// ---------------------------------------------------------------------------

float& axis_of(vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float axis_of(const vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float rect_min(const rect& r, int axis) { return axis == 0 ? r.x : r.y; }
float rect_size(const rect& r, int axis) { return axis == 0 ? r.w : r.h; }

ui_rect* rect_of(game_object* o) { return o ? o->get_component<ui_rect>() : nullptr; }

float canvas_scale_of(const game_object& o) {
    const ui_rect* r = o.get_component<ui_rect>();
    const canvas* c = r ? r->owner_canvas() : nullptr;
    return c ? c->scale_factor() : 1.0f;
}

bool is_self_or_ancestor(const game_object* candidate, const game_object& obj) {
    for (const game_object* o = &obj; o; o = o->parent())
        if (o == candidate) return true;
    return false;
}

game_object& create_child(game_object& parent, std::string name, ui_rect_def rect) {
    game_object& o = parent.eng().create_object(std::move(name), &parent);
    o.add_component<ui_rect>(rect);
    return o;
}

// A size of zero adds nothing to the anchors' span, so the child covers exactly its parent's
// rectangle.
constexpr ui_rect_def k_stretch{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}};

}  // namespace

// ---------------------------------------------------------------------------
// ui_button
// ---------------------------------------------------------------------------

ui_button::ui_button(ui_button_def def) : def_(def), interactable_(def.interactable) {
    // A zero scale would collapse the pressed button and a negative one would mirror it, so both
    // get the default, as non-finite values do.
    if (!std::isfinite(def_.pressed_scale) || def_.pressed_scale <= 0.0f) def_.pressed_scale = ui_button_def{}.pressed_scale;
}

bool ui_button::interactable() const { return interactable_ && is_active_and_enabled(); }

void ui_button::set_interactable(bool on) {
    interactable_ = on;
    apply_tint();
}

void ui_button::apply_tint() {
    if (!def_.tint_when_disabled) return;
    ui_graphic* g = owner().get_component<ui_graphic>();
    if (!g) return;
    // tinted_ lets the multiplication happen once, however often awake(), start() and
    // set_interactable() call this. A channel of 0.8 with a disabled tint of 0.5 becomes 0.4; a
    // second pass would make it 0.2 and save 0.4 as the original.
    if (!interactable_ && !tinted_) {
        saved_tint_ = g->tint;
        const color d = def_.disabled_tint;
        g->tint = {saved_tint_.r * d.r, saved_tint_.g * d.g, saved_tint_.b * d.b, saved_tint_.a * d.a};
        tinted_ = true;
    } else if (interactable_ && tinted_) {
        // Restores the colour saved at the moment of disabling, so a tint assigned to the graphic
        // in between is overwritten.
        g->tint = saved_tint_;
        tinted_ = false;
    }
}

// Both: the graphic may be added before the button (the builders) or after it.
void ui_button::awake() { apply_tint(); }
void ui_button::start() { apply_tint(); }

// Tests against the unshrunken button by putting the rest scale back for the length of the query.
// A centred button 100 units wide at factor 0.9 reaches only 45 units from its middle, so a point
// at 48 would miss it although it lies on the button the user sees at rest. The current scale must
// be restored before returning, or the running animation would visibly jump.
bool ui_button::contains_at_rest(vec2 screen) const {
    const ui_rect* r = owner().get_component<ui_rect>();
    if (!r) return false;
    if (!animating_ && factor_ == 1.0f) return r->contains_screen_point(screen);
    const vec2 now = owner().local_scale();
    owner().set_local_scale(rest_scale_);
    const bool inside = r->contains_screen_point(screen);
    owner().set_local_scale(now);
    return inside;
}

void ui_button::animate_to(float factor, float seconds, bool spring) {
    if (!def_.press_animation) return;
    // The rest scale is recorded only while the button is truly at rest. Taken in mid-animation,
    // it would be the shrunken scale, and repeated presses would make the button smaller and
    // smaller.
    if (!animating_ && factor_ == 1.0f) rest_scale_ = owner().local_scale();
    // Starting from the current factor lets a press and a release interrupt each other without a
    // jump.
    anim_from_ = factor_;
    anim_to_ = factor;
    anim_t_ = 0.0f;
    anim_duration_ = seconds;
    anim_spring_ = spring;
    animating_ = true;
}

void ui_button::play_press_animation() {
    if (!def_.press_animation) return;
    // Recorded here as well, because factor_ changes on the next line and animate_to() would then
    // no longer see a button at rest.
    if (!animating_ && factor_ == 1.0f) rest_scale_ = owner().local_scale();
    factor_ = def_.pressed_scale;
    owner().set_local_scale(rest_scale_ * factor_);
    animate_to(1.0f, k_release_seconds, true);
}

void ui_button::on_ui_press(vec2 screen) {
    held_ = true;
    held_inside_ = true;
    press_point_ = screen;
    forwarding_ = false;
    // The scroll view is chosen once per press. One that is not interactable is dropped, and the
    // gesture then stays an ordinary button press however far it moves.
    forward_to_ = find_scroll_view_above(owner());
    if (forward_to_ && !forward_to_->interactable()) forward_to_ = nullptr;
    animate_to(def_.pressed_scale, k_press_in_seconds, false);
}

void ui_button::on_ui_drag(vec2 screen) {
    // After the handover every move goes to the scroll view until the release, so coming back to
    // the button cannot turn the gesture into a click again.
    if (forwarding_) {
        forward_to_->drag_to(screen);
        return;
    }
    // In a list, a press that travels is a scroll, not a click.
    if (forward_to_ && distance(screen, press_point_) > k_drag_threshold * canvas_scale_of(owner())) {
        forwarding_ = true;
        held_inside_ = false;
        animate_to(1.0f, k_release_seconds, true);
        // Starting at the press point makes the content catch up with the distance already
        // travelled, so it stays under the pointer. begin_drag() has to come first, since
        // drag_to() ignores moves outside a drag.
        forward_to_->begin_drag(press_point_);
        forward_to_->drag_to(screen);
        return;
    }
    // Shows whether a release here would click.
    const bool inside = contains_at_rest(screen);
    // Reacts only when the pointer crosses the edge; restarting the animation on every move would
    // hold it at its beginning.
    if (inside != held_inside_) {
        held_inside_ = inside;
        animate_to(inside ? def_.pressed_scale : 1.0f, inside ? k_press_in_seconds : k_release_seconds, !inside);
    }
}

void ui_button::on_ui_release(vec2 screen, bool inside) {
    // The gesture is copied and cleared up front, so each of the returns below leaves the button
    // released, whether or not a click follows.
    const bool was_forwarding = forwarding_;
    ui_scroll_view* scroll = forward_to_;
    held_ = false;
    held_inside_ = false;
    forwarding_ = false;
    forward_to_ = nullptr;
    if (factor_ != 1.0f || animating_) animate_to(1.0f, k_release_seconds, true);
    if (was_forwarding) {
        scroll->drag_to(screen);
        scroll->end_drag();
        return;
    }
    if (!interactable()) return;
    if (!inside) {
        // The press animation shrinks the button, so a release near its edge
        // misses the shrunken rectangle; it still counts when nothing else
        // (another control drawn over it) is there.
        const ui_system* ui = ui_system::find(eng());
        const ui_interactive* top = ui ? ui->control_at(screen) : nullptr;
        const auto* top_component = dynamic_cast<const component*>(top);
        // The topmost control may be this button or one on an ancestor, such as the scroll view
        // around it, and neither blocks the click. A control elsewhere in the tree does.
        const bool nothing_else = !top || (top_component && is_self_or_ancestor(&top_component->owner(), owner()));
        inside = nothing_else && contains_at_rest(screen);
    }
    if (inside && on_click) on_click(*this);
}

void ui_button::update() {
    if (!animating_) return;
    const float dt = eng().time().unscaled_delta;
    // A duration of zero or less jumps straight to the end instead of dividing by it.
    anim_t_ = anim_duration_ > 0.0f ? anim_t_ + dt / anim_duration_ : 1.0f;
    if (anim_t_ >= 1.0f) {
        animating_ = false;
        // Assigns the target itself rather than a curve result, because the other methods detect a
        // button at rest by comparing factor_ with exactly 1.
        factor_ = anim_to_;
    } else {
        const tween_curve curve{anim_spring_ ? tween_ease::ease_out_back : tween_ease::ease_out, {}};
        factor_ = anim_from_ + (anim_to_ - anim_from_) * curve.evaluate(anim_t_);
    }
    owner().set_local_scale(rest_scale_ * factor_);
}

void ui_button::on_disable() {
    // Hidden mid-press: no release will come, so put everything back now.
    if (forwarding_ && forward_to_) forward_to_->end_drag();
    held_ = held_inside_ = forwarding_ = false;
    forward_to_ = nullptr;
    // rest_scale_ is recorded by the animations alone, so it is written back only when one has
    // changed the scale; otherwise it could be out of date.
    if (animating_ || factor_ != 1.0f) owner().set_local_scale(rest_scale_);
    animating_ = false;
    factor_ = 1.0f;
}

// ---------------------------------------------------------------------------
// ui_toggle
// ---------------------------------------------------------------------------

game_object* ui_toggle::background() const { return owner().find_child("Background"); }

game_object* ui_toggle::checkmark() const {
    // The nested path is the layout create_toggle() builds; a Checkmark directly under the toggle
    // is accepted as well.
    if (game_object* c = owner().find_child("Background/Checkmark")) return c;
    return owner().find_child("Checkmark");
}

game_object* ui_toggle::checkpic() const {
    game_object* c = checkmark();
    return c ? c->find_child("checkpic") : nullptr;
}

void ui_toggle::show_checkmark() {
    // The Checkmark's own graphics only: its children (the checkpic) are the screen's to show.
    game_object* c = checkmark();
    if (!c) return;
    for (auto& comp : c->components())
        if (auto* g = dynamic_cast<ui_graphic*>(comp.get())) g->visible = is_on_;
}

void ui_toggle::set_is_on(bool on, bool notify) {
    // Setting the current state neither redraws nor notifies, so a handler can assign the same
    // value again without calling itself forever.
    if (on == is_on_) return;
    is_on_ = on;
    show_checkmark();
    if (notify && on_value_changed) on_value_changed(*this);
}

void ui_toggle::on_ui_release(vec2, bool inside) {
    if (inside && interactable()) set_is_on(!is_on_, true);
}

void ui_toggle::start() { show_checkmark(); }

// ---------------------------------------------------------------------------
// ui_slider
// ---------------------------------------------------------------------------

ui_slider::ui_slider(ui_slider_def def)
    : min_(std::min(def.min_value, def.max_value)), max_(std::max(def.min_value, def.max_value)),
      value_(std::isfinite(def.value) ? std::clamp(def.value, min_, max_) : min_), direction_(def.direction),
      interactable_(def.interactable) {}

// An empty range, where both ends are equal, gives 0 instead of dividing by zero. In a range of 20
// to 60, a value of 30 gives 0.25.
float ui_slider::normalized_value() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void ui_slider::set_value(float v, bool notify) {
    if (!std::isfinite(v)) return;
    v = std::clamp(v, min_, max_);
    // Compared after clamping: on a 0 to 10 slider already at 10, setting 15 notifies nobody. The
    // layout is refreshed either way.
    const bool changed = v != value_;
    value_ = v;
    refresh_layout();
    if (changed && notify && on_value_changed) on_value_changed(*this);
}

void ui_slider::set_normalized_value(float t, bool notify) {
    if (!std::isfinite(t)) return;
    set_value(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f), notify);
}

// Accepts the ends in either order and ignores the call if one is not finite. It notifies only
// when the value had to move: 8 in a range cut down to 0..5 becomes 5. The layout is refreshed
// even if the value stays, because its place along the track may have changed.
void ui_slider::set_range(float min_value, float max_value, bool notify) {
    if (!std::isfinite(min_value) || !std::isfinite(max_value)) return;
    min_ = std::min(min_value, max_value);
    max_ = std::max(min_value, max_value);
    const float old = value_;
    value_ = std::clamp(old, min_, max_);
    refresh_layout();
    if (value_ != old && notify && on_value_changed) on_value_changed(*this);
}

game_object* ui_slider::fill() const {
    if (game_object* f = owner().find_child("Fill Area/Fill")) return f;
    return owner().find_child("Fill");
}

game_object* ui_slider::handle() const {
    if (game_object* h = owner().find_child("Handle Slide Area/Handle")) return h;
    return owner().find_child("Handle");
}

void ui_slider::refresh_layout() {
    const int axis = vertical() ? 1 : 0;
    const float n = normalized_value();
    // Reversing mirrors the point: a normalized value of 0.25 puts the handle at 0.75 and
    // stretches a plain fill from 0.75 to 1.
    const float at = reversed() ? 1.0f - n : n;  // the value's point along the track
    if (game_object* f = fill()) {
        auto* img = f->get_component<ui_image>();
        if (img && img->fill != fill_method::none) {
            // A filled picture is cropped, not stretched (a bar's rounded ends stay round).
            img->fill_amount = n;
            img->fill_from_end = reversed();
        } else if (ui_rect* r = f->get_component<ui_rect>()) {
            axis_of(r->def().anchor_min, axis) = reversed() ? at : 0.0f;
            axis_of(r->def().anchor_max, axis) = reversed() ? 1.0f : at;
        }
    }
    if (ui_rect* h = rect_of(handle())) {
        // Both anchors meet at the value's point, so the handle moves along the track without
        // being stretched; the other axis is left as it was set up.
        axis_of(h->def().anchor_min, axis) = at;
        axis_of(h->def().anchor_max, axis) = at;
    }
}

void ui_slider::set_from_screen(vec2 screen) {
    const ui_rect* r = owner().get_component<ui_rect>();
    if (!r) return;
    const int axis = vertical() ? 1 : 0;
    const float extent = rect_size(r->layout_rect(), axis);
    // Written as a negation so that a NaN extent is rejected along with zero and negative ones.
    if (!(extent > 0.0f)) return;
    const vec2 local = r->screen_to_local(screen);  // from the pivot, unscaled canvas units
    // Adding the pivot's share turns an offset from the pivot into one from the near edge. On a
    // 200 unit track with a pivot of 0.5, a touch 50 units past the pivot gives (50 + 100) / 200 =
    // 0.75. Touches beyond the ends are clamped by set_normalized_value().
    float t = (axis_of(local, axis) + extent * axis_of(r->def().pivot, axis)) / extent;
    if (reversed()) t = 1.0f - t;
    set_normalized_value(t, true);
}

void ui_slider::on_ui_press(vec2 screen) { set_from_screen(screen); }
void ui_slider::on_ui_drag(vec2 screen) { set_from_screen(screen); }
// Where the pointer is released does not matter: a slide that ends off the control still sets the
// value.
void ui_slider::on_ui_release(vec2 screen, bool) { set_from_screen(screen); }
void ui_slider::start() { refresh_layout(); }

// ---------------------------------------------------------------------------
// ui_scroll_view
// ---------------------------------------------------------------------------

ui_rect* ui_scroll_view::viewport() const {
    if (ui_rect* v = rect_of(owner().find_child("Viewport"))) return v;
    // Without a Viewport child the view's own rectangle serves as the window onto the content,
    // which is how create_scroll_view() sets it up.
    return owner().get_component<ui_rect>();
}

ui_rect* ui_scroll_view::content() const {
    if (ui_rect* c = rect_of(owner().find_child("Viewport/Content"))) return c;
    return rect_of(owner().find_child("Content"));
}

void ui_scroll_view::set_content_extent(int axis, float extent) {
    ui_rect* c = content();
    if (!c || !std::isfinite(extent)) return;
    // The size is added to the anchors' span: take the span off.
    float span = 0.0f;
    if (game_object* p = c->owner().parent())
        if (const ui_rect* pr = p->get_component<ui_rect>())
            span = (axis_of(c->def().anchor_max, axis) - axis_of(c->def().anchor_min, axis)) * rect_size(pr->layout_rect(), axis);
    // With anchors at 0 and 1 in a parent 300 wide, an extent of 500 stores a size of 200. A
    // negative extent counts as zero.
    axis_of(c->def().size, axis) = std::max(0.0f, extent) - span;
    // Shorter content may leave the old position out of range, so it is clamped again at once.
    c->set_anchored_position(clamped(c->anchored_position()));
}

void ui_scroll_view::set_content_height(float height) { set_content_extent(1, height); }
void ui_scroll_view::set_content_width(float width) { set_content_extent(0, width); }

// Returns the allowed position nearest to pos, without moving anything. It works out where the
// content's rectangle would lie at pos, then shifts each scrollable axis by the least amount that
// keeps the viewport covered. An axis that does not scroll keeps the value passed in, and a
// non-finite pos yields the current position.
vec2 ui_scroll_view::clamped(vec2 pos) const {
    const ui_rect* c = content();
    const ui_rect* v = viewport();
    if (!c || !v || !is_finite(pos)) return c ? c->anchored_position() : pos;
    const rect cr = c->layout_rect(), vr = v->layout_rect();
    const vec2 cur = c->anchored_position();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? def_.horizontal : def_.vertical)) continue;
        // The content's rectangle moves one for one with its anchored position.
        const float cmin = rect_min(cr, axis) + axis_of(pos, axis) - axis_of(cur, axis);
        const float cs = rect_size(cr, axis), vmin = rect_min(vr, axis), vs = rect_size(vr, axis);
        float shift;
        if (cs <= vs) {
            // Content that fits cannot scroll and is placed by its pivot: 100 units in a viewport
            // of 300 with a pivot of 1 begin 200 units from the near edge, flush with the far one.
            shift = vmin + (vs - cs) * axis_of(c->def().pivot, axis) - cmin;
        } else {
            const float lo = vmin + vs - (cmin + cs);  // far edges meet
            const float hi = vmin - cmin;              // near edges meet
            // For a viewport from 0 to 300 and content of 500 starting at 50, lo is -250 and hi is
            // -50, so the shift is -50 and the near edges meet. Starting at -100 the limits are
            // -100 and 100, and nothing moves. The content being larger than the viewport keeps lo
            // below hi.
            shift = std::clamp(0.0f, lo, hi);
        }
        axis_of(pos, axis) += shift;
    }
    return pos;
}

void ui_scroll_view::scroll_range(vec2& lo, vec2& hi) const {
    const ui_rect* c = content();
    lo = hi = c ? c->anchored_position() : vec2{};
    if (!c) return;
    constexpr float k_far = 1e7f;
    // Finds the limits by asking clamped() for positions far out in both directions, so the range
    // cannot disagree with the clamping. Content that fits gives the same position twice.
    const vec2 a = clamped(lo - vec2{k_far, k_far}), b = clamped(lo + vec2{k_far, k_far});
    if (def_.horizontal) { lo.x = std::min(a.x, b.x); hi.x = std::max(a.x, b.x); }
    if (def_.vertical) { lo.y = std::min(a.y, b.y); hi.y = std::max(a.y, b.y); }
}

vec2 ui_scroll_view::pointer_canvas(vec2 screen) const {
    const ui_rect* v = viewport();
    const canvas* cv = v ? v->owner_canvas() : nullptr;
    vec2 p = cv ? cv->screen_to_canvas(screen) : screen;
    // Moves are in the content parent's units: undo the scale of a popping panel.
    if (const ui_rect* c = content())
        if (game_object* parent = c->owner().parent())
            if (const ui_rect* pr = parent->get_component<ui_rect>()) {
                const vec2 s = pr->ui_scale();
                // In a panel at scale 0.5, a pointer move of 10 canvas units becomes 20 content
                // units. The division is not made about the panel's pivot, so only the difference
                // between two results is meaningful. A zero scale is skipped to avoid dividing by
                // it.
                if (s.x != 0.0f && s.y != 0.0f) p = {p.x / s.x, p.y / s.y};
            }
    return p;
}

void ui_scroll_view::begin_drag(vec2 screen) {
    ui_rect* c = content();
    if (!c) return;
    dragging_ = true;
    drag_start_pointer_ = pointer_canvas(screen);
    drag_start_content_ = c->anchored_position();
    last_content_ = drag_start_content_;
    velocity_ = {};
}

void ui_scroll_view::drag_to(vec2 screen) {
    ui_rect* c = content();
    if (!dragging_ || !c) return;
    vec2 delta = pointer_canvas(screen) - drag_start_pointer_;
    if (!def_.horizontal) delta.x = 0.0f;
    if (!def_.vertical) delta.y = 0.0f;
    // Measured from the start of the drag rather than added up move by move, so clamping at an end
    // builds up no error and the content stays tied to the pointer.
    const vec2 pos = clamped(drag_start_content_ + delta);
    c->set_anchored_position(pos);
    const float dt = eng().time().unscaled_delta;
    if (dt > 0.0f) {
        const vec2 frame_velocity = (pos - last_content_) / dt;
        // Blends the speed of single frames to smooth out jitter: a 0.02 s frame closes 0.2 of the
        // gap, so from rest a speed of 500 gives 100. The cap at 1 stops a long frame from
        // overshooting. Pulling against an end adds no speed, since pos is already clamped.
        velocity_ += (frame_velocity - velocity_) * std::min(1.0f, dt * k_velocity_smoothing);
    }
    last_content_ = pos;
}

void ui_scroll_view::end_drag() {
    dragging_ = false;
    // With inertia the estimated speed is kept, and update() coasts on it from the next step.
    if (!def_.inertia) velocity_ = {};
}

void ui_scroll_view::update() {
    ui_rect* c = content();
    if (dragging_ || !c || velocity_ == vec2{}) return;
    const float dt = eng().time().unscaled_delta;
    if (!(dt > 0.0f)) return;
    const vec2 wanted = c->anchored_position() + velocity_ * dt;
    const vec2 pos = clamped(wanted);
    // Coasting into an end stops there.
    if (pos.x != wanted.x) velocity_.x = 0.0f;
    if (pos.y != wanted.y) velocity_.y = 0.0f;
    // The rate is the share of speed left after one second, whatever the frame rate: at 0.25, half
    // a second leaves half the speed and a full second leaves a quarter.
    velocity_ *= std::pow(std::clamp(def_.deceleration_rate, 0.0f, 1.0f), dt);
    if (velocity_.length() < k_min_coast_speed) velocity_ = {};
    c->set_anchored_position(pos);
}

void ui_scroll_view::late_update() {
    // The content may have been resized or moved by the screen since: keep it in range.
    if (dragging_) return;
    if (ui_rect* c = content()) c->set_anchored_position(clamped(c->anchored_position()));
}

void ui_scroll_view::on_disable() {
    dragging_ = false;
    velocity_ = {};
}

// The search begins at the parent, so a scroll view on the object itself is not found; with nested
// views the nearest wins.
ui_scroll_view* find_scroll_view_above(const game_object& obj) {
    for (game_object* o = obj.parent(); o; o = o->parent())
        if (auto* s = o->get_component<ui_scroll_view>()) return s;
    return nullptr;
}

// ---------------------------------------------------------------------------
// builders
// ---------------------------------------------------------------------------

ui_button& create_button(game_object& parent, std::string name, ui_rect_def rect, button_parts parts, ui_button_def def) {
    game_object& o = create_child(parent, std::move(name), rect);
    o.add_component<ui_image>(ui_image_def{.picture = std::move(parts.picture), .tint = parts.tint});
    if (!parts.label.empty()) {
        game_object& label = create_child(o, "Text", k_stretch);
        parts.label_text.text = std::move(parts.label);
        label.add_component<ui_text>(std::move(parts.label_text));
    }
    return o.add_component<ui_button>(def);
}

ui_toggle& create_toggle(game_object& parent, std::string name, ui_rect_def rect, toggle_parts parts, ui_toggle_def def) {
    game_object& o = create_child(parent, std::move(name), rect);
    game_object& bg = create_child(o, "Background", {.anchor_min = {0, 0.5f}, .anchor_max = {0, 0.5f}, .pivot = {0, 0.5f}, .size = parts.box});
    bg.add_component<ui_image>(ui_image_def{.picture = std::move(parts.background), .tint = parts.background_tint});
    // The negative size insets the mark within its stretched anchors: a box of 40 gives -8, so the
    // mark is 32 wide with 4 free on each side.
    game_object& check = create_child(bg, "Checkmark", {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = parts.box * -0.2f});
    check.add_component<ui_image>(ui_image_def{.picture = std::move(parts.checkmark), .tint = parts.checkmark_tint});
    ui_toggle& t = o.add_component<ui_toggle>(def);
    // Set here directly, so the mark is already right before start() has run.
    check.get_component<ui_image>()->visible = t.is_on();
    return t;
}

ui_slider& create_slider(game_object& parent, std::string name, ui_rect_def rect, slider_parts parts, ui_slider_def def) {
    game_object& o = create_child(parent, std::move(name), rect);
    create_child(o, "Background", k_stretch)
        .add_component<ui_image>(ui_image_def{.picture = std::move(parts.background), .tint = parts.background_tint});
    game_object& area = create_child(o, "Fill Area", k_stretch);
    // The fill takes no touches, so they fall through to the background image and reach the slider
    // from there.
    create_child(area, "Fill", k_stretch)
        .add_component<ui_image>(ui_image_def{.picture = std::move(parts.fill), .tint = parts.fill_tint, .raycast_target = false});
    if (!parts.handle.empty()) {
        game_object& slide = create_child(o, "Handle Slide Area", k_stretch);
        const bool vertical = def.direction == slider_direction::bottom_to_top || def.direction == slider_direction::top_to_bottom;
        ui_rect_def h{.size = parts.handle_size};
        if (vertical) { h.anchor_min.x = 0.5f; h.anchor_max.x = 0.5f; }
        create_child(slide, "Handle", h).add_component<ui_image>(ui_image_def{.picture = std::move(parts.handle)});
    }
    ui_slider& s = o.add_component<ui_slider>(def);
    // Needs the parts built above, which it finds by name, and places them before the first frame
    // instead of waiting for start().
    s.refresh_layout();
    return s;
}

ui_scroll_view& create_scroll_view(game_object& parent, std::string name, ui_rect_def rect, vec2 content_size,
                                   ui_scroll_view_def def) {
    rect.clip_children = true;  // items scrolled out of the view are neither drawn nor touched
    game_object& o = create_child(parent, std::move(name), rect);
    // The invisible image gives the gaps between items something to touch, so a drag that begins
    // there still reaches the scroll view.
    o.add_component<ui_image>(ui_image_def{.picture = {}, .tint = color::clear()});
    ui_rect_def content{.anchor_min = {0, 1}, .anchor_max = {0, 1}, .pivot = {0, 1}, .size = content_size};
    // A view that does not scroll sideways stretches its content to its own width and ignores
    // content_size.x. The pivot at the top makes the content grow downwards when its height
    // changes.
    if (!def.horizontal) content = {.anchor_min = {0, 1}, .anchor_max = {1, 1}, .pivot = {0.5f, 1}, .size = {0, content_size.y}};
    create_child(o, "Content", content);
    return o.add_component<ui_scroll_view>(def);
}

}  // namespace pb
