/*
 * Routes the popup's buttons to the platform's achievement and leaderboard screens and fills its
 * two texts in the current language. SignedIn gates both screens, so a press without a signed-in
 * player only closes the popup.
 */
#include "screens/gamecentermgr.h"

#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "state/globalsingleton.h"

namespace {
pb::game_services* SignedIn() {
    pb::game_services* g = pb::services().games.get();
    return g && g->signed_in() ? g : nullptr;
}
}  // namespace

void gamecentermgr::OpenLeaderboard() {
    if (auto* g = SignedIn()) g->show_leaderboards();
}

void gamecentermgr::OpenAchivment() {
    if (auto* g = SignedIn()) g->show_achievements();
}

void gamecentermgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    if (btnname == "acbtn") OpenAchivment();
    else if (btnname == "lbbtn") OpenLeaderboard();
    else if (btnname != "closebtn") return;
    // Reached for the three known names only; any other name has returned above and leaves the
    // popup open.
    SetClosePopUp(0);
}

void gamecentermgr::SetLanguage() {
    const auto& words = globalsingleton::Instance().words;
    if (texts.size() > 0 && texts[0] && words.size() > 10) texts[0]->set_text(words[10]);
    if (texts.size() > 1 && texts[1] && words.size() > 11) texts[1]->set_text(words[11]);
}
