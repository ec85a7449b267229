/*
 * Draws the quest panel and carries out its buttons. Opening it runs the base's opening and then
 * OnReset, which picks the title or battle part by istitle and refills the three rows from the
 * quests in globalsingleton. Button presses arrive by name in ButtonFuntion. A collect pays into
 * the same shared state, replaces the quest, redraws this panel and the title, and then saves.
 * istitle has to be set before the popup opens, because OnReset reads it.
 */
#include "screens/questmgr.h"

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/services.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "screens/screenwords.h"
#include "state/constants.h"
#include "state/globalsingleton.h"
#include "state/saturate.h"
#include "ui/object_names.h"
#include "ui/timescale.h"

namespace {

// Returns a reference, so an index past the end gets a static empty string that outlives the call.
const std::string& entry(const std::vector<std::string>& list, size_t n) {
    static const std::string none;
    return n < list.size() ? list[n] : none;
}

// A collected reward's cube on its way to the counter, in real time (a
// paused battle stands still); it removes itself on arrival.
class flyingreward : public pb::behaviour {
public:
    // Both ends are in the canvas's coordinates and are filled in by FlyReward right after the
    // component is added.
    pb::vec2 from, to;
    float left = questpopupmgr::k_flytime;
    void update() override {
        left -= eng().time().unscaled_delta;
        auto* r = owner().get_component<pb::ui_rect>();
        if (left <= 0.0f || !r) {
            eng().destroy(owner());
            return;
        }
        // Eased out, with a small hop so it reads as thrown rather than slid.
        const float t = 1.0f - left / questpopupmgr::k_flytime;
        const float e = 1.0f - (1.0f - t) * (1.0f - t);
        // At half time t = 0.5 gives e = 0.75, so three quarters of the way is done and the hop
        // adds its peak of 80 * 0.25 = 20. The hop is 0 at t = 0 and t = 1, so it shifts neither
        // end.
        r->set_anchored_position({from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e + 80.0f * t * (1.0f - t)});
    }
};

pb::vec2 screen_centre(const pb::game_object& o) {
    const auto* r = o.get_component<pb::ui_rect>();
    if (!r) return {};
    const pb::rect s = r->screen_rect();
    return {s.x + s.w * 0.5f, s.y + s.h * 0.5f};
}

}  // namespace

void questpopupmgr::awake() { eng().dont_destroy_on_load(owner()); }

void questpopupmgr::SetLanguage() {
    const globalsingleton& g = globalsingleton::Instance();
    static constexpr size_t words[3] = {4, 19, 16};  // Quests, Resume, Home
    for (size_t i = 0; i < 3; ++i)
        if (texts.size() > 6 + i && texts[6 + i]) texts[6 + i]->set_text(entry(g.words, words[i]));
}

void questpopupmgr::SetOpenPopUp() {
    baseui::SetOpenPopUp();
    OnReset();
}

void questpopupmgr::OnReset() {
    if (panelstates[0]) panelstates[0]->set_active(istitle);
    if (panelstates[1]) panelstates[1]->set_active(!istitle);

    globalsingleton& g = globalsingleton::Instance();
    g.CreateQuestMessage();
    for (size_t q = 0; q < 3; ++q) {
        // With fewer than three quests the leftover rows get a null quest: blank texts and a shut
        // button.
        const questdata* quest = q < g.myquests.size() ? &g.myquests[q] : nullptr;
        ShowCollectable(q, quest && quest->iscelar);
        if (q < texts.size() && texts[q])
            texts[q]->set_text(quest ? quest->content + " (" + std::to_string(quest->nowvalue) + "/" +
                                           std::to_string(quest->value2) + ")"
                                     : std::string());
        if (q + 3 < texts.size() && texts[q + 3]) texts[q + 3]->set_text(quest ? std::to_string(quest->result) : std::string());
    }
}

void questpopupmgr::ShowCollectable(size_t slot, bool collectable) {
    pb::ui_button* b = slot < btns.size() ? btns[slot] : nullptr;
    if (!b) return;
    b->set_interactable(collectable);
    pb::game_object& o = b->owner();
    if (auto* img = o.get_component<pb::ui_image>()) {
        img->set_picture(collectable ? "ui/button_green" : "ui/button_grey");
        img->greyed = !collectable;
    }
    if (pb::ui_text* t = collectlabels[slot]) {
        t->set_text(screenwords::Word(screenwords::collect_label));
        t->tint.a = collectable ? 1.0f : 0.55f;
    }
    if (auto* breathe = o.get_component<pb::scale_tween>()) {
        // Starts only when it is not running yet, so a refresh does not make a breathing button
        // jump back to its first frame.
        if (collectable && !breathe->enabled()) breathe->play_from_start();
        if (!collectable) {
            breathe->set_enabled(false);
            // The tween may stop in mid-breath, so the scale is put back to normal by hand.
            o.set_local_scale({1.0f, 1.0f});
        }
    }
    // The whole row lights up when it can be collected.
    if (pb::game_object* row = o.parent())
        if (auto* img = row->get_component<pb::ui_image>()) img->tint = collectable ? pb::color::rgb(0xdff5c8) : pb::color::white();
}

