// The game's own command-line options: a battle started directly, and the bot.
// Registered with the front door at start-up (this file is linked into every
// program built on the game, see src/CMakeLists.txt), so the parser, the help
// and replays know them.
#include <charconv>
#include <string>

#include "platform/app/app.h"
#include "state/constants.h"

namespace pb {

namespace {

// A whole number from lo to hi, or "NAME needs a whole number from lo to hi, not "v"".
status set_whole(int& out, std::string_view name, const std::string& v, int lo, int hi) {
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi)
        return error{std::string(name) + " needs a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", not \"" + v + "\""};
    out = n;
    return {};
}

constexpr int k_last_stage = Constants::TOTALSTAGE, k_units = Constants::TOTALUNIT;

// Listed in the help before --size.
constexpr app_option k_battle_options[] = {
    {"--mode", "", "MODE", "endless or campaign", "battle mode for this run: endless or campaign",
     [](app_options& o, const std::string& v) -> status {
         if (v != "endless" && v != "campaign") return error{"--mode must be endless or campaign, not \"" + v + "\""};
         o.mode = v;
         return {};
     },
     [](const app_options& o) { return o.mode; }},
    {"--stage", "", "N", "a stage number", "campaign stage for this run, 1..200",
     [](app_options& o, const std::string& v) { return set_whole(o.stage, "--stage", v, 1, k_last_stage); },
     [](const app_options& o) { return o.stage > 0 ? std::to_string(o.stage) : std::string(); }},
    {"--unit", "", "K", "a unit number", "unit for this run, 1..9",
     [](app_options& o, const std::string& v) { return set_whole(o.unit, "--unit", v, 1, k_units); },
     [](const app_options& o) { return o.unit > 0 ? std::to_string(o.unit) : std::string(); }},
};

// Listed last.
constexpr app_option k_bot_options[] = {
    {"--bot", "", "", "",
     "the bot plays a battle (endless unless --mode campaign --stage N), through\n"
     "pulls, taps and presses; each turn it tries its candidate pulls in forked\n"
     "copies of the game, each to the turn's end (at most 1500 frames), and plays\n"
     "the best; prints one result line (bot: ...) and exits when the battle ends",
     [](app_options& o, const std::string&) -> status {
         o.bot = true;
         return {};
     }},
    {"--bot-random", "", "", "", "the same, but every pull is random (angle, strength, tap time)",
     [](app_options& o, const std::string&) -> status {
         o.bot = o.bot_random = true;
         return {};
     }},
    {"--bot-candidates", "", "N", "a number", "candidate pulls per turn, 1..256 (default 48)",
     [](app_options& o, const std::string& v) { return set_whole(o.bot_candidates, "--bot-candidates", v, 1, 256); }},
    {"--bot-jobs", "", "N", "a number", "copies trying candidates at once, 1..64 (default 4)",
     [](app_options& o, const std::string& v) { return set_whole(o.bot_jobs, "--bot-jobs", v, 1, 64); }},
    {"--bot-turns", "", "N", "a number", "end the bot's battle after N turns (default: when it ends)",
     [](app_options& o, const std::string& v) { return set_whole(o.bot_turns, "--bot-turns", v, 1, 1000000); }},
};

// The bot plays a battle of its own, from the game scene, in endless mode unless told.
status check_bot(app_options& o) {
    if (!o.bot) return {};
    if (!o.scene.empty() && o.scene != "game") return error{"--bot plays a battle: it cannot start in scene \"" + o.scene + "\""};
    if (!o.script_file.empty()) return error{"--bot and --script both drive the input: use one"};
    if (o.mode.empty()) o.mode = "endless";
    return {};
}

const bool k_registered = [] {
    add_app_options({.rows = k_battle_options, .listed_before = "--size", .check = nullptr});
    add_app_options({.rows = k_bot_options, .listed_before = {}, .check = check_bot});
    return true;
}();

}  // namespace

}  // namespace pb
