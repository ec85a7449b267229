#pragma once
// Screen-space UI: canvases scaled from a reference resolution to the window,
// anchored rectangles with a pivot, images and texts, and the event system
// that sends each press to the top-most interactive control.
//
// Canvas units: the reference resolution (1280 x 720) scaled evenly to fit
// inside the window, so the canvas is at least the reference in both
// directions and the window's extra width or height adds to it; y points up,
// origin at the canvas's lower-left corner, as on screen spaces of the big
// engines. Screen pixels have y down.
#include <string>
#include <vector>

#include "platform/base/color.h"
#include "platform/base/math.h"
#include "platform/base/steady_size.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace pb {

class ui_rect;

struct canvas_def {
    int sort_order = 0;            // higher canvases draw on top and get touches first
    vec2 reference{1280.0f, 720.0f};
};

// The root of a UI tree. Its object's ui_rect (added automatically) spans the screen.
class canvas : public component {
public:
    explicit canvas(canvas_def def = {});
    ~canvas() override;
    int sort_order() const { return def_.sort_order; }
    void set_sort_order(int o) { def_.sort_order = o; }
    vec2 reference() const { return def_.reference; }
    // Canvas units -> screen pixels.
    float scale_factor() const;
    vec2 size() const;  // in canvas units
    vec2 canvas_to_screen(vec2 c) const;
    vec2 screen_to_canvas(vec2 s) const;
    // Canvases in draw order (sort order, then creation).
    static const std::vector<canvas*>& sorted();
    static const std::vector<canvas*>& all();

protected:
    void on_attached() override;
    void on_detached() override;

private:
    canvas_def def_;
};

struct ui_rect_def {
    vec2 anchor_min{0.5f, 0.5f};   // fractions of the parent rectangle
    vec2 anchor_max{0.5f, 0.5f};
    vec2 pivot{0.5f, 0.5f};
    vec2 position{};               // pivot's offset from the anchor point, canvas units
    vec2 size{100.0f, 100.0f};     // added to the anchors' span (the full size when the anchors meet)
    bool clip_children = false;    // descendants are drawn and touched only inside this rectangle
};

class ui_rect : public component {
public:
    explicit ui_rect(ui_rect_def def = {});
    ui_rect_def& def() { return def_; }
    const ui_rect_def& def() const { return def_; }
    vec2 anchored_position() const { return def_.position; }
    void set_anchored_position(vec2 p) { def_.position = p; }
    vec2 size_delta() const { return def_.size; }
    void set_size_delta(vec2 s) { def_.size = s; }

    // The owning canvas (nearest ancestor with one), or null.
    canvas* owner_canvas() const;
    // Rectangle in canvas units before the objects' scale is applied (x, y lower-left).
    rect layout_rect() const;
    // The pivot point in canvas units (scale does not move it).
    vec2 pivot_point() const;
    // Combined scale of this object and its ancestors up to the canvas.
    vec2 ui_scale() const;
    // Rectangle in canvas units with scale applied about the pivot.
    rect canvas_rect() const;
    // Corners in screen pixels (y down): x, y = top-left.
    rect screen_rect() const;
    bool contains_screen_point(vec2 screen) const;
    // A screen point in this rectangle's local space (pivot at the origin, canvas units, y up).
    vec2 screen_to_local(vec2 screen) const;
    bool clips_children() const { return def_.clip_children; }
    void set_clip_children(bool clip) { def_.clip_children = clip; }
    // The screen area this object may draw in: the intersection of every
    // clipping ancestor's rectangle (the whole screen when none clips).
    rect visible_area() const;

private:
    ui_rect_def def_;
};

// Something the UI draws: an image or a text. raycast_target decides whether
// it takes touches (and so blocks what is under it).
class ui_graphic : public component {
public:
    bool raycast_target = true;
    color tint = color::white();
    bool visible = true;
};

enum class fill_method : uint8_t { none, horizontal, vertical, radial360 };

struct ui_image_def {
    std::string picture{};        // resource path; empty draws a plain rectangle in `tint`
    color tint = color::white();
    fill_method fill = fill_method::none;
    float fill_amount = 1.0f;     // 0..1
    bool fill_from_end = false;   // horizontal: from the right; vertical: from the top; radial: clockwise
    bool greyed = false;          // the greyed-out material
    bool raycast_target = true;
    bool preserve_aspect = false;
};

