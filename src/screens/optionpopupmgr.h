#pragma once
// The options popup ("optionpopupmgr", title scene): switches for sound
// effects, music and high-quality graphics, acting at once, and the language
// chooser. Closing with the language unchanged saves everything; another
// language saves everything, then the language, and restarts the game from
// the scene "intro" (the current scene again when there is none).
//
// Two pages behind the tabs "tab1btn" and "tab2btn": the switches and the
// language, then the settings beyond them (music and sound volumes, screen
// shake, flashes, fullscreen, frame rate), which also act at once and are
// saved with the rest. The popup opens on the first page.
//
// Controls: texts 0..2 the words "Sound", "Music", "Graphics", texts 3..7 the
// second page's captions (the frame rate's is text 13), 8 and 9 the tabs',
// 10 and 11 the volumes in percent, 12 the frame rate; toggles 0..2 "Toggle1" (sound effects), "Toggle2" (music),
// "Toggle3" (graphics), 3..5 "Toggle4" (screen shake), "Toggle5" (flashes),
// "Toggle6" (fullscreen); sliders 0 and 1 "bgmslider" and "sfxslider"
// (0..100); images[0] the chosen language's picture, images 1..3 and 4..9
// the rows' icons (each shows its on or off picture); buttons "leftbtn",
// "rightbtn", "closebtn", "enbtn", "krbtn", "jpbtn", "cnbtn", "tab1btn",
// "tab2btn", "fpsbtn" (the next frame rate: 30, 60, 120, unlimited).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/data_rules.h"
#include "ui/baseui.h"

class optionpopupmgr : public baseui {
public:
    static constexpr size_t k_settingtext = 3;  // texts of the second page's rows
    static constexpr size_t k_tabtext = 8;
    static constexpr size_t k_percenttext = 10;
    static constexpr size_t k_ratetext = 12;     // the frame-rate button's label
    static constexpr size_t k_ratecaption = 13;  // and its row's caption
    static constexpr size_t k_textcount = 14;
    static constexpr size_t k_volumeicon = 4;  // images of the second page's rows
    static constexpr size_t k_imagecount = 10;

    // The two pages and their tabs, set by the scene.
    std::array<pb::game_object*, 2> pages{};
    std::array<pb::ui_button*, 2> tabs{};

    // The online leaderboards' server row on the second page, set by the scene:
    // its caption, the address (or an error saying why a pasted one is not
    // taken), and the labels of "serverpastebtn" and "serverclearbtn".
    pb::ui_text* serverlabel = nullptr;
    pb::ui_text* servertext = nullptr;
    std::array<pb::ui_text*, 2> serverbuttons{};

    // One picture per language, indexed by the language value.
    std::vector<std::string> pics;

    // The base's opening, then the chooser shows the current language.
    void SetOpenPopUp() override;
    // Every close of an open panel (its close button, the title's back key)
    // saves at once, so a choice is not lost when the game is closed.
    void SetClosePopUp(int state) override;
    // 0: the chooser takes the current language and shows it; 1: it shows its
    // language; other states do nothing.
    using baseui::OnReset;
    void OnReset(int state) override;

    // Sets the switches to the options in memory without acting on them (the
    // first-run choice changes the quality behind the popup's back).
    void ShowSwitches();

    int32_t nowlanguage() const { return nowlanguage_; }

    // Shows page 0 or 1 and marks its tab.
    void ShowPage(int page);
    int shownpage() const { return page_; }

    // Follows fullscreen changed with F11 or Alt+Enter while the popup is open.
    void update() override;

    // A language's quick button: its code and "btn" ("krbtn"); QuickLanguage
    // reads the language back from a button name, -1 for none.
    static std::string QuickButtonName(int32_t language);
    static int32_t QuickLanguage(std::string_view btnname);

protected:
    void start() override;
    void SliderClicked(pb::game_object& slider) override;
    void ToggleFuntion(const std::string& togglename, const std::string& tagname, bool ison) override;
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;
    void SetLanguage() override;

private:
    void ShowIcons();
    // The server row's texts; `note` replaces the address (a refusal) when given.
    void ShowServer(const std::string& note = {});
    void ShowVolumes();
    void ShowFrameRate();
    // Saves everything, then the new language, and restarts.
    void ChangeLanguage(int32_t language);


    int32_t nowlanguage_ = 0;
    int32_t maxlanguage_ = data_rules::language_count - 1;
    int page_ = 0;
};
