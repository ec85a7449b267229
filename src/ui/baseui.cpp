/*
 * Turns control events into calls of a screen's virtual hooks and runs the screen's popup, with
 * one touch lock between them. A button press takes the lock and starts a routine that waits,
 * unlocks and then calls the hook; toggles and sliders call theirs at once, without the lock.
 * Closing the popup uses the same lock, so a close is dropped while a press is pending, and a
 * press during a close reaches no hook. Two counters follow the routines under way, so that
 * deactivating the screen can release a lock whose routine is gone.
 */
#include "ui/baseui.h"

#include <algorithm>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_popup.h"
#include "platform/ui/ui_widgets.h"
#include "state/globalsingleton.h"
#include "ui/object_names.h"

// ---------------------------------------------------------------------------
// Internal
// ---------------------------------------------------------------------------

namespace {

// Slack for the real-time waits: frame times are floats summed into a double.
constexpr double k_wait_epsilon = 1e-6;

// Looked up by name for every request, so no pointer to the sound object is kept between calls.
pb::game_object* sound_object() { return pb::find_object(objectnames::soundmgr); }

}  // namespace

// The screen holds the lasting strong reference and listeners hold weak ones, so lock() gives them
// null once the screen is destroyed.
baseui::baseui() : self_(std::make_shared<baseui*>(this)) {}

baseui::~baseui() = default;

// ---------------------------------------------------------------------------
// Start-up and binding
// ---------------------------------------------------------------------------

void baseui::start() {
    // Controls are bound first because SetFontLanguage() ends in the SetLanguage() hook, which
    // then finds them ready.
    CustomStartBtnAll();
    for (pb::ui_slider* sl : sliders) CustomStartSliderPart(sl);
    CustomStartToggleAll();
    SetFontLanguage();
}

// Only a lock with a routine behind it is released. One set by SetActivePopUpPanel(true) leaves
// pending_ at 0 and survives the deactivation.
void baseui::on_disable() {
    // Deactivation drops the routines; a lock they would have released stays
    // free instead of shutting the screen for good.
    if (pending_ > 0) {
        pending_ = 0;
        istouch = false;
    }
    closing_ = 0;
}

void baseui::CustomStartBtnPart(pb::ui_button* btn) {
    if (!btn) return;
    std::weak_ptr<baseui*> self = self_;
    // The listener already on the button is moved into the new one and runs first, so binding adds
    // to it instead of replacing it. The screen is looked up only after that call, so one
    // destroyed in the meantime is skipped.
    btn->on_click = [previous = std::move(btn->on_click), self](pb::ui_button& b) {
        if (previous) previous(b);
        if (auto s = self.lock()) (*s)->ButtonClicked(b.owner());
    };
}

void baseui::CustomStartTogglePart(pb::ui_toggle* toggle) {
    if (!toggle) return;
    std::weak_ptr<baseui*> self = self_;
    toggle->on_value_changed = [previous = std::move(toggle->on_value_changed), self](pb::ui_toggle& t) {
        if (previous) previous(t);
        if (auto s = self.lock()) (*s)->ToggleClicked(t.owner());
    };
}

void baseui::CustomStartSliderPart(pb::ui_slider* sl) {
    if (!sl) return;
    std::weak_ptr<baseui*> self = self_;
    // Chained like the buttons, but the slider's object goes straight to the SliderClicked hook,
    // with no sound and no lock.
    sl->on_value_changed = [previous = std::move(sl->on_value_changed), self](pb::ui_slider& s) {
        if (previous) previous(s);
        if (auto me = self.lock()) (*me)->SliderClicked(s.owner());
    };
}

void baseui::CustomStartBtnAll() {
    for (pb::ui_button* b : btns) CustomStartBtnPart(b);
}

void baseui::CustomStartToggleAll() {
    for (pb::ui_toggle* t : toggles) CustomStartTogglePart(t);
}

// ---------------------------------------------------------------------------
// Presses
// ---------------------------------------------------------------------------

void baseui::ButtonClicked(pb::game_object& btnobj) {
    float delay = 0.0f;
    // The animation here and the sound at the end also play for a press that the lock then drops;
    // only the hook is held back.
    if (auto* b = btnobj.get_component<pb::ui_button>(); b && b->has_press_animation()) {
        b->play_press_animation();
        delay = k_pressdelay;
    }
    // An inactive screen cannot run the routine that would release the lock.
    if (!istouch && is_active_and_enabled()) {
        istouch = true;
        ++pending_;
        // The routine takes the name and tag as its own strings, since it goes on after this call
        // has returned and the button may be gone by then.
        start_routine(TouchButton(btnobj.name(), btnobj.tag(), delay));
    }
    PlaySFX(sfxmgr::touch);
}

