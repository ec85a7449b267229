#pragma once
// The options popup ("optionpopupmgr", title scene): switches for sound
// effects, music and high-quality graphics, acting at once, and the language
// chooser. Closing with the language unchanged saves everything; another
// language saves everything, then the language, and restarts the game from
// the scene "intro" (the current scene again when there is none).
//
// Controls: texts 0..2 the words "Sound", "Music", "Graphics"; toggles 0..2
// "Toggle1" (sound effects), "Toggle2" (music), "Toggle3" (graphics);
// images[0] the chosen language's picture, images 1..3 the switches' icons
// (each shows its on or off picture); buttons "leftbtn", "rightbtn",
// "closebtn", "enbtn", "krbtn", "jpbtn", "cnbtn".
#include <cstdint>
#include <string>
#include <vector>

#include "ui/baseui.h"

class optionpopupmgr : public baseui {
public:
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

protected:
    void start() override;
    void ToggleFuntion(const std::string& togglename, const std::string& tagname, bool ison) override;
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;
    void SetLanguage() override;

private:
    void ShowIcons();
    // Saves everything, then the new language, and restarts.
    void ChangeLanguage(int32_t language);

    int32_t nowlanguage_ = 0;
    int32_t maxlanguage_ = 3;
};
