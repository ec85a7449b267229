/*
 * Lists the unit kinds in a scroll grid, shows the chosen one and runs the random draw. One index
 * ties it together: a slot's name, its place in partlist1 and its row in globalsingleton's
 * defaultunit are the same number. The slots are built once in start(); after that OnReset redraws
 * them from the singleton on opening, on a choice and after a draw. A paid press goes through
 * ButtonFuntion to GetUnit, which draws, redraws, saves and then refreshes the title. Scene
 * references are tested before use, so a missing control costs only its own display.
 */
#include "screens/unitpopupmgr.h"

#include <algorithm>

#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/services/services.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "screens/messagemgr.h"
#include "screens/screenwords.h"
#include "state/constants.h"
#include "state/globalsingleton.h"
#include "ui/battlepopups.h"
#include "ui/object_names.h"

namespace {

constexpr float k_slotgap = 112.0f;       // canvas units between slot centres
constexpr float k_slotmargin = 64.0f;     // the first slot's centre from the list's top-left corner
constexpr int k_slotcolumns = 4;
constexpr float k_levelupdrop = 50.0f;    // the level-up flourish sits a little below the slot's centre
constexpr float k_wipespeed = 5.0f;       // info background fill per second: about 0.2 s
constexpr const char* k_statgap = "     ";

// The empty string is static because a reference is returned: an index past the loaded list still
// yields something that outlives the call.
const std::string& word(size_t n) {
    static const std::string none;
    const auto& words = globalsingleton::Instance().words;
    return n < words.size() ? words[n] : none;
}

// Picture folders count from 1 and kinds from 0, so kind 0 gives "char/1/1" and kind 8 gives
// "char/9/1".
std::string picture_of(int32_t kind) { return "char/" + std::to_string(kind + 1) + "/1"; }

void set_text(std::vector<pb::ui_text*>& texts, size_t i, const std::string& s) {
    if (i < texts.size() && texts[i]) texts[i]->set_text(s);
}

// Null covers two cases, no child of that name and a child without an image, so callers need a
// single test.
pb::ui_image* image_of(pb::game_object& slot, std::string_view name) {
    pb::game_object* o = slot.find_child(name);
    return o ? o->get_component<pb::ui_image>() : nullptr;
}

void show(pb::game_object& slot, std::string_view name, bool on) {
    if (pb::game_object* o = slot.find_child(name)) o->set_active(on);
}

// Hides its object after a while of real time (the reveal of a draw).
class hideafter : public pb::behaviour {
public:
    // ShowReveal has to set this before the next update; left at 0, the first update would hide
    // the object at once.
    float left = 0.0f;
    void update() override {
        left -= eng().time().unscaled_delta;
        if (left <= 0.0f) owner().set_active(false);
    }
};

}  // namespace

// --- rostereffect ----------------------------------------------------------------------

void rostereffect::PlayAt(const pb::ui_rect& slot, pb::vec2 offset) {
    // The anchors are copied along with the position, because an anchored position is measured
    // from them: the same numbers under other anchors would land somewhere else.
    if (auto* rect = owner().get_component<pb::ui_rect>()) {
        rect->def().anchor_min = slot.def().anchor_min;
        rect->def().anchor_max = slot.def().anchor_max;
        rect->set_anchored_position(slot.anchored_position() + offset);
    }
    owner().set_active(true);
    if (auto* tween = owner().get_component<pb::scale_tween>()) tween->play_from_start();
    // Set, not added to: a replay during a running flourish starts the full lifetime again.
    left = lifetime;
    ++playcount;
}

void rostereffect::update() {
    // Zero means idle. Without this return an effect that is not playing would be switched off
    // again on every update.
    if (left <= 0.0f) return;
    left -= eng().time().delta;
    if (left <= 0.0f) owner().set_active(false);
}

// --- unitpopupmgr ----------------------------------------------------------------------

