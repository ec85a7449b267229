/*
 * Runs the player's unit through idle, the slung jump, the slowed aim in flight, firing and being
 * hurt. update reads input according to unitstate, while SetUnitState does the entry work of a
 * state: pose, sound, guides, icons and slow motion. Dragging places the guide objects and MouseUp
 * reads the launch vector back from them; in flight, a press starts the slowed aim and its release
 * starts the shots. SetBullet draws on the pool built in awake and gives each shot the token that
 * later closes its attack. shotstate goes from 0 (may aim) to 1 (aiming) to 2 (fired), and
 * entering unit_idle resets it.
 */
#include "battle/unit/unitcontrol.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/gamemgr.h"
#include "battle/unit/unitbullet.h"
#include "platform/base/random.h"
#include "platform/core/camera.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/game_values.h"
#include "state/data_rules.h"
#include "state/globalsingleton.h"
#include "state/saturate.h"
#include "ui/timescale.h"

// ---------------------------------------------------------------------------
// Internal
// ---------------------------------------------------------------------------

namespace {

// Projectiles per attack by kind.
constexpr int32_t k_bulletcounts[9] = {1, 3, 2, 1, 1, 1, 1, 10, 1};

}  // namespace

const char* unitcontrol::StateName(UNITSTATE s) {
    switch (s) {
        case unit_load: return "unit_load";
        case unit_first: return "unit_first";
        case unit_idle: return "unit_idle";
        case unit_jumping: return "unit_jumping";
        case unit_attackready: return "unit_attackready";
        case unit_attack: return "unit_attack";
        case unit_damage: return "unit_damage";
        case unit_dead: return "unit_dead";
    }
    return "unknown";
}

// ---------------------------------------------------------------------------
// Creation and set-up
// ---------------------------------------------------------------------------

void unitcontrol::awake() {
    globalsingleton& g = globalsingleton::Instance();
    int owned = 0;
    for (const unitdata& u : g.defaultunit) owned += u.isopen ? 1 : 0;
    // With at most one unit open the touch icons appear during the jump; from two open units on,
    // unit_jumping leaves them hidden.
    isattackicon = owned <= 1;
    SettingAttackicon();

    // Ten shots match the largest entry in k_bulletcounts, so a full volley fits as long as
    // earlier shots have ended. They start inactive because SetBullet takes an inactive shot as a
    // free one.
    for (int i = 0; i < 10; ++i) {
        pb::game_object& b = eng().instantiate(bulletpre, "unitbullet" + std::to_string(i), bulletparent);
        if (auto* bo = b.get_component<bulletobj>()) {
            bo->gmgrsc = gmgrsc;
            bo->unitsc = this;
        }
        b.set_active(false);
        bullets.push_back(&b);
    }
    sp = owner().get_component<pb::sprite>();
    // These numbers are places in the unit's child list, so reordering the children in the scene
    // would swap guides, aim lines and arrow without an error.
    centerobj = owner().child(0);
    lineobj1 = owner().child(1);
    lineobj2 = owner().child(2);
    center2obj = owner().child(3);
    center3obj = owner().child(4);
    turnarrow = owner().child(8);
    rigid2d = owner().body();
    collider2d = owner().get_component<pb::collider>();
    // Holds unit minus light, which update subtracts again to keep the starting offset: unit (0,
    // 0) and light (1, 2) give (-1, -2), so with the unit at (3, 0) the light goes to (4, 2).
    if (lightobj) lightsavepos = owner().position() - lightobj->position();

    // A stored choice outside the owned units falls back to the first unit.
    if (g.nowunit < 0 || g.nowunit >= static_cast<int32_t>(g.defaultunit.size())) g.nowunit = 0;
    // Has to follow the pool and the component lookups above: Init sets up the shots and changes
    // the body and picture. Shots that missed bulletinit would keep endtime 0 and end in their
    // first update.
    Init(g.nowunit);

    if (!g.ishighquality && sp) sp->set_tint(pb::color::white());
    g.nowscore = 0;
    if (gmgrsc) {
        gmgrsc->LoadSFX(sfxmgr::attack, g.nowunit);
        gmgrsc->LoadSFX(sfxmgr::damage, g.nowunit);
    }
    for (pb::ui_image* icon : attackicons)
        if (icon) icon->owner().set_active(false);
}

