/*
 * Assembles the battle scene in code: shared services, the game manager, the world, the canvases,
 * the managers, the unit, the HUD and the popups. Two kinds of thing are made here: objects that
 * exist from the start, and templates, which are functions stored in the managers to fill in a
 * fresh object later. Nearly everything is tied together by raw pointers placed in the game
 * manager and the other components, often in numbered slots or in a fixed child order. Those
 * indices and the order of the steps in build() must therefore be kept. Battle events reach the
 * damage numbers and the score label through two listeners.
 */
#include "scenes/game_scene.h"

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "battle/damagenummgr.h"
#include "battle/gamemgr.h"
#include "battle/itemmgr.h"
#include "battle/itemobj.h"
#include "battle/monster/monsterbullet.h"
#include "battle/monster/monstermgr.h"
#include "battle/monster/monsterobj.h"
#include "battle/unit/unitbullet.h"
#include "battle/unit/unitchilddrag.h"
#include "battle/unit/unitcontrol.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/physics.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/game_popups.h"
#include "scenes/game_values.h"
#include "scenes/popups.h"
#include "scenes/ui_build.h"
#include "screens/videoadsmgr.h"
#include "state/globalsingleton.h"
#include "ui/battlepopups.h"
#include "ui/cameraratio.h"
#include "ui/object_names.h"
#include "ui/particle_presets.h"
#include "ui/qualitymgr.h"
#include "ui/sfxmgr.h"

