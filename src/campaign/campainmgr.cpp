/*
 * Drives the campaign map screen: on opening it brings the stored stage into range, decides
 * whether a walk is due, and sets the panel, unit buttons and energy texts to match. The walk is
 * shared through the global realwstate: StartWalk moves it from real_start to real_run, the
 * scenery behaviours scroll while it lasts, and campainmapmgr sets real_stop and shows the panel
 * on arrival. A unit press goes through nowunit and OnReset(0) to the start flag, which StartStage
 * checks before it spends energy and loads the battle. The energy rules live in the pool; this
 * class redraws the texts after each change it makes.
 */
#include "campaign/campainmgr.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/render/sprite.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "screens/messagemgr.h"
#include "screens/screenwords.h"
#include "state/constants.h"
#include "state/globalsingleton.h"
#include "state/stagedata.h"
#include "ui/object_names.h"
#include "ui/timescale.h"
#include "ui/weather.h"

namespace {

// Controls are found by their place in a list, so a scene with a shorter list gives null here and
// the callers skip that control.
template <class T>
T* at(const std::vector<T*>& v, size_t i) {
    return i < v.size() ? v[i] : nullptr;
}

messagepopupmgr* message_popup() {
    pb::game_object* o = pb::find_object(objectnames::messagecanvas);
    return o ? o->get_component<messagepopupmgr>() : nullptr;
}

// A word missing from the table gives an empty label instead of a read past its end.
std::string word(size_t n) {
    const auto& words = globalsingleton::Instance().words;
    return n < words.size() ? words[n] : std::string{};
}

// The unit button's slot and its figure read as greyed together.
void set_greyed(pb::ui_button& b, bool greyed) {
    if (auto* img = b.owner().get_component<pb::ui_image>()) img->greyed = greyed;
    if (pb::game_object* icon = b.owner().find_child("icon"))
        if (auto* img = icon->get_component<pb::ui_image>()) img->greyed = greyed;
}

}  // namespace

const stagedata* campainmgr::StageRow(int32_t s) {
    const auto& stages = globalsingleton::Instance().defaultstage;
    return s >= 0 && static_cast<size_t>(s) < stages.size() ? &stages[static_cast<size_t>(s)] : nullptr;
}

int32_t campainmgr::LastStage() {
    return std::max<int32_t>(0, static_cast<int32_t>(globalsingleton::Instance().defaultstage.size()) - 1);
}

bool campainmgr::UnitAllowed(int32_t k) {
    const globalsingleton& g = globalsingleton::Instance();
    if (k < 0 || static_cast<size_t>(k) >= g.defaultunit.size() || !g.defaultunit[static_cast<size_t>(k)].isopen) return false;
    const stagedata* row = StageRow(g.nowstage);
    // Without a row, or with a useunitcount of 0, the stage sets no restriction and any owned unit
    // passes.
    return !row || row->useunitcount == 0 || Listed(*row, k);
}

bool campainmgr::Listed(const stagedata& row, int32_t k) {
    // The clamp keeps a negative or oversized count from running the loop outside the list.
    // Entries are one-based, so unit k = 2 matches an entry of 3.
    const int32_t n = std::clamp<int32_t>(row.useunitcount, 0, stagedata::MAXUNITS);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t u = row.useunits[static_cast<size_t>(i)];
        if (u != 0 && u == k + 1) return true;  // an empty entry (0) names no unit
    }
    return false;
}

