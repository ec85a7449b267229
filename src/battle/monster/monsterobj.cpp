/*
 * Runs one pooled monster from spawn to death as a state machine. Init() loads a kind into the
 * slot, SetMonState() does the entry work of each state, and update() moves the timed states on to
 * idle. On the monsters' turn IsMonsterAttack() counts down and, at zero, opens an attack with the
 * battle and starts the wind-up routine, which shoots or leaps. EndAttack() closes that attack
 * with the token received at its start. The bar and the two turn texts live on a canvas, so they
 * are placed, shown and hidden separately.
 */
#include "battle/monster/monsterobj.h"

#include <cmath>
#include <string>

#include "battle/gamemgr.h"
#include "battle/monster/monsterbullet.h"
#include "battle/unit/unitcontrol.h"
#include "platform/audio/audio_source.h"
#include "platform/base/random.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/game_values.h"
#include "state/globalsingleton.h"
#include "state/saturate.h"

const char* monsterobj::StateName(MONSTERSTATE s) {
    switch (s) {
        case mon_load: return "mon_load";
        case mon_first: return "mon_first";
        case mon_idle: return "mon_idle";
        case mon_attackready: return "mon_attackready";
        case mon_attack: return "mon_attack";
        case mon_damage: return "mon_damage";
        case mon_dead: return "mon_dead";
    }
    return "unknown";
}

// ---------------------------------------------------------------------------
// Creation and set-up
// ---------------------------------------------------------------------------

void monsterobj::awake() {
    // The picture may sit on a child, placed so the art stands on the ground.
    sp = owner().get_component_in_children<pb::sprite>();
    rigid2d = owner().body();
    collider2d = owner().get_component<pb::collider>();
    // Kept as the unscaled radius, which Init() restores and StandHeight() measures with.
    if (collider2d) baseradius = collider2d->def().radius;
    monsprites = {};
    if (monbulletpre) monbullet = &eng().instantiate(monbulletpre, "monbullet", &owner());
    if (monbullet) {
        monbullet->set_active(false);
        // The bullet needs its monster for the attack value and to report the end of the attack.
        if (auto* b = monbullet->get_component<monbulletobj>()) b->monsc = this;
    }
    // The sounds are found by position: child 0 holds the attack sound, child 1 the damage sound.
    if (pb::game_object* c0 = owner().child(0)) attack = c0->get_component<pb::audio_source>();
    if (pb::game_object* c1 = owner().child(1)) damage = c1->get_component<pb::audio_source>();
}

void monsterobj::Wire(gamemgr* gm) {
    // Wired when the monster is made, so a monster hit before its first frame still reports to the battle.
    gmgrsc = gm;
    unitsc = gm ? gm->ActiveUnit() : nullptr;
    if (monbullet)
        if (auto* b = monbullet->get_component<monbulletobj>()) b->gmgrsc = gm;
}

void monsterobj::start() {
    if (monbullet) bulletsp = monbullet->get_component<pb::sprite>();
    unitcontrol* u = gmgrsc ? gmgrsc->ActiveUnit() : nullptr;
    // With no active unit yet, the one stored by Wire() stays in place.
    if (!u) return;
    unitsc = u;
    if (monbullet)
        if (auto* b = monbullet->get_component<monbulletobj>()) b->monsc = this;
}

// Slot 0 of uirects is the bar, 1 the countdown and 2 the pop-up; monstermgr reads slot 0 to lay
// out the badges. The cached canvas is cleared so that PlaceUi() looks it up for the new element,
// which stays hidden until Init() shows it.
void monsterobj::AddHpSlider(pb::game_object& slider) {
    monhp = slider.get_component<pb::ui_slider>();
    uirects[0] = monhp ? slider.get_component<pb::ui_rect>() : nullptr;
    uicanvases[0] = nullptr;
    slider.set_active(false);
}

void monsterobj::AddMonTurnTxt(pb::game_object& turntxt) {
    monturntxt = turntxt.get_component<pb::ui_text>();
    uirects[1] = monturntxt ? turntxt.get_component<pb::ui_rect>() : nullptr;
    uicanvases[1] = nullptr;
    turntxt.set_active(false);
    if (!globalsingleton::Instance().ishighquality && sp) sp->set_tint(pb::color::white());
}