namespace gamescene {

namespace v = gamevalues;

namespace {

// --- small display behaviours of the scene ------------------------------------

// Turns its object at a steady rate (the portal's picture).
class spinner : public pb::behaviour {
public:
    // At 90 degrees a second a full turn takes 4 seconds.
    float degrees_per_second = -90.0f;
    // Scaled by the frame's time step, so the speed does not depend on the frame rate. It uses the
    // game's delta, unlike bobber below, which uses the unscaled one.
    void update() override { owner().set_local_rotation(owner().local_rotation() + degrees_per_second * eng().time().delta); }
};

// Bobs its object up and down about where it was placed (the turn arrow).
class bobber : public pb::behaviour {
public:
    float amplitude = 0.08f;  // world units
    float period = 0.8f;      // seconds
    // The resting place is read once, at the start. The object must be placed before that, and a
    // later move would be overwritten by the next update.
    void start() override { base = owner().local_position(); }
    void update() override {
        t += eng().time().unscaled_delta;
        // One full swing takes one period: with the default values, t = 0.2 is a quarter of 0.8,
        // the sine is 1 and the object is 0.08 above its base.
        owner().set_local_position({base.x, base.y + amplitude * std::sin(t * 2.0f * pb::k_pi / period)});
    }

private:
    pb::vec2 base{};
    float t = 0.0f;
};

// --- helpers -------------------------------------------------------------------------

using uibuild::at;
using uibuild::child;
using uibuild::image;
using uibuild::label;
using uibuild::pinned_to_reference;
using uibuild::top_at;

// Bars, numbers and panels the player only reads let touches through.
void no_touch(pb::game_object& o) {
    // Walks the object and all its descendants and turns off touch on each graphic found. It
    // affects only what exists at the time, so call it after the widget is complete.
    for (const auto& c : o.components())
        if (auto* g = dynamic_cast<pb::ui_graphic*>(c.get())) g->raycast_target = false;
    for (pb::game_object* ch : o.children()) no_touch(*ch);
}

// A preset with its speeds and sizes scaled, drawn over the sprites.
pb::particle_def scaled_preset(pb::particle_preset p, float scale) {
    // Works on a copy, so the preset itself is unchanged. Speeds and sizes are scaled together, so
    // an effect at 0.5 is half as fast with particles half as large. Layer 30 is above the highest
    // sprite layer used in this scene, 22.
    pb::particle_def d = pb::preset(p);
    d.speed_min *= scale;
    d.speed_max *= scale;
    d.size_start *= scale;
    d.size_end *= scale;
    d.layer = 30;
    return d;
}

pb::particle_emitter& effect(pb::engine& e, const std::string& name, pb::particle_preset p, pb::game_object* parent = nullptr,
                             float scale = 1.0f) {
    // Makes the emitter object straight away and returns it for a manager to keep, whereas
    // effect_template below only makes a recipe.
    return e.create_object(name, parent).add_component<pb::particle_emitter>(scaled_preset(p, scale));
}

pb::prefab effect_template(pb::particle_preset p, float scale = 1.0f) {
    // Preset and scale are captured by value, because the function is called long after this one
    // has returned.
    return [p, scale](pb::game_object& root) { root.add_component<pb::particle_emitter>(scaled_preset(p, scale)); };
}

void box(pb::game_object& o, pb::vec2 size, pb::vec2 offset, pb::physics_material m) {
    // Used for the ground cells and for the walls alike, so both are in the ground category; the
    // mask has all 16 bits set and excludes no category.
    o.add_component<pb::collider>(pb::collider_def{.kind = pb::collider_def::shape::box, .size = size, .offset = offset,
                                                   .material = m, .category = v::layer_ground, .mask = 0xFFFF});
}

// --- templates ----------------------------------------------------------------------------

// Map piece v of map m: its picture as the first child, then four ground cells.
pb::prefab map_piece(int m, int variant) {
    // Both numbers count from 0 here and from 1 in the picture paths: map_piece(0, 9) shows
    // "maps/1/piece/10".
    return [m, variant](pb::game_object& root) {
        pb::engine& e = root.eng();
        root.set_tag("map");
        // Created before the cells so that it is child 0 and the cells follow from child 1.
        pb::game_object& pic = e.create_object("piece", &root);
        pic.set_local_position({0.0f, v::piece_sprite_y});
        pic.add_component<pb::sprite>(pb::sprite_def{
            .picture = "maps/" + std::to_string(m + 1) + "/piece/" + std::to_string(variant + 1),
            .size = {v::piece_width, 4.8f}, .layer = -20});
        for (int c = 0; c < v::cells_per_piece; ++c) {
            pb::game_object& cell = e.create_object("cell" + std::to_string(c), &root);
            cell.set_tag("bottom");
            // Cell centres are measured from the middle of the piece: the half cell added and the
            // half piece taken away put the left edge of cell 0 exactly on the left edge of the
            // piece, and the others follow without gaps.
            cell.set_local_position({(static_cast<float>(c) + 0.5f) * v::cell_width - v::piece_width * 0.5f, 0.0f});
            // The box is shifted down by half its depth, so its upper face lies at cell_top
            // whatever the depth is.
            box(cell, {v::cell_width, v::cell_depth}, {0.0f, v::cell_top - v::cell_depth * 0.5f},
                {.friction = v::ground_friction, .bounciness = v::ground_bounciness});
        }
    };
}

pb::prefab background(int m) {
    return [m](pb::game_object& root) {
        root.add_component<pb::sprite>(pb::sprite_def{.picture = "maps/" + std::to_string(m + 1) + "/bg", .size = {12.8f, 9.6f}, .layer = -100, .cover_view = true});
    };
}

pb::prefab unit_bullet() {
    return [](pb::game_object& root) {
        root.set_tag("bullet");
        // No gravity, so the shot is not pulled down, and continuous detection, so that a fast
        // small body does not skip through a thin target between two steps.
        root.add_component<pb::rigid_body>(pb::rigid_body_def{.mass = v::bullet_mass, .gravity_scale = 0.0f,
                                                              .linear_drag = v::bullet_drag, .freeze_rotation = true,
                                                              .continuous = true});
        // A trigger reports overlaps and does not push bodies apart by itself.
        root.add_component<pb::collider>(pb::collider_def{.radius = v::bullet_radius, .is_trigger = true,
                                                          .material = {.friction = v::bullet_friction, .bounciness = v::bullet_bounciness},
                                                          .category = v::layer_bullet, .mask = v::mask_bullet});
        root.add_component<pb::sprite>(pb::sprite_def{.picture = "bullet/unit/1", .size = {v::bullet_sprite_size, v::bullet_sprite_size}, .layer = 12});
        auto& b = root.add_component<bulletobj>();
        // Entry 0 repeats the material the collider starts with, and entry 1 has the bomb's
        // bounciness. Change the collider's values and entry 0 together.
        b.pmats = {pb::physics_material{.friction = v::bullet_friction, .bounciness = v::bullet_bounciness},
                   pb::physics_material{.friction = 0.3f, .bounciness = v::bomb_bounciness}};
        b.effpre = effect_template(pb::particle_preset::hit_spark, 0.8f);
    };
}

pb::prefab monster_bullet() {
    return [](pb::game_object& root) {
        root.set_tag("monbullet");
        root.add_component<pb::rigid_body>(pb::rigid_body_def{.mass = v::monbullet_mass, .gravity_scale = 0.0f,
                                                              .freeze_rotation = true, .continuous = true});
        root.add_component<pb::collider>(pb::collider_def{.radius = v::monbullet_radius, .is_trigger = true,
                                                          .category = v::layer_monbullet, .mask = v::mask_monbullet});
        root.add_component<pb::sprite>(pb::sprite_def{.picture = "bullet/monster/1", .size = {v::monbullet_sprite_size, v::monbullet_sprite_size}, .layer = 13});
        // The hit effect is a template as well, an explosion at half speed and half size.
        root.add_component<monbulletobj>().effpre = effect_template(pb::particle_preset::explosion, 0.5f);
    };
}

pb::prefab monster() {
    return [](pb::game_object& root) {
        pb::engine& e = root.eng();
        root.set_tag("monster");
        // Rotation is frozen so that contacts cannot tip the monster over.
        root.add_component<pb::rigid_body>(pb::rigid_body_def{.mass = v::monster_mass, .gravity_scale = v::monster_gravity_scale,
                                                              .linear_drag = v::monster_drag, .freeze_rotation = true});
        root.add_component<pb::collider>(pb::collider_def{.radius = v::monster_radius,
                                                          .material = {.friction = v::monster_friction, .bounciness = v::monster_bounciness},
                                                          .category = v::layer_monster, .mask = v::mask_monster});
        e.create_object("attacksound", &root).add_component<pb::audio_source>();
        e.create_object("damagesound", &root).add_component<pb::audio_source>();
        // The picture stands on the ground: the art's feet are near the bottom of its frame.
        pb::game_object& pic = e.create_object("pic", &root);
        pic.set_local_position({0.0f, v::monster_sprite_y});
        pic.add_component<pb::sprite>(pb::sprite_def{.picture = "monsters/1/1", .size = {v::monster_sprite_size, v::monster_sprite_size}, .layer = 8});
        // The bullet template is stored in each monster as it is made; no bullet object exists
        // until the template is used.
        root.add_component<monsterobj>().monbulletpre = monster_bullet();
    };
}

pb::prefab monster_hpbar() {
    return [](pb::game_object& root) {
        pb::engine& e = root.eng();
        root.add_component<pb::ui_rect>(at({0, 0}, {84, 14}, {0.5f, -2.2f}));
        const pb::ui_rect_def stretch{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}};
        e.create_object("Background", &root).add_component<pb::ui_rect>(stretch);
        // The background is child 0 because it was the first child made; creating another one
        // before it would put the image on the wrong object.
        root.child(0)->add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/hpbar_bg", .raycast_target = false});
        pb::game_object& area = e.create_object("Fill Area", &root);
        area.add_component<pb::ui_rect>(stretch);
        pb::game_object& fill = e.create_object("Fill", &area);
        fill.add_component<pb::ui_rect>(stretch);
        fill.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/hpbar_fill_enemy", .raycast_target = false});
        // Added last, when the background and the fill already exist, and laid out at once so that
        // the bar matches its value of 1 from the beginning.
        root.add_component<pb::ui_slider>(pb::ui_slider_def{.value = 1.0f, .interactable = false}).refresh_layout();
    };
}

pb::prefab monster_turntext() {
    return [](pb::game_object& root) {
        root.add_component<pb::ui_rect>(at({0, 0}, {40, 40}, {1.55f, -0.55f}));
        root.add_component<pb::ui_text>(pb::ui_text_def{.size = 34.0f, .outline = 3.0f, .outline_color = uibuild::k_ink});
        // Disabled at first, so the number stands still until something enables the pulse. With
        // ping_pong it then swings between 1 and 1.35 times its size.
        root.add_component<pb::scale_tween>(pb::scale_tween_def{.from = {1.0f, 1.0f}, .to = {1.35f, 1.35f},
                                                                .duration = v::turntxt_pulse_seconds,
                                                                .curve = {.ease = pb::tween_ease::ease_in_out, .points = {}},
                                                                .loop = pb::tween_loop::ping_pong, .enabled = false});
    };
}

pb::prefab monster_turnpopup() {
    return [](pb::game_object& root) {
        root.add_component<pb::ui_rect>(at({0, 0}, {160, 40}, {0.5f, -1.6f}));
        root.add_component<pb::ui_text>(pb::ui_text_def{.size = 30.0f, .tint = pb::color::rgb(0xffd84a), .outline = 3.0f,
                                                       .outline_color = uibuild::k_ink});
        // Grows from nothing to full size; ease_out_back overshoots slightly before it settles. It
        // too waits to be enabled.
        root.add_component<pb::scale_tween>(pb::scale_tween_def{.from = {0, 0}, .to = {1, 1}, .duration = v::turntxt_pop_seconds,
                                                                .curve = {.ease = pb::tween_ease::ease_out_back, .points = {}}, .enabled = false});
    };
}

pb::prefab item() {
    return [](pb::game_object& root) {
        root.set_tag("item");
        root.add_component<pb::rigid_body>(pb::rigid_body_def{.mass = v::item_mass, .gravity_scale = v::item_gravity_scale,
                                                              .linear_drag = 1.0f, .freeze_rotation = true});
        root.add_component<pb::collider>(pb::collider_def{.radius = v::item_radius,
                                                          .material = {.friction = 0.6f, .bounciness = v::item_bounciness},
                                                          .category = v::layer_item, .mask = v::mask_item});
        root.add_component<pb::sprite>(pb::sprite_def{.picture = "items/cash", .size = {v::item_sprite_size, v::item_sprite_size}, .layer = 9});
        auto& it = root.add_component<itemobj>();
        // An ordered table of pictures, in the order health, cash, ad. The sprite above begins
        // with the cash picture, entry 1.
        it.pics = {"items/hp", "items/cash", "items/ad"};
        it.effpre = effect_template(pb::particle_preset::pickup);
    };
}

pb::prefab damage_number() {
    return [](pb::game_object& root) {
        root.add_component<pb::ui_rect>(at({0, 0}, {160, 56}));
        root.add_component<pb::ui_text>(pb::ui_text_def{.size = 44.0f, .outline = 4.0f, .outline_color = uibuild::k_ink});
        // Unlike the tweens of the two turn texts, this one is not created disabled.
        root.add_component<pb::scale_tween>(pb::scale_tween_def{.from = {0.3f, 0.3f}, .to = {1, 1}, .duration = v::damagenum_pop_seconds,
                                                                .curve = {.ease = pb::tween_ease::ease_out_back, .points = {}}});
    };
}

// --- the scene ------------------------------------------------------------------------------

void build_world(pb::engine& e, gamemgr& gm) {
    e.create_object("Main Camera").add_component<CameraRatio>();

    pb::game_object& bgroot = e.create_object("backgrounds");
    // For each of the four maps a parent object is made now, but its background is stored only as
    // a template under the same index. Indices run from 0 to 3, the object names from 1 to 4.
    for (int m = 0; m < 4; ++m) {
        gm.bgsparents[static_cast<size_t>(m)] = &e.create_object("bgparent" + std::to_string(m + 1), &bgroot);
        gm.bgspre[static_cast<size_t>(m)] = background(m);
    }
    pb::game_object& low = e.create_object("lowmap");
    gm.lowmap = &low.add_component<pb::sprite>(pb::sprite_def{.picture = "lowmap/1", .size = {12.8f, 9.6f}, .layer = -100, .cover_view = true});
    // Kept inactive from the start, as is the tutorial picture below; the game manager holds
    // pointers to their sprites and can still reach them.
    low.set_active(false);

    pb::game_object& tuto = e.create_object("tuto");
    tuto.set_position({0.0f, 0.9f});
    // Layer -40 lies in front of the backgrounds at -100 and behind the map pieces at -20.
    gm.tuto = &tuto.add_component<pb::sprite>(pb::sprite_def{.picture = "image/en/tuto", .size = {7.2f, 2.7f}, .layer = -40});
    tuto.set_active(false);

    pb::game_object& map = e.create_object("mapobj");
    map.set_position(v::mapobj_position);
    gm.mapobj = &map;
    // Stores 4 * 10 = 40 templates. These are only functions, so no piece is created here.
    for (int m = 0; m < 4; ++m)
        for (int p = 0; p < 10; ++p) gm.mappre[static_cast<size_t>(m)][static_cast<size_t>(p)] = map_piece(m, p);

    const pb::physics_material wall{.friction = v::wall_friction, .bounciness = v::wall_bounciness};
    // Each wall's centre is pushed outwards by half its thickness, so the inner face is exactly at
    // the arena's edge: -half - t / 2 + t / 2 = -half. The ceiling is treated the same way, and is
    // 2 * t wider than the arena so that it closes the corners above the walls.
    const float half = v::arena_width * 0.5f, t = v::wall_thickness;
    for (const auto& [name, pos, size] :
         {std::tuple{"leftwall", pb::vec2{-half - t * 0.5f, 0.0f}, pb::vec2{t, 20.0f}},
          std::tuple{"rightwall", pb::vec2{half + t * 0.5f, 0.0f}, pb::vec2{t, 20.0f}},
          std::tuple{"ceiling", pb::vec2{0.0f, v::ceiling_y + t * 0.5f}, pb::vec2{v::arena_width + 2 * t, t}}}) {
        pb::game_object& w = e.create_object(name);
        w.set_tag("wall");
        w.set_position(pos);
        box(w, size, {}, wall);
    }

    pb::game_object& portalroot = e.create_object("portalparent");
    pb::game_object& portal = e.create_object("portal", &portalroot);
    pb::particle_def swirl = pb::preset(pb::particle_preset::portal_swirl);
    swirl.layer = 6;
    gm.monbeforecreateeff = &portal.add_component<pb::particle_emitter>(swirl);
    // The picture is a child so that the spinner turns it alone and not the emitter on the portal
    // object. Its layer 5 is below the swirl's layer 6.
    pb::game_object& portalpic = e.create_object("portalpic", &portal);
    portalpic.add_component<pb::sprite>(pb::sprite_def{.picture = "fx/portal", .size = {v::portal_sprite_size, v::portal_sprite_size}, .layer = 5});
    portalpic.add_component<spinner>();
    portal.set_active(false);
}

// Creates the player's unit with its light, effects, aiming aids, health bar and attack icons,
// then links it with the game manager in both directions. The bullets' parent and the light are
// separate objects and not children of the unit, so they do not inherit its movement or rotation.
void build_unit(pb::engine& e, gamemgr& gm, pb::game_object& uicanvas, pb::game_object& hpcanvas) {
    pb::game_object& bulletroot = e.create_object("unitbullets");
    pb::game_object& light = e.create_object("unitlight");
    light.set_position(v::unit_start + pb::vec2{0.0f, v::light_offset_y});
    light.add_component<pb::sprite>(pb::sprite_def{.picture = "fx/glow", .size = {2.4f, 2.4f}, .tint = {1.0f, 0.95f, 0.8f, 0.45f}, .layer = 4});
    e.create_object("qualitymgr").add_component<qualitymgr>().lights = {&light};

    // The index is the effect's meaning: 0 hit, 1 landing, 2 healing, 3 revival, 4 guard, and 5 to
    // 9 five separate sparks for the walls.
    std::array<pb::particle_emitter*, 10> effs{};
    effs[0] = &effect(e, "uniteff_hit", pb::particle_preset::combo, nullptr, 0.6f);
    effs[1] = &effect(e, "uniteff_land", pb::particle_preset::smoke_puff, nullptr, 0.45f);  // a small puff: it plays at the unit's centre
    effs[2] = &effect(e, "uniteff_heal", pb::particle_preset::heal);
    effs[3] = &effect(e, "uniteff_revive", pb::particle_preset::revive);
    effs[4] = &effect(e, "uniteff_guard", pb::particle_preset::guard_block);
    for (int i = 5; i < 10; ++i) effs[static_cast<size_t>(i)] = &effect(e, "uniteff_wall" + std::to_string(i), pb::particle_preset::hit_spark, nullptr, 0.7f);

    pb::game_object& u = e.create_object(objectnames::unit);
    u.set_tag("Player");
    u.set_position(v::unit_start);
    // Unlike the monsters and items, the unit does not ask for frozen rotation; continuous
    // detection keeps it from passing through walls at speed.
    u.add_component<pb::rigid_body>(pb::rigid_body_def{.mass = v::unit_mass, .gravity_scale = v::unit_gravity_scale,
                                                       .linear_drag = v::unit_drag, .continuous = true});
    u.add_component<pb::collider>(pb::collider_def{.radius = v::unit_radius,
                                                   .material = {.friction = v::unit_friction, .bounciness = v::unit_bounciness},
                                                   .category = v::layer_unit, .mask = v::mask_unit});
    u.add_component<pb::sprite>(pb::sprite_def{.picture = "char/1/1", .size = {v::unit_sprite_size, v::unit_sprite_size}, .layer = 10});

    // Children in the order the unit looks them up: 0 handle, 1 and 2 aim
    // lines, 3 launch arrow, 4 touch anchor, 5 and 6 muzzles, 7 touch
    // receiver, 8 turn arrow.
    pb::game_object& handle = e.create_object("centerobj", &u);
    handle.add_component<pb::sprite>(pb::sprite_def{.picture = "ui/aim_handle", .size = {0.6f, 0.6f}, .layer = 21});
    for (int i = 0; i < 2; ++i) {
        pb::game_object& line = e.create_object(i == 0 ? "lineobj1" : "lineobj2", &u);
        pb::game_object& pic = e.create_object("pic", &line);
        // Distance from the unit's centre to the middle of the line, so that its near end begins
        // at the unit's edge. The picture is offset inside an otherwise empty parent, and rotating
        // that parent swings the line around the unit's centre. The second line is the mirror
        // image.
        const float x = v::unit_radius + v::aim_line_length * 0.5f;
        pic.set_local_position({i == 0 ? x : -x, 0.0f});
        pic.add_component<pb::sprite>(pb::sprite_def{.picture = "ui/aim_line", .size = {v::aim_line_length, 0.48f},
                                                     .tint = {1, 1, 1, 0.85f}, .flip_x = i == 1, .layer = 19});
        line.set_active(false);
    }
    pb::game_object& arrow = e.create_object("center2obj", &u);
    pb::game_object& arrowpic = e.create_object("pic", &arrow);
    // Half of the picture's length of 1.5, so the right end rests on the unit's centre and the
    // rest extends to the left.
    arrowpic.set_local_position({-0.75f, 0.0f});
    arrowpic.add_component<pb::sprite>(pb::sprite_def{.picture = "ui/launch_arrow", .size = {1.5f, 0.56f}, .flip_x = true, .layer = 20});
    pb::game_object& anchor = e.create_object("center3obj", &u);
    anchor.add_component<pb::sprite>(pb::sprite_def{.picture = "ui/aim_guide", .size = {2.4f, 2.4f}, .tint = {1, 1, 1, 0.6f}, .layer = 18});
    pb::game_object& m0 = e.create_object("bulletstart0", &u);
    m0.set_local_position(v::muzzle_right);
    pb::game_object& m1 = e.create_object("bulletstart1", &u);
    // The second muzzle is the first one negated in both x and y, so it is the opposite point
    // through the unit's centre.
    m1.set_local_position(-v::muzzle_right);
    pb::game_object& receiver = e.create_object("dragreceiver", &u);
    // Category and mask of 0 match no physics layer, so this circle takes no part in collisions.
    // Its radius is set apart from the body's, so the touch area can change without changing the
    // physics.
    receiver.add_component<pb::collider>(pb::collider_def{.radius = v::drag_receiver_radius, .is_trigger = true, .category = 0, .mask = 0});
    auto& drag = receiver.add_component<unitchilddrag>();
    pb::game_object& turn = e.create_object("turnarrow", &u);
    // Placed before the bobber is added, as the bobber takes this spot as its base. The arrow is
    // left active, while the handle, the launch arrow and the anchor are hidden below.
    turn.set_local_position({0.0f, 1.0f});
    turn.add_component<pb::sprite>(pb::sprite_def{.picture = "ui/turn_arrow", .size = {0.6f, 0.6f}, .layer = 22});
    turn.add_component<bobber>();
    handle.set_active(false);
    arrow.set_active(false);
    anchor.set_active(false);

    // Added once the children above exist, because the unit looks them up by index. The drag
    // receiver was created earlier and gets its pointer to this component only now.
    auto& uc = u.add_component<unitcontrol>();
    uc.gmgrsc = &gm;
    gm.unit = &uc;
    drag.unitsc = &uc;
    uc.bulletpre = unit_bullet();
    uc.bulletparent = &bulletroot;
    uc.bulletstarts = {&m0, &m1};
    uc.lightobj = &light;
    uc.effs = effs;
    // The bar goes on the canvas passed as hpcanvas, which build() makes the monsters' canvas, so
    // it lies under the HUD. It is a display only: it is not interactable, and no_touch also opens
    // its graphics to touches.
    pb::ui_slider& hp = pb::create_slider(hpcanvas, "unithpbar", at({0, 0}, {110, 18}, {0.5f, -1.4f}),
                                          {.background = "ui/hpbar_bg", .fill = "ui/hpbar_fill", .background_tint = pb::color::white(),
                                           .fill_tint = pb::color::white()},
                                          {.value = 1.0f, .interactable = false});
    no_touch(hp.owner());
    uc.myhpbar = &hp;
    for (int i = 0; i < 2; ++i) {
        // The two icons are centred at x = 570 and 710, an equal 70 units either side of 640.
        pb::ui_image& icon = image(uicanvas, "attackicon" + std::to_string(i), pinned_to_reference({0.5f, 0.5f}, {570.0f + 140.0f * i, 560.0f}, {120, 120}), "");
        uc.attackicons[static_cast<size_t>(i)] = &icon;
    }
}

// Gives the monster manager its templates and its emitters; no monster is created here. The bars
// and turn texts are meant for the canvas handed over as moncanvas.
void build_monsters(pb::engine& e, gamemgr& gm, pb::game_object& moncanvas) {
    pb::game_object& mm = e.create_object(objectnames::monstermgr);
    auto& mgr = mm.add_component<monstermgr>();
    mgr.gmgrsc = &gm;
    gm.monmgr = &mgr;
    // The monster, item and damage number managers all get the same value, which keeps them level
    // with one another in the update order. Change the three together.
    mgr.set_execution_order(-30);
    mgr.moncanvas = &moncanvas;
    mgr.monhppre = monster_hpbar();
    mgr.monturntxtpre = monster_turntext();
    mgr.monturntxt2pre = monster_turnpopup();
    mgr.monpre = monster();
    mgr.eff = &effect(e, "monspawneff", pb::particle_preset::sparkle);
    // Runs over the array's own size, so a longer array gets its emitters without a change here.
    for (size_t i = 0; i < mgr.deatheffs.size(); ++i)
        mgr.deatheffs[i] = &effect(e, "mondeatheff" + std::to_string(i), pb::particle_preset::burst);
}

void build_items(pb::engine& e, gamemgr& gm) {
    pb::game_object& im = e.create_object(objectnames::itemmgr);
    auto& mgr = im.add_component<itemmgr>();
    mgr.gmgrsc = &gm;
    gm.items = &mgr;
    mgr.set_execution_order(-30);
    mgr.itempre = item();
    // This emitter is a child of the manager's object and follows it, whereas the monster
    // manager's emitters have no parent.
    mgr.eff = &effect(e, "itemdropeff", pb::particle_preset::sparkle, &im);
}

void build_hud(pb::engine& e, gamemgr& gm, pb::game_object& canvas) {
    // Slots 0 and 3 to 7 are filled below; 1 and 2 stay null after this function, so code that
    // walks the list has to test each entry.
    gm.texts.assign(8, nullptr);
    gm.images.clear();

    // Beyond the walls (a screen wider than 16:9 shows scenery there) the view
    // is shaded, so the player sees where the unit will bounce. The canvas has
    // 100 units to the world unit, as the camera has, so x = +-640 from the
    // centre is the walls' line; touches pass through to the field.
    for (const float side : {-1.0f, 1.0f}) {
        // The pivot is on the edge that touches the wall, so the strip grows outwards only: the
        // left one extends 4000 units to the left of x = -640, the right one the same distance to
        // the right.
        pb::ui_image& shade = image(canvas, side < 0 ? "outsideleft" : "outsideright",
                                          {.anchor_min = {0.5f, 0}, .anchor_max = {0.5f, 1}, .pivot = {side < 0 ? 1.0f : 0.0f, 0.5f},
                                           .position = {side * v::arena_width * 50.0f, 0}, .size = {4000, 0}},
                                          "");
        shade.tint = pb::color::rgb(0x1a1230, 0.3f);
    }

    pb::game_object& bar = image(canvas, "topbar", {.anchor_min = {0, 1}, .anchor_max = {1, 1}, .position = {0, -52}, .size = {0, 104}}, "ui/top_panel").owner();
    // A child of the canvas and not of the bar, made after it so that it is drawn on top. The icon
    // is stretched over it with 18 units taken off, 84 - 18 = 66.
    pb::ui_button& pause = pb::create_button(canvas, "pausebtn", top_at({64, -52}, {84, 84}), {.picture = "ui/button_round_blue"});
    image(pause.owner(), "icon", {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {-18, -18}}, "ui/icon_pause");
    gm.btns = {&pause};

    gm.texts[3] = &label(bar, "turntext", at({250, 52}, {240, 50}), 34.0f);

    pb::game_object& endless = child(canvas, "endlesspanel", pinned_to_reference({0.5f, 1}, {640, 668}, {400, 104}));
    gm.texts[6] = &label(endless, "scorecaption", at({200, 78}, {300, 30}), 24.0f, pb::text_align::middle_center,
                              pb::color::rgb(0xffe9a8));
    gm.texts[0] = &label(endless, "score", at({200, 38}, {300, 50}), 44.0f);
    // The score label is otherwise changed by the listener in build(), which needs a score event
    // first, so the starting value is written here.
    gm.texts[0]->set_text("0");

    pb::game_object& campain = child(canvas, "campainpanel", pinned_to_reference({0.5f, 1}, {640, 668}, {640, 104}));
    pb::game_object& turnbar = image(campain, "turnbar", at({320, 60}, {600, 40}), "ui/turnbar").owner();
    gm.texts[7] = &label(campain, "stagetext", at({320, 18}, {300, 30}), 24.0f, pb::text_align::middle_center,
                              pb::color::rgb(0xffe9a8));
    // Index 0 is the endless panel and index 1 the campaign one. Both are pinned to the same
    // point, so they overlap if shown together.
    gm.toppanels = {&endless, &campain};

    pb::ui_image& banner = image(canvas, "warning", pinned_to_reference({0.5f, 0.5f}, {640, 380}, {960, 144}), "ui/warning");
    // A vertical scale of 0 folds the banner flat, so it is invisible although its object is
    // active. The tween, disabled for now, unfolds it to full height.
    banner.owner().set_local_scale({1.0f, 0.0f});
    banner.owner().add_component<pb::scale_tween>(pb::scale_tween_def{.from = {1, 0}, .to = {1, 1}, .duration = v::warning_fold_seconds,
                                                                      .curve = {.ease = pb::tween_ease::ease_out, .points = {}}, .enabled = false});
    gm.images.push_back(&banner);
    // The unit's marker, then one marker per wave (a stage has at most 10);
    // the waves are made first so the unit's marker draws over them.
    pb::ui_rect_def centred{.anchor_min = {0.5f, 0.5f}, .anchor_max = {0.5f, 0.5f}, .position = {-280, 0}, .size = {44, 44}};
    std::vector<pb::ui_image*> markers;
    // Makes 11 markers, i = 1 to 11, all at the same starting point, 280 left of the centre and so
    // 20 units inside the 600 wide bar.
    for (int i = 1; i < 12; ++i) markers.push_back(&image(turnbar, "wavemarker" + std::to_string(i), centred, "ui/wave_marker"));
    centred.size = {60, 60};
    // Created last to be drawn on top, yet inserted at the front of the list. The final order in
    // gm.images is the banner at 0, the unit's marker at 1 and the wave markers at 2 to 12.
    markers.insert(markers.begin(), &image(turnbar, "unitmarker", centred, "campainunit/1"));
    for (pb::ui_image* img : markers) gm.images.push_back(img);

    // Over the unit when a press is turned away: "Wait for your turn", then "Ready!".
    gm.readyhint = &label(canvas, "readyhint", at({0, 0}, {420, 44}), 32.0f, pb::text_align::middle_center,
                               pb::color::rgb(0xffe9a8));
    gm.readyhint->owner().add_component<pb::scale_tween>(pb::scale_tween_def{
        .from = {0.4f, 0.4f}, .to = {1, 1}, .duration = v::damagenum_pop_seconds, .curve = {.ease = pb::tween_ease::ease_out_back, .points = {}}});
    gm.readyhint->owner().set_active(false);

    // The unit's face in a ring under the top panel while it flies behind it.
    pb::ui_image& ring = image(canvas, "unitmarker", at({0, 0}, {84, 84}), "ui/aim_handle");
    // The pointer kept is the face inside the ring, not the ring. It is the ring's object that is
    // hidden, so the parent has to be activated for the face to appear.
    gm.unitmarker = &image(ring.owner(), "face", at({42, 42}, {60, 60}), "campainunit/1");
    ring.owner().set_active(false);

    // Takes its name from the shared name list, so other code can find the icon by that name.
    image(canvas, objectnames::cashicon, pinned_to_reference({1, 1}, {1120, 668}, {56, 56}), "ui/icon_cash");
    gm.texts[4] = &label(canvas, "cashcaption", pinned_to_reference({1, 1}, {1200, 690}, {140, 26}), 20.0f, pb::text_align::middle_center,
                              pb::color::rgb(0xffe9a8));
    gm.texts[5] = &label(canvas, "cash", pinned_to_reference({1, 1}, {1200, 656}, {140, 44}), 34.0f);
    (void)e;
}

}  // namespace

