/*
 * Shows and changes the player's settings, which live in globalsingleton and not in the popup. The
 * toggle, slider and button handlers write a field there, apply it where needed and redraw what
 * depends on it; the Show methods go the other way and set the controls without acting on them.
 * Changes are saved when the popup closes. Language works differently: the arrows move only
 * nowlanguage_, and ChangeLanguage makes the choice real by saving and loading a scene.
 */
#include "screens/optionpopupmgr.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/io/key_value_store.h"
#include "platform/render/display.h"
#include "platform/services/online_services.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "state/globalsingleton.h"

namespace {

const std::string& entry(const std::vector<std::string>& list, size_t n) {
    static const std::string none;
    return n < list.size() ? list[n] : none;
}

// The switches' icons, on and off, in toggle order, and their images.
constexpr const char* k_icons[6][2] = {
    {"ui/icon_sound_on", "ui/icon_sound_off"},   {"ui/icon_music_on", "ui/icon_music_off"},
    {"ui/icon_quality_on", "ui/icon_quality_off"}, {"ui/icon_shake_on", "ui/icon_shake_off"},
    {"ui/icon_flash_on", "ui/icon_flash_off"},   {"ui/icon_fullscreen_on", "ui/icon_fullscreen_off"},
};
// Indexed like toggles, but pointing into images: images[0] is the language picture, 1 to 3 belong
// to the first three switches, and the two volume icons sit at k_volumeicon and the slot after it,
// so the last three switches start at k_volumeicon + 2.
constexpr size_t k_icon_image[6] = {1, 2, 3, optionpopupmgr::k_volumeicon + 2, optionpopupmgr::k_volumeicon + 3,
                                    optionpopupmgr::k_volumeicon + 4};
// The volume rows' icons: on while the volume is above 0.
constexpr const char* k_volume_icons[2][2] = {{"ui/icon_music_on", "ui/icon_music_off"},
                                              {"ui/icon_sound_on", "ui/icon_sound_off"}};

// The settings the second page's switches show, in toggle order from toggles[3].
void screen_states(const globalsingleton& g, bool (&out)[3]) {
    out[0] = g.isshake;
    out[1] = g.isflash;
    out[2] = pb::fullscreen();
}

}  // namespace

void optionpopupmgr::start() {
    baseui::start();
    // A switch that changes here acts as if touched: the music starts or stops.
    const globalsingleton& g = globalsingleton::Instance();
    const bool states[3] = {g.issfx, g.isbgm, g.ishighquality};
    for (size_t i = 0; i < 3 && i < toggles.size(); ++i)
        if (toggles[i]) toggles[i]->set_is_on(states[i]);
    // The settings beyond the switches are shown, not acted on: they are in effect already.
    ShowSwitches();
}

void optionpopupmgr::update() {
    // Polled each frame because fullscreen can change outside the popup. The false keeps
    // ToggleFuntion from running, which would apply a setting that is already in effect.
    if (toggles.size() > 5 && toggles[5] && toggles[5]->is_on() != pb::fullscreen()) {
        globalsingleton::Instance().isfullscreen = pb::fullscreen();
        toggles[5]->set_is_on(pb::fullscreen(), false);
        ShowIcons();
    }
}

void optionpopupmgr::SetLanguage() {
    const globalsingleton& g = globalsingleton::Instance();
    static constexpr size_t words[3] = {5, 6, 32};  // Sound, Music, Graphics
    for (size_t i = 0; i < 3 && i < texts.size(); ++i)
        if (texts[i]) texts[i]->set_text(entry(g.words, words[i]));
    // Music volume, sound volume, shake, flashes, fullscreen, then the two tabs.
    for (size_t i = 0; i < 5; ++i)
        if (k_settingtext + i < texts.size() && texts[k_settingtext + i])
            texts[k_settingtext + i]->set_text(entry(g.settingwords, i));
    // settingwords is read by position: 0 to 4 label the settings, 5 and 6 the tabs, 7 captions
    // the frame rate and 8 is ShowFrameRate's text for no limit.
    for (size_t i = 0; i < 2; ++i)
        if (k_tabtext + i < texts.size() && texts[k_tabtext + i]) texts[k_tabtext + i]->set_text(entry(g.settingwords, 5 + i));
    if (k_ratecaption < texts.size() && texts[k_ratecaption]) texts[k_ratecaption]->set_text(entry(g.settingwords, 7));
    ShowVolumes();
    ShowFrameRate();
}

void optionpopupmgr::ShowSwitches() {
    const globalsingleton& g = globalsingleton::Instance();
    const bool states[3] = {g.issfx, g.isbgm, g.ishighquality};
    for (size_t i = 0; i < 3 && i < toggles.size(); ++i)
        if (toggles[i]) toggles[i]->set_is_on(states[i], false);
    bool screen[3];
    screen_states(g, screen);
    for (size_t i = 0; i < 3 && i + 3 < toggles.size(); ++i)
        if (toggles[i + 3]) toggles[i + 3]->set_is_on(screen[i], false);
    // Sliders run music first, then sound, the reverse of the first two toggles; swapping them
    // would show each volume on the other's row.
    const int32_t volumes[2] = {g.bgmvolume, g.sfxvolume};
    for (size_t i = 0; i < 2 && i < sliders.size(); ++i)
        if (sliders[i]) sliders[i]->set_value(static_cast<float>(volumes[i]), false);
    ShowIcons();
    ShowVolumes();
    ShowFrameRate();
}