pb::routine baseui::TouchButton(std::string btnname, std::string tagname, float delaytime) {
    if (delaytime > 0.0f) {
        // Unscaled time keeps running while the game is paused. The epsilon saves a frame when the
        // summed clock lands just short: pressed at 2.0 with a delay of 0.1, the wait ends from
        // 2.099999 on.
        const double until = eng().time().unscaled_time + delaytime - k_wait_epsilon;
        co_await pb::wait_until([this, until] { return eng().time().unscaled_time >= until; });
    } else {
        co_await pb::next_frame();
    }
    // Counted off before the hook runs: if the hook takes the lock and deactivates the screen,
    // on_disable() must not mistake this finished routine for a pending one.
    --pending_;
    // Released before the hook, so the hook may close its own popup.
    istouch = false;
    ButtonFuntion(btnname, tagname);
}

void baseui::ToggleClicked(pb::game_object& toggleobj) {
    auto* t = toggleobj.get_component<pb::ui_toggle>();
    const bool ison = t && t->is_on();
    // The hook comes before the sound, so a toggle that switches issfx already decides whether its
    // own click is heard.
    ToggleFuntion(toggleobj.name(), toggleobj.tag(), ison);
    // A child at this path takes precedence over the picture the toggle itself names.
    pb::game_object* checkpic = toggleobj.find_child("Background/Checkmark/checkpic");
    if (!checkpic && t) checkpic = t->checkpic();
    if (checkpic) checkpic->set_active(ison);
    PlaySFX(sfxmgr::touch);
}

// ---------------------------------------------------------------------------
// Popup panel
// ---------------------------------------------------------------------------

void baseui::SetActivePopUpPanel(bool isactive) {
    // While the lock set by true is held, SetClosePopUp() returns at once, so a panel shown this
    // way is hidden by calling this with false.
    if (popuppanel) popuppanel->set_active(isactive);
    istouch = isactive;
}

void baseui::SetOpenPopUp() {
    if (popuppanel) popuppanel->set_active(true);
    if (scrollcontent) {
        // A reopened list starts at its top, standing still.
        scrollcontent->set_anchored_position({0.0f, 0.0f});
        if (pb::ui_scroll_view* view = pb::find_scroll_view_above(scrollcontent->owner())) view->stop_movement();
    }
    pb::game_object* bg = popuppanel ? popuppanel->find_child("bg") : nullptr;
    if (!bg) return;
    // A close by tween leaves "bg" at scale 0. The tween is stopped and the scale put back to 1,
    // or the reopened panel would show nothing of it.
    if (auto* tween = bg->get_component<pb::scale_tween>()) tween->set_enabled(false);
    bg->set_local_scale({1.0f, 1.0f});
    if (auto* anim = bg->get_component<pb::popup_animation>()) anim->play();
}

void baseui::SetClosePopUp(int /*state*/) {
    if (istouch) return;
    istouch = true;
    float wait = 0.0f;
    if (pb::game_object* bg = popuppanel ? popuppanel->find_child("bg") : nullptr) {
        // The popup animation is preferred and the scale tween is the fallback. The wait below
        // applies whenever "bg" exists, even if it has neither.
        if (auto* anim = bg->get_component<pb::popup_animation>()) {
            anim->play_close();
        } else if (auto* tween = bg->get_component<pb::scale_tween>()) {
            tween->set_from(1.0f, 1.0f, 1.0f);
            tween->set_to(0.0f, 0.0f, 0.0f);
            tween->play_from_start();
        }
        wait = k_closewait;
    }
    if (!is_active_and_enabled()) {
        // No routine can run on an inactive screen: close at once.
        if (popuppanel) popuppanel->set_active(false);
        istouch = false;
        return;
    }
    // pending_ lets on_disable() release the lock if this routine is dropped; closing_ is what
    // IsClosing() reports.
    ++pending_;
    ++closing_;
    start_routine(ClosePopUpIE(wait));
}

pb::routine baseui::ClosePopUpIE(float time) {
    if (time > 0.0f) {
        const double until = eng().time().unscaled_time + time - k_wait_epsilon;
        co_await pb::wait_until([this, until] { return eng().time().unscaled_time >= until; });
    } else {
        co_await pb::next_frame();
    }
    // Both counters drop before the panel is hidden. If hiding it also deactivates the screen,
    // on_disable() sets them to 0, and a later decrement would take them to -1.
    --pending_;
    --closing_;
    if (popuppanel) popuppanel->set_active(false);
    istouch = false;
}

// ---------------------------------------------------------------------------
// Scroll content, created buttons, part lists
// ---------------------------------------------------------------------------

void baseui::SetContentHeight(float height) {
    if (!scrollcontent) return;
    pb::ui_scroll_view* view = pb::find_scroll_view_above(scrollcontent->owner());
    // The view sets the height only if this rect is its own content; otherwise the size is written
    // directly below.
    if (view && view->content() == scrollcontent) {
        view->set_content_height(height);  // also keeps the content inside its range
        return;
    }
    // The size is added to the anchors' span: take the span off.
    float span = 0.0f;
    if (pb::game_object* p = scrollcontent->owner().parent())
        if (const auto* pr = p->get_component<pb::ui_rect>())
            span = (scrollcontent->def().anchor_max.y - scrollcontent->def().anchor_min.y) * pr->layout_rect().h;
    // With anchors from 0 to 1 in a parent 400 high, a height of 1000 stores 600, and the anchors
    // add the other 400. With equal anchors the span is 0 and the height is stored as it is. A
    // negative height counts as 0.
    scrollcontent->def().size.y = std::max(0.0f, height) - span;
}