// Runs the whole assembly. The order is a chain of needs: the persistent popups come before the
// lookup of the pause popup, the game manager before anything that stores a pointer in it, and the
// canvases before the builders that put widgets on them.
void build(pb::engine& e) {
    // Created only when none is found, so building the scene again does not add a second sound
    // manager.
    if (!e.find(objectnames::soundmgr)) e.instantiate(soundmgr_template, objectnames::soundmgr);
    EnsureVideoRequester(e);
    popups::EnsurePersistentPopups(e);

    pb::game_object& gmobj = e.create_object(objectnames::gamemgr);
    auto& gm = gmobj.add_component<gamemgr>();
    // If the object is not there, the game manager's pause popup pointer is left as it was.
    if (pb::game_object* q = e.find(objectnames::questcanvas)) gm.pausepopup = q->get_component<pausepopupbase>();

    build_world(e, gm);

    pb::game_object& moncanvas = e.create_object("moncanvas");
    // Sort orders 1, 2 and 3 put the damage numbers over the HUD and the HUD over the monsters'
    // bars; the ending popups use 5 and cover all three.
    moncanvas.add_component<pb::canvas>(pb::canvas_def{.sort_order = 1});
    pb::game_object& uicanvas = e.create_object("gamecanvas");
    uicanvas.add_component<pb::canvas>(pb::canvas_def{.sort_order = 2});
    pb::game_object& numcanvas = e.create_object("damagecanvas");
    numcanvas.add_component<pb::canvas>(pb::canvas_def{.sort_order = 3});

    build_monsters(e, gm, moncanvas);
    build_items(e, gm);
    pb::game_object& dn = e.create_object(objectnames::damagenummgr);
    auto& dm = dn.add_component<damagenummgr>();
    dm.set_execution_order(-30);
    dm.damagecanvas = &numcanvas;
    dm.damagepre = damage_number();
    gm.numbers = &dm;
    // Both listeners capture components by reference, so those components must outlive every event
    // sent through gm.events.
    gm.events.listen([&dm](const battle_event& ev) { dm.Consume(ev); });
    // The HUD's score.
    gm.events.listen([&gm](const battle_event& ev) {
        // The label is fetched when the event arrives and not when the listener is added, because
        // build_hud fills the list only later. The tests cover a score that comes before that.
        if (ev.what == battle_event::score && !gm.texts.empty() && gm.texts[0]) gm.texts[0]->set_text(std::to_string(ev.value));
    });

    build_unit(e, gm, uicanvas, moncanvas);
    // Runs after build_unit, so the attack icons are already on this canvas and the HUD's pieces
    // are drawn over them where they overlap.
    build_hud(e, gm, uicanvas);
    BuildBattlePopups(e);
}

}  // namespace gamescene

#include "battle/battledump.h"

namespace gamescene {
// Registers the automation hooks once, apart from the scene's builder, which is stored by name and
// runs each time it is called. Nothing in build() repeats the registrations.
void register_scene(pb::engine& e) {
    RegisterBattleAutomation();
    RegisterBattlePopupAutomation();
    popups::RegisterPopupAutomation();  // "popup NAME", for the battle's popups and the persistent ones
    e.register_scene("game", [](pb::engine& en) { build(en); });
}
}  // namespace gamescene
