#pragma once
// The entries of the "screens" text list (globalsingleton.screenwords): the
// names players read for the game services' identifiers, the labels of the
// numbers on the screens around the battle, and the formats that let each
// language put a number where its word order wants it ("#" stands for it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace screenwords {

enum entry : size_t {
    survival_board = 0,  // "Survival Rank"
    score_board,         // "Socre Rank"
    total_board,         // "ATP Rank"
    stage_board,         // "Campain Rank"
    best_label,
    last_label,
    unlocked_label,
    no_scores,
    no_achievements,
    date_format,  // strftime format of a local date and time
    stage_label,  // "Stage #"
    collect_label,
    new_unit,
    exp_gained,
    level_up,  // "Level up! Lv #"
    first_achievement,  // name, then how it is earned, per achievement in k_achievements order
};

// The achievement identifiers in the order of their entries.
inline constexpr std::string_view k_achievements[] = {
    "Rookie",         "Veteran",        "Elite",          "Legendary",    "Monster Hunter", "Monster Killer",
    "Monster Slayer", "Combo Attack",   "Combo mania",    "Combo master", "Beginner",       "Expert",
    "Duo",            "Squad",          "Legion",         "guild_member", "quest_hunter",   "quest_collector"};

// Entry n of the list; empty when the list is shorter.
const std::string& Word(size_t n);
// A format entry with "#" replaced by the number.
std::string WithNumber(size_t n, int64_t number);
// "Stage 12" in the player's language.
std::string StageLabel(int32_t stage);

// What a player reads for a leaderboard or achievement identifier: its name
// in the player's language, or the identifier itself when the game does not
// know it (a service may list more than this game reports).
std::string ServiceName(std::string_view id);
// How an achievement is earned; empty for an unknown one.
std::string AchievementHow(std::string_view id);
// A UTC time stamp "YYYY-MM-DDTHH:MM:SSZ" as the player's local date and time
// in the language's form; the stamp itself when it does not read as one.
std::string LocalDate(std::string_view utc);

}  // namespace screenwords
