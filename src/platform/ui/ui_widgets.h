#pragma once
// UI controls on top of ui.h: buttons, toggles, sliders and scroll views.
// Each is a behaviour on an object with a ui_rect; touches reach it through
// the ui_system (the top-most raycast target under the pointer, then the
// nearest control at or above it), so a control needs a raycast-target graphic
// on itself or a child: usually its own ui_image.
//
// Controls animate in unscaled time, so they keep working on the pause screen
// (time scale 0). Each has one callback; screens bind one hook for all their
// controls and branch on the object's name.
//
// Expected children (found by name when needed, so they may be added after the control):
//   toggle:      "Background" (the box), "Background/Checkmark" (shown when on; a
//                direct "Checkmark" child also serves), optionally
//                "Background/Checkmark/checkpic", which the screen shows and hides
//   slider:      "Fill Area/Fill" or "Fill", "Handle Slide Area/Handle" or "Handle"
//   scroll view: "Viewport/Content" or "Content"; the viewport is "Viewport" or the view itself
// The create_* functions below build these trees.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/color.h"
#include "platform/base/math.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace pb {

class ui_scroll_view;

// ---------------------------------------------------------------------------
// button
// ---------------------------------------------------------------------------

struct ui_button_def {
    bool interactable = true;
    bool press_animation = true;  // scale down while held, spring back on release
    float pressed_scale = 0.9f;   // fraction of the rest scale while held
    bool tint_when_disabled = true;
    color disabled_tint = {0.78f, 0.78f, 0.78f, 0.5f};  // multiplies the graphic's own tint
};

class ui_button : public behaviour, public ui_interactive {
public:
    explicit ui_button(ui_button_def def = {});

    // A non-interactable button still takes the touch (no control under it gets
    // it) but does nothing, and its graphic shows the disabled tint.
    bool interactable() const override;
    void set_interactable(bool on);

    // Called when a press that began on the button is released over it.
    std::function<void(ui_button&)> on_click;

    // The press animation sets the object's scale while it runs (relative to the
    // scale it had when it began); animate a button's scale otherwise on a parent.
    bool has_press_animation() const { return def_.press_animation; }
    // Plays the press animation once: from the pressed scale back to rest.
    void play_press_animation();
    // Held down right now (the press began here and has not ended).
    bool held() const { return held_; }

    void on_ui_press(vec2 screen) override;
    void on_ui_drag(vec2 screen) override;
    void on_ui_release(vec2 screen, bool inside) override;
    void awake() override;
    void start() override;
    void update() override;
    void on_disable() override;

private:
    // The button's screen rectangle at its rest scale (the press animation shrinks it).
    bool contains_at_rest(vec2 screen) const;
    void animate_to(float factor, float seconds, bool spring);
    void apply_tint();

    ui_button_def def_;
    bool interactable_;
    bool held_ = false;
    bool held_inside_ = false;
    vec2 press_point_{};
    ui_scroll_view* forward_to_ = nullptr;  // an enclosing scroll view that took over the drag
    bool forwarding_ = false;

    // press animation: factor of the rest scale, from anim_from_ to anim_to_
    bool animating_ = false;
    vec2 rest_scale_{1.0f, 1.0f};
    float factor_ = 1.0f;
    float anim_from_ = 1.0f, anim_to_ = 1.0f;
    float anim_t_ = 0.0f, anim_duration_ = 0.0f;
    bool anim_spring_ = false;  // overshoot on the way back to rest

    bool tinted_ = false;
    color saved_tint_ = color::white();
};

// ---------------------------------------------------------------------------
// toggle
// ---------------------------------------------------------------------------

struct ui_toggle_def {
    bool is_on = true;
    bool interactable = true;
};

class ui_toggle : public behaviour, public ui_interactive {
public:
    explicit ui_toggle(ui_toggle_def def = {}) : is_on_(def.is_on), interactable_(def.interactable) {}

    bool is_on() const { return is_on_; }
    // Changes the state and shows or hides the Checkmark. With `notify`, a real
    // change calls on_value_changed at once; setting the same state does nothing.
    void set_is_on(bool on, bool notify = true);

    bool interactable() const override { return interactable_ && is_active_and_enabled(); }
    void set_interactable(bool on) { interactable_ = on; }

    // Called with the toggle after its state changed.
    std::function<void(ui_toggle&)> on_value_changed;

    game_object* background() const;
    game_object* checkmark() const;
    game_object* checkpic() const;  // optional; null when absent

    void on_ui_release(vec2 screen, bool inside) override;
    void start() override;

private:
    void show_checkmark();

    bool is_on_;
    bool interactable_;
};

// ---------------------------------------------------------------------------
// slider
// ---------------------------------------------------------------------------

enum class slider_direction : uint8_t { left_to_right, right_to_left, bottom_to_top, top_to_bottom };

struct ui_slider_def {
    float min_value = 0.0f;
    float max_value = 1.0f;
    float value = 0.0f;
    slider_direction direction = slider_direction::left_to_right;
    bool interactable = true;  // false for bars the player only reads (hit points)
};

class ui_slider : public behaviour, public ui_interactive {
public:
    explicit ui_slider(ui_slider_def def = {});

