// Stage progression of the battle: turn bar, map pieces, weather, the portal,
// campaign waves with their bosses, the endless spawn rhythm and the
// campaign clear.
#include <algorithm>
#include <string>

#include "battle/gamemgr.h"
#include "battle/monster/monstermgr.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "state/constants.h"
#include "state/globalsingleton.h"
#include "ui/battlepopups.h"
#include "ui/object_names.h"
#include "ui/weather.h"

namespace {

// The pointer leads into the singleton's stage table, so it holds only while that table is not
// resized. An index outside the table, or an empty table, gives null, and callers then skip their
// stage work.
const stagedata* stage_row(int32_t index) {
    const auto& stages = globalsingleton::Instance().defaultstage;
    if (index < 0 || index >= static_cast<int32_t>(stages.size())) return nullptr;
    return &stages[static_cast<size_t>(index)];
}

// Uses the same clamp as start() does for maxturn, so loops over mobturns and mobkinds stay within
// MAXWAVES even when the row holds a larger or negative count.
int32_t wave_count(const stagedata& row) { return std::clamp(row.mobcount, 0, stagedata::MAXWAVES); }

void set_ui_x(pb::ui_image* img, float x) {
    if (!img) return;
    if (auto* r = img->owner().get_component<pb::ui_rect>()) r->set_anchored_position({x, r->anchored_position().y});
}

}  // namespace

// ---------------------------------------------------------------------------
// Turn bar
// ---------------------------------------------------------------------------

void gamemgr::SettingTurnBar() {
    const globalsingleton& g = globalsingleton::Instance();
    if (images.size() > 1 && images[1]) images[1]->set_picture("campainunit/" + std::to_string(g.nowunit + 1));
    // Slots from 2 up are wave markers. All are hidden first, so a stage with fewer waves shows no
    // spare ones.
    for (size_t i = 2; i < images.size(); ++i)
        if (images[i]) images[i]->owner().set_active(false);
    const stagedata* row = stage_row(stageindex);
    if (!row) return;
    const bool bossstage = (stageindex + 1) % 5 == 0;
    for (int32_t i = 0; i < wave_count(*row); ++i) {
        const size_t slot = static_cast<size_t>(i) + 2;
        if (slot >= images.size() || !images[slot]) break;
        images[slot]->owner().set_active(true);
        images[slot]->set_picture(bossstage && row->mobturns[static_cast<size_t>(i)] == 1 ? "ui/boss_marker" : "ui/wave_marker");
        // Maps a turn to the bar, whose left end is -280. With barmaxpos 560 and maxturn 10, turn
        // 5 lands at 0 and turn 10 at 280. start() raises maxturn to at least 1 before this runs,
        // so the division has no zero divisor.
        set_ui_x(images[slot], static_cast<float>(row->mobturns[static_cast<size_t>(i)]) / static_cast<float>(maxturn) * barmaxpos - 280.0f);
    }
    set_ui_x(images.size() > 1 ? images[1] : nullptr, -280.0f);
}

// Past the last wave's turn the unit's icon stays where it was, at the right end of the bar.
void gamemgr::CheckTurnBar() {
    if (totalturncount > maxturn || images.size() < 2) return;
    set_ui_x(images[1], static_cast<float>(totalturncount) / static_cast<float>(maxturn) * barmaxpos - 280.0f);
}

// ---------------------------------------------------------------------------
// Map and weather
// ---------------------------------------------------------------------------

void gamemgr::CreateMap() {
    const globalsingleton& g = globalsingleton::Instance();
    static constexpr float heights[3] = {-0.64f, 0.0f, 0.64f};
    const auto& pieces = mappre[static_cast<size_t>(std::clamp(mapnum, 0, 3))];
    for (int p = 0; p < 4; ++p) {
        const float x = 3.2f * static_cast<float>(p);
        const float y = heights[pb::rng().range(0, 3)];
        int v = pb::rng().range(0, 10);
        // start() clears isfirstexcute only after the map is built, so the first endless battle
        // gets variant 0 for all four pieces; their heights stay random.
        if (g.gmode == globalsingleton::infinity_mode && g.isfirstexcute) v = 0;
        if (!pieces[static_cast<size_t>(v)] || !mapobj) continue;
        // Placed before it is built: its ground cells are static and stay where they are made.
        pb::game_object& piece = eng().instantiate(pieces[static_cast<size_t>(v)], "mappiece" + std::to_string(p),
                                                   mapobj->transform_point({x, y}), 0.0f, mapobj);
        if (pb::game_object* first = piece.child(0))
            if (auto* s = first->get_component<pb::sprite>()) s->set_tint({0.77f, 0.77f, 0.77f, 1.0f});
    }
}

void gamemgr::SetWeather() {
    globalsingleton& g = globalsingleton::Instance();
    if (!g.ishighquality) return;
    if (g.gmode == globalsingleton::campain_mode) {
        if (const stagedata* row = stage_row(stageindex)) ApplyWeather(row->weatherkind);
        return;
    }
    if (g.isfirstexcute) return;
    // The roll covers 0 to 99: kind 1 takes 20 values, kinds 2 and 3 ten each, kinds 4 and 5 five
    // each, and the remaining 50 give 0. A roll of 42 gives kind 4. weatherkind keeps the roll,
    // not the kind.
    const int32_t r = pb::rng().range(0, 100);
    weatherkind = r;
    ApplyWeather(r < 20 ? 1 : r < 30 ? 2 : r < 40 ? 3 : r < 45 ? 4 : r < 50 ? 5 : 0);
}