void unitcontrol::start() {}

void unitcontrol::Init(int32_t index) {
    // The body is kinematic from here until unit_first at the end makes it dynamic, after stats,
    // pictures and shots are in place.
    SetUnitState(unit_load);
    nowindex = index;
    ukind = static_cast<UNITKIND>(index);
    unitsprites = {};
    // An index outside the table leaves the previous shot count, just as one outside defaultunit
    // leaves the previous stats.
    if (index >= 0 && index < 9) bullettotalcount = k_bulletcounts[index];
    nowbulletcount = 0;
    for (pb::game_object* b : bullets)
        if (auto* bo = b->get_component<bulletobj>()) bo->bulletinit(nowindex);
    // Folders and pictures count from 1 while kinds count from 0: kind 2 uses char/3/1 to
    // char/3/5.
    for (int i = 0; i < 5; ++i) unitsprites[i] = "char/" + std::to_string(nowindex + 1) + "/" + std::to_string(i + 1);
    const globalsingleton& g = globalsingleton::Instance();
    if (index >= 0 && index < static_cast<int32_t>(g.defaultunit.size())) {
        const unitdata& row = g.defaultunit[index];
        myhp = maxmyhp = row.maxhp;
        nowatk = row.nowatk;
        rotspeed = static_cast<float>(row.defaultlot);
        force = static_cast<float>(row.defaultforcus);
    }
    if (myhpbar) myhpbar->set_value(1.0f, false);
    tick = 0.0f;
    SetUnitState(unit_first);
}

void unitcontrol::SettingAttackicon() {
    const std::string prefix =
        std::string("image/") + data_rules::language_code(globalsingleton::Instance().ltype) + "/btn_touch";
    for (int i = 0; i < 2; ++i)
        if (attackicons[i]) attackicons[i]->set_picture(std::string(prefix) + std::to_string(i));
}

void unitcontrol::TurnArrowActive(bool active) {
    if (turnarrow) turnarrow->set_active(active);
}

// Flipped means facing left, as MouseUp sets it for a launch with negative x. Without a sprite the
// unit counts as facing right.
bool unitcontrol::GetFlipX() const { return sp && sp->flip_x(); }

// A hurt unit does not count as grounded even when it lies still; it has to return to unit_idle
// first.
bool unitcontrol::Grounded() const { return unitstate == unit_idle || unitstate == unit_first; }

// ---------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------

void unitcontrol::EndSlowTime() {
    // Entering unit_idle or unit_damage calls this whether or not time is slowed. Clearing the
    // flag stops update from working on the blur and the time scale.
    isslowtime = false;
    if (globalsingleton::Instance().ishighquality)
        if (auto* fx = pb::camera_effects::find(eng())) fx->blur.disable();
    timescale::of(eng()).release(timescale::slowmotion);
}

void unitcontrol::HideAimLines() {
    if (lineobj1) lineobj1->set_active(false);
    if (lineobj2) lineobj2->set_active(false);
}

void unitcontrol::ShowAimLineForFacing() {
    if (GetFlipX()) {
        if (lineobj2) lineobj2->set_active(true);
    } else if (lineobj1) {
        lineobj1->set_active(true);
    }
}

void unitcontrol::PlayEff(int slot, pb::vec2 pos) {
    if (slot >= 0 && slot < static_cast<int>(effs.size()) && effs[slot]) effs[slot]->play_at(pos);
}

