#include "battle/gamemgr.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "battle/itemmgr.h"
#include "battle/monster/monstermgr.h"
#include "battle/monster/monsterobj.h"
#include "battle/unit/unitbullet.h"
#include "battle/unit/unitcontrol.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "platform/services/services.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/game_values.h"
#include "state/data_rules.h"
#include "state/globalsingleton.h"
#include "state/saturate.h"
#include "ui/battlepopups.h"
#include "ui/timescale.h"

// ---------------------------------------------------------------------------
// Internal
// ---------------------------------------------------------------------------

namespace {

const std::string& word(int i) {
    static const std::string none;
    const auto& w = globalsingleton::Instance().words;
    return i >= 0 && i < static_cast<int>(w.size()) ? w[static_cast<size_t>(i)] : none;
}

// Whole number with thousands separators, no decimals: 1234 -> "1,234".
std::string with_separators(int32_t n) {
    std::string digits = std::to_string(n < 0 ? -static_cast<int64_t>(n) : static_cast<int64_t>(n));
    std::string out;
    const int len = static_cast<int>(digits.size());
    for (int i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) out += ',';
        out += digits[static_cast<size_t>(i)];
    }
    return n < 0 ? "-" + out : out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void gamemgr::start() {
    globalsingleton& g = globalsingleton::Instance();
    // The result popup may show an interstitial after an endless battle: ask for one now.
    if (pb::interstitial_ads* ads = pb::services().interstitial.get()) ads->load();
    baseui::start();
    // The scene wires its parts before play; a battle without them is a broken scene.
    assert(unit && monmgr && items && numbers);
    if (g.gmode == globalsingleton::campain_mode) {
        const int32_t stages = static_cast<int32_t>(g.defaultstage.size());
        stageindex = std::clamp(g.nowstage, 0, std::max(0, stages - 1));
        if (stageindex != g.nowstage)
            PB_LOG_WARN("stage %d is not in the table (1..%d); playing stage %d", g.nowstage + 1, stages, stageindex + 1);
        if (stages > 0) {
            const stagedata& row = g.defaultstage[static_cast<size_t>(stageindex)];
            const int32_t waves = std::clamp(row.mobcount, 0, stagedata::MAXWAVES);
            if (waves != row.mobcount) PB_LOG_WARN("stage %d: %d waves; using %d", stageindex + 1, row.mobcount, waves);
            maxturn = waves > 0 ? row.mobturns[static_cast<size_t>(waves - 1)] : 0;
            if (maxturn < 1) {
                PB_LOG_WARN("stage %d: last wave at turn %d; the turn bar counts to 1", stageindex + 1, maxturn);
                maxturn = 1;
            }
            mapnum = std::clamp(row.bgkind - 1, 0, 3);
            if (mapnum != row.bgkind - 1) PB_LOG_WARN("stage %d: map %d is unknown; using map %d", stageindex + 1, row.bgkind, mapnum + 1);
        }
        SettingTurnBar();
        TurnEnd();
        if (toppanels[0]) toppanels[0]->set_active(false);
        if (toppanels[1]) toppanels[1]->set_active(true);
    } else {
        mapnum = g.isfirstexcute ? 0 : pb::rng().range(0, 4);
        if (toppanels[0]) toppanels[0]->set_active(true);
        if (toppanels[1]) toppanels[1]->set_active(false);
        for (size_t i = 1; i < images.size(); ++i)
            if (images[i]) images[i]->owner().set_active(false);
    }
    const size_t m = static_cast<size_t>(mapnum);
    if (g.ishighquality && bgspre[m]) {
        pb::game_object* parent = bgsparents[m];
        pb::game_object& bg = eng().instantiate(bgspre[m], "bg", parent);
        bg.set_local_position({0.0f, 0.0f});
        if (lowmap) lowmap->owner().set_active(false);
    } else if (lowmap) {
        lowmap->owner().set_active(true);
        lowmap->set_picture("lowmap/" + std::to_string(mapnum + 1));
    }
    if (tuto) {
        tuto->owner().set_active(g.isfirstexcute);
        if (g.isfirstexcute) {
            tuto->set_picture(std::string("image/") + data_rules::language_code(g.ltype) + "/tuto");
        }
    }
    if (unitmarker) unitmarker->set_picture("campainunit/" + std::to_string(g.nowunit + 1));
    CreateMap();
    g.tstate = globalsingleton::game_myturn;
    TurnText(true, false);
    if (texts.size() > 3 && texts[3]) texts[3]->set_text(word(12) + "  :  " + std::to_string(totalturncount));
    ResetCashText();
    SetWeather();
    StopSFX(sfxmgr::titlebgm);
    LoadSFX(sfxmgr::gamebgm, mapnum);
    PlayBGM(sfxmgr::gamebgm);
    g.isfirstexcute = false;
}

void gamemgr::SetLanguage() {
    const globalsingleton& g = globalsingleton::Instance();
    if (texts.size() > 6 && texts[6]) texts[6]->set_text(word(15));
    if (texts.size() > 4 && texts[4]) texts[4]->set_text(word(26));
    if (texts.size() > 7 && texts[7]) texts[7]->set_text(word(30) + " " + std::to_string(g.nowstage + 1));
}

// ---------------------------------------------------------------------------
// Turn cycle
// ---------------------------------------------------------------------------

pausepopupbase* gamemgr::PausePopup() const {
    return pausepopup && pausepopup->owner().active_in_hierarchy() && !pausepopup->owner().destroyed() ? pausepopup : nullptr;
}

unitcontrol* gamemgr::ActiveUnit() const {
    return unit && unit->owner().active_in_hierarchy() ? unit : nullptr;
}

void gamemgr::TurnText(bool ismyturn, bool myturnend) {
    unitcontrol* u = ActiveUnit();
    if (!u) return;
    u->TurnArrowActive(ismyturn && !myturnend);
}

uint32_t gamemgr::BeginMyAttack() {
    ++myatkcount;
    return playerturnid_;
}

uint32_t gamemgr::PlayerLaunched() {
    globalsingleton::Instance().tstate = globalsingleton::game_myturnend;
    const uint32_t token = BeginMyAttack();
    TurnText(true, true);
    return token;
}

void gamemgr::EndMyAttack(uint32_t token) {
    if (globalsingleton::Instance().tstate != globalsingleton::game_myturnend) return;
    if (token == playerturnid_) {
        DelMyAttackCount();
        return;
    }
    // An end that no longer counts (forced over, or nothing pending): the
    // turn may still move on if nothing else is under way.
    unitcontrol* u = ActiveUnit();
    if (myatkcount <= 0 && u && u->unitstate == unitcontrol::unit_idle) isenemyattck = true;
}

void gamemgr::DelMyAttackCount() {
    myatkcount = std::max(0, myatkcount - 1);
    if (myatkcount > 0) return;
    unitcontrol* u = ActiveUnit();
    if (u && u->unitstate == unitcontrol::unit_idle) isenemyattck = true;
}

uint32_t gamemgr::BeginEnemyAttack() {
    ++enemyatkcount;
    return enemyturnid_;
}

void gamemgr::EndEnemyAttack(uint32_t token) {
    if (token != enemyturnid_) return;
    DelEnemyAttackCount();
}

void gamemgr::DelEnemyAttackCount() {
    globalsingleton& g = globalsingleton::Instance();
    enemyatkcount = std::max(0, enemyatkcount - 1);
    if (enemyatkcount <= 0 && g.tstate == globalsingleton::game_enemyturn) {
        g.tstate = globalsingleton::game_myturn;
        TurnText(true, false);
        TurnEnd();
        enemyatkcount = 0;
    }
}

void gamemgr::NowNonEnemy() {
    globalsingleton& g = globalsingleton::Instance();
    if (g.tstate != globalsingleton::game_enemyturn) return;
    g.tstate = globalsingleton::game_myturn;
    TurnText(true, false);
    TurnEnd();
}

void gamemgr::TurnEnd() {
    globalsingleton& g = globalsingleton::Instance();
    unitcontrol* u = ActiveUnit();
    if (!u) return;
    if (u->ukind == unitcontrol::unit_4) u->AddUnitHP(1);
    if (monmgr && !monmgr->IsAliveMonster() && !IsMonsterPortal() && items) items->ItemCreate(true);
    ++totalturncount;
    if (texts.size() > 3 && texts[3]) texts[3]->set_text(word(12) + "  :  " + std::to_string(totalturncount));
    g.nowturncount = totalturncount;
    enemyturntick = 0.0f;
    myturnendtick = 0.0f;
    settletick = 0.0f;
    isenemyattck = false;
    enemyattackpending = false;
    enemyatkcount = 0;
    myatkcount = 0;
    // Whatever of the last turns is still under way no longer counts.
    ++playerturnid_;
    ++enemyturnid_;
    --mobcreatecool;
    --itemcreatecool;
    if (itemcreatecool < 0) {
        itemcreatecool = 7;
        if (items) items->ItemCreate(false);
    }
    if (g.gmode == globalsingleton::campain_mode)
        CampaignWaveStep();
    else
        InfinityWaveStep();
    g.CheckQuest(quest_kind::turn_end, -1);
    g.CheckQuest(quest_kind::turn_end_with_unit, u->nowindex);
}

void gamemgr::StartEnemyTurn() {
    enemyattackpending = true;
    start_routine(EnemyAttackE(playerturnid_));
}

pb::routine gamemgr::EnemyAttackE(uint32_t turn) {
    co_await pb::wait_seconds(0.2f);
    enemyattackpending = false;
    globalsingleton& g = globalsingleton::Instance();
    // The turn may have moved on while this waited.
    if (g.tstate != globalsingleton::game_myturnend || turn != playerturnid_) co_return;
    g.tstate = globalsingleton::game_enemyturn;
    TurnText(false, false);
    if (monmgr) monmgr->MonsterAttack();
    else NowNonEnemy();
}

void gamemgr::update() {
    globalsingleton& g = globalsingleton::Instance();
    const float dt = eng().time().delta;
    const pb::input_state& in = eng().input();
    SyncPause();

    if (g.tstate == globalsingleton::game_enemyturn) {
        if (in.pointer_began() && !ispaused) WarningTurn();
        enemyturntick += dt;
        if (enemyturntick >= 5.0f) {
            enemyturntick = 0.0f;
            NowNonEnemy();
        }
    } else if (g.tstate == globalsingleton::game_myturnend) {
        if (isenemyattck && monmgr && monmgr->IsMonsterAttackReadyOk()) {
            isenemyattck = false;
            if (!enemyattackpending) StartEnemyTurn();
        }
        myturnendtick += dt;
        if (myturnendtick >= 5.0f) {
            myturnendtick = 0.0f;
            // The shot is forced over: its parts still under way stop counting.
            myatkcount = 0;
            ++playerturnid_;
            DelMyAttackCount();
        }
        settletick += dt;
        if (settletick >= gamevalues::settle_cap_seconds) SettleEverything();
    } else if (g.tstate == globalsingleton::game_myturn) {
        // A unit that cannot take aim (resting somewhere no landing rule holds) is put to rest.
        unitcontrol* u = ActiveUnit();
        if (u && u->unitstate != unitcontrol::unit_idle && u->unitstate != unitcontrol::unit_dead) {
            settletick += dt;
            if (settletick >= gamevalues::settle_cap_seconds) SettleEverything();
        } else {
            settletick = 0.0f;
        }
    }
    if (in.back_pressed()) TogglePauseByBack();
    UpdateReadyHint();
    UpdateTutorial();
    UpdateUnitMarker();
}

// A high shot carries the unit (and the start of its aim line) behind the top
// panel: a marker with its face and an arrow stands just under the panel, at
// its x, until it comes down.
void gamemgr::UpdateUnitMarker() {
    if (!unitmarker || !unitmarker->owner().parent()) return;
    pb::game_object& marker = *unitmarker->owner().parent();
    unitcontrol* u = ActiveUnit();
    auto* r = marker.get_component<pb::ui_rect>();
    pb::canvas* c = r ? r->owner_canvas() : nullptr;
    bool hidden = false;
    pb::vec2 at{};
    if (u && c) {
        at = c->screen_to_canvas(eng().main_camera().world_to_screen(u->owner().position()));
        hidden = at.y > c->size().y - hudheight - 10.0f;
    }
    if (marker.active_self() != hidden) marker.set_active(hidden);
    if (hidden) r->set_anchored_position({at.x, c->size().y - hudheight - 44.0f});
}

// A press the battle cannot take (the turn still settling, the unit not yet
// standing) says so over the unit, and "Ready!" follows as soon as the unit
// can take aim. A press in the monsters' turn has its banner; "Ready!" follows
// it too.
void gamemgr::UpdateReadyHint() {
    if (!readyhint) return;
    const globalsingleton& g = globalsingleton::Instance();
    const pb::input_state& in = eng().input();
    unitcontrol* u = ActiveUnit();
    const bool ready = IsPlayerTurnReady();
    if (in.pointer_began() && !ispaused && !ready && u && !IsOver()) {
        const bool inflight = u->unitstate == unitcontrol::unit_jumping || u->unitstate == unitcontrol::unit_attackready ||
                              u->unitstate == unitcontrol::unit_attack;
        const auto* ui = pb::ui_system::find(eng());
        const bool onui = isPausebtnRect() || (ui && ui->pointer_over_ui());
        if (!inflight && !onui) {
            if (g.tstate != globalsingleton::game_enemyturn) ShowReadyHint(0, pb::color::rgb(0xffe9a8));
            hintwaiting = true;
        }
    }
    if (hintwaiting && ready) {
        hintwaiting = false;
        ShowReadyHint(1, pb::color::rgb(0x9dff7a));
    }
    pb::game_object& o = readyhint->owner();
    if (!o.active_self()) return;
    hinttick += eng().time().unscaled_delta;
    // Waiting, it stays while the turn settles (at most the turn's limits); "Ready!" pops for a moment.
    if ((!hintwaiting && hinttick >= 0.9f) || hinttick >= 12.0f || IsOver()) {
        o.set_active(false);
        hintwaiting = hintwaiting && hinttick < 12.0f && !IsOver();
        return;
    }
    if (u)
        if (auto* r = o.get_component<pb::ui_rect>())
            if (pb::canvas* c = r->owner_canvas()) {
                const pb::vec2 p = u->owner().position();
                const pb::vec2 a = c->screen_to_canvas(eng().main_camera().world_to_screen({p.x, p.y + 1.55f}));
                r->set_anchored_position(a);
                // Over a unit high in the arena it stands just under the top
                // panel, at its full size with room for its pop's overshoot.
                const pb::rect full = r->layout_rect();
                const float over = full.y + full.h * 1.1f - (c->size().y - hudheight);
                if (over > 0.0f) r->set_anchored_position({a.x, a.y - over});
            }
}

void gamemgr::ShowReadyHint(int word, pb::color tint) {
    const auto& w = globalsingleton::Instance().battlewords;
    if (!readyhint || word >= static_cast<int>(w.size())) return;
    readyhint->set_text(w[static_cast<size_t>(word)]);
    readyhint->set_font(languagefont());
    readyhint->tint = tint;
    readyhint->owner().set_active(true);
    if (auto* tw = readyhint->owner().get_component<pb::scale_tween>()) tw->play_from_start();
    hinttick = 0.0f;
}

// The first battle's picture teaches the drag and the tap: it shows until the
// first launch, fades to a ghost during that flight and is gone once the unit
// has fired or the turn is over, so it never hides the field after that.
void gamemgr::UpdateTutorial() {
    if (!tuto || !tuto->owner().active_self()) return;
    const globalsingleton& g = globalsingleton::Instance();
    if (unitcontrol* u = ActiveUnit()) {
        if (g.tstate != globalsingleton::game_myturn) tutolaunched = true;
        if (u->unitstate == unitcontrol::unit_attackready || u->unitstate == unitcontrol::unit_attack) tutofired = true;
    }
    if (totalturncount > 0 && tutolaunched) tutofired = true;
    const float want = tutofired ? 0.0f : tutolaunched ? 0.35f : 1.0f;
    pb::color c = tuto->tint();
    const float step = 3.0f * eng().time().unscaled_delta;
    c.a = c.a > want ? std::max(want, c.a - step) : want;
    tuto->set_tint(c);
    if (c.a <= 0.0f) tuto->owner().set_active(false);
}

void gamemgr::SettleEverything() {
    settletick = 0.0f;
    if (unitcontrol* u = ActiveUnit()) {
        if (u->unitstate != unitcontrol::unit_idle && u->unitstate != unitcontrol::unit_dead) {
            PB_LOG_DEBUG("the unit did not come to rest in %.0f s; putting it to rest", gamevalues::settle_cap_seconds);
            u->ForceRest();
        }
        for (pb::game_object* b : u->bullets)
            if (b->active_self())
                if (auto* bo = b->get_component<bulletobj>()) bo->SetBulletEff(true);
    }
    if (monmgr)
        for (int i = 0; i < 32; ++i)
            if (monsterobj* m = monmgr->Slot(i))
                if (m->monstate != monsterobj::mon_idle && m->monstate != monsterobj::mon_attackready) m->ForceRest();
    if (globalsingleton::Instance().tstate == globalsingleton::game_myturnend) {
        myatkcount = 0;
        ++playerturnid_;
        DelMyAttackCount();
    }
}

bool gamemgr::IsOver() const {
    if (iscleared) return true;
    unitcontrol* u = ActiveUnit();
    return u && u->unitstate == unitcontrol::unit_dead;
}

bool gamemgr::UnitDead() const {
    unitcontrol* u = ActiveUnit();
    return u && u->unitstate == unitcontrol::unit_dead;
}

void gamemgr::ReviveUnit() {
    if (unitcontrol* u = ActiveUnit()) u->AliveUnit();
}

bool gamemgr::IsPlayerTurnReady() const {
    unitcontrol* u = ActiveUnit();
    return !ispaused && globalsingleton::Instance().tstate == globalsingleton::game_myturn && u &&
           u->unitstate == unitcontrol::unit_idle;
}

// ---------------------------------------------------------------------------
// Warning, pause
// ---------------------------------------------------------------------------

void gamemgr::WarningTurn() {
    if (isendwarningturn) return;
    isendwarningturn = true;
    if (!images.empty() && images[0])
        if (auto* tw = images[0]->owner().get_component<pb::scale_tween>()) {
            tw->set_from(1.0f, 0.0f, 1.0f);
            tw->set_to(1.0f, 1.0f, 1.0f);
            tw->play_from_start();
        }
    PlaySFX(sfxmgr::buzz);
    start_routine(WarningTurnE());
}

pb::routine gamemgr::WarningTurnE() {
    co_await pb::wait_seconds(0.5f);
    if (!images.empty() && images[0])
        if (auto* tw = images[0]->owner().get_component<pb::scale_tween>()) {
            tw->set_from(1.0f, 1.0f, 1.0f);
            tw->set_to(1.0f, 0.0f, 1.0f);
            tw->play_from_start();
        }
    co_await pb::wait_seconds(0.5f);
    isendwarningturn = false;
}

bool gamemgr::isPausebtnRect() const {
    if (btns.empty() || !btns[0]) return false;
    const auto* r = btns[0]->owner().get_component<pb::ui_rect>();
    return r && btns[0]->owner().active_in_hierarchy() && r->contains_screen_point(eng().input().pointer_position());
}

// The pause screen's close takes 0.1 s, and an opening during it would be
// undone when the close hides the panel; a close asked for while a press of
// the screen is pending is dropped. Both are carried out once the screen
// allows, so whatever the order of back, pause, resume and app pause the
// battle ends up paused behind its pause screen, or running.
void gamemgr::OpenPause() {
    pausepopupbase* p = PausePopup();
    timescale::of(eng()).set(timescale::pause, 0.0f);
    closepause = false;
    const bool shown = !p || reopenpause || (p->IsPanelShowing() && !p->IsClosing());
    if (ispaused && shown) return;
    ispaused = true;
    if (!p) return;
    p->istitle = false;
    if (p->IsClosing())
        reopenpause = true;
    else
        p->SetOpenPopUp();
}

void gamemgr::ClosePause() {
    reopenpause = false;
    pausepopupbase* p = PausePopup();
    if (p && p->IsPanelShowing() && !p->IsClosing()) {
        p->SetClosePopUp(0);
        if (p->IsPanelShowing() && !p->IsClosing()) {
            closepause = true;  // a press is pending: paused until the close can begin
            return;
        }
    }
    closepause = false;
    timescale::of(eng()).resume();
    ispaused = false;
}

void gamemgr::SyncPause() {
    pausepopupbase* p = PausePopup();
    if (!p) return;
    if (reopenpause && !p->IsClosing()) {
        reopenpause = false;
        p->istitle = false;
        p->SetOpenPopUp();
    }
    if (closepause && !p->touchlocked()) ClosePause();
    // The screen's own buttons (resume, close, home) closed it and restored time.
    if (ispaused && !reopenpause && !closepause && (!p->IsPanelShowing() || p->IsClosing())) ispaused = false;
}

void gamemgr::TogglePauseByBack() {
    if (!ispaused) {
        OpenPause();
        return;
    }
    ClosePause();
}

void gamemgr::late_update() {
    SyncPause();
    // Whatever set the time scale this frame (a rewarded video that ended and
    // restored the scale it found), time stands still behind the pause screen.
    if (ispaused) timescale::of(eng()).set(timescale::pause, 0.0f);
}

void gamemgr::ButtonFuntion(const std::string& btnname, const std::string&) {
    if (btnname == "pausebtn") OpenPause();
}

void gamemgr::on_app_pause(bool pause) {
    if (pause) OpenPause();
}

// ---------------------------------------------------------------------------
// Score and currency
// ---------------------------------------------------------------------------

void gamemgr::AddScore(int32_t num) {
    globalsingleton& g = globalsingleton::Instance();
    g.totalmonsterkill = sat_add(g.totalmonsterkill, 1);
    // Once the unit is dead the score stands: the revive offer and the result
    // show it, and a shot still in flight must not raise it behind them.
    if (unitcontrol* u = ActiveUnit(); u && u->unitstate == unitcontrol::unit_dead) return;
    score = sat_add(score, num);
    events.report({.what = battle_event::score, .value = score});
    g.nowscore = score;
}

void gamemgr::AddCash() {
    globalsingleton& g = globalsingleton::Instance();
    g.totalcash = sat_add(g.totalcash, 1);
    ResetCashText();
}

void gamemgr::ResetCashText() {
    if (texts.size() > 5 && texts[5]) texts[5]->set_text(with_separators(globalsingleton::Instance().totalcash));
}
