#pragma once
// The unit roster ("unitpopupmgr", a popup of the title scene): the nine unit
// kinds in a scroll list with level and experience, the chosen kind's picture
// and stats, and the random unit draw for 30 currency or a rewarded video. A
// draw unlocks a kind not owned yet or gives an owned one experience.
//
// Controls: texts[0] the chosen kind's level, [1] hit points, [2] attack,
// [3] attack type, [4] spin, [5] name, [6] power, [7] and [10] the draw word,
// [8] the price, [9] the free draw's caption; images[0] the chosen kind's
// picture, [1] its experience gauge, [2] the info panel's background (wiped
// in). Buttons: the slots "0".."8", "buy1btn", "buy2btn", "closebtn".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/math.h"
#include "platform/core/behaviour.h"
#include "ui/rewardtargets.h"

namespace pb {
class game_object;
class ui_rect;
}  // namespace pb

// A short flourish over a roster slot: the object pops in at the slot, then
// hides itself. The roster's effects are drawn on its own canvas, so they show
// over the popup's panel.
class rostereffect : public pb::behaviour {
public:
    float lifetime = 0.7f;  // seconds of game time the flourish stays up

    // Moves the effect over `slot` (canvas units, same canvas) and plays it.
    void PlayAt(const pb::ui_rect& slot, pb::vec2 offset = {});
    bool playing() const { return left > 0.0f; }
    int plays() const { return playcount; }
    void update() override;

private:
    float left = 0.0f;
    int playcount = 0;
};

class unitpopupmgr : public unitdrawbase {
public:
    // Game-services achievements.
    static constexpr std::string_view k_beginner = "Beginner";  // a kind past level 2
    static constexpr std::string_view k_expert = "Expert";      // a kind past level 5
    static constexpr std::string_view k_duo = "Duo";            // 2 kinds owned
    static constexpr std::string_view k_squad = "Squad";        // 5 kinds owned
    static constexpr std::string_view k_legion = "Legion";      // all 9 owned

    // Texts beyond the scene's eleven: the cube balance and the draw's reveal.
    static constexpr size_t k_cashtext = 11, k_revealname = 12, k_revealline = 13, k_textcount = 14;
    // Seconds of real time the reveal of a draw stays up.
    static constexpr float k_revealtime = 2.5f;

    // [0] experience gained, [1] level up, [2] and [3] a new unit (played together).
    std::array<rostereffect*, 4> effs{};
    pb::game_object* reveal = nullptr;   // what the last draw gave
    pb::ui_image* revealpic = nullptr;
    pb::game_object* unitinfo = nullptr;  // the chosen kind's stats, shown once the wipe has begun

    void SetOpenPopUp() override;
    using baseui::OnReset;
    void OnReset() override;
    // A draw already paid for: unlock or experience, refresh, save, refresh the title.
    void GetUnit() override;

    // The kind a slot button's name selects: exactly "0".."8", nothing else.
    static std::optional<int32_t> SlotOf(std::string_view btnname);
    // A whole number with a comma between groups of three digits ("1,200").
    static std::string GroupDigits(int64_t value);

protected:
    void start() override;
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;
    void SetLanguage() override;

private:
    void SetCreateScrollview();
    void SetUnitInfo();
    void CreateRandomUnit();
    // Shows kind i with what the draw did to it.
    void ShowReveal(int32_t i, const std::string& line);
    // The cube balance and whether the cube draw is affordable.
    void ShowCash();
    void ResetTitle(std::initializer_list<int> states);
    pb::routine UnitInfoWipeE();
};