void unitcontrol::SetUnitState(UNITSTATE state) {
    unitstate = state;
    // firsttick times the hurt state, so a second hit while in unit_damage starts its four seconds
    // afresh.
    firsttick = 0.0f;
    isidle1 = true;
    const auto pose = [this](int i) {
        if (sp) sp->set_picture(unitsprites[i]);
    };
    switch (state) {
        case unit_load:
            if (rigid2d) rigid2d->set_type(pb::body_type::kinematic);
            CenterObjActive(false);
            break;
        case unit_first:
            if (rigid2d) rigid2d->set_type(pb::body_type::dynamic);
            pose(0);
            break;
        case unit_idle:
            if (gmgrsc) gmgrsc->UnPauseSFX(sfxmgr::gamebgm);
            pose(0);
            idleframe = 0;
            EndSlowTime();
            // Readies the next flight: shotstate 0 permits a new slowed aim, nowbulletcount 0 a
            // new volley, and a bullettick already at 0.01 lets unit_3 fire in its first attack
            // frame.
            shotstate = 0;
            nowbulletcount = 0;
            bullettick = 0.01f;
            HideAimLines();
            PlayEff(1, owner().position());
            for (pb::ui_image* icon : attackicons)
                if (icon) icon->owner().set_active(false);
            break;
        case unit_jumping:
            // Putting the guide points back on the unit makes the pull zero. They are its children
            // and travel with it, so a release in the next idle without a new drag falls under
            // MouseUp's 0.2 limit.
            if (centerobj) centerobj->set_position(owner().position());
            if (center2obj) center2obj->set_position(owner().position());
            // The guide is done with once the unit flies, whichever receiver launched it.
            CenterObjActive(false);
            if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::jump);
            if (isattackicon)
                for (pb::ui_image* icon : attackicons)
                    if (icon) icon->owner().set_active(true);
            break;
        case unit_attackready: {
            pose(2);
            isslowtime = true;
            if (globalsingleton::Instance().ishighquality)
                if (auto* fx = pb::camera_effects::find(eng())) {
                    fx->blur.intensity = gamevalues::slow_blur_intensity;
                    fx->blur.enable();
                }
            // Time starts at a twentieth of its speed and update adds 0.2 per second of delta, so
            // getting back to 1 takes 4.75 of those seconds unless a release or a hit ends it
            // sooner.
            timescale::of(eng()).set(timescale::slowmotion, 0.05f);
            shotstate = 1;
            if (gmgrsc) gmgrsc->PauseSFX(sfxmgr::gamebgm);
            ShowAimLineForFacing();
            if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::slow);
            for (pb::ui_image* icon : attackicons)
                if (icon) icon->owner().set_active(false);
            // Each slowed aim takes 0.3 off the icons' alpha, so from 1 they fade to 0.7, 0.4, 0.1
            // and then 0. Both take the colour of the first icon.
            if (attackicons[0]) {
                pb::color c = attackicons[0]->tint;
                c.a = std::max(0.0f, c.a - 0.3f);
                for (pb::ui_image* icon : attackicons)
                    if (icon) icon->tint = c;
            }
            break;
        }
        case unit_attack:
            pose(3);
            if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::attack);
            break;
        case unit_damage:
        case unit_dead: {
            // Entering the state is what deals the damage, so monatk and dmglength must be set
            // beforehand. Entering both unit_damage and unit_dead for one hit would subtract
            // monatk twice.
            myhp = sat_sub(myhp, monatk);
            pose(4);
            EndSlowTime();
            shotstate = 2;
            HideAimLines();
            const pb::vec2 p = owner().position();
            if (gmgrsc) gmgrsc->events.report({.what = battle_event::unit_hurt, .value = monatk, .at = {p.x, p.y + 0.2f}});
            if (rigid2d) {
                rigid2d->set_type(pb::body_type::dynamic);
                // Clearing the flight speed first keeps the knockback from depending on how the
                // unit was moving when hit.
                rigid2d->set_velocity({0.0f, 0.0f});
                rigid2d->add_force(dmglength);
                rigid2d->set_velocity({0.0f, 1.0f});
            }
            owner().set_rotation(0.0f);
            iscollision = false;
            if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::damage);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

bool unitcontrol::InputBlocked() const { return gmgrsc && gmgrsc->IsPaused(); }

