#pragma once
// The render passes that draw particles and camera effects. They only read
// the engine's state (camera_effects, particle emitters, sprite pixelation).
//
//   auto fx = pb::install_effect_passes(*view, eng);  // after creating the renderer
//
// The returned object must be destroyed before the renderer (it frees its
// textures through it); destroying it takes the passes out of the renderer.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/renderer.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace pb {

class engine;
class camera_effects;
class particle_emitter;
class sprite;
class sprite_pixelation;
class comic_flash;
struct camera;

class effect_passes : public render_pass {
public:
    effect_passes(renderer& r, engine& e);
    ~effect_passes() override;
    effect_passes(const effect_passes&) = delete;
    effect_passes& operator=(const effect_passes&) = delete;

    vec2 camera_offset(const engine& e) override;
    void draw_world(renderer& r, const engine& e) override;
    bool composite_world(renderer& r, const engine& e, SDL_Texture* world) override;
    bool wants_world_layer(const engine& e) override;
    void draw_overlay(renderer& r, const engine& e) override;

    // Particles drawn in the last frame (statistics, tests).
    int particles_drawn = 0;

private:
    struct pixelated {
        const sprite_pixelation* key = nullptr;
        uint64_t object_id = 0;
        sprite* target = nullptr;
        SDL_Texture* handle = nullptr;
        texture small{};
        bool seen = false;
    };

    void make_atlas();
    void prepare_pixelation(const engine& e);
    void release(pixelated& p, bool reset_sprite);
    void draw_emitters(const engine& e);
    void draw_weather(const engine& e);
    void draw_flash(const comic_flash& f);
    // The blur and the grading are drawn over the world where it is, at the
    // end of draw_world (SDL's software renderer in a window), not composited
    // from a world layer.
    bool in_place() const;
    static bool blurred(const camera_effects& fx);
    void zoom_blur(renderer& r, const camera_effects& fx, SDL_Texture* world);
    // Whether the grading preset exists (an unknown one is reported once).
    bool known_grade(const camera_effects& fx);
    void grade(renderer& r, const camera_effects& fx);
    // Queues one textured quad: centre and half extents in pixels, angle in degrees (screen, clockwise).
    void quad(vec2 centre, vec2 half, float angle_deg, color c, int shape);
    void flush(SDL_Texture* tex, bool additive);
    // Draws an upright quad as one copy where that is the cheaper way (false: queue it as a quad).
    SDL_Texture* copy_atlas(bool additive, bool opaque, bool white, bool scaled);
    bool copy_upright(SDL_Texture* tex, vec2 centre, vec2 half, color c, int shape, bool additive);

    renderer& renderer_;
    SDL_Texture* atlas_ = nullptr;
    SDL_Surface* atlas_pixels_ = nullptr;
    SDL_Texture* copy_atlases_[16] = {};  // the same shapes, for copies (software renderer)
    int atlas_cell_ = 0;
    vec2 shake_{};
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    std::vector<const particle_emitter*> order_;
    std::vector<pixelated> pixelated_;
    bool warned_grade_ = false;
};

// Creates the effect passes and adds them to the renderer; also installs the
// engine's camera_effects if the game has not yet.
std::unique_ptr<effect_passes> install_effect_passes(renderer& r, engine& e);

// The pixels of the last drawn frame, RGBA, row by row from the top-left
// (offscreen checks and screenshots in tests).
struct frame_pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
};
result<frame_pixels> capture_frame(renderer& r);

}  // namespace pb