    float value() const { return value_; }
    // Clamped to [min, max]; lays out the fill and the handle at once. With
    // `notify`, a real change calls on_value_changed.
    void set_value(float v, bool notify = true);
    float min_value() const { return min_; }
    float max_value() const { return max_; }
    // Sets the range (swapped when given backwards) and re-clamps the value.
    void set_range(float min_value, float max_value, bool notify = true);
    // The value as a fraction 0..1 of the range.
    float normalized_value() const;
    void set_normalized_value(float t, bool notify = true);

    slider_direction direction() const { return direction_; }
    bool interactable() const override { return interactable_ && is_active_and_enabled(); }
    void set_interactable(bool on) { interactable_ = on; }

    std::function<void(ui_slider&)> on_value_changed;

    game_object* fill() const;
    game_object* handle() const;
    // Places the fill and the handle for the current value (set_value does this).
    void refresh_layout();

    void on_ui_press(vec2 screen) override;
    void on_ui_drag(vec2 screen) override;
    void on_ui_release(vec2 screen, bool inside) override;
    void start() override;

private:
    bool vertical() const { return direction_ == slider_direction::bottom_to_top || direction_ == slider_direction::top_to_bottom; }
    bool reversed() const { return direction_ == slider_direction::right_to_left || direction_ == slider_direction::top_to_bottom; }
    void set_from_screen(vec2 screen);

    float min_, max_, value_;
    slider_direction direction_;
    bool interactable_;
};

// ---------------------------------------------------------------------------
// scroll view
// ---------------------------------------------------------------------------

struct ui_scroll_view_def {
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float deceleration_rate = 0.135f;  // fraction of the speed left after one second of coasting
};

// Drags its content inside the viewport, clamped so the content never leaves
// a gap at either end (content smaller than the viewport rests at the side its
// pivot names: pivot y 1 at the top). Moves the content's anchored position.
class ui_scroll_view : public behaviour, public ui_interactive {
public:
    explicit ui_scroll_view(ui_scroll_view_def def = {}) : def_(def) {}
    ui_scroll_view_def& def() { return def_; }

    ui_rect* viewport() const;
    ui_rect* content() const;
    // Content extent in canvas units on one axis (whatever its anchors), re-clamped at once.
    // Screens size their lists from item counts with these.
    void set_content_height(float height);
    void set_content_width(float width);
    // The anchored positions the content may take on each scrolling axis.
    void scroll_range(vec2& lo, vec2& hi) const;
    // Speed of the content, canvas units per second (coasting after a drag).
    vec2 velocity() const { return velocity_; }
    void stop_movement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    // Drag steps, also used by buttons inside the content that hand a drag over.
    void begin_drag(vec2 screen);
    void drag_to(vec2 screen);
    void end_drag();

    bool interactable() const override { return is_active_and_enabled(); }
    void on_ui_press(vec2 screen) override { begin_drag(screen); }
    void on_ui_drag(vec2 screen) override { drag_to(screen); }
    void on_ui_release(vec2 screen, bool) override {
        drag_to(screen);  // the release may carry the pointer's last move
        end_drag();
    }
    void update() override;
    void late_update() override;
    void on_disable() override;

private:
    void set_content_extent(int axis, float extent);
    vec2 clamped(vec2 position) const;
    vec2 pointer_canvas(vec2 screen) const;

    ui_scroll_view_def def_;
    bool dragging_ = false;
    vec2 drag_start_pointer_{};
    vec2 drag_start_content_{};
    vec2 last_content_{};
    vec2 velocity_{};
};

// The nearest scroll view above an object (not the object itself), or null.
ui_scroll_view* find_scroll_view_above(const game_object& obj);

// ---------------------------------------------------------------------------
// builders: standard control trees under `parent` (a canvas or a UI object)
// ---------------------------------------------------------------------------

struct button_parts {
    std::string picture{};  // empty: a plain rectangle in `tint`
    color tint = color::white();
    std::string label{};    // a text child "Text" when not empty
    ui_text_def label_text{};
};
ui_button& create_button(game_object& parent, std::string name, ui_rect_def rect, button_parts parts = {},
                         ui_button_def def = {});

struct toggle_parts {
    std::string background{};  // box picture; empty: a plain rectangle
    std::string checkmark{};   // tick picture; empty: a plain rectangle
    vec2 box{48.0f, 48.0f};  // canvas units, at the toggle's left
    color background_tint = color::white();
    color checkmark_tint = color::rgb(0x2a8c3c);
};
ui_toggle& create_toggle(game_object& parent, std::string name, ui_rect_def rect, toggle_parts parts = {},
                         ui_toggle_def def = {});

struct slider_parts {
    std::string background{};  // empty: a plain rectangle
    std::string fill{};        // empty: a plain rectangle
    std::string handle{};      // empty: no handle
    color background_tint = color::rgb(0x303040);
    color fill_tint = color::rgb(0xd03a3a);
    vec2 handle_size{32.0f, 32.0f};
};
ui_slider& create_slider(game_object& parent, std::string name, ui_rect_def rect, slider_parts parts = {},
                         ui_slider_def def = {});

// A viewport (the view's own rect, clipping its descendants, with a clear
// raycast-target image so drags on gaps between items scroll too) and a child "Content" at its top-left
// corner (pivot at the top, so anchored position (0, 0) shows the start of
// the list). A view that scrolls only vertically stretches the content to its
// own width and uses content_size.y alone.
ui_scroll_view& create_scroll_view(game_object& parent, std::string name, ui_rect_def rect, vec2 content_size,
                                   ui_scroll_view_def def = {});

}  // namespace pb