void unitcontrol::update() {
    const float dt = eng().time().delta;
    pb::time_state& time = eng().time();
    if (lightobj) lightobj->set_position(owner().position() - lightsavepos);
    if (myhpbar) {
        const pb::vec2 p = owner().position();
        const pb::vec2 screen = eng().main_camera().world_to_screen({p.x, p.y + 0.5f});
        if (auto* r = myhpbar->owner().get_component<pb::ui_rect>())
            if (pb::canvas* c = r->owner_canvas()) r->set_anchored_position(c->screen_to_canvas(screen));
    }
    // While paused nothing may move time on: only the pause screen's resume restores it.
    if (isslowtime && !InputBlocked()) {
        if (globalsingleton::Instance().ishighquality)
            if (auto* fx = pb::camera_effects::find(eng())) {
                const pb::vec2 p = owner().position();
                // The zoom blur centres on the unit itself (fractions of the
                // screen from the bottom-left), so the unit and its aim stay sharp.
                const pb::camera& cam = eng().main_camera();
                const pb::vec2 s = cam.world_to_screen(p);
                // The vertical fraction is turned over: on a screen 1080 high, a screen y of 270
                // becomes 1 - 0.25 = 0.75.
                fx->blur.centre = {s.x / cam.screen_w, 1.0f - s.y / cam.screen_h};
                fx->blur.intensity = std::max(0.0f, fx->blur.intensity - 0.2f * dt);
            }
        // The recovery ends with the slow motion (a resume from the pause screen ends it early).
        timescale& ts = timescale::of(eng());
        if (ts.on(timescale::slowmotion))
            ts.set(timescale::slowmotion, std::min(1.0f, ts.scale_of(timescale::slowmotion) + 0.2f * dt));
    }

    const pb::input_state& in = eng().input();
    bool skiprest = false;
    switch (unitstate) {
        case unit_first:
        case unit_idle:
            // unit_first animates and reads input like unit_idle, but MouseDrag and MouseUp refuse
            // it, so no launch is possible until the unit has become idle.
            IdleAnimationUpdate();
            if (globalsingleton::Instance().tstate == globalsingleton::game_myturn && !InputBlocked()) IdleInputUpdate();
            break;
        case unit_jumping:
            if (in.pointer_began() && shotstate == 0 && !InputBlocked()) {
                const auto* ui = pb::ui_system::find(eng());
                // A press meant for the pause button or other UI, or made while time stands still,
                // must not start the aim. The frame then ends early, without rotation, velocity
                // record, iscollision reset or fixed-step update.
                if ((gmgrsc && gmgrsc->isPausebtnRect()) || time.scale == 0.0f || (ui && ui->pointer_over_ui())) {
                    skiprest = true;
                    break;
                }
                SetUnitState(unit_attackready);
            }
            UnitRotationUpdate();
            break;
        case unit_attackready:
            // A release during a pause is ignored, so the unit stays in its aim until a later
            // release arrives unpaused.
            if (in.pointer_ended() && !InputBlocked()) {
                isslowtime = false;
                if (globalsingleton::Instance().ishighquality)
                    if (auto* fx = pb::camera_effects::find(eng())) fx->blur.disable();
                timescale::of(eng()).release(timescale::slowmotion);
                if (gmgrsc) gmgrsc->UnPauseSFX(sfxmgr::gamebgm);
                if (shotstate == 1) SetUnitState(unit_attack);
            }
            UnitRotationUpdate();
            break;
        case unit_attack:
            // unit_3 fires at most once a frame with 0.01 seconds between shots; at 60 frames a
            // second a frame lasts longer than that, so the frame rate sets the pace. unit_8 fires
            // once a frame. Since the unit keeps turning, such spaced shots fan out.
            if (ukind == unit_3) {
                bullettick += dt;
                if (bullettick >= 0.01f) {
                    bullettick = 0.0f;
                    if (nowbulletcount < bullettotalcount) {
                        SetBullet(false);
                        ++nowbulletcount;
                    }
                }
            } else if (ukind == unit_8) {
                if (nowbulletcount < bullettotalcount) {
                    SetBullet(false);
                    ++nowbulletcount;
                }
            } else {
                for (int32_t i = 0; i < bullettotalcount; ++i)
                    if (nowbulletcount < bullettotalcount) {
                        // The whole volley leaves in one frame. SetBullet picks the angle from
                        // nowbulletcount, so the count may rise only after the call.
                        SetBullet(true);
                        ++nowbulletcount;
                    }
            }
            UnitRotationUpdate();
            break;
        case unit_damage:
            firsttick += dt;
            // Rest is checked just once every four seconds: a unit still moving at 4 waits until 8
            // for the next chance to become idle.
            if (firsttick >= 4.0f) {
                firsttick = 0.0f;
                if (rigid2d && rigid2d->velocity() == pb::vec2{0.0f, 0.0f}) SetUnitState(unit_idle);
            }
            break;
        case unit_load:
        case unit_dead:
            break;
    }
    if (skiprest) return;
    if (rigid2d) beforevectocityy = rigid2d->velocity().y;
    // A launch or a hit clears iscollision. The threshold is 0, so the flag returns the next time
    // update gets this far.
    if (!iscollision) {
        tick += dt;
        if (tick >= 0.0f) {
            tick = 0.0f;
            iscollision = true;
        }
    }
    // Comes after the switch because a state entered there may have changed the time scale in this
    // frame.
    timescale::of(eng()).apply_fixed_step();
}

