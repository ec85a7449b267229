/*
 * Turns a press on either button into one flag in the global state, saves it, refreshes the
 * options popup and closes.
 */
#include "screens/firstoptionmgr.h"

#include "platform/core/game_object.h"
#include "platform/ui/ui.h"
#include "screens/optionpopupmgr.h"
#include "state/globalsingleton.h"
#include "ui/object_names.h"

void firstoptionmgr::SetLanguage() {
    const globalsingleton& g = globalsingleton::Instance();
    static constexpr size_t words[3] = {7, 8, 9};  // the question, High, Low
    // Missing or null text slots are skipped; a word missing from the table shows as empty text.
    for (size_t i = 0; i < 3 && i < texts.size(); ++i)
        if (texts[i]) texts[i]->set_text(words[i] < g.words.size() ? g.words[words[i]] : std::string());
}

// Other button names are ignored and leave the popup open.
void firstoptionmgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    if (btnname == "onbtn") Choose(true);
    else if (btnname == "offbtn") Choose(false);
}

void firstoptionmgr::Choose(bool highquality) {
    globalsingleton& g = globalsingleton::Instance();
    g.ishighquality = highquality;
    // Saved at once: the answer survives a game closed before the next save.
    globalsingleton::NoteUnsaved(g.SaveData(), "the quality choice");
    // The options popup is optional; without it the choice is still stored.
    if (pb::game_object* o = pb::find_object(objectnames::optionpopupmgr))
        if (auto* options = o->get_component<optionpopupmgr>()) options->ShowSwitches();
    SetClosePopUp(0);
}
