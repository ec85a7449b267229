/*
 * Builds the campaign map scene as plain objects and hands a manager component, campainmgr,
 * pointers to the parts it needs. The build first ensures the objects that may already exist, then
 * creates the manager, the world and the canvas, in that order, because the later builders write
 * into the manager. Its sprites, images, btns and texts work as tables with fixed slots, and the
 * builders and the state dump must agree on those slot numbers. The dump finds the manager, the
 * map and the monster groups again by object name and reports their current state as JSON.
 */
#include "scenes/campaign_scene.h"

#include <string>

#include <nlohmann/json.hpp>

#include "campaign/campainmapmgr.h"
#include "campaign/campainmgr.h"
#include "campaign/campainmonstermgr.h"
#include "platform/automation/state_dump.h"
#include "platform/core/engine.h"
#include "platform/core/physics.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/campaign_values.h"
#include "scenes/popups.h"
#include "scenes/ui_build.h"
#include "screens/videoadsmgr.h"
#include "state/constants.h"
#include "state/globalsingleton.h"
#include "ui/cameraratio.h"
#include "ui/framestatic.h"
#include "ui/object_names.h"
#include "ui/particle_presets.h"
#include "ui/scrollmgr.h"
#include "ui/sfxmgr.h"

namespace campaignscene {

namespace {

namespace v = campaignvalues;
using uibuild::anchored;
using uibuild::child;
using uibuild::image;
using uibuild::label;

// --- the world ----------------------------------------------------------------

void build_backgrounds(pb::engine& e) {
    // campaign_section looks this object up by the same name, so a rename here must be made there
    // too.
    pb::game_object& map = e.create_object("campainmap");
    map.set_position({0.0f, v::background_y});
    for (int i = 0; i < v::backgrounds; ++i) {
        pb::game_object& bg = e.create_object("bg" + std::to_string(i), &map);
        // Shifting by one puts the middle tile at the origin: x is -12.8, 0 and 12.8 for i = 0, 1,
        // 2. The spacing equals the tile width, so neighbouring tiles meet without a gap.
        bg.set_local_position({(static_cast<float>(i) - 1.0f) * v::walk_length, 0.0f});
        bg.add_component<pb::sprite>(pb::sprite_def{.picture = "campainmap/1", .size = v::background_size, .layer = -100});
    }
    auto& mm = map.add_component<campainmapmgr>();
    mm.scrollspeed = v::walk_speed;
    mm.walklength = v::walk_length;
}

void build_clouds(pb::engine& e) {
    pb::game_object& strip = e.create_object("clouds");
    for (int i = 0; i < v::clouds; ++i) {
        pb::game_object& c = e.create_object("cloud" + std::to_string(i), &strip);
        // With a gap of 6.4 the four clouds start at x = -5.1, 1.3, 7.7 and 14.1; odd ones sit 0.3
        // higher (2.05 against 1.75), which breaks up the row.
        c.set_position({(static_cast<float>(i) - 1.0f) * v::cloud_gap + 1.3f, 1.75f + 0.3f * static_cast<float>(i % 2)});
        c.add_component<pb::sprite>(pb::sprite_def{.picture = "fx/dust", .size = v::cloud_size,
                                                   .tint = pb::color::rgb(0xffffff, 0.85f), .layer = -90});
    }
    strip.add_component<scrollmgr>().scrollspeed = v::cloud_speed;
}

// Fills one group with hidden monsters, one per slot. The index moves the whole group by that many
// walk lengths, so group 0 stands on the current screen and group 1 on the next one.
void build_monsters(pb::engine& e, const char* name, int index, pb::particle_emitter& colleff) {
    pb::game_object& group = e.create_object(name);
    for (int i = 0; i < v::monster_slots; ++i) {
        pb::game_object& m = e.create_object("mob" + std::to_string(i), &group);
        // In group 0 the slots run from x = -3.3 to -3.3 + 9 * 0.95 = 5.25; group 1 adds 12.8 and
        // runs from 9.5 to 18.05.
        m.set_position({v::monster_first_x + static_cast<float>(i) * v::monster_gap + static_cast<float>(index) * v::walk_length,
                        v::monster_y});
        // Layers go from -10 to -1 with ten slots, so each monster has its own layer and all stay
        // below the unit's 10. More than twenty slots would reach the unit's layer.
        m.add_component<pb::sprite>(pb::sprite_def{.picture = "monsters/1/1", .size = {v::monster_size, v::monster_size},
                                                   .flip_x = true, .layer = -10 + i});
        // Zero gravity keeps a waiting monster on the road. The state dump reads any other gravity
        // scale as "knocked", so this starting value must stay 0.
        m.add_component<pb::rigid_body>(pb::rigid_body_def{.mass = v::monster_mass, .gravity_scale = 0.0f});
        m.add_component<pb::scale_tween>(pb::scale_tween_def{.curve = {.ease = pb::tween_ease::ease_out, .points = {}}, .enabled = false});
        // Slots start hidden; the dump lists a monster only while its object is active.
        m.set_active(false);
    }
    auto& mm = group.add_component<campainmonstermgr>();
    mm.monstermgrindex = index;
    mm.scrollspeed = v::walk_speed;
    // Both groups share the one emitter, which belongs to the "colleff" object; this is only a
    // pointer to it.
    mm.colleff = &colleff;
}

void build_world(pb::engine& e, campainmgr& cm) {
    e.create_object("Main Camera").add_component<CameraRatio>();
    e.create_object("framestatic").add_component<FrameStatic>();
    build_backgrounds(e);
    build_clouds(e);

    // The emitter has to exist before the monster groups, which take a reference to it. It sits
    // half a unit to the right of the unit, at x = -4.5, and its layer 30 is above both the unit
    // and the monsters.
    pb::game_object& hit = e.create_object("colleff");
    hit.set_position(v::unit_position + pb::vec2{0.5f, 0.0f});
    pb::particle_def burst = pb::preset(pb::particle_preset::hit_spark);
    burst.layer = 30;
    auto& colleff = hit.add_component<pb::particle_emitter>(burst);
    build_monsters(e, "campainmonster0", 0, colleff);
    build_monsters(e, "campainmonster1", 1, colleff);

    pb::game_object& unit = e.create_object("campainunit");
    unit.set_position(v::unit_position);
    // The manager's list holds exactly one sprite, the walking unit.
    cm.sprites = {&unit.add_component<pb::sprite>(pb::sprite_def{.picture = "char/1/1", .size = v::unit_size, .layer = 10})};
    // Squash and stretch in step while it walks.
    unit.add_component<pb::scale_tween>(pb::scale_tween_def{.to = v::walk_squash, .duration = v::walk_step,
                                                             .curve = {.ease = pb::tween_ease::ease_in_out, .points = {}},
                                                             .loop = pb::tween_loop::ping_pong, .enabled = false});
}

// --- the interface --------------------------------------------------------------

constexpr float k_slot = 96.0f;       // canvas units: a unit button
constexpr float k_slotgap = 104.0f;   // canvas units between unit buttons: nine end left of the start button
constexpr float k_panelh = 150.0f;    // canvas units: the bottom panel's height

// Fills images 0 to 10, btns 0 and 2 to 10, and texts 1, so build_ui must have sized the tables
// before calling this.
void build_bottom(campainmgr& cm, pb::game_object& canvas) {
    pb::game_object& panel = child(canvas, "bottompanel",
                                   {.anchor_min = {0, 0}, .anchor_max = {1, 0}, .pivot = {0.5f, 0}, .size = {0, k_panelh}});
    cm.images[0] = &panel.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/bottom_panel"});

    // The nine unit buttons from the left, the selection frame behind the chosen one.
    cm.images[1] = &image(panel, "select", anchored({0, 0.5f}, {68, -4}, {k_slot + 22, k_slot + 22}), "ui/select_small");
    for (int k = 0; k < Constants::TOTALUNIT; ++k) {
        // Centres run from x = 68 for the first button to 68 + 8 * 104 = 900 for the ninth. The
        // frame above starts at the first button's position.
        const pb::vec2 at{68.0f + static_cast<float>(k) * k_slotgap, -4.0f};
        pb::ui_button& b = uibuild::button(panel, std::to_string(k), anchored({0, 0.5f}, at, {k_slot, k_slot}), "ui/slot_small");
        // Object names count from 0 but pictures from 1: button "0" shows "campainunit/1".
        image(b.owner(), "icon", anchored({0.5f, 0.5f}, {0, 0}, {k_slot - 20, k_slot - 20}), "campainunit/" + std::to_string(k + 1));
        // A unit's lock and its button share the index k + 2. For images, 0 and 1 are the panel
        // and the frame, and the ninth lock lands in 10, just before the ribbon in 11. A tenth
        // unit would collide with the ribbon.
        cm.images[static_cast<size_t>(k) + 2] = &image(b.owner(), "lock", anchored({0.5f, 0.5f}, {0, 0}, {k_slot - 8, k_slot - 8}), "ui/lock");
        cm.btns[static_cast<size_t>(k) + 2] = &b;
    }

    // The start button on the right.
    pb::ui_button& start = uibuild::button(panel, "campainbtn", anchored({1, 0.5f}, {-140, -4}, {240, 96}), "ui/button_green");
    cm.texts[1] = &label(start.owner(), "text", anchored({0.5f, 0.5f}, {0, 4}, {210, 72}), 42.0f);
    // In btns, slot 0 is the start button and slot 1 the home button, which is why the units begin
    // at 2.
    cm.btns[0] = &start;
}

void build_ui(campainmgr& cm, pb::game_object& canvas) {
    // The tables get their full size, filled with null, before any slot is written; the code below
    // and campaign_section index them without checking the size. Twelve images are panel, frame,
    // nine locks and ribbon; eleven buttons are start, home and nine units.
    cm.texts.assign(6, nullptr);
    cm.images.assign(12, nullptr);
    cm.btns.assign(11, nullptr);

    // Home, top left, with its word.
    pb::ui_button& home = uibuild::button(canvas, "mainbtn", anchored({0, 1}, {72, -64}, {104, 104}), "ui/button_round_red");
    image(home.owner(), "icon", anchored({0.5f, 0.5f}, {0, 2}, {64, 64}), "ui/icon_home");
    cm.texts[2] = &label(canvas, "hometext", anchored({0, 1}, {72, -136}, {150, 40}), 28.0f);
    cm.btns[1] = &home;

    // The stage on a ribbon, top centre; the finished label under it.
    cm.images[11] = &image(canvas, "stageribbon", anchored({0.5f, 1}, {0, -60}, {460, 98}), "ui/panel_header");
    cm.texts[0] = &label(cm.images[11]->owner(), "stagetext", anchored({0.5f, 0.5f}, {0, 6}, {380, 64}), 46.0f);
    pb::ui_text& done = label(canvas, "finishedtext", anchored({0.5f, 1}, {0, -130}, {520, 60}), 40.0f);
    done.tint = pb::color::rgb(0xffd23f);
    // Both trophies are children of the finished label, so they go where it goes.
    image(done.owner(), "trophyleft", anchored({0, 0.5f}, {-10, 0}, {56, 56}), "ui/icon_trophy");
    image(done.owner(), "trophyright", anchored({1, 0.5f}, {10, 0}, {56, 56}), "ui/icon_trophy");
    cm.texts[3] = &done;

    // Energy, top right: the points and, below 10, the countdown to the next one beside them.
    pb::game_object& energy = image(canvas, "energypanel", anchored({1, 1}, {-170, -58}, {300, 80}), "ui/panel_inner").owner();
    image(energy, "energyicon", anchored({0, 0.5f}, {40, 0}, {60, 60}), "ui/icon_energy");
    cm.texts[4] = &label(energy, "energy", anchored({0, 0.5f}, {112, 2}, {90, 60}), 40.0f);
    cm.texts[5] = &label(energy, "energytime", anchored({0, 0.5f}, {226, 2}, {136, 50}), 32.0f);

    build_bottom(cm, canvas);
}

// --- the state dump ---------------------------------------------------------------

nlohmann::ordered_json campaign_section() {
    using json = nlohmann::ordered_json;
    // The dump section is registered apart from the scene's objects, so it can be asked for when
    // they don't exist. It then gives an empty object instead of failing, here without an engine
    // and below without the manager.
    if (!pb::engine::exists()) return json::object();
    const pb::engine& e = pb::engine::current();
    pb::game_object* o = e.find(objectnames::campainmgr);
    auto* cm = o ? o->get_component<campainmgr>() : nullptr;
    if (!cm) return json::object();
    const globalsingleton& g = globalsingleton::Instance();
    static const char* const walks[] = {"start", "run", "stop"};
    json c;
    c["stage"] = g.nowstage + 1;
    // Clamping keeps the index inside the three names even if the state holds another number; the
    // next entry compares the unclamped state.
    c["walk"] = walks[std::clamp<int>(g.realwstate, 0, 2)];
    c["walking"] = g.realwstate == globalsingleton::real_run;
    if (pb::game_object* map = e.find("campainmap"))
        if (auto* mm = map->get_component<campainmapmgr>()) {
            c["walklength"] = pb::dump_number(mm->walklength);
            json bgs = json::array();
            // Pairs the map's children with the manager's sprites by index. A tile whose sprite is
            // not in that list yet is still reported, with an empty picture name.
            for (size_t i = 0; i < map->child_count(); ++i)
                bgs.push_back({{"picture", mm->sprites.size() > i && mm->sprites[i] ? mm->sprites[i]->picture() : std::string{}},
                               {"x", pb::dump_number(map->child(i)->local_position().x)}});
            c["backgrounds"] = std::move(bgs);
        }
    c["finished"] = cm->finished();
    c["bottom"] = cm->images[0] && cm->images[0]->owner().active_self();
    c["start_usable"] = cm->isstartbtn;
    pb::ui_image* startimg = cm->btns[0] ? cm->btns[0]->owner().get_component<pb::ui_image>() : nullptr;
    c["start_alpha"] = pb::dump_number(startimg ? startimg->tint.a : 0.0f);
    // Units are reported from 1, so 0 is free to mean that no selection frame is showing: nowunit
    // 0 with the frame visible gives 1.
    c["selected"] = cm->images[1] && cm->images[1]->owner().active_self() ? g.nowunit + 1 : 0;
    json units = json::array();
    for (int k = 0; k < Constants::TOTALUNIT; ++k) {
        pb::ui_button* b = cm->btns[static_cast<size_t>(k) + 2];
        pb::ui_image* lock = cm->images[static_cast<size_t>(k) + 2];
        if (!b) continue;
        auto* img = b->owner().get_component<pb::ui_image>();
        units.push_back({{"unit", k + 1},
                         {"enabled", b->interactable()},
                         {"greyed", img && img->greyed},
                         {"locked", lock && lock->owner().active_self()}});
    }
    c["units"] = std::move(units);
    c["energy_text"] = cm->texts[4] ? cm->texts[4]->text() : std::string{};
    // A hidden countdown is written as null, which keeps it apart from a visible one with empty
    // text.
    c["countdown"] = cm->texts[5] && cm->texts[5]->owner().active_self() ? json(cm->texts[5]->text()) : json(nullptr);
    json mobs = json::array();
    for (const char* name : {"campainmonster0", "campainmonster1"}) {
        pb::game_object* group = e.find(name);
        if (!group) continue;
        for (size_t i = 0; i < group->child_count(); ++i) {
            pb::game_object* m = group->child(i);
            // Skipped monsters keep their place in the count, so "slot" is still the child index:
            // with slots 0 and 2 active, the list holds 0 and 2.
            if (!m->active_self()) continue;
            auto* body = m->get_component<pb::rigid_body>();
            auto* s = m->get_component<pb::sprite>();
            // The group number is the last character of the object's name, "campainmonster1"
            // giving 1, so this works only for names ending in a single digit.
            mobs.push_back({{"group", name[std::char_traits<char>::length(name) - 1] - '0'},
                            {"slot", i},
                            {"picture", s ? s->picture() : std::string{}},
                            {"knocked", body && body->gravity_scale() != 0.0f}});
        }
    }
    c["monsters"] = std::move(mobs);
    return c;
}

}  // namespace

void build(pb::engine& e) {
    // Created only when no object of that name is found, so building the scene again does not add
    // a second one while the first is still there.
    if (!e.find(objectnames::soundmgr)) e.instantiate(soundmgr_template, objectnames::soundmgr);
    EnsureVideoRequester(e);
    popups::EnsurePersistentPopups(e);

    pb::game_object& cmobj = e.create_object(objectnames::campainmgr);
    // The manager comes before the world and the canvas because both builders store pointers to
    // their parts in it.
    auto& cm = cmobj.add_component<campainmgr>();
    build_world(e, cm);

    pb::game_object& canvas = e.create_object("campaincanvas");
    canvas.add_component<pb::canvas>(pb::canvas_def{.sort_order = 2});
    build_ui(cm, canvas);
}

// Only registers: the objects are made when the engine runs the scene's builder, which uses the
// engine passed to it then.
void register_scene(pb::engine& e) {
    popups::RegisterPopupAutomation();
    pb::register_dump_section("campaign", [] { return campaign_section(); });
    e.register_scene("campainmap", [](pb::engine& en) { build(en); });
}

}  // namespace campaignscene
