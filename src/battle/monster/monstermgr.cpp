#include "battle/monster/monstermgr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/gamemgr.h"
#include "battle/monster/monsterobj.h"
#include "platform/base/log.h"
#include "platform/core/routine.h"
#include "platform/render/fx/particles.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/game_values.h"
#include "state/constants.h"
#include "state/globalsingleton.h"

void monstermgr::start() {
    // Every monster may run its wind-up, hurt check and turn pop-up at once,
    // beside the battle's own routines: their frames are ready before play.
    pb::reserve_routine_frames(4 * Constants::TOTALMON + 32);
    monsterlist.clear();
    mons.clear();
    for (int i = 0; i < Constants::TOTALMON; ++i) {
        pb::game_object& m = eng().instantiate(monpre, "monster" + std::to_string(i), &owner());
        m.set_active(false);
        monsterlist.push_back(&m);
        mons.push_back(m.get_component<monsterobj>());
        pb::game_object& hp = eng().instantiate(monhppre, std::to_string(i), moncanvas);
        pb::game_object& t1 = eng().instantiate(monturntxtpre, std::to_string(i + 100), moncanvas);
        pb::game_object& t2 = eng().instantiate(monturntxt2pre, std::to_string(i + 200), moncanvas);
        if (monsterobj* mo = mons.back()) {
            mo->Wire(gmgrsc);
            mo->AddHpSlider(hp);
            mo->AddMonTurnTxt(t1);
            mo->AddMonTurnTxt2(t2);
        }
    }
    if (globalsingleton::Instance().gmode == globalsingleton::infinity_mode) MonsterCreate(0, 3.0f);
}

pb::game_object* monstermgr::FreeSlot() const {
    for (pb::game_object* m : monsterlist)
        if (!m->active_self()) return m;
    return nullptr;
}

void monstermgr::Spawn(pb::game_object& slot, int32_t kind, float xpos, bool isboss) {
    slot.set_active(true);
    if (auto* m = slot.get_component<monsterobj>()) m->Init(kind, xpos, isboss);
    if (eff) eff->play_at(slot.position());
}

void monstermgr::MonsterCreate(int32_t tear, float xpos) {
    pb::game_object* slot = FreeSlot();
    if (!slot) return;
    // Activation first: the drawn kind does not depend on it, but the order is the game's.
    slot->set_active(true);
    const int32_t kind = globalsingleton::Instance().GetMobnum(tear);
    if (auto* m = slot->get_component<monsterobj>()) m->Init(kind, xpos, false);
    if (eff) eff->play_at(slot->position());
}

void monstermgr::MonsterCreateStage(int32_t mobnum, float xpos, bool isboss) {
    const auto& table = globalsingleton::Instance().defaultmonster;
    if (mobnum < 0 || mobnum >= static_cast<int32_t>(table.size())) {
        PB_LOG_WARN("stage wave names monster kind %d, which the table does not have; no monster comes", mobnum + 1);
        return;
    }
    pb::game_object* slot = FreeSlot();
    if (!slot) return;
    Spawn(*slot, mobnum, xpos, isboss);
}

bool monstermgr::IsAliveMonster() const {
    for (pb::game_object* m : monsterlist)
        if (m->active_self()) return true;
    return false;
}

bool monstermgr::IsMonsterAttackReadyOk() const {
    for (size_t i = 0; i < monsterlist.size(); ++i)
        if (monsterlist[i]->active_self() && mons[i] && mons[i]->monstate != monsterobj::mon_idle) return false;
    return true;
}

void monstermgr::MonsterAttack() {
    gamemgr* gm = gmgrsc;
    int started = 0;
    for (size_t i = 0; i < monsterlist.size(); ++i) {
        if (!monsterlist[i]->active_self() || !mons[i]) continue;
        if (mons[i]->IsMonsterAttack()) ++started;
    }
    if (started == 0 && gm) gm->NowNonEnemy();
}

void monstermgr::SetMonIdle() {
    for (size_t i = 0; i < monsterlist.size(); ++i)
        if (monsterlist[i]->active_self() && mons[i]) mons[i]->SetMonState(monsterobj::mon_idle);
}

// ---------------------------------------------------------------------------
// Badges
// ---------------------------------------------------------------------------

namespace {

// A monster's badge (its bar and countdown, as their templates offset them
// from the point over its head), in canvas units from that point.
constexpr float k_badge_left = -62.0f, k_badge_right = 42.0f, k_badge_bottom = 22.0f, k_badge_top = 62.0f;
constexpr float k_badge_gap = 4.0f;
constexpr float k_hud_height = 110.0f;    // canvas units: the top panel and a margin
constexpr float k_units_per_world = 100.0f;  // canvas units per world unit at the reference width

}  // namespace