// Only for show: the cash is added in Collect, so a missing counter, row, icon or canvas just
// means no cube. The icon is looked up by a name counted from 1, so slot 0 uses "rewardicon1".
void questpopupmgr::FlyReward(size_t slot) {
    pb::game_object* target = pb::find_object(objectnames::cashicon);
    pb::ui_button* b = slot < btns.size() ? btns[slot] : nullptr;
    pb::game_object* row = b ? b->owner().parent() : nullptr;
    pb::game_object* icon = row ? row->find_child("rewardicon" + std::to_string(slot + 1)) : nullptr;
    auto* cv = owner().get_component<pb::canvas>();
    if (!target || !icon || !cv) return;
    pb::game_object& cube = eng().create_object("flyingreward", &owner());
    cube.add_component<pb::ui_rect>(pb::ui_rect_def{.anchor_min = {0, 0}, .anchor_max = {0, 0}, .size = {56, 56}});
    // The cube takes no clicks, so it does not block the buttons it passes over.
    cube.add_component<pb::ui_image>(pb::ui_image_def{.picture = "ui/icon_cash", .raycast_target = false});
    auto& fly = cube.add_component<flyingreward>();
    // Both points go through screen coordinates into this popup's canvas, since the cube is a
    // child of the popup and the counter is looked up outside it. The cube's anchors at (0, 0)
    // match that.
    fly.from = cv->screen_to_canvas(screen_centre(*icon));
    fly.to = cv->screen_to_canvas(screen_centre(*target));
    cube.get_component<pb::ui_rect>()->set_anchored_position(fly.from);
}

void questpopupmgr::Resume() {
    timescale::of(eng()).resume();
    SetClosePopUp(0);
}

void questpopupmgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    if (btnname == "resumebtn") {
        Resume();
    } else if (btnname == "titlebtn") {
        // The game leaves the pause before the scene check, so the battle runs on when there is no
        // title scene to load.
        Resume();
        if (eng().has_scene("title")) {
            eng().load_scene("title");
            StopSFX(sfxmgr::gamebgm);
            StopSFX(sfxmgr::rain);
        } else {
            PB_LOG_INFO("there is no title scene yet; the battle goes on");
        }
        globalsingleton::NoteUnsaved(globalsingleton::Instance().SaveData(), "the quests");
    } else if (btnname == "closebtn") {
        // A battle paused behind a closed popup would stay frozen: it runs again.
        if (istitle) SetClosePopUp(0);
        else Resume();
    } else if (btnname == "okbtn1") {
        Collect(0);
    } else if (btnname == "okbtn2") {
        Collect(1);
    } else if (btnname == "okbtn3") {
        Collect(2);
    }
}

// Takes the slot's position in myquests. The order matters: the reward is read before the erase
// removes its entry, and the redraws come after the new quest is asked for.
void questpopupmgr::Collect(size_t slot) {
    globalsingleton& g = globalsingleton::Instance();
    // Only a cleared quest pays. Its button is shut otherwise; this also keeps
    // a missing slot (quests not loaded) from being read.
    if (slot >= g.myquests.size() || !g.myquests[slot].iscelar) return;
    FlyReward(slot);
    g.totalcash = sat_add(g.totalcash, g.myquests[slot].result);
    g.myquests.erase(g.myquests.begin() + static_cast<std::ptrdiff_t>(slot));
    g.CreateQuest(true, static_cast<int32_t>(slot));
    OnReset();
    if (pb::game_object* t = pb::find_object(objectnames::titlemgr))
        if (auto* title = t->get_component<baseui>()) {
            // On the title screen these states redraw the cash, the mark for enough cash to
            // unlock, and the mark for a cleared quest. State 0, the unit's picture, is left out
            // because a collect does not change the unit.
            title->OnReset(1);
            title->OnReset(2);
            title->OnReset(3);
        }
    // Raises the count before the save below, so saving comes after the last change.
    AddQuestOk();
    globalsingleton::NoteUnsaved(g.SaveData(), "the quest reward");
}

void questpopupmgr::AddQuestOk() {
    globalsingleton& g = globalsingleton::Instance();
    g.totalquestok = sat_add(g.totalquestok, 1);
    pb::game_services* games = pb::services().games.get();
    // The count has already gone up here, so quests collected while signed out still count towards
    // the thresholds.
    if (!games || !games->signed_in()) return;
    // Tested from the highest threshold down, and one call unlocks one achievement: a count of 12
    // fails the first test and asks for k_questhunter.
    if (g.totalquestok >= 100) games->unlock_achievement(k_questcollector);
    else if (g.totalquestok >= 10) games->unlock_achievement(k_questhunter);
    else if (g.totalquestok >= 3) games->unlock_achievement(k_guildmember);
}
