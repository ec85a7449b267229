/*
 * Turns battle events into short-lived texts over the battlefield. Consume picks the text for each
 * event, and SetDamageNum or ShowPop puts it in the first inactive slot of its pool and starts a
 * routine that hides it a second later. A slot's active flag is what marks it as taken, so start()
 * must have built both pools, hidden, before an event can show. When a pool has no free slot, the
 * text is dropped.
 */
#include "battle/damagenummgr.h"

#include <cmath>
#include <string>

#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "state/globalsingleton.h"

void damagenummgr::start() {
    damagelist.clear();
    for (int i = 0; i < 10; ++i) {
        pb::game_object& o = eng().instantiate(damagepre, std::to_string(i), damagecanvas);
        damagelist.push_back(o.get_component<pb::ui_text>());
        o.set_active(false);
    }
    // Runs parallel to damagelist: the same index means the same slot, so the two must keep equal
    // sizes.
    generation.assign(damagelist.size(), 0);
    poplist.clear();
    for (int i = 0; i < k_pops; ++i) {
        pb::game_object& o = eng().instantiate(damagepre, "pop" + std::to_string(i), damagecanvas);
        poplist.push_back(o.get_component<pb::ui_text>());
        o.set_active(false);
    }
    popgeneration.assign(poplist.size(), 0);
}

// The 0.7 is added in world units, before the camera conversion, and lifts the score above the
// spot where the monster stood.
void damagenummgr::SetScorePop(int32_t score, pb::vec2 pos) {
    ShowPop("+" + std::to_string(score), {pos.x, pos.y + 0.7f}, pb::color::rgb(0xffd84a));
}

void damagenummgr::SetTag(const std::string& text, pb::vec2 pos) { ShowPop(text, pos, pb::color::rgb(0x7df0ff)); }

void damagenummgr::ShowPop(const std::string& text, pb::vec2 pos, pb::color tint) {
    for (size_t i = 0; i < poplist.size(); ++i) {
        pb::ui_text* t = poplist[i];
        if (!t || t->owner().active_self()) continue;
        const pb::vec2 screen = eng().main_camera().world_to_screen(pos);
        // The position goes from world to screen to canvas units, because the anchor is measured
        // on the canvas that owns the text.
        if (auto* r = t->owner().get_component<pb::ui_rect>())
            if (pb::canvas* c = r->owner_canvas()) r->set_anchored_position(c->screen_to_canvas(screen));
        t->owner().set_active(true);
        t->set_text(text);
        t->tint = tint;
        if (auto* tw = t->owner().get_component<pb::scale_tween>()) tw->play_from_start();
        // The count is raised before it is passed, so a slot's first showing carries 1 and its
        // next one 2.
        start_routine(HidePopE(t, ++popgeneration[i]));
        return;
    }
}

pb::routine damagenummgr::HidePopE(pb::ui_text* slot, uint32_t shown) {
    co_await pb::wait_seconds(1.0f);
    // If the slot was hidden early and shown again, its count has moved on, say from 3 to 4; the
    // routine holding 3 then leaves the new text alone.
    for (size_t i = 0; i < poplist.size(); ++i)
        if (poplist[i] == slot && popgeneration[i] == shown) slot->owner().set_active(false);
}

void damagenummgr::SetDamageNum(int32_t num, pb::vec2 pos, bool ismon) {
    for (size_t i = 0; i < damagelist.size(); ++i) {
        pb::ui_text* t = damagelist[i];
        if (!t || t->owner().active_self()) continue;
        const pb::vec2 screen = eng().main_camera().world_to_screen(pos);
        // Unlike pops, damage numbers go through FreeSpot, which compares them only with other
        // damage numbers.
        if (auto* r = t->owner().get_component<pb::ui_rect>())
            if (pb::canvas* c = r->owner_canvas()) r->set_anchored_position(FreeSpot(c->screen_to_canvas(screen), i));
        t->owner().set_active(true);
        t->set_text("-" + std::to_string(num));
        if (auto* tw = t->owner().get_component<pb::scale_tween>()) tw->play_from_start();
        t->tint = ismon ? pb::color{1.0f, 1.0f, 1.0f, 1.0f} : pb::color{1.0f, 0.29f, 0.29f, 1.0f};
        start_routine(HideE(t, ++generation[i]));
        return;
    }
}

pb::vec2 damagenummgr::FreeSpot(pb::vec2 want, size_t self) const {
    // Successive hits on one target would print on top of each other: each
    // later number steps up a line until it clears the ones still showing.
    pb::vec2 at = want;
    // With numbers showing at heights 0 and 44 and a new one wanted at 0, it tries 0, then 44, and
    // settles at 88. The try limit ends the search even on a crowded canvas, returning the last
    // height reached.
    for (int tries = 0; tries < static_cast<int>(damagelist.size()); ++tries) {
        bool clear = true;
        for (size_t j = 0; j < damagelist.size() && clear; ++j) {
            const pb::ui_text* o = damagelist[j];
            if (j == self || !o || !o->owner().active_self()) continue;
            const auto* r = o->owner().get_component<pb::ui_rect>();
            if (!r) continue;
            const pb::vec2 d = r->anchored_position() - at;
            // Clearance on one axis is enough, and a distance of exactly one height counts as
            // clear, so a single step gets past a number on the same line.
            clear = std::fabs(d.x) >= k_numberwidth || std::fabs(d.y) >= k_numberheight;
        }
        if (clear) break;
        at.y += k_numberheight;
    }
    return at;
}

pb::routine damagenummgr::HideE(pb::ui_text* slot, uint32_t shown) {
    co_await pb::wait_seconds(1.0f);
    for (size_t i = 0; i < damagelist.size(); ++i)
        if (damagelist[i] == slot && generation[i] == shown) slot->owner().set_active(false);
}

void damagenummgr::Consume(const battle_event& e) {
    switch (e.what) {
        case battle_event::unit_hurt: SetDamageNum(e.value, e.at, false); break;
        case battle_event::monster_hurt: SetDamageNum(e.value, e.at, true); break;
        case battle_event::monster_killed: SetScorePop(e.value, e.at); break;
        case battle_event::combo: {
            const auto& w = globalsingleton::Instance().battlewords;
            // A word table with fewer than five entries shows no tag instead of reading past its
            // end.
            if (w.size() > 4) SetTag(w[4], e.at);
            break;
        }
        // The running score has no text here; listing the case keeps the switch complete without a
        // default.
        case battle_event::score: break;
    }
}