// Each monster places its badge over its head (its per-frame step). After
// all of them, badges that would cover a neighbour's step up a row, and one
// that would reach under the top panel goes below its monster's feet instead:
// each stays above or below its own monster, never over another badge or the HUD.
void monstermgr::LayoutBadges() {
    std::array<int, 32> order{};
    std::array<pb::vec2, 32> base{}, placed{};
    std::array<float, 32> feet{};  // canvas y of the monster's lowest point
    int n = 0;
    float limit = 0.0f;
    for (int i = 0; i < static_cast<int>(monsterlist.size()) && i < 32; ++i) {
        monsterobj* m = Slot(i);
        if (!m || !m->monhp) continue;
        // The rectangles and canvas the monster caches for placing its badges.
        pb::ui_rect* r = m->uirects[0];
        pb::canvas* c = m->uicanvases[0];
        if (!r || !c) continue;
        limit = c->size().y - k_hud_height;
        // A boss is twice the size: its head is higher over the same point.
        const float scale = std::fabs(m->owner().local_scale().y);
        const float lift = (scale - 1.0f) * 0.5f * k_units_per_world;
        base[static_cast<size_t>(i)] = r->anchored_position() + pb::vec2{0.0f, lift};
        // The point over the head is 0.5 above the centre; the feet one radius below it.
        feet[static_cast<size_t>(i)] =
            r->anchored_position().y - (0.5f + gamevalues::monster_radius * scale) * k_units_per_world;
        int k = n++;
        while (k > 0 && base[static_cast<size_t>(order[static_cast<size_t>(k - 1)])].x > base[static_cast<size_t>(i)].x) {
            order[static_cast<size_t>(k)] = order[static_cast<size_t>(k - 1)];
            --k;
        }
        order[static_cast<size_t>(k)] = i;
    }
    // The same monsters at the same places as last time: the same layout.
    badge_layout& last = lastbadges;
    bool same = n == last.n && limit == last.limit;
    for (int k = 0; same && k < n; ++k) {
        const size_t i = static_cast<size_t>(order[static_cast<size_t>(k)]);
        same = order[static_cast<size_t>(k)] == last.order[static_cast<size_t>(k)] && base[i] == last.base[i] &&
               feet[i] == last.feet[i];
    }
    if (same) {
        for (int k = 0; k < n; ++k) {
            const size_t i = static_cast<size_t>(order[static_cast<size_t>(k)]);
            for (pb::ui_rect* r : mons[i]->uirects)
                if (r) r->set_anchored_position(last.placed[i]);
        }
        return;
    }
    // The badges placed so far lie at or left of `at` (in order of x), so
    // the search stops at the first one a badge's width away.
    const auto overlaps = [&](pb::vec2 at, int upto) {
        for (int j = upto - 1; j >= 0; --j) {
            const pb::vec2 o = placed[static_cast<size_t>(order[static_cast<size_t>(j)])];
            if (at.x - o.x >= k_badge_right - k_badge_left + k_badge_gap) break;
            if (std::fabs(o.y - at.y) < k_badge_top - k_badge_bottom + k_badge_gap) return true;
        }
        return false;
    };
    const float row = k_badge_top - k_badge_bottom + k_badge_gap;
    for (int k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(order[static_cast<size_t>(k)]);
        pb::vec2 at = base[i];
        for (int tries = 0; tries < 32 && overlaps(at, k); ++tries) at.y += row;
        if (at.y + k_badge_top > limit) {
            at = {base[i].x, feet[i] - k_badge_top - k_badge_gap};
            for (int tries = 0; tries < 32 && overlaps(at, k); ++tries) at.y -= row;
        }
        placed[i] = at;
        for (pb::ui_rect* r : mons[i]->uirects)
            if (r) r->set_anchored_position(at);
    }
    last = {n, limit, order, base, placed, feet};
}

void monstermgr::late_update() { LayoutBadges(); }

void monstermgr::PlayDeathEff(pb::vec2 pos) {
    pb::particle_emitter* fx = deatheffs[nextdeatheff];
    nextdeatheff = (nextdeatheff + 1) % deatheffs.size();
    if (fx) fx->play_at(pos);
}

monsterobj* monstermgr::Slot(int i) const {
    if (i < 0 || i >= static_cast<int>(monsterlist.size()) || !monsterlist[i]->active_self()) return nullptr;
    return mons[i];
}
