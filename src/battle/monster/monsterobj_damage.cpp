// A monster's hits, death and contacts.
#include <cmath>

#include "battle/battlerules.h"
#include "battle/gamemgr.h"
#include "battle/monster/monstermgr.h"
#include "battle/monster/monsterobj.h"
#include "battle/unit/unitcontrol.h"
#include "platform/audio/audio_source.h"
#include "platform/base/random.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/game_values.h"
#include "state/globalsingleton.h"
#include "state/saturate.h"

void monsterobj::SetDamage(int32_t num) {
    if (monstate == mon_dead || !owner().active_self()) return;
    tick = 0.0f;
    iscollision = false;
    const int32_t d = battlerules::DamageRoll(num);
    nowhp = sat_sub(nowhp, d);
    const pb::vec2 p = owner().position();
    if (gmgrsc) gmgrsc->events.report({.what = battle_event::monster_hurt, .value = d, .at = {p.x, p.y + 0.2f}});
    SetMonState(mon_damage);
    if (monhp) monhp->set_value(static_cast<float>(nowhp) / static_cast<float>(maxhp > 0 ? maxhp : 1), false);
    globalsingleton& g = globalsingleton::Instance();
    if (g.issfx && damage) damage->play();
    if (nowhp > 0) return;

    owner().set_active(false);
    HideUi();
    // The monster's own projectile dies with it instead of waiting, hidden, for the slot's next monster.
    if (monbullet) monbullet->set_active(false);
    const int32_t kindscore =
        nowindex >= 0 && nowindex < static_cast<int32_t>(g.defaultmonster.size()) ? g.defaultmonster[nowindex].defaultscore : 0;
    if (gmgrsc) gmgrsc->AddScore(kindscore);
    // The kill shows: a burst where the monster stood and its score over it.
    if (gmgrsc && gmgrsc->monmgr) gmgrsc->monmgr->PlayDeathEff(p);
    if (gmgrsc) gmgrsc->events.report({.what = battle_event::monster_killed, .value = kindscore, .at = p});
    if (unitcontrol* uc = gmgrsc ? gmgrsc->ActiveUnit() : nullptr) {
        g.CheckQuest(quest_kind::kill, -1);
        g.CheckQuest(quest_kind::kill_by_unit, uc->nowindex);
        g.CheckQuest(quest_kind::kill_of_kind, nowindex);
    }
    SetMonState(mon_dead);
    // An attack cut short by death (a charge, a shot in flight) still ends
    // once, so the monsters' turn is not held up. Last: ending the turn can
    // bring the next monster into this very slot, which must not then be
    // marked dead.
    EndAttack();
}

void monsterobj::on_contact_begin(const pb::contact_info& c) {
    if (!iscollision) return;
    const pb::vec2 me = owner().position();
    const pb::vec2 o = c.other_position;
    // A shooter's attack ends with its shot, wherever the shooter lands
    // meanwhile: the monsters' turn waits for the shot. A monster winding up
    // keeps its wind-up; its attack comes at the end of it in any case.
    const bool endsattack = monstate == mon_attack && !(monbullet && monbullet->active_self());
    const bool keepstate = monstate == mon_attackready;
    if (battlerules::IsLanding(c, me)) {
        if (endsattack) EndAttack();
        if (rigid2d) {
            rigid2d->set_velocity({0.0f, 0.0f});
            rigid2d->set_angular_velocity(0.0f);
        }
        owner().set_rotation(0.0f);
        owner().set_position({me.x, o.y + StandHeight()});
        if (!keepstate) SetMonState(mon_idle);
        if (gmgrsc) gmgrsc->PlaySFX(sfxmgr::step);
        return;
    }
    if (c.other_tag == "monster" || c.other_tag == "item") {
        if (endsattack) EndAttack();
        if (!keepstate) SetMonState(mon_idle);
        return;
    }
    if (sp && rigid2d) sp->set_flip_x(rigid2d->velocity().x < 0.0f);
}
