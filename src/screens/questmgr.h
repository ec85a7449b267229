#pragma once
// The quest popup ("questCanvas"): the three quests with progress and reward,
// a collect button per cleared quest. It is also the battle's pause screen
// (istitle false): then it offers to resume or to go back to the title. It
// lives for the whole process, so the title and the battle both reach it.
//
// Controls: texts 0..2 the quest lines, 3..5 their rewards, 6..8 the words
// "Quests", "Resume", "Home"; btns 0..2 the collect buttons "okbtn1".."okbtn3",
// then "resumebtn", "titlebtn", "closebtn".
#include <array>
#include <string>
#include <string_view>

#include "ui/battlepopups.h"

namespace pb {
class ui_text;
}

class questpopupmgr : public pausepopupbase {
public:
    // Game-services achievements for collected quests.
    static constexpr std::string_view k_guildmember = "guild_member";        // 3 collected
    static constexpr std::string_view k_questhunter = "quest_hunter";        // 10 collected
    static constexpr std::string_view k_questcollector = "quest_collector";  // 100 collected

    // Entry 0: shown when opened from the title; entry 1: in a battle.
    std::array<pb::game_object*, 2> panelstates{};
    // The words on the three collect buttons.
    std::array<pb::ui_text*, 3> collectlabels{};

    // Seconds of real time a collected reward's cube takes to reach the cube counter.
    static constexpr float k_flytime = 0.6f;

    // The base's opening, then the refresh.
    void SetOpenPopUp() override;
    // Refreshes the panel part, the quest lines, rewards and collect buttons.
    using baseui::OnReset;
    void OnReset() override;
    // One more quest collected: the count, and the achievement it reaches.
    void AddQuestOk();

protected:
    void awake() override;
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;
    void SetLanguage() override;

private:
    void Collect(size_t slot);
    // A collectable quest's button green, breathing and worded; any other grey and still.
    void ShowCollectable(size_t slot, bool collectable);
    // A cube flies from a quest's reward to the title's cube counter, when one shows.
    void FlyReward(size_t slot);
    // Leaves the pause: the game runs again and the popup closes.
    void Resume();
};