void gamemgr::ApplyWeather(int32_t kind) {
    pb::camera_effects* fx = pb::camera_effects::find(eng());
    if (!fx) return;
    SwitchOnWeather(*fx, kind);
    if (kind == 1) PlaySFX(sfxmgr::rain);
}

// ---------------------------------------------------------------------------
// Portal and waves
// ---------------------------------------------------------------------------

bool gamemgr::IsMonsterPortal() const { return monbeforecreateeff && monbeforecreateeff->owner().active_self(); }

// The portal object's active flag doubles as the "wave pending" state that IsMonsterPortal()
// reads, so showing it also affects the next campaign step and the item check in TurnEnd().
void gamemgr::ShowPortalAt(float x) {
    if (!monbeforecreateeff) return;
    pb::game_object& portal = monbeforecreateeff->owner();
    portal.set_local_position({x, 2.5f});
    portal.set_active(true);
    monbeforecreateeff->play();
}

// Reads isboss for the portal's size, so the caller sets that first. The x is kept in
// moncreatexpos because the monster appears there at a later turn end.
void gamemgr::CreatePortal() {
    const float s = isboss ? 0.6f : 0.3f;
    if (monbeforecreateeff) monbeforecreateeff->owner().set_local_scale({s, s});
    moncreatexpos = pb::rng().range(-5.8f, 5.8f);
    ShowPortalAt(moncreatexpos);
    PlaySFX(sfxmgr::portal);
}

// Runs from TurnEnd() after totalturncount has gone up. A wave listed for turn 3 opens its portal
// at 3 and its monster comes at 4. The pending spawn goes first because the next wave overwrites
// stagemobnum, moncreatexpos and isboss.
void gamemgr::CampaignWaveStep() {
    CheckTurnBar();
    if (IsMonsterPortal()) {
        monbeforecreateeff->owner().set_active(false);
        if (monmgr) monmgr->MonsterCreateStage(stagemobnum, moncreatexpos, isboss);
        isboss = false;
    }
    const stagedata* row = stage_row(stageindex);
    if (!row) return;
    for (int32_t i = 0; i < wave_count(*row); ++i) {
        if (row->mobturns[static_cast<size_t>(i)] != totalturncount) continue;
        stagemobnum = row->mobkinds[static_cast<size_t>(i)] - 1;
        // Same rule as the boss marker on the turn bar: every fifth stage (index 4, 9, ...), and
        // only for the wave on turn 1.
        isboss = (stageindex + 1) % 5 == 0 && totalturncount == 1;
        CreatePortal();
        break;
    }
}

// TurnEnd() lowers mobcreatecool just before this. From 3, the first turn end does nothing, the
// second opens the portal and the third spawns.
void gamemgr::InfinityWaveStep() {
    if (mobcreatecool == 1) {
        CreatePortal();
    } else if (mobcreatecool <= 0) {
        if (monbeforecreateeff) monbeforecreateeff->owner().set_active(false);
        if (monmgr) monmgr->MonsterCreate(mobtear, moncreatexpos);
        // Comes after the spawn, since it may pick a new moncreatexpos and show the portal again.
        CreateInfinityTurnCool();
    }
}

// Steps the gap between spawns through 3, 2, 1 and back to 3, so monsters come at turn ends 3, 5,
// 6, 9, 11, 12.
void gamemgr::CreateInfinityTurnCool() {
    if (mobmaxcreatecool == 3) {
        mobcreatecool = mobmaxcreatecool = 2;
    } else if (mobmaxcreatecool == 2) {
        mobcreatecool = mobmaxcreatecool = 1;
        // With a gap of 1 the next decrement goes straight to 0 and skips the portal branch, so
        // the portal is shown here already.
        moncreatexpos = pb::rng().range(-5.8f, 5.8f);
        ShowPortalAt(moncreatexpos);
    } else {
        mobcreatecool = mobmaxcreatecool = 3;
        // The tier rises once per full cycle of three spawns, up to the cap.
        mobtear = std::min(mobtear + 1, Constants::MOBTEAR);
    }
}

void gamemgr::CheckGameClear() {
    const globalsingleton& g = globalsingleton::Instance();
    if (g.gmode != globalsingleton::campain_mode) return;
    // Each call counts as one death, and the stage clears when the deaths reach the wave count.
    // iscleared keeps later calls from opening the result again.
    ++monsterdeadcount;
    const stagedata* row = stage_row(stageindex);
    if (!row || iscleared || monsterdeadcount < wave_count(*row)) return;
    iscleared = true;
    if (pb::game_object* o = pb::find_object(objectnames::gameoverpopup))
        if (auto* p = o->get_component<resultpopupbase>()) {
            // Set before opening, so the popup already has the outcome when SetOpenPopUp() runs.
            p->isclear = true;
            p->SetOpenPopUp();
        }
}
