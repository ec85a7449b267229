#include "screens/questmgr.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "state/constants.h"
#include "state/globalsingleton.h"
#include "state/saturate.h"

namespace {

const std::string& entry(const std::vector<std::string>& list, size_t n) {
    static const std::string none;
    return n < list.size() ? list[n] : none;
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
        const questdata* quest = q < g.myquests.size() ? &g.myquests[q] : nullptr;
        if (q < btns.size() && btns[q]) btns[q]->set_interactable(quest && quest->iscelar);
        if (q < texts.size() && texts[q])
            texts[q]->set_text(quest ? quest->content + " (" + std::to_string(quest->nowvalue) + "/" +
                                           std::to_string(quest->value2) + ")"
                                     : std::string());
        if (q + 3 < texts.size() && texts[q + 3]) texts[q + 3]->set_text(quest ? std::to_string(quest->result) : std::string());
    }
}

void questpopupmgr::Resume() {
    eng().time().scale = 1.0f;
    SetClosePopUp(0);
}

void questpopupmgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    if (btnname == "resumebtn") {
        Resume();
    } else if (btnname == "titlebtn") {
        Resume();
        if (eng().has_scene("title")) {
            eng().load_scene("title");
            StopSFX(sfxmgr::gamebgm);
            StopSFX(sfxmgr::rain);
        } else {
            PB_LOG_INFO("there is no title scene yet; the battle goes on");
        }
        globalsingleton::Instance().SaveData();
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

void questpopupmgr::Collect(size_t slot) {
    globalsingleton& g = globalsingleton::Instance();
    // Only a cleared quest pays. Its button is shut otherwise; this also keeps
    // a missing slot (quests not loaded) from being read.
    if (slot >= g.myquests.size() || !g.myquests[slot].iscelar) return;
    g.totalcash = sat_add(g.totalcash, g.myquests[slot].result);
    g.myquests.erase(g.myquests.begin() + static_cast<std::ptrdiff_t>(slot));
    g.CreateQuest(true, static_cast<int32_t>(slot));
    OnReset();
    if (pb::game_object* t = pb::find_object("titlemgr"))
        if (auto* title = t->get_component<baseui>()) {
            title->OnReset(1);
            title->OnReset(2);
            title->OnReset(3);
        }
    AddQuestOk();
    g.SaveData();
}

void questpopupmgr::AddQuestOk() {
    globalsingleton& g = globalsingleton::Instance();
    g.totalquestok = sat_add(g.totalquestok, 1);
    pb::game_services* games = pb::services().games.get();
    if (!games || !games->signed_in()) return;
    if (g.totalquestok >= 100) games->unlock_achievement(k_questcollector);
    else if (g.totalquestok >= 10) games->unlock_achievement(k_questhunter);
    else if (g.totalquestok >= 3) games->unlock_achievement(k_guildmember);
}