void campainmgr::start() {
    baseui::start();
    globalsingleton& g = globalsingleton::Instance();
    // A stored stage past the table plays the last one, as the battle does.
    const int32_t last = LastStage();
    // With 30 rows the last index is 29: a stored 35 becomes 29, and a stored -1 becomes 0.
    if (g.nowstage < 0 || g.nowstage > last) {
        PB_LOG_WARN("stage %d is not in the table (1..%d); the map stands at stage %d", g.nowstage + 1, last + 1,
                    std::clamp(g.nowstage, 0, last) + 1);
        g.nowstage = std::clamp(g.nowstage, 0, last);
    }

    // Off first, because OnReset(1) switches the button on only when the current unit may play the
    // stage and otherwise leaves it as it was.
    StartBtnActive(false);
    SetBottom(false);
    PlayBGM(sfxmgr::titlebgm);
    // This copy steers the visit. The stored value is cleared only in StartWalk, so leaving the
    // map before the walk begins keeps the walk pending.
    wstate = static_cast<WORLDSTATE>(g.wstate);
    if (pb::camera_effects* fx = pb::camera_effects::find(eng())) cfeqsc = &fx->shake;
    LoadUnitIdle();

    // After a clear of the last stage there is nowhere to walk: the map stands
    // there, finished. The pending walk stays stored, so later visits show it too.
    isfinished = wstate == world_next && g.nowstage >= last;
    if (isfinished) wstate = world_none;
    if (pb::ui_text* t = at(texts, 3)) t->owner().set_active(isfinished);

    if (wstate == world_next) {
        g.realwstate = globalsingleton::real_start;
    } else {
        // A walk left unfinished on an earlier visit must not move this one's scenery.
        g.realwstate = globalsingleton::real_stop;
        // With a walk pending the panel stays hidden; StartWalk then refreshes the unit buttons
        // for the new stage, and campainmapmgr brings up the panel and weather on arrival.
        if (wstate == world_none) {
            SetBottom(true);
            OnReset(1);
            SetWeather();
        }
    }
    OnReset(2);
    // Passing true credits the time since the stored reference, so points earned while the game
    // was closed show at once.
    ChangeEnergy(true);
}

void campainmgr::update() {
    pb::time_state& time = eng().time();
    // Physics follows the time scale, so knocked monsters fly in slow motion too.
    timescale::of(eng()).apply_fixed_step();
    globalsingleton& g = globalsingleton::Instance();
    tick += time.delta;
    // tick wraps each time it reaches the delay, but the first StartWalk takes realwstate out of
    // real_start, so the walk starts once per visit.
    if (tick >= k_walkdelay) {
        tick = 0.0f;
        if (wstate == world_next && g.realwstate == globalsingleton::real_start) StartWalk();
    }
    EnergyTimeUpdate();
    if (g.realwstate == globalsingleton::real_run) {
        // A press hurries the walk along; it ends at the same place all the same.
        if (eng().input().pointer_began() && walkpace != k_hurrypace) {
            walkpace = k_hurrypace;
            if (pb::sprite* s = at(sprites, 0))
                if (auto* bounce = s->owner().get_component<pb::scale_tween>()) bounce->duration /= k_hurrypace;
        }
        StepWalk(time.delta);
    }

    if (eng().input().back_pressed()) {
        pb::ui_image* bottom = at(images, 0);
        // A hidden panel means a walk is pending or under way, and the back key is then ignored.
        // Otherwise an open popup is closed before the exit question can be asked.
        if (bottom && bottom->owner().active_self()) {
            if (messagepopupmgr* m = message_popup()) {
                if (m->popuppanel && m->popuppanel->active_self())
                    m->SetClosePopUp(0);
                else
                    m->SetMessageType(messagepopupmgr::game_exit, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
            }
        }
    }
}

void campainmgr::StepWalk(float dt) {
    // The phase grows with the pace, so a hurried unit also steps four times as fast. At phase 0.5
    // the division by 0.2 truncates to 2, an even step with picture 4; at 0.3 it gives 1 and
    // picture 1.
    walkphase += dt * walkpace;
    pb::sprite* s = at(sprites, 0);
    if (!s) return;
    const bool stride = static_cast<int64_t>(walkphase / k_walkstep) % 2 == 0;
    s->set_picture("char/" + std::to_string(globalsingleton::Instance().nowunit + 1) + (stride ? "/4" : "/1"));
}

void campainmgr::StartWalk() {
    globalsingleton& g = globalsingleton::Instance();
    walkpace = 1.0f;
    walkphase = 0.0f;
    g.realwstate = globalsingleton::real_run;
    // The pending walk is cleared and the stage raised before any scrolling, and both go into the
    // same save below. Leaving in the middle of the walk therefore neither repeats it nor loses
    // the stage.
    g.wstate = world_none;
    g.nowstage = std::min(g.nowstage + 1, LastStage());
    // This must follow the new nowstage, which decides the units allowed, and come before
    // LoadUnitAttack: it may reach LoadUnitIdle, which would put back the standing picture and
    // stop the bounce.
    OnReset(1);
    LoadUnitAttack();
    globalsingleton::NoteUnsaved(g.StateSaveData(), "the next stage");
}

void campainmgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    if (btnname == "mainbtn") {
        eng().load_scene("title");
    } else if (btnname == "campainbtn") {
        StartStage();
    } else if (btnname.size() == 1 && btnname[0] >= '0' && btnname[0] <= '8') {
        // Only the unit buttons "0".."8" choose a unit.
        globalsingleton::Instance().nowunit = btnname[0] - '0';
        OnReset(0);
    }
}