void monsterobj::AddMonTurnTxt2(pb::game_object& turntxt) {
    monturntxt2 = turntxt.get_component<pb::ui_text>();
    uirects[2] = monturntxt2 ? turntxt.get_component<pb::ui_rect>() : nullptr;
    uicanvases[2] = nullptr;
    turntxt.set_active(false);
}

// Neither text follows nowcooltime by itself, so this has to run after each change. A count of 3
// shows as "3" and "TURN 3".
void monsterobj::SetTurnTexts() {
    if (monturntxt) monturntxt->set_text(std::to_string(nowcooltime));
    if (monturntxt2) monturntxt2->set_text("TURN " + std::to_string(nowcooltime));
}

// Prepares a reused slot, so scale, tint, tweens, timers and the bullet left by the previous
// monster are reset here. The caller activates the object first.
void monsterobj::Init(int32_t index, float xpos, bool boss) {
    owner().set_local_scale({1.0f, 1.0f});
    if (collider2d) collider2d->set_radius(baseradius);
    // The body is kinematic while the monster is set up and placed; mon_first below makes it
    // dynamic.
    SetMonState(mon_load);
    nowindex = index;
    isboss = boss;
    monsprites = {};
    // Asset folders and frames count from one: index 0 uses "monsters/1/1" to "monsters/1/5".
    const std::string k = std::to_string(index + 1);
    if (attack) attack->set_clip("sound/monster/" + k + "/attack");
    if (damage) damage->set_clip("sound/monster/" + k + "/damage");
    if (monbullet) {
        // A shot still flying from the slot's previous monster ends with it.
        monbullet->set_active(false);
        if (auto* b = monbullet->get_component<monbulletobj>()) b->bulletinit(index);
    }
    for (int f = 0; f < 5; ++f) monsprites[f] = "monsters/" + k + "/" + std::to_string(f + 1);
    const globalsingleton& g = globalsingleton::Instance();
    if (index >= 0 && index < static_cast<int32_t>(g.defaultmonster.size())) {
        const monsterdata& row = g.defaultmonster[index];
        maxhp = nowhp = row.defaulthp;
        nowatk = row.defaultatk;
        cooltime = nowcooltime = row.defaultcool;
    }
    if (monhp) monhp->set_value(1.0f, false);
    SetTurnTexts();
    if (monturntxt) {
        monturntxt->tint = pb::color::white();
        if (auto* tw = monturntxt->owner().get_component<pb::scale_tween>()) tw->set_enabled(false);
        monturntxt->owner().set_local_scale({1.0f, 1.0f});
    }
    tick = 0.0f;
    iscollision = false;
    attackpending = false;
    owner().set_position({xpos, 2.5f});
    owner().set_rotation(0.0f);
    if (rigid2d) rigid2d->set_velocity({0.0f, 0.0f});
    // Placed now: the monster's own update may not come before this frame is drawn.
    PlaceUi();
    if (monhp) monhp->owner().set_active(true);
    if (monturntxt) monturntxt->owner().set_active(true);
    if (monturntxt2) {
        monturntxt2->owner().set_active(true);
        if (auto* tw = monturntxt2->owner().get_component<pb::scale_tween>()) tw->set_enabled(false);
        // The pop-up is active but has no size until SetMonTurnTxt2() grows it.
        monturntxt2->owner().set_local_scale({0.0f, 0.0f});
    }
    // Draws frame 0, so the picture paths must be filled in by now.
    SetMonState(mon_first);
    if (boss) {
        owner().set_local_scale({2.0f, 2.0f});
        // The collider takes the object's scale: the plain radius gives the doubled body.
        if (collider2d) collider2d->set_radius(baseradius);
        // Works on the values just read from the table, so it must follow them: 100 health and 50
        // attack become 200 and 60. The bar stays full because both health fields change together.
        maxhp = nowhp = sat_mul(2, maxhp);
        // Storing through volatile rounds the product to a float before it is cut to an integer,
        // so extra precision in a register cannot change the result.
        volatile float a = static_cast<float>(nowatk) * 1.2f;
        nowatk = sat_trunc(a);
    }
}