void baseui::ResetScrollView(int count, float yposgap) { SetContentHeight(static_cast<float>(count) * yposgap); }

void baseui::ResetScrollViewXGap(int count, int minscrollcount, int xgapcount, float /*defaultypos*/, float yposgap) {
    // Too few items leave the content height as it was, and a column count below 1 would divide by
    // zero.
    if (count < minscrollcount || xgapcount < 1) return;
    // Rounds up to whole rows: with 3 columns, 6 items give 5 / 3 + 1 = 2 rows and 7 items give 6
    // / 3 + 1 = 3.
    const int rows = (count - 1) / xgapcount + 1;
    SetContentHeight(static_cast<float>(rows) * yposgap);
}

void baseui::CreateButtonInit(int btntotalcount) {
    for (pb::ui_button* b : btns) CustomStartBtnPart(b);
    // Taken before the list grows, so it is also the index of the first empty entry: 5 buttons and
    // room for 3 more give btncount 5 and null entries 5 to 7. Binding and CreateTrimPartButton()
    // skip null entries.
    btncount = static_cast<int32_t>(btns.size());
    btns.resize(btns.size() + static_cast<size_t>(std::max(0, btntotalcount)), nullptr);
}

// Null means the number is out of range; a pointer to an empty optional means the list exists as a
// member but has not been created yet.
std::optional<std::vector<pb::ui_button*>>* baseui::PartList(int num) {
    switch (num) {
        case 0: return &partlist1;
        case 1: return &partlist2;
        case 2: return &partlist3;
        case 3: return &partlist4;
        case 4: return &partlist5;
        case 5: return &partlist6;
        case 6: return &partlist7;
        case 7: return &partlist8;
        default: return nullptr;
    }
}

void baseui::AddTrimPartButton(pb::ui_button* btn, int num) {
    auto* list = PartList(num);
    if (!list) return;
    // A list not created yet starts here rather than losing the button.
    if (!*list) list->emplace();
    (*list)->push_back(btn);
}

void baseui::CreateTrimPartButton(int num, const std::string& parttag) {
    auto* list = PartList(num);
    if (!list) return;
    std::vector<pb::ui_button*> part;
    // The list is replaced even when no button carries the tag, which leaves it created but empty.
    for (pb::ui_button* b : btns)
        if (b && b->owner().tag() == parttag) part.push_back(b);
    *list = std::move(part);
}

// ---------------------------------------------------------------------------
// Language font
// ---------------------------------------------------------------------------

const char* baseui::FontOf(int32_t ltype) {
    switch (ltype) {
        case globalsingleton::lng_kr: return "font/BlackHanSans-Regular";
        case globalsingleton::lng_jp: return "font/nishiki-teki";
        case globalsingleton::lng_cn: return "font/ZCOOLQingKeHuangYou-Regular";
        default: return "font/RacingSansOne-Regular";
    }
}

void baseui::SetFontLanguage() {
    // The language is read at this moment, so texts follow a later change of ltype only when this
    // is called again.
    languefont = FontOf(globalsingleton::Instance().ltype);
    for (pb::ui_text* t : texts) {
        if (!t) continue;
        t->set_font(languefont);
        t->raycast_target = false;  // a text never blocks a button under it
    }
    SetLanguage();
}

// ---------------------------------------------------------------------------
// Sound wrappers
// ---------------------------------------------------------------------------

void baseui::LoadSFX(sfxmgr::SFXTYPE type, int num) { sfxmgr::LoadSFX(sound_object(), type, num); }

void baseui::PlayBGM(sfxmgr::SFXTYPE type) {
    if (globalsingleton::Instance().isbgm)
        sfxmgr::PlaySound(sound_object(), type, false);
    else
        sfxmgr::StopSound(sound_object(), type);
}

void baseui::PlaySFX(sfxmgr::SFXTYPE type) {
    if (globalsingleton::Instance().issfx) sfxmgr::PlaySound(sound_object(), type, true);
}

void baseui::PauseSFX(sfxmgr::SFXTYPE type) { sfxmgr::PauseSound(sound_object(), type); }
void baseui::UnPauseSFX(sfxmgr::SFXTYPE type) { sfxmgr::UnPauseSound(sound_object(), type); }
// Stopping, like pausing, ignores issfx, so a sound started before the option was switched off can
// still be ended.
void baseui::StopSFX(sfxmgr::SFXTYPE type) { sfxmgr::StopSound(sound_object(), type); }

bool PanelOpen(const pb::engine& e, std::string_view name) {
    const pb::game_object* o = e.find(name);
    if (!o) return false;
    // The object may carry several components, so each is tested for being a screen. A panel under
    // an inactive parent counts as closed, while one still playing its closing animation counts as
    // open until it is hidden.
    for (const auto& c : o->components())
        if (const auto* screen = dynamic_cast<const baseui*>(c.get()))
            if (screen->popuppanel && screen->popuppanel->active_in_hierarchy()) return true;
    return false;
}