void campainmgr::StartStage() {
    messagepopupmgr* m = message_popup();
    // The unit is checked first because TryStartStage takes the energy as it succeeds; a refusal
    // at either check leaves the pool untouched.
    if (!isstartbtn) {
        if (m) m->SetMessageType(messagepopupmgr::unit_unselect, messagepopupmgr::btn_one, messagepopupmgr::cost_none, 0, 0);
        return;
    }
    if (!energy.TryStartStage()) {
        if (m) m->SetMessageType(messagepopupmgr::energy_lack, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
        return;
    }
    ShowEnergy();
    globalsingleton& g = globalsingleton::Instance();
    g.gmode = globalsingleton::campain_mode;
    // The save comes before the scene change, so the cost does not depend on how the battle ends.
    globalsingleton::NoteUnsaved(g.StateSaveData(), "the spent energy");
    eng().load_scene("game");
}

void campainmgr::OnReset(int state) {
    const globalsingleton& g = globalsingleton::Instance();
    switch (state) {
        case 0: {
            // Unit buttons begin at index 2, so unit 3 is btns[5]. A unit without a button hides
            // the selection frame.
            pb::ui_button* chosen = at(btns, static_cast<size_t>(g.nowunit) + 2);
            if (pb::ui_image* frame = at(images, 1)) {
                frame->owner().set_active(chosen != nullptr);
                auto* fr = frame->owner().get_component<pb::ui_rect>();
                auto* br = chosen ? chosen->owner().get_component<pb::ui_rect>() : nullptr;
                if (fr && br) fr->set_anchored_position(br->anchored_position());
            }
            StartBtnActive(true);
            LoadUnitIdle();
            break;
        }
        case 1: {
            // Unowned units are greyed; on a restricted stage every unit it does
            // not list shows the lock, listed ones only when owned can be chosen.
            const stagedata* row = StageRow(g.nowstage);
            // True only when a row exists, which the lock test below relies on when it
            // dereferences row.
            const bool restricted = row && row->useunitcount != 0;
            for (int32_t k = 0; k < Constants::TOTALUNIT; ++k) {
                pb::ui_button* b = at(btns, static_cast<size_t>(k) + 2);
                if (!b) continue;
                const bool owned = static_cast<size_t>(k) < g.defaultunit.size() && g.defaultunit[static_cast<size_t>(k)].isopen;
                // Grey follows ownership alone, while pressing follows UnitAllowed. An owned unit
                // the stage does not list keeps its colours but shows the lock and cannot be
                // pressed; an unowned unit on an unrestricted stage is greyed without a lock.
                set_greyed(*b, !owned);
                b->set_interactable(UnitAllowed(k));
                if (pb::ui_image* lock = at(images, static_cast<size_t>(k) + 2))
                    lock->owner().set_active(restricted && !Listed(*row, k));
            }
            // The panel may be hidden (the walk starts behind it): ask the rule, not the button.
            if (UnitAllowed(g.nowunit)) OnReset(0);
            break;
        }
        case 2:
            // The pool's full flag and countdown text are derived from the global amounts, so they
            // are worked out again here in case a reward changed the total outside the pool.
            energy.Refresh();
            ShowEnergy();
            break;
        default: break;
    }
}

void campainmgr::ShowEnergy() {
    const globalsingleton& g = globalsingleton::Instance();
    ismaxenergy = energy.ismaxenergy();
    if (pb::ui_text* t = at(texts, 4)) t->set_text(std::to_string(g.totalenergy));
    if (pb::ui_text* t = at(texts, 5)) {
        // A full pool waits for nothing, so its countdown is hidden.
        t->owner().set_active(g.totalenergy < Constants::TOTALENERGY);
        t->set_text(energy.countdown_text());
    }
}

void campainmgr::on_app_pause(bool paused) {
    // Going to the background needs no work: the stored reference time already marks the point
    // from which the time away is measured.
    if (!paused) ChangeEnergy(true);
}

void campainmgr::ChangeEnergy(bool isfirst) {
    energy.ChangeEnergy(isfirst);
    ShowEnergy();
}

void campainmgr::EnergyTimeUpdate() {
    // The pool returns true only when a countdown step has passed, about once a second, which
    // spares the texts a rewrite on every frame.
    if (energy.EnergyTimeUpdate(eng().time().delta)) ShowEnergy();
}

void campainmgr::SetLanguage() {
    if (pb::ui_text* t = at(texts, 1)) t->set_text(word(2));
    if (pb::ui_text* t = at(texts, 2)) t->set_text(word(16));
    if (pb::ui_text* t = at(texts, 3)) t->set_text(word(29));
}

void campainmgr::StartBtnActive(bool isactive) {
    // Only the flag and the alpha change. The button still takes presses, so StartStage can answer
    // one with the message that no unit is chosen.
    isstartbtn = isactive;
    pb::ui_button* b = at(btns, 0);
    if (auto* img = b ? b->owner().get_component<pb::ui_image>() : nullptr) img->tint.a = isactive ? 1.0f : k_disabledalpha;
}

void campainmgr::SetBottom(bool isactive) {
    if (pb::ui_image* panel = at(images, 0)) panel->owner().set_active(isactive);
    if (pb::ui_image* ribbon = at(images, 11)) ribbon->owner().set_active(isactive);
    if (pb::ui_text* t = at(texts, 0)) {
        t->owner().set_active(isactive);
        // The text is set even when the label is being hidden, and the call on arrival picks up
        // the raised stage. Stage indexes start at 0, labels at 1.
        t->set_text(screenwords::StageLabel(globalsingleton::Instance().nowstage + 1));
    }
}

void campainmgr::SetWeather() {
    const globalsingleton& g = globalsingleton::Instance();
    if (!g.ishighquality) return;
    const stagedata* row = StageRow(g.nowstage);
    pb::camera_effects* fx = pb::camera_effects::find(eng());
    if (!row || !fx) return;
    SwitchOnWeather(*fx, row->weatherkind);
}

void campainmgr::LoadUnitIdle() {
    pb::sprite* s = at(sprites, 0);
    if (!s) return;
    // Picture folders count from 1, so unit 0 stands as "char/1/1".
    s->set_picture("char/" + std::to_string(globalsingleton::Instance().nowunit + 1) + "/1");
    // The walking bounce (a scale tween on the unit, when the scene gives one) stops.
    if (auto* bounce = s->owner().get_component<pb::scale_tween>()) {
        bounce->set_enabled(false);
        // A bounce stopped halfway could leave the unit stretched, so the scale goes back to 1.
        s->owner().set_local_scale({1.0f, 1.0f});
    }
}

void campainmgr::LoadUnitAttack() {
    pb::sprite* s = at(sprites, 0);
    if (!s) return;
    s->set_picture("char/" + std::to_string(globalsingleton::Instance().nowunit + 1) + "/4");
    if (auto* bounce = s->owner().get_component<pb::scale_tween>()) bounce->play_from_start();
}

void campainmgr::SetDamageCameraEff() {
    timescale::of(eng()).set(timescale::hitstop, k_slowscale);
    if (cfeqsc) cfeqsc->enable();
    // The routine takes back both changes made above; without it the slow motion and the shake
    // would stay on.
    start_routine(HideDamageCameraEffE());
}

pb::routine campainmgr::HideDamageCameraEffE() {
    co_await pb::wait_seconds(k_slowtime);
    // The pointer is null when start found no camera effects; the slow motion then runs without a
    // shake.
    if (cfeqsc) cfeqsc->disable();
    timescale::of(eng()).release(timescale::hitstop);
}