void unitcontrol::IdleAnimationUpdate() {
    anitick += eng().time().delta;
    // Picture 0 stays for 0.5 seconds and picture 1 for 0.1, a loop of 0.6 seconds.
    if (isidle1 && anitick >= 0.5f) {
        if (sp) sp->set_picture(unitsprites[1]);
        isidle1 = false;
        anitick = 0.0f;
    } else if (!isidle1 && anitick >= 0.1f) {
        if (sp) sp->set_picture(unitsprites[0]);
        isidle1 = true;
        anitick = 0.0f;
    }
}

void unitcontrol::UnitRotationUpdate() {
    float amount = eng().time().delta * rotspeed;
    // A mirrored unit spins the other way: rotspeed 300 and a delta of 0.02 turn it by 6 degrees,
    // or by -6 when flipped.
    if (GetFlipX()) amount = -amount;
    owner().set_rotation(owner().rotation() + amount);
}

// ---------------------------------------------------------------------------
// Aiming and launch
// ---------------------------------------------------------------------------

pb::vec2 unitcontrol::TouchWorld() const {
    return eng().main_camera().screen_to_world(eng().input().pointer_position());
}

void unitcontrol::IdleInputUpdate() {
    const pb::input_state& in = eng().input();
    if (in.pointer_began()) {
        // A press on a button or popup belongs to the UI, not to the sling.
        const auto* ui = pb::ui_system::find(eng());
        if ((ui && ui->pointer_over_ui()) || (gmgrsc && gmgrsc->isPausebtnRect())) {
            // State 2 keeps the held frames of this press from moving the guide. Its release still
            // calls MouseUp, which judges by the pull the guide already has.
            inputstate = 2;
            return;
        }
        startPos = TouchWorld();
        if (center3obj) center3obj->set_position(startPos);
        inputstate = 1;
    } else if (in.pointer_held()) {
        if (inputstate == 1) {
            pb::vec2 dir = TouchWorld() - startPos;
            // A non-finite point would spread into the guide positions and the launch, so it
            // counts as no pull. Longer pulls keep their direction but are cut to 1.2: (3, 4)
            // becomes (0.72, 0.96).
            if (!pb::is_finite(dir)) dir = {};
            if (dir.length() > 1.2f) dir = dir.normalized() * 1.2f;
            MouseDrag(startPos, dir);
        }
    } else if (in.pointer_ended()) {
        MouseUp(startPos);
        inputstate = 2;
        CenterObjActive(false);
    }
}