// The timer and the idle frame flag restart on each call, even when the state stays the same.
void monsterobj::SetMonState(MONSTERSTATE state) {
    monstate = state;
    isidle1 = true;
    firsttick = 0.0f;
    const auto frame = [this](int i) {
        if (sp) sp->set_picture(monsprites[i]);
    };
    switch (state) {
        case mon_load:
            if (rigid2d) rigid2d->set_type(pb::body_type::kinematic);
            break;
        case mon_first:
            if (rigid2d) rigid2d->set_type(pb::body_type::dynamic);
            frame(0);
            break;
        case mon_idle: frame(0); break;
        case mon_attackready: frame(2); break;
        case mon_attack:
            frame(3);
            if (globalsingleton::Instance().issfx && attack) attack->play();
            break;
        case mon_damage:
            frame(4);
            // Looks after one second whether the monster has come to rest; update() keeps checking
            // if it has not.
            start_routine(CheckMonsterStateE());
            break;
        case mon_dead: {
            frame(4);
            globalsingleton& g = globalsingleton::Instance();
            // The mark goes on the kind's row in the shared table, not on this one monster.
            if (nowindex >= 0 && nowindex < static_cast<int32_t>(g.defaultmonster.size()))
                g.defaultmonster[nowindex].isdead = true;
            if (gmgrsc) gmgrsc->CheckGameClear();
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void monsterobj::PlaceUi() {
    const pb::vec2 p = owner().position();
    // The three elements share one point, half a world unit above the centre.
    // monstermgr::LayoutBadges() starts from it later in the frame and moves badges apart where
    // they would overlap.
    const pb::vec2 screen = eng().main_camera().world_to_screen({p.x, p.y + 0.5f});
    for (size_t i = 0; i < uirects.size(); ++i) {
        pb::ui_rect* r = uirects[i];
        if (!r) continue;
        // The canvas is looked up once and kept; while there is none, the next call tries again.
        if (!uicanvases[i]) uicanvases[i] = r->owner_canvas();
        if (pb::canvas* c = uicanvases[i]) r->set_anchored_position(c->screen_to_canvas(screen));
    }
}

void monsterobj::update() {
    const float dt = eng().time().delta;
    // Init() clears the flag and this timer sets it 0.1 seconds later.
    if (!iscollision) {
        tick += dt;
        if (tick >= 0.1f) {
            tick = 0.0f;
            iscollision = true;
        }
    }
    PlaceUi();
    switch (monstate) {
        case mon_attack:
        case mon_damage:
            firsttick += dt;
            // A body still moving at four seconds gets another full four seconds before the next
            // look, as the timer restarts either way.
            if (firsttick >= 4.0f) {
                firsttick = 0.0f;
                if (rigid2d && rigid2d->velocity() == pb::vec2{0.0f, 0.0f}) SetMonState(mon_idle);
            }
            break;
        case mon_first:
            firsttick += dt;
            // A new monster turns idle after four seconds whether or not it is moving. Until then
            // monstermgr::IsMonsterAttackReadyOk() answers false.
            if (firsttick >= 4.0f) SetMonState(mon_idle);
            IdleAnimationUpdate();
            break;
        case mon_idle: IdleAnimationUpdate(); break;
        default: break;
    }
}

// Frame 0 stays for 0.5 seconds and frame 1 for 0.1, a cycle of about 0.6 seconds.
void monsterobj::IdleAnimationUpdate() {
    anitick += eng().time().delta;
    if (isidle1 && anitick >= 0.5f) {
        if (sp) sp->set_picture(monsprites[1]);
        isidle1 = false;
        anitick = 0.0f;
    } else if (!isidle1 && anitick >= 0.1f) {
        if (sp) sp->set_picture(monsprites[0]);
        isidle1 = true;
        anitick = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// Countdown and attacks
// ---------------------------------------------------------------------------

bool monsterobj::IsMonsterAttack() {
    --nowcooltime;
    SetTurnTexts();
    if (gmgrsc && gmgrsc->totalturncount <= 4) SetMonTurnTxt2();
    if (monturntxt) {
        auto* tw = monturntxt->owner().get_component<pb::scale_tween>();
        if (nowcooltime == 1) {
            monturntxt->tint = pb::color{1.0f, 0.25f, 0.2f, 1.0f};
            if (tw) tw->set_enabled(true);
        } else {
            monturntxt->tint = pb::color::white();
            if (tw) tw->set_enabled(false);
            monturntxt->owner().set_local_scale({1.0f, 1.0f});
        }
    }
    if (nowcooltime > 0) return false;
    nowcooltime = cooltime;
    SetTurnTexts();
    // Flipped when the unit is on the left: monster at 3, unit at -2 gives 5. Thrown shots and
    // leaps take their direction from this flip.
    if (sp && unitsc) sp->set_flip_x(owner().position().x - unitsc->owner().position().x > 0.0f);
    if (gmgrsc) {
        // The token identifies this attack to the battle, and EndAttack() hands it back. Both
        // fields are set before the wind-up starts.
        attacktoken = gmgrsc->BeginEnemyAttack();
        attackpending = true;
    }
    SetAttackReady();
    return true;
}

// Grows the pop-up from nothing; the routine started at the end shrinks it again half a second
// later.
void monsterobj::SetMonTurnTxt2() {
    if (!monturntxt2) return;
    monturntxt2->owner().set_local_scale({0.0f, 0.0f});
    if (auto* tw = monturntxt2->owner().get_component<pb::scale_tween>()) {
        tw->set_from(0.0f, 0.0f, 0.0f);
        tw->set_to(1.0f, 1.0f, 1.0f);
        tw->play_from_start();
    }
    start_routine(SetMonTurnTxt2E());
}

pb::routine monsterobj::SetMonTurnTxt2E() {
    co_await pb::wait_seconds(0.5f);
    if (!monturntxt2) co_return;
    if (auto* tw = monturntxt2->owner().get_component<pb::scale_tween>()) {
        tw->set_from(1.0f, 1.0f, 1.0f);
        tw->set_to(0.0f, 0.0f, 0.0f);
        tw->play_from_start();
    }
}

void monsterobj::SetAttackReady() {
    SetMonState(mon_attackready);
    start_routine(MonsterAttackE());
}

pb::routine monsterobj::MonsterAttackE() {
    // The wind-up picture stays for half a second before the attack itself.
    co_await pb::wait_seconds(0.5f);
    SetMonState(mon_attack);
    const globalsingleton& g = globalsingleton::Instance();
    const int32_t type = nowindex >= 0 && nowindex < static_cast<int32_t>(g.defaultmonster.size())
                             ? g.defaultmonster[nowindex].attacktype
                             : -1;
    switch (type) {
        case 0:
            // The shooter rests again after 0.1 seconds while its bullet flies on; the attack
            // stays open until the bullet's impact calls EndAttack().
            start_routine(MonsterIdleE());
            SetBullet();
            break;
        case 1: {
            const monsterdata& row = g.defaultmonster[nowindex];
            // In this type the monster throws itself, with 60 to 100 percent of its power. No idle
            // routine is started; update() ends the state once the body is at rest.
            float x = pb::rng().range(0.6f * row.xpower, row.xpower);
            const float y = pb::rng().range(0.6f * row.ypower, row.ypower);
            if (sp && sp->flip_x()) x = -x;
            if (rigid2d) rigid2d->add_force({x, y});
            break;
        }
        case 2:
            start_routine(MonsterIdleE());
            SetBullet2();
            break;
        default: break;
    }
}

pb::routine monsterobj::MonsterIdleE() {
    co_await pb::wait_seconds(0.1f);
    SetMonState(mon_idle);
}

pb::routine monsterobj::CheckMonsterStateE() {
    co_await pb::wait_seconds(1.0f);
    // The monster may have died or changed state during the wait, so the state is checked again.
    // If it is still moving, the four-second check in update() takes over.
    if (monstate == mon_damage && rigid2d && rigid2d->velocity() == pb::vec2{0.0f, 0.0f}) SetMonState(mon_idle);
}

// May be called more than once for an attack: the flag is cleared before the report, so the battle
// hears of it a single time.
void monsterobj::EndAttack() {
    if (!attackpending) return;
    attackpending = false;
    if (gmgrsc) gmgrsc->EndEnemyAttack(attacktoken);
}

float monsterobj::StandHeight() const {
    // A bigger monster (a boss) stands its extra radius higher, on the same ground.
    return gamevalues::monster_stand_height + (std::fabs(owner().local_scale().y) - 1.0f) * baseradius;
}

void monsterobj::ForceRest() {
    if (rigid2d) rigid2d->set_velocity({0.0f, 0.0f});
    // A dead monster stays dead, and an idle one is left alone so that its animation does not
    // restart.
    if (monstate != mon_dead && monstate != mon_idle) SetMonState(mon_idle);
}

// These elements are children of the canvas, so switching the monster off does not hide them.
// Init() shows them again.
void monsterobj::HideUi() {
    if (monhp) monhp->owner().set_active(false);
    if (monturntxt) monturntxt->owner().set_active(false);
    if (monturntxt2) monturntxt2->owner().set_active(false);
}