// Reads the switches, not the settings, so it must run after the toggles have been set.
void optionpopupmgr::ShowIcons() {
    for (size_t i = 0; i < 6; ++i) {
        pb::ui_image* icon = k_icon_image[i] < images.size() ? images[k_icon_image[i]] : nullptr;
        if (icon && i < toggles.size() && toggles[i]) icon->set_picture(k_icons[i][toggles[i]->is_on() ? 0 : 1]);
    }
}

void optionpopupmgr::ShowVolumes() {
    const globalsingleton& g = globalsingleton::Instance();
    const int32_t volumes[2] = {g.bgmvolume, g.sfxvolume};
    for (size_t i = 0; i < 2; ++i) {
        if (k_percenttext + i < texts.size() && texts[k_percenttext + i])
            texts[k_percenttext + i]->set_text(std::to_string(volumes[i]) + "%");
        if (k_volumeicon + i < images.size() && images[k_volumeicon + i])
            images[k_volumeicon + i]->set_picture(k_volume_icons[i][volumes[i] > 0 ? 0 : 1]);
    }
}

void optionpopupmgr::ShowFrameRate() {
    if (k_ratetext >= texts.size() || !texts[k_ratetext]) return;
    const globalsingleton& g = globalsingleton::Instance();
    texts[k_ratetext]->set_text(g.framerate > 0 ? std::to_string(g.framerate) : entry(g.settingwords, 8));
}

void optionpopupmgr::ShowPage(int page) {
    // Any value but 1 opens the first page. tabs is indexed by the loop over pages, so it needs at
    // least as many entries.
    page_ = page == 1 ? 1 : 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i]) pages[i]->set_active(static_cast<int>(i) == page_);
        // The open page's tab is lit.
        if (tabs[i])
            if (auto* img = tabs[i]->owner().get_component<pb::ui_image>())
                img->set_picture(static_cast<int>(i) == page_ ? "ui/button_yellow" : "ui/button_blue");
    }
    // Called without a note, so switching tabs replaces an earlier error with the current address.
    ShowServer();
}

void optionpopupmgr::ShowServer(const std::string& note) {
    const globalsingleton& g = globalsingleton::Instance();
    const auto word = [&g](size_t i) { return i < g.onlinewords.size() ? g.onlinewords[i] : std::string{}; };
    const std::string address = pb::server_address();
    if (serverlabel) serverlabel->set_text(word(9));
    if (servertext) servertext->set_text(!note.empty() ? note : address.empty() ? word(10) : address);
    for (size_t i = 0; i < serverbuttons.size(); ++i)
        if (serverbuttons[i]) serverbuttons[i]->set_text(word(11 + i));
}

void optionpopupmgr::SliderClicked(pb::game_object& slider) {
    globalsingleton& g = globalsingleton::Instance();
    const bool music = slider.name() == "bgmslider";
    if (!music && slider.name() != "sfxslider") return;
    // The music slider needs one entry in sliders, the sound slider two; a shorter list or an
    // empty slot ends the call before a setting is touched.
    pb::ui_slider* sl = sliders.size() > (music ? 0u : 1u) ? sliders[music ? 0 : 1] : nullptr;
    if (!sl) return;
    // Whole percents; heard at once while the handle is dragged.
    const int32_t percent = static_cast<int32_t>(std::lround(sl->value()));
    (music ? g.bgmvolume : g.sfxvolume) = percent;
    g.ApplySettings();
    ShowVolumes();
}

void optionpopupmgr::SetOpenPopUp() {
    baseui::SetOpenPopUp();
    ShowPage(0);
    // Drops a language picked with the arrows earlier but never confirmed, by going back to ltype.
    OnReset(0);
}

void optionpopupmgr::SetClosePopUp(int state) {
    // Saves only when a close can start: panel showing and no press or close under way. Otherwise
    // repeated calls would write the progress again.
    if (popuppanel && popuppanel->active_self() && !touchlocked())
        globalsingleton::NoteUnsaved(globalsingleton::Instance().SaveData(), "the options");
    baseui::SetClosePopUp(state);
}

std::string optionpopupmgr::QuickButtonName(int32_t language) {
    return std::string(data_rules::language_code(language)) + "btn";
}

// Returns -1 without the suffix. Names such as "tab1btn" and "fpsbtn" carry it too, so their
// branches in ButtonFuntion are reached only if language_of gives a negative number for "tab1" or
// "fps".
int32_t optionpopupmgr::QuickLanguage(std::string_view btnname) {
    constexpr std::string_view suffix = "btn";
    if (!btnname.ends_with(suffix)) return -1;
    return data_rules::language_of(btnname.substr(0, btnname.size() - suffix.size()));
}

