#include "screens/optionpopupmgr.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "state/globalsingleton.h"

namespace {

const std::string& entry(const std::vector<std::string>& list, size_t n) {
    static const std::string none;
    return n < list.size() ? list[n] : none;
}

// The switches' icons, on and off, in toggle order.
constexpr const char* k_icons[3][2] = {
    {"ui/icon_sound_on", "ui/icon_sound_off"},
    {"ui/icon_music_on", "ui/icon_music_off"},
    {"ui/icon_quality_on", "ui/icon_quality_off"},
};

}  // namespace

void optionpopupmgr::start() {
    baseui::start();
    // A switch that changes here acts as if touched: the music starts or stops.
    const globalsingleton& g = globalsingleton::Instance();
    const bool states[3] = {g.issfx, g.isbgm, g.ishighquality};
    for (size_t i = 0; i < 3 && i < toggles.size(); ++i)
        if (toggles[i]) toggles[i]->set_is_on(states[i]);
    ShowIcons();
}

void optionpopupmgr::SetLanguage() {
    const globalsingleton& g = globalsingleton::Instance();
    static constexpr size_t words[3] = {5, 6, 32};  // Sound, Music, Graphics
    for (size_t i = 0; i < 3 && i < texts.size(); ++i)
        if (texts[i]) texts[i]->set_text(entry(g.words, words[i]));
}

void optionpopupmgr::ShowSwitches() {
    const globalsingleton& g = globalsingleton::Instance();
    const bool states[3] = {g.issfx, g.isbgm, g.ishighquality};
    for (size_t i = 0; i < 3 && i < toggles.size(); ++i)
        if (toggles[i]) toggles[i]->set_is_on(states[i], false);
    ShowIcons();
}

void optionpopupmgr::ShowIcons() {
    for (size_t i = 0; i < 3; ++i) {
        pb::ui_image* icon = i + 1 < images.size() ? images[i + 1] : nullptr;
        if (icon && i < toggles.size() && toggles[i]) icon->set_picture(k_icons[i][toggles[i]->is_on() ? 0 : 1]);
    }
}

void optionpopupmgr::SetOpenPopUp() {
    baseui::SetOpenPopUp();
    OnReset(0);
}

void optionpopupmgr::SetClosePopUp(int state) {
    if (popuppanel && popuppanel->active_self() && !touchlocked()) globalsingleton::Instance().SaveData();
    baseui::SetClosePopUp(state);
}

void optionpopupmgr::OnReset(int state) {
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
    }
    ShowIcons();
}

void optionpopupmgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    if (btnname == "leftbtn") {
        nowlanguage_ = nowlanguage_ <= 0 ? maxlanguage_ : nowlanguage_ - 1;
        OnReset(1);
    } else if (btnname == "rightbtn") {
        nowlanguage_ = nowlanguage_ >= maxlanguage_ ? 0 : nowlanguage_ + 1;
        OnReset(1);
    } else if (btnname == "closebtn") {
        if (nowlanguage_ == globalsingleton::Instance().ltype) SetClosePopUp(0);
        else ChangeLanguage(nowlanguage_);
    } else if (btnname == "enbtn") {
        ChangeLanguage(globalsingleton::lng_en);
    } else if (btnname == "krbtn") {
        ChangeLanguage(globalsingleton::lng_kr);
    } else if (btnname == "jpbtn") {
        ChangeLanguage(globalsingleton::lng_jp);
    } else if (btnname == "cnbtn") {
        ChangeLanguage(globalsingleton::lng_cn);
    }
}

void optionpopupmgr::ChangeLanguage(int32_t language) {
    globalsingleton& g = globalsingleton::Instance();
    // Everything first, so the restart, which reloads progress from the store,
    // keeps what the player chose since the last save.
    g.SaveData();
    g.ltype = static_cast<globalsingleton::LANGUAGETYPE>(language);
    if (pb::status s = pb::progress_store().set_int("ltype", language); !s)
        PB_LOG_ERROR("language not saved: %s", s.message().c_str());
    StopSFX(sfxmgr::titlebgm);
    // The intro reloads the texts in the new language and comes back to the
    // title; without it the scene starts again with the new font.
    const std::string next = eng().has_scene("intro") ? std::string("intro") : eng().scene_name();
    eng().load_scene(next);
}
