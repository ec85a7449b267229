#pragma once
// World-space pictures. A sprite draws its picture centred on its object,
// rotated and scaled with it, sorted by layer, then order, then creation.
#include <string>
#include <vector>

#include "platform/base/color.h"
#include "platform/base/math.h"
#include "platform/base/steady_size.h"
#include "platform/core/component.h"

namespace pb {

struct sprite_def {
    std::string picture{};      // resource path without extension ("char/1/1"); empty draws nothing
    vec2 size{};                // world units; zero takes the picture's size at 100 pixels per unit
    color tint = color::white();
    bool flip_x = false;        // mirrored: faces left
    bool flip_y = false;
    int layer = 0;
    int order = 0;
    // A backdrop: drawn scaled up evenly (never down, never stretched) so that
    // it covers the camera's whole view on any screen shape.
    bool cover_view = false;
};

class sprite : public component {
public:
    explicit sprite(sprite_def def = {});
    ~sprite() override;

    const std::string& picture() const { return def_.picture; }
    void set_picture(std::string path);
    vec2 size() const { return def_.size; }
    void set_size(vec2 world) { def_.size = world; }
    color tint() const { return def_.tint; }
    void set_tint(color c) { def_.tint = c; }
    bool flip_x() const { return def_.flip_x; }
    void set_flip_x(bool f) { def_.flip_x = f; }
    bool flip_y() const { return def_.flip_y; }
    void set_flip_y(bool f) { def_.flip_y = f; }
    int layer() const { return def_.layer; }
    int order() const { return def_.order; }
    void set_sorting(int layer, int order) { def_.layer = layer; def_.order = order; }
    bool covers_view() const { return def_.cover_view; }
    bool visible() const { return visible_; }
    void set_visible(bool v) { visible_ = v; }
    // Texture offset in texture units (the picture scrolls across the sprite
    // and wraps); (0, 0) draws it as it is.
    vec2 uv_offset() const { return uv_offset_; }
    void set_uv_offset(vec2 o) { uv_offset_ = o; }

    // Every sprite that exists, in creation order (the renderer walks this).
    static const std::vector<sprite*>& all();

    // Renderer-side cache of the rasterised picture.
    struct cache {
        const void* texture = nullptr;
        int bucket = -1;
        vec2 natural_px{};
        bool resolved = false;
        // The texture belongs to an effect (pixelation), which keeps it current.
        bool owned_by_effect = false;
        steady_size steady;
    };
    cache& draw_cache() { return cache_; }

protected:
    void on_attached() override;
    void on_detached() override;

private:
    sprite_def def_;
    bool visible_ = true;
    vec2 uv_offset_{};
    cache cache_;
};

}  // namespace pb
