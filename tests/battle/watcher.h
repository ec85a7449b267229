#pragma once
// Per-frame rules of a running battle, checked after every frame: a monster
// at rest stays where it is while nothing touches it (a landing replayed
// every few frames shows as a resting monster that moves), every wind-up
// lasts its 0.5 s and ends in the attack, and the monsters' turn does not
// end while a shot fired in it still flies (unless its 5 s limit ends it).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "battle/monster/monstermgr.h"
#include "battle/monster/monsterobj.h"
#include "battle/unit/unitbullet.h"
#include "battle/unit/unitcontrol.h"
#include "platform/automation/harness.h"
#include "platform/core/physics.h"
#include "scenes/game_values.h"
#include "state/globalsingleton.h"

namespace battle_test {

class battle_watcher {
public:
    std::string context;  // named in every failure (seed, mode)
    int windups = 0;      // wind-ups seen to their end
    int restframes = 0;   // frames a resting monster was checked
    int enemyturnsended = 0;

    void reset() {
        windups = restframes = enemyturnsended = 0;
        slots = {};
        lasttstate = globalsingleton::game_myturn;
        enemysince = 0.0;
    }

    void frame(pb::harness& h, monstermgr& mm, unitcontrol& unit) {
        const double now = h.eng().time().time;
        const auto tstate = globalsingleton::Instance().tstate;
        bool quiet = unit.unitstate == unitcontrol::unit_idle;
        for (pb::game_object* b : unit.bullets) quiet = quiet && !b->active_self();
        for (int i = 0; i < 32; ++i)
            if (monsterobj* m = mm.Slot(i))
                quiet = quiet && m->monstate == monsterobj::mon_idle && !(m->monbullet && m->monbullet->active_self());

        for (int i = 0; i < 32; ++i) {
            slot& s = slots[static_cast<size_t>(i)];
            monsterobj* m = mm.Slot(i);
            if (!m) {
                s = slot{};
                continue;
            }
            const pb::vec2 p = m->owner().position();
            const pb::vec2 v = m->rigid2d ? m->rigid2d->velocity() : pb::vec2{};
            const bool shot = m->monbullet && m->monbullet->active_self();
            if (s.seen) {
                const bool still = std::fabs(p.x - s.pos.x) <= 1e-4f && std::fabs(p.y - s.pos.y) <= 1e-4f;
                // A body that settled a little into the ground is eased out by
                // the solver, a fraction of a millimetre a step; a landing
                // replayed drops it 4 mm and snaps it back.
                const bool moved = std::fabs(p.x - s.pos.x) > 1e-3f || std::fabs(p.y - s.pos.y) > 1e-3f;
                if (s.rest && quiet && m->monstate == monsterobj::mon_idle && alone(mm, unit, i)) {
                    ++restframes;
                    if (moved)
                        ADD_FAILURE() << context << ": monster in slot " << i << " at rest at (" << s.pos.x << ", "
                                      << s.pos.y << ") moved to (" << p.x << ", " << p.y << ") at t=" << now;
                }
                if (s.state == monsterobj::mon_attackready && m->monstate != monsterobj::mon_attackready) {
                    if (m->monstate == monsterobj::mon_attack) {
                        ++windups;
                        const double lasted = now - s.readysince;
                        if (std::fabs(lasted - 0.5) > 2.5 / 60.0)
                            ADD_FAILURE() << context << ": slot " << i << " wound up for " << lasted << " s";
                    } else if (m->monstate != monsterobj::mon_damage) {
                        ADD_FAILURE() << context << ": slot " << i << " wind-up cut short into state "
                                      << monsterobj::StateName(m->monstate) << " after " << now - s.readysince << " s";
                    }
                }
                if (!s.shot && shot && tstate == globalsingleton::game_enemyturn) s.firedthisturn = true;
                s.rest = m->monstate == monsterobj::mon_idle && std::fabs(v.x) < 1e-4f && std::fabs(v.y) < 1e-4f && still;
            }
            if (m->monstate == monsterobj::mon_attackready && (!s.seen || s.state != monsterobj::mon_attackready))
                s.readysince = now;
            s.seen = true;
            s.pos = p;
            s.state = m->monstate;
            s.shot = shot;
        }

        if (tstate == globalsingleton::game_enemyturn && lasttstate != globalsingleton::game_enemyturn) enemysince = now;
        if (lasttstate == globalsingleton::game_enemyturn && tstate != globalsingleton::game_enemyturn) {
            ++enemyturnsended;
            const bool bylimit = now - enemysince >= 5.0 - 2.0 / 60.0;
            for (int i = 0; i < 32; ++i) {
                slot& s = slots[static_cast<size_t>(i)];
                if (s.firedthisturn && s.shot && !bylimit)
                    ADD_FAILURE() << context << ": the monsters' turn ended after " << now - enemysince
                                  << " s while the shot of slot " << i << " still flies";
                s.firedthisturn = false;
            }
        }
        lasttstate = tstate;
    }

private:
    static float radius(const monsterobj& m) {
        return gamevalues::monster_radius * std::fabs(m.owner().local_scale().x);
    }
    // Nothing touches the monster in slot i: a push from a neighbour is no fault.
    static bool alone(monstermgr& mm, unitcontrol& unit, int i) {
        const monsterobj& m = *mm.Slot(i);
        const pb::vec2 p = m.owner().position();
        if ((unit.owner().position() - p).length() < radius(m) + gamevalues::unit_radius + 0.1f) return false;
        for (int j = 0; j < 32; ++j)
            if (const monsterobj* o = mm.Slot(j); o && j != i)
                if ((o->owner().position() - p).length() < radius(m) + radius(*o) + 0.1f) return false;
        return true;
    }

    struct slot {
        bool seen = false;
        pb::vec2 pos{};
        monsterobj::MONSTERSTATE state = monsterobj::mon_load;
        bool rest = false;
        bool shot = false;
        bool firedthisturn = false;
        double readysince = 0.0;
    };
    std::array<slot, 32> slots{};
    globalsingleton::TURNSTATE lasttstate = globalsingleton::game_myturn;
    double enemysince = 0.0;
};

}  // namespace battle_test
