// The bot: its options, that it plays the same battle the same way every
// time (its trials in forked copies leave the real game untouched), and that
// it outplays a player who pulls at random.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "platform/app/app.h"

namespace {

namespace fs = std::filesystem;

// The result line's fields ("bot: key=value ...") of one headless bot run in
// a fresh data folder; empty when the run failed or printed no line.
std::map<std::string, std::string> play(const std::string& args) {
    static int runs = 0;
    // Process id plus a per-call counter gives each run its own folder, so saved progress can't
    // leak from one run into the next.
    const fs::path dir = fs::temp_directory_path() / ("pb_bot_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
    fs::remove_all(dir);
    const std::string cmd = std::string(PB_TEST_EXE) + " --headless --log-level error --data-dir " + dir.string() + " " + args;
    std::map<std::string, std::string> fields;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return fields;
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // The loop above reads to end of output first, so the child can't stall on a full pipe. pclose
    // then waits for it and returns a wait status, not an exit code, hence the macros below.
    const int status = ::pclose(p);
    // Removed before the checks, so a failed run leaves no folder behind either.
    fs::remove_all(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fields;
    const size_t at = out.find("bot: ");
    if (at == std::string::npos) return fields;
    // Skips the five characters of "bot: " and stops before the newline: for "bot: turns=12\n" at
    // 0, the newline is at 13 and the length is 8, giving "turns=12". With no newline the length
    // is huge and substr clamps it to the end.
    std::istringstream line(out.substr(at + 5, out.find('\n', at) - at - 5));
    for (std::string kv; line >> kv;)
        if (const size_t eq = kv.find('='); eq != std::string::npos) fields[kv.substr(0, eq)] = kv.substr(eq + 1);
    return fields;
}

TEST(bot_options, BadValuesAreRefusedWithTheirReason) {
    struct row {
        std::vector<std::string> args;
        const char* reason;  // empty: accepted
    };
    const row rows[] = {
        {{"--bot"}, ""},
        {{"--bot-random", "--bot-turns", "5"}, ""},
        {{"--bot", "--bot-candidates", "0"}, "--bot-candidates needs a whole number from 1 to 256"},
        {{"--bot", "--bot-jobs", "65"}, "--bot-jobs needs a whole number from 1 to 64"},
        {{"--bot", "--bot-turns", "x"}, "--bot-turns needs a whole number"},
        {{"--bot", "--scene", "title"}, "cannot start in scene \"title\""},
        {{"--bot", "--script", "s.txt"}, "--bot and --script both drive the input"},
    };
    for (const row& r : rows) {
        // Parsing happens in this process, so no game is started for these rows.
        auto o = pb::parse_app_options(r.args);
        if (*r.reason == '\0') {
            // ASSERT rather than EXPECT, because the lines below dereference the result.
            ASSERT_TRUE(o) << r.args[0] << ": " << o.message();
            EXPECT_TRUE(o->bot);
            EXPECT_EQ(o->mode, "endless") << "the bot plays endless mode unless told otherwise";
        } else {
            ASSERT_FALSE(o) << r.args.back();
            EXPECT_NE(o.message().find(r.reason), std::string::npos) << o.message();
        }
    }
}

// A small budget keeps the sanitizer build quick; the trials still decide.
const std::string k_budget = " --bot-candidates 12 --bot-jobs 4 --bot-turns 30";

TEST(bot_play, SameSeedPlaysTheSameBattle) {
    const std::string args = "--bot --seed 7 --bot-candidates 12 --bot-jobs 4 --bot-turns 12";
    const auto a = play(args);
    const auto b = play(args);
    // Two failed runs would both be empty and compare equal, so one must be shown to hold fields
    // first.
    ASSERT_FALSE(a.empty()) << "no result line";
    // Compares whole maps, so a field that varies between identical runs, such as a timing, would
    // break this test.
    EXPECT_EQ(a, b) << "the trials must leave the played game exactly as it was";
    EXPECT_EQ(a.at("player"), "search");
    EXPECT_GT(std::stoi(a.at("turns")), 0);
}

TEST(bot_play, BeatsTheRandomPullPlayerInEndlessMode) {
    int bot_turns = 0, random_turns = 0, bot_wins = 0;
    const int seeds[] = {1, 2, 3};
    for (int seed : seeds) {
        const auto b = play("--bot --seed " + std::to_string(seed) + k_budget);
        const auto r = play("--bot-random --seed " + std::to_string(seed) + k_budget);
        ASSERT_FALSE(b.empty() || r.empty()) << "seed " << seed << ": no result line";
        EXPECT_EQ(r.at("player"), "random");
        const int bt = std::stoi(b.at("turns")), rt = std::stoi(r.at("turns"));
        bot_turns += bt;
        random_turns += rt;
        // A bot run ending with "turns" counts as a win even if the random player lasted as many
        // turns.
        if (bt > rt || b.at("result") == "turns") ++bot_wins;
    }
    EXPECT_GE(bot_wins, 2) << "the bot outlasts the random player on most seeds";
    // Multiplying before dividing keeps the 25% margin in whole numbers: 41 random turns give 205
    // / 4 = 51, so the bot needs 52.
    EXPECT_GT(bot_turns, random_turns * 5 / 4) << "bot " << bot_turns << " turns, random " << random_turns;
}

}  // namespace