void optionpopupmgr::OnReset(int state) {
    // State 0 starts from the language in use, state 1 keeps the choice the arrows just made, and
    // any other state is ignored.
    if (state == 0) {
        // A stored language outside the known ones reads as English.
        const int32_t l = globalsingleton::Instance().ltype;
        nowlanguage_ = l >= 0 && l <= maxlanguage_ ? l : 0;
    } else if (state != 1) {
        return;
    }
    if (!images.empty() && images[0] && static_cast<size_t>(nowlanguage_) < pics.size())
        images[0]->set_picture(pics[static_cast<size_t>(nowlanguage_)]);
}

void optionpopupmgr::ToggleFuntion(const std::string& togglename, const std::string& /*tagname*/, bool ison) {
    globalsingleton& g = globalsingleton::Instance();
    if (togglename == "Toggle1") {
        // Set before the base plays the touch sound: switching off is silent.
        g.issfx = ison;
    } else if (togglename == "Toggle2") {
        g.isbgm = ison;
        if (ison) PlayBGM(sfxmgr::titlebgm);
        else StopSFX(sfxmgr::titlebgm);
    } else if (togglename == "Toggle3") {
        // Read where it matters, mostly when the next scene starts.
        g.ishighquality = ison;
    } else if (togglename == "Toggle4") {
        g.isshake = ison;
        g.ApplySettings();
    } else if (togglename == "Toggle5") {
        g.isflash = ison;
        g.ApplySettings();
    } else if (togglename == "Toggle6") {
        // When the platform does not follow the request, update() sees the difference and sets
        // both the field and the switch back.
        g.isfullscreen = ison;
        g.ApplySettings();
    }
    ShowIcons();
}

void optionpopupmgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    if (btnname == "leftbtn") {
        // The arrows wrap round: with maxlanguage_ at 3, left from 0 gives 3 and right from 3
        // gives 0. Only the picture changes until the popup is closed.
        nowlanguage_ = nowlanguage_ <= 0 ? maxlanguage_ : nowlanguage_ - 1;
        OnReset(1);
    } else if (btnname == "rightbtn") {
        nowlanguage_ = nowlanguage_ >= maxlanguage_ ? 0 : nowlanguage_ + 1;
        OnReset(1);
    } else if (btnname == "closebtn") {
        // Closing confirms the choice. A different language takes the ChangeLanguage path instead
        // of SetClosePopUp, because that path saves and loads a scene itself.
        if (nowlanguage_ == globalsingleton::Instance().ltype) SetClosePopUp(0);
        else ChangeLanguage(nowlanguage_);
    } else if (const int32_t quick = QuickLanguage(btnname); quick >= 0) {
        // Acts at once and without comparing: pressing the current language's button also saves
        // and reloads.
        ChangeLanguage(quick);
    } else if (btnname == "tab1btn") {
        ShowPage(0);
    } else if (btnname == "tab2btn") {
        ShowPage(1);
    } else if (btnname == "fpsbtn") {
        // The next rate, after unlimited the first again; paced from the next frame.
        globalsingleton& g = globalsingleton::Instance();
        const auto* rates = globalsingleton::k_framerates;
        const auto* end = rates + std::size(globalsingleton::k_framerates);
        const auto* at = std::find(rates, end, g.framerate);
        // A rate missing from the table gives end and is treated like the last entry: both
        // continue with rates[0]. The test for end must come first, since at + 1 or at[1] there
        // would run past the table.
        g.framerate = at == end || at + 1 == end ? rates[0] : at[1];
        g.ApplySettings();
        ShowFrameRate();
    } else if (btnname == "serverpastebtn") {
        const pb::status s = pb::paste_server_address();
        ShowServer(s ? std::string{} : s.message());
    } else if (btnname == "serverclearbtn") {
        // Refused only with the online services off: shown as pasting shows it.
        const pb::status s = pb::set_server_address("");
        ShowServer(s ? std::string{} : s.message());
    }
}

void optionpopupmgr::ChangeLanguage(int32_t language) {
    globalsingleton& g = globalsingleton::Instance();
    // Everything first, so the restart, which reloads progress from the store,
    // keeps what the player chose since the last save.
    globalsingleton::NoteUnsaved(g.SaveData(), "the progress before the language change");
    g.ltype = static_cast<globalsingleton::LANGUAGETYPE>(language);
    // Stored on its own because the intro takes ltype from this key again; with the old value left
    // there it would undo the change. A failed write is logged and the reload goes on.
    if (pb::status s = pb::progress_store().set_int("ltype", language); !s)
        PB_LOG_ERROR("language not saved: %s", s.message().c_str());
    // The sound object survives scene loads, so the title music would otherwise play on through
    // the intro.
    StopSFX(sfxmgr::titlebgm);
    // The intro reloads the texts in the new language and comes back to the
    // title; without it the scene starts again with the new font.
    const std::string next = eng().has_scene("intro") ? std::string("intro") : eng().scene_name();
    eng().load_scene(next);
}
