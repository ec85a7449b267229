#pragma once
// The result popup ("gameoverpopup"): a defeat or a cleared campaign stage.
// Opening it records the battle (best values, totals, quests), pays a clear,
// reports leaderboards and achievements, saves and stops the battle's music;
// its buttons share a screenshot with a brag text and leave the battle.
#include <array>
#include <string>
#include <string_view>

#include "platform/core/routine.h"
#include "ui/battlepopups.h"

namespace pb {
class game_services;
}

class gameoverpopup : public resultpopupbase {
public:
    // Settings of the shared screenshot: its file name and the download link
    // that ends every brag text.
    static constexpr std::string_view k_screenshot_file = "pellbrook_result.png";
    static constexpr std::string_view k_download_link = "https://pellbrook.example/download";
    static constexpr int32_t k_clear_reward = 3;  // currency for a cleared stage

    // panels[0]: shown after a defeat; panels[1]: after a cleared stage.
    std::array<pb::game_object*, 2> panels{};
    // After an endless battle: the row of the turns survived (texts[7]); the
    // "new best" marks on the best-score row (texts[8]) and the turns row (texts[9]).
    pb::game_object* turnsrow = nullptr;

    // The last result broke the best score / the most turns survived.
    bool newbestscore() const { return isnewscore; }
    bool newbestturns() const { return isnewturns; }

    void SetOpenPopUp() override;
    using baseui::OnReset;
    void OnReset() override;

    // Opened in this battle (it opens at most once).
    bool isopened() const { return isonceopen; }
    const std::string& message() const { return sampleMessage; }

    // The brag text for the current mode, stage and score.
    static std::string BragText();
    // Shares a screenshot of the next drawn frame with sampleMessage.
    void ShareScreenshot();
    // Leaderboards, then achievements: score, kills, combos, "Combo Attack".
    static void ReportResults(pb::game_services& games);

protected:
    void start() override;
    void SetLanguage() override;
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;

private:
    void ShowRecords(bool newscore, bool newturns);
    pb::routine ShareE();
    bool isnewscore = false;
    bool isnewturns = false;
    static void LeaveTo(std::string_view scene);

    bool isonceopen = false;
    std::string sampleMessage = "pellbrook";
};