std::optional<int32_t> unitpopupmgr::SlotOf(std::string_view btnname) {
    // Only the slots' own names: "08", "+1", " 1" or "9" choose nothing.
    if (btnname.size() != 1 || btnname[0] < '0' || btnname[0] >= '0' + Constants::TOTALUNIT) return std::nullopt;
    // The test above leaves one character from '0' to '8', since '0' + 9 is '9' and is excluded,
    // so the result is a valid kind. An empty name fails on its size before its first character is
    // read.
    return btnname[0] - '0';
}

std::string unitpopupmgr::GroupDigits(int64_t value) {
    // The minus is applied to the unsigned value, since the lowest int64_t has no positive
    // counterpart and negating it as signed would overflow.
    std::string digits = std::to_string(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
    // Works from the right so that the places still to come do not shift: 1234567 has seven
    // digits, gets commas at 4 and then 1, and becomes "1,234,567". The counter is signed because
    // short numbers start at or below zero: "100" starts at 0 and gets no comma.
    for (ptrdiff_t at = static_cast<ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

void unitpopupmgr::start() {
    // CreateButtonInit binds the scene's buttons; binding them in the base's
    // start-up as well would play every press's animation and click twice.
    std::vector<pb::ui_button*> scenebtns = std::move(btns);
    // A moved-from vector is only promised to be valid, not empty, so it is cleared before the
    // base start-up looks at it.
    btns.clear();
    baseui::start();
    btns = std::move(scenebtns);
    slotcount = Constants::TOTALUNIT;
    // OnReset and CreateRandomUnit skip the slots while this list is unset.
    partlist1.emplace();
    // Has to run before SetCreateScrollview, which stores each slot at btns[btncount] and never
    // grows the vector itself.
    CreateButtonInit(slotcount);
    SetCreateScrollview();
}

void unitpopupmgr::SetCreateScrollview() {
    if (!scrollcontent || !slotpre) return;
    for (int32_t i = 0; i < slotcount; ++i) {
        // The slot is named after its kind, "0" to "8", which is the form SlotOf turns back into
        // an index when a press arrives.
        pb::game_object& slot = eng().instantiate(slotpre, std::to_string(i), &scrollcontent->owner());
        auto* btn = slot.get_component<pb::ui_button>();
        btns[static_cast<size_t>(btncount)] = btn;
        CustomStartBtnPart(btn);
        AddTrimPartButton(btn, 0);
        if (pb::ui_image* pic = image_of(slot, "unitpic")) pic->set_picture(picture_of(i));
        if (pb::game_object* lv = slot.find_child("lvtxt"))
            if (auto* t = lv->get_component<pb::ui_text>()) t->set_font(languagefont());
        if (auto* rect = slot.get_component<pb::ui_rect>()) {
            const int c = i % k_slotcolumns, r = i / k_slotcolumns;
            // Anchored to the list's top-left corner, so x grows to the right and y goes negative
            // on the way down.
            rect->def().anchor_min = rect->def().anchor_max = {0.0f, 1.0f};
            // Slot 5 is column 1, row 1: x = 112 + 64 = 176 and y = -64 - 112 = -176.
            rect->set_anchored_position({c * k_slotgap + k_slotmargin, -k_slotmargin - r * k_slotgap});
        }
        ++btncount;
    }
    // Children draw in order: the effects move behind the new slots in the
    // list, so they show over them.
    for (rostereffect* fx : effs) {
        // Only effects that are already children of the list are reordered; one placed elsewhere
        // keeps its parent.
        if (!fx || fx->owner().parent() != &scrollcontent->owner()) continue;
        fx->owner().set_parent(nullptr, false);
        fx->owner().set_parent(&scrollcontent->owner(), false);
    }
    // Takes the same column count and gap as the grid above; change them together, or the scroll
    // range no longer fits the slots.
    ResetScrollViewXGap(slotcount, 1, k_slotcolumns, 0.0f, k_slotgap);
}

void unitpopupmgr::SetLanguage() {
    set_text(texts, 7, word(3));
    // The same constant that ButtonFuntion charges, so the label cannot differ from the price.
    set_text(texts, 8, std::to_string(Constants::UNLOCKCOST));
    set_text(texts, 10, word(3));
}

void unitpopupmgr::SetOpenPopUp() {
    baseui::SetOpenPopUp();
    // The texts and the picture are filled in before the wipe starts to uncover them.
    OnReset();
    SetUnitInfo();
}

void unitpopupmgr::OnReset() {
    globalsingleton& g = globalsingleton::Instance();
    if (partlist1) {
        for (size_t i = 0; i < partlist1->size(); ++i) {
            pb::ui_button* btn = (*partlist1)[i];
            // The button list and the unit table may differ in length; a slot without a row is
            // left as it is.
            if (!btn || i >= g.defaultunit.size()) continue;
            const unitdata& u = g.defaultunit[i];
            pb::game_object& slot = btn->owner();
            // Every frame is cleared here, and the end of this method shows the chosen one again,
            // so at most one slot is marked.
            show(slot, "selectpic", false);
            btn->set_interactable(u.isopen);
            for (const char* part : {"lvtxt", "gaugebg", "gauge"}) show(slot, part, u.isopen);
            // A kind not owned keeps the greyed picture.
            if (pb::ui_image* pic = image_of(slot, "unitpic")) pic->greyed = !u.isopen;
            if (pb::game_object* lv = slot.find_child("lvtxt"))
                if (auto* t = lv->get_component<pb::ui_text>()) t->set_text("Lv." + std::to_string(u.level + 1));
            if (pb::ui_image* gauge = image_of(slot, "gauge")) gauge->fill_amount = u.expvalue;
        }
    }

    // Comes before the range check on nowunit, so the balance is refreshed even when no valid kind
    // is chosen.
    ShowCash();
    if (g.nowunit < 0 || static_cast<size_t>(g.nowunit) >= g.defaultunit.size()) return;
    const unitdata& u = g.defaultunit[static_cast<size_t>(g.nowunit)];
    set_text(texts, 5, u.name);
    // Levels are stored from 0 and shown from 1.
    set_text(texts, 0, "Lv. " + std::to_string(u.level + 1));
    set_text(texts, 1, word(22) + k_statgap + std::to_string(u.maxhp));
    set_text(texts, 2, word(23) + k_statgap + std::to_string(u.nowatk));
    set_text(texts, 3, word(21) + k_statgap + u.atktype);
    // Spin is stored negated, so a stored -1200 reads "1,200". Widening to 64 bits before the
    // minus keeps the lowest 32-bit value from overflowing.
    set_text(texts, 4, word(24) + k_statgap + GroupDigits(-static_cast<int64_t>(u.defaultlot)));
    set_text(texts, 6, word(25) + k_statgap + GroupDigits(u.defaultforcus));
    if (!images.empty() && images[0]) images[0]->set_picture(picture_of(g.nowunit));
    if (images.size() > 1 && images[1]) images[1]->fill_amount = u.expvalue;
    if (partlist1 && static_cast<size_t>(g.nowunit) < partlist1->size())
        if (pb::ui_button* btn = (*partlist1)[static_cast<size_t>(g.nowunit)]) show(btn->owner(), "selectpic", true);
}

void unitpopupmgr::ShowCash() {
    const globalsingleton& g = globalsingleton::Instance();
    set_text(texts, k_cashtext, GroupDigits(g.totalcash));
    // Too few cubes: the button still answers (with the "not enough cubes"
    // notice) but reads as out of reach.
    const bool affordable = g.totalcash >= Constants::UNLOCKCOST;
    // btns[0] is taken to be the paid draw's button, so the order of the scene's buttons matters.
    // The limit is the one ButtonFuntion tests: a balance of 30 is enough, 29 greys the button.
    if (!btns.empty() && btns[0]) {
        pb::game_object& b = btns[0]->owner();
        if (auto* img = b.get_component<pb::ui_image>()) img->greyed = !affordable;
        if (pb::ui_image* icon = image_of(b, "icon")) icon->greyed = !affordable;
        for (size_t t : {size_t{7}, size_t{8}})
            if (t < texts.size() && texts[t]) texts[t]->tint.a = affordable ? 1.0f : 0.6f;
    }
}

void unitpopupmgr::ShowReveal(int32_t i, const std::string& line) {
    const globalsingleton& g = globalsingleton::Instance();
    // A kind outside the table shows nothing, which also protects the name lookup below.
    if (!reveal || i < 0 || static_cast<size_t>(i) >= g.defaultunit.size()) return;
    if (revealpic) revealpic->set_picture(picture_of(i));
    set_text(texts, k_revealname, g.defaultunit[static_cast<size_t>(i)].name);
    set_text(texts, k_revealline, line);
    reveal->set_active(true);
    if (auto* pop = reveal->get_component<pb::scale_tween>()) pop->play_from_start();
    auto* timer = reveal->get_component<hideafter>();
    // The timer is added on the first reveal and reused afterwards, so repeated draws do not stack
    // several of them on the object.
    if (!timer) timer = &reveal->add_component<hideafter>();
    // Each draw restarts the count: a second one after 1 s keeps the reveal up for another 2.5 s.
    timer->left = k_revealtime;
}

void unitpopupmgr::SetUnitInfo() {
    if (unitinfo) unitinfo->set_active(false);
    // The wipe loop runs only while the fill is below 1, so without this reset a later choice
    // would show no wipe.
    if (images.size() > 2 && images[2]) images[2]->fill_amount = 0.0f;
    start_routine(UnitInfoWipeE());
}

pb::routine unitpopupmgr::UnitInfoWipeE() {
    // A second choice during a wipe runs alongside and adds to the same fill.
    while (images.size() > 2 && images[2] && images[2]->fill_amount < 1.0f) {
        // At 60 frames a second each step adds 5 / 60, about 0.083, so the panel fills in about
        // twelve frames. It runs on game time and stands still while the time scale is 0.
        images[2]->fill_amount = std::min(1.0f, images[2]->fill_amount + k_wipespeed * eng().time().delta);
        co_await pb::next_frame();
        // Shown only after the first step, so the stats do not appear over an empty background.
        if (unitinfo) unitinfo->set_active(true);
    }
    // Covers the case where the loop never ran, for instance when the scene has no background
    // image; the stats would otherwise stay hidden.
    if (unitinfo) unitinfo->set_active(true);
}

void unitpopupmgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    globalsingleton& g = globalsingleton::Instance();
    if (btnname == "buy1btn") {
        if (g.totalcash >= Constants::UNLOCKCOST) {
            // Paid before the draw, because GetUnit redraws the balance and saves: both then see
            // the reduced amount.
            g.totalcash -= Constants::UNLOCKCOST;
            GetUnit();
        } else if (pb::game_object* o = pb::find_object(objectnames::messagecanvas)) {
            if (auto* msg = o->get_component<messagepopupmgr>())
                msg->SetMessageType(messagepopupmgr::cube_lack, messagepopupmgr::btn_one, messagepopupmgr::cost_none, 0, 0);
        }
    } else if (btnname == "buy2btn") {
        // The video requester ignores its argument and the reward is picked by this field, so it
        // is set before the request.
        g.rewardtype = 0;
        if (pb::game_object* o = pb::find_object(objectnames::videoadsmgr))
            if (auto* requester = o->get_component<videorequesterbase>()) requester->ShowRewardedAd(0);
    } else if (btnname == "closebtn") {
        SetClosePopUp(0);
    } else if (const auto kind = SlotOf(btnname)) {
        // A locked slot's button is shut; a press that still arrives chooses nothing.
        if (static_cast<size_t>(*kind) >= g.defaultunit.size() || !g.defaultunit[static_cast<size_t>(*kind)].isopen) return;
        // Set first, since the redraw, the title refresh and the save below all work from the new
        // choice.
        g.nowunit = *kind;
        OnReset();
        SetUnitInfo();
        ResetTitle({0});
        // Saved at once: a game closed from the title keeps the choice.
        globalsingleton::NoteUnsaved(g.SaveData(), "the unit choice");
    }
}

// Takes no payment itself. The draw comes first because the redraw, the save and the title's
// refresh all depend on what it changed.
void unitpopupmgr::GetUnit() {
    CreateRandomUnit();
    OnReset();
    globalsingleton::NoteUnsaved(globalsingleton::Instance().SaveData(), "the free unit draw");
    // Currency and both badges; the title's unit (state 0) is left out, as the draw does not pick
    // another kind.
    ResetTitle({1, 2, 3});
}

void unitpopupmgr::ResetTitle(std::initializer_list<int> states) {
    pb::game_object* o = pb::find_object(objectnames::titlemgr);
    auto* title = o ? o->get_component<baseui>() : nullptr;
    // Without a title manager in the scene there is nothing to refresh, and the draw or choice
    // still stands.
    if (!title) return;
    for (int s : states) title->OnReset(s);
}

void unitpopupmgr::CreateRandomUnit() {
    globalsingleton& g = globalsingleton::Instance();
    // Guarantees that any index below TOTALUNIT has a row before one is drawn.
    if (g.defaultunit.size() < static_cast<size_t>(Constants::TOTALUNIT)) return;
    const int32_t i = pb::rng().range(0, Constants::TOTALUNIT);
    unitdata& u = g.defaultunit[static_cast<size_t>(i)];
    // Stays null when the kind has no slot; the flourish is then skipped, but the draw still
    // counts.
    const pb::ui_rect* slot = nullptr;
    if (partlist1 && static_cast<size_t>(i) < partlist1->size() && (*partlist1)[static_cast<size_t>(i)])
        slot = (*partlist1)[static_cast<size_t>(i)]->owner().get_component<pb::ui_rect>();
    auto play = [&](size_t e, pb::vec2 offset = {}) {
        if (slot && effs[e]) effs[e]->PlayAt(*slot, offset);
    };
    pb::game_services* games = pb::services().games.get();
    const bool signedin = games && games->signed_in();

    if (u.isopen) {
        // True means a level was gained, and u.level is read after the call, so the reveal names
        // the new level.
        if (u.AddExp()) {
            PlaySFX(sfxmgr::levelup);
            play(1, {0.0f, -k_levelupdrop});
            ShowReveal(i, screenwords::WithNumber(screenwords::level_up, u.level + 1));
            if (signedin) {
                // Levels count from 0: above 4 means a shown level of 6 or more, above 1 a shown
                // level of 3 to 5. The higher test has to come first, as it also satisfies the
                // lower one.
                if (u.level > 4) games->unlock_achievement(k_expert);
                else if (u.level > 1) games->unlock_achievement(k_beginner);
            }
        } else {
            PlaySFX(sfxmgr::exp);
            play(0);
            ShowReveal(i, screenwords::Word(screenwords::exp_gained));
        }
    } else {
        // Opened before the count below, so the new kind is included in it.
        u.isopen = true;
        PlaySFX(sfxmgr::newhero);
        play(2);
        play(3);
        ShowReveal(i, screenwords::Word(screenwords::new_unit));
        int owned = 0;
        for (const unitdata& d : g.defaultunit) owned += d.isopen ? 1 : 0;
        // Asked on reaching exactly 3, 5 or 7 kinds, and only until isreview is set.
        if ((owned == 3 || owned == 5 || owned == 7) && !g.isreview) {
            if (pb::game_object* o = pb::find_object(objectnames::messagecanvas))
                if (auto* msg = o->get_component<messagepopupmgr>())
                    msg->SetMessageType(messagepopupmgr::review_msg, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
            g.isreview = true;
            // The flag is kept with the campaign state, which a draw does not
            // save: saved here, so the question is never asked twice.
            globalsingleton::NoteUnsaved(g.StateSaveData(), "the review question's answer");
        }
        if (signedin) {
            // Tested from the top down, so 9 gives k_legion, 5 to 8 k_squad and 2 to 4 k_duo.
            // Using >= instead of equality lets a player who was signed out at 5 still get k_squad
            // with the sixth kind.
            if (owned >= 9) games->unlock_achievement(k_legion);
            else if (owned >= 5) games->unlock_achievement(k_squad);
            else if (owned >= 2) games->unlock_achievement(k_duo);
        }
    }
    // Runs for every outcome, unlock or experience, and before GetUnit has the title redraw its
    // badges.
    g.CheckQuest(quest_kind::unit_draw, -1);
}