void unitcontrol::MouseDrag(pb::vec2, pb::vec2 dir) {
    if (unitstate != unit_idle) return;
    const pb::vec2 p = owner().position();
    // One point follows the drag and the other mirrors it on the launch side. A pull to the right
    // therefore turns the unit left, the way it will fly.
    if (centerobj) centerobj->set_position(p + dir);
    if (center2obj) {
        center2obj->set_position(p - dir);
        center2obj->set_local_rotation(std::atan2(dir.y, dir.x) * 57.29578f);
    }
    if (sp) sp->set_flip_x(dir.x >= 0.0f);
    // Same limit as in MouseUp, so the guide shows just when a release would launch.
    CenterObjActive(dir.length() > 0.2f);
}

void unitcontrol::MouseUp(pb::vec2) {
    // The screen-wide input and unitchilddrag can both report the same release. The first call
    // moves the state to unit_jumping, so the second stops here and the turn counts one launch.
    if (unitstate != unit_idle || !centerobj) return;
    const pb::vec2 v = owner().position() - centerobj->position();
    if (v.length() <= 0.2f) return;
    UnitRun(v);
    tick = 0.0f;
    iscollision = false;
    if (sp) sp->set_flip_x(v.x < 0.0f);
    SetUnitState(unit_jumping);
    if (gmgrsc) {
        flighttoken = gmgrsc->PlayerLaunched();
        flightpending = true;
    }
}

void unitcontrol::UnitRun(pb::vec2 dir) {
    if (!rigid2d) return;
    // A kinematic body would not respond to the force. The pull scales it: length 1.2 with force
    // 300 gives 360.
    rigid2d->set_type(pb::body_type::dynamic);
    rigid2d->add_force(dir * force);
    rigid2d->set_velocity({0.0f, 1.0f});
}

void unitcontrol::CenterObjActive(bool active) {
    if (centerobj) centerobj->set_active(active);
    if (center2obj) center2obj->set_active(active);
    if (center3obj) center3obj->set_active(active);
}

// ---------------------------------------------------------------------------
// Projectiles
// ---------------------------------------------------------------------------

void unitcontrol::SetBullet(bool isangle) {
    pb::game_object* shot = nullptr;
    for (pb::game_object* b : bullets)
        if (!b->active_self()) {
            shot = b;
            break;
        }
    // With the whole pool in flight nothing is fired or reported to the battle, though the caller
    // still counts the shot.
    if (!shot) return;
    auto* bo = shot->get_component<bulletobj>();
    const bool mirrored = GetFlipX();
    // A reused shot may still carry speed from its last flight, which would bend the new one.
    if (shot->body()) shot->body()->set_velocity({0.0f, 0.0f});
    if (pb::game_object* muzzle = bulletstarts[mirrored ? 1 : 0]) shot->set_position(muzzle->position());
    shot->set_active(true);
    float offset = 0.0f;
    // The second shot of a volley goes 20 degrees up from the unit's rotation and the third 20
    // down; at rotation 30 the three fly at 30, 50 and 10. The picture keeps the unit's own
    // rotation.
    if (isangle) offset = nowbulletcount == 1 ? 20.0f : nowbulletcount == 2 ? -20.0f : 0.0f;
    pb::vec2 dir = pb::rotate({1.0f, 0.0f}, offset + owner().rotation());
    HideAimLines();
    // A mirrored unit faces along its negative x axis, so the direction is reversed to match, and
    // bulletflip passes the same flag on for the push on monsters.
    if (mirrored) dir = -dir;
    const float power = nowindex == 5 ? 1000.0f : 500.0f;
    if (shot->body()) shot->body()->add_force(dir * power);
    shot->set_rotation(owner().rotation());
    if (bo) bo->bulletflip(mirrored);
    shotstate = 2;
    // Each shot counts as a pending attack of its own. SetBulletEff gives this token back, so a
    // shot must end there for its attack to be closed.
    if (gmgrsc && bo) bo->attacktoken = gmgrsc->BeginMyAttack();
}