class ui_image : public ui_graphic {
public:
    explicit ui_image(ui_image_def def = {});
    const std::string& picture() const { return picture_; }
    void set_picture(std::string path) {
        if (path != picture_) { picture_ = std::move(path); cache = {}; }
    }
    fill_method fill = fill_method::none;
    float fill_amount = 1.0f;
    bool fill_from_end = false;
    bool greyed = false;
    bool preserve_aspect = false;

    struct draw_cache_t {
        const void* texture = nullptr;
        int bucket = -1;
        bool greyed = false;
        vec2 natural_px{};
        steady_size steady;
    } cache;

private:
    std::string picture_;
};

enum class text_align : uint8_t { upper_left, upper_center, upper_right, middle_left, middle_center, middle_right, lower_left, lower_center, lower_right };

struct ui_text_def {
    std::string text{};
    std::string font = "font/NotoSansCJK-Bold";  // resource path of a .ttf / .otf / .ttc
    float size = 32.0f;                          // canvas units
    color tint = color::white();
    text_align align = text_align::middle_center;
    bool wrap = false;                           // wrap at the rectangle's width
    float outline = 0.0f;                        // outline thickness, canvas units (0: none)
    color outline_color = color::black();
    vec2 shadow{};                               // shadow offset, canvas units (zero: none)
    color shadow_color = color::rgb(0x000000, 0.5f);
    bool raycast_target = false;                 // texts let touches through by default
};

class ui_text : public ui_graphic {
public:
    explicit ui_text(ui_text_def def = {});
    const std::string& text() const { return text_; }
    void set_text(std::string t) {
        if (t != text_) { text_ = std::move(t); ++revision; }
    }
    const std::string& font() const { return font_; }
    void set_font(std::string f) {
        if (f != font_) { font_ = std::move(f); ++revision; }
    }
    float size = 32.0f;
    text_align align = text_align::middle_center;
    bool wrap = false;
    float outline = 0.0f;
    color outline_color = color::black();
    vec2 shadow{};
    color shadow_color = color::rgb(0x000000, 0.5f);
    uint32_t revision = 1;  // bumped when the text or font changes

    // Renderer-side cache: rendered once per (revision, pixel size, wrap width).
    struct draw_cache_t {
        void* fill = nullptr;
        void* outline = nullptr;
        int w = 0, h = 0, outline_px = 0;
        uint32_t revision = 0;
        int px = 0, wrap_px = 0;
        float outline_size = 0.0f;
    } cache;
    ~ui_text() override;

private:
    std::string text_;
    std::string font_;
};

// Controls that take touches implement this; a press goes to the nearest one
// at or above the top-most raycast target under the pointer.
class ui_interactive {
public:
    virtual ~ui_interactive() = default;
    virtual bool interactable() const { return true; }
    virtual void on_ui_press(vec2 /*screen*/) {}
    virtual void on_ui_drag(vec2 /*screen*/) {}
    // `inside`: released over the control that was pressed.
    virtual void on_ui_release(vec2 /*screen*/, bool /*inside*/) {}
};

// Routes the primary pointer to UI controls. One per engine; created by ui_system::install.
class ui_system : public engine_system {
public:
    static ui_system& install(engine& e);  // idempotent
    static ui_system* find(engine& e);
    ~ui_system() override;

    void early_update(engine& e) override;
    void on_scene_unloading(engine& e) override;
    // Top-most raycast target under a screen point, or null.
    ui_graphic* raycast(vec2 screen) const;
    // The control a press at this point would reach (null: none, the touch goes to the world).
    ui_interactive* control_at(vec2 screen) const;
    // True while the current press began on the UI: any graphic that takes
    // touches, a control or not, interactable or not (the world should ignore it).
    bool pointer_over_ui() const { return press_on_ui_; }

private:
    bool press_on_ui_ = false;
    // The control held down and its object's id: the object may be freed
    // (a scene load, a destroy) while the pointer is still down, so it is
    // looked up by id before the control is touched again.
    ui_interactive* pressed_ = nullptr;
    uint64_t pressed_object_id_ = 0;
    engine* engine_ = nullptr;
};

// Walks a canvas's tree in draw order (parents before children, children in order).
template <class F>
void for_each_in_draw_order(game_object& root, F&& f) {
    if (!root.active_in_hierarchy()) return;
    f(root);
    for (game_object* c : root.children()) for_each_in_draw_order(*c, f);
}

}  // namespace pb
