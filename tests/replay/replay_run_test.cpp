// Replays of the real executable: a recorded run plays back to its hash,
// headless and from a window, the kept battles, and the files it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/automation/replay.h"
#include "platform/io/key_value_store.h"

namespace {

namespace fs = std::filesystem;

fs::path temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "pb-replayrun-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    return pattern;
}

std::string read(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct outcome {
    int code = -1;
    std::string out, err;
};

// Runs the game (through `wrapper`, e.g. xvfb-run, when given) with args.
outcome run(const std::vector<std::string>& args, const std::vector<std::string>& wrapper = {}) {
    const fs::path dir = temp_dir();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen((dir / "out").c_str(), "w", stdout) || !freopen((dir / "err").c_str(), "w", stderr)) _exit(126);
        std::vector<std::string> all = wrapper;
        all.push_back(PB_TEST_EXE);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read(dir / "out"), read(dir / "err")};
    fs::remove_all(dir);
    return r;
}

std::string hash_line(const fs::path& replay) {
    std::smatch m;
    const std::string text = read(replay);
    return std::regex_search(text, m, std::regex("\nhash ([0-9a-f]{16})\n")) ? m[1].str() : "";
}

// Three turns of an endless battle: pulls on the unit, taps in flight.
constexpr const char* k_battle_script =
    "await player_turn\n"
    "pull unit -0.9 -0.4 10\n"
    "wait 20\n"
    "down 700 300\n"
    "wait 12\n"
    "up 700 300\n"
    "await player_turn\n"
    "pull unit 0.8 -0.5 6\n"
    "await player_turn\n"
    "pull unit -0.3 -1.0 8\n"
    "wait 30\n";

struct recorded {
    fs::path dir, file;
    outcome run;
};

recorded record(uint64_t seed, const std::string& script = k_battle_script, std::vector<std::string> extra = {}) {
    recorded r;
    r.dir = temp_dir();
    r.file = r.dir / "run.pbreplay";
    std::ofstream(r.dir / "script.txt") << script;
    std::vector<std::string> args = {"--headless", "--scene", "game", "--mode", "endless", "--seed", std::to_string(seed),
                                     "--data-dir", (r.dir / "data").string(), "--script", (r.dir / "script.txt").string(),
                                     "--record", r.file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    r.run = run(args);
    return r;
}

TEST(Replay, SameSeedAndInputGiveTheSameHashAndPlayBackToIt) {
    const recorded a = record(5), b = record(5), c = record(6);
    ASSERT_EQ(a.run.code, 0) << a.run.err;
    ASSERT_EQ(b.run.code, 0) << b.run.err;
    ASSERT_EQ(c.run.code, 0) << c.run.err;
    ASSERT_EQ(hash_line(a.file).size(), 16u);
    EXPECT_EQ(hash_line(a.file), hash_line(b.file));
    EXPECT_NE(hash_line(a.file), hash_line(c.file));  // the hash sees the game, not only the input

    const outcome played = run({"--headless", "--replay", a.file.string()});
    EXPECT_EQ(played.code, 0) << played.err;
    EXPECT_EQ(played.out, "replay " + a.file.string() + " matches: " +
                              std::regex_replace(read(a.file), std::regex("(?:.|\n)*\nframes (\\d+)\n(?:.|\n)*"), "$1") +
                              " frames, state hash " + hash_line(a.file) + "\n");
    // The replay plays in a scratch folder: the recorded run's progress and kept battles stay as they were.
    const std::string progress = read(a.dir / "data" / "progress.db");
    const auto kept = pb::kept_battle_replays(a.dir / "data");
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(run({"--headless", "--replay", "last", "--data-dir", (a.dir / "data").string()}).code, 0);
    EXPECT_EQ(read(a.dir / "data" / "progress.db"), progress);
    EXPECT_EQ(pb::kept_battle_replays(a.dir / "data"), kept);
    for (const auto* r : {&a, &b, &c}) fs::remove_all(r->dir);
}

TEST(Replay, AChangedRecordingDoesNotMatchAndSaysWhere) {
    const recorded a = record(5);
    ASSERT_EQ(a.run.code, 0) << a.run.err;
    // The same recording with a different seed, signed properly: a sound file of another run.
    auto r = pb::read_replay(a.file, PB_VERSION);
    ASSERT_TRUE(r) << r.message();
    r->seed = 99;
    ASSERT_TRUE(pb::write_replay(*r, a.dir / "other.pbreplay"));
    const outcome played = run({"--headless", "--replay", (a.dir / "other.pbreplay").string()});
    EXPECT_EQ(played.code, 1);
    EXPECT_NE(played.err.find("does not match: after"), std::string::npos) << played.err;
    fs::remove_all(a.dir);
}

TEST(Replay, DamagedTruncatedAndForeignFilesAreRefusedWithExitTwo) {
    const recorded a = record(5);
    ASSERT_EQ(a.run.code, 0) << a.run.err;
    const std::string good = read(a.file);
    std::string flipped = good;
    flipped[good.size() / 2] ^= 1;  // one bit of one event
    std::string foreign = good;
    foreign.replace(foreign.find("\ngame ") + 6, std::string(PB_VERSION).size(), "0.0.0-old");
    const std::pair<std::string, std::string> cases[] = {
        {flipped, "damaged"},
        {good.substr(0, good.size() * 2 / 3), "truncated"},
        {foreign, "recorded by game version 0.0.0-old"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(reason);
        std::ofstream(a.dir / "bad.pbreplay", std::ios::binary) << text;
        const outcome played = run({"--headless", "--replay", (a.dir / "bad.pbreplay").string()});
        EXPECT_EQ(played.code, 2);
        EXPECT_NE(played.err.find(reason), std::string::npos) << played.err;
        EXPECT_EQ(std::count(played.err.begin(), played.err.end(), '\n'), 1) << played.err;
    }
    const outcome missing = run({"--headless", "--replay", (a.dir / "none.pbreplay").string()});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
    fs::remove_all(a.dir);
}

TEST(Replay, ReplayLastPlaysTheLatestOfTwoBattles) {
    // Two battles in one run: the script starts a second one after three turns of the first.
    const recorded a = record(8, std::string(k_battle_script) + "scene game\nwait 5\n" + k_battle_script);
    ASSERT_EQ(a.run.code, 0) << a.run.err;
    const auto kept = pb::kept_battle_replays(a.dir / "data");
    ASSERT_EQ(kept.size(), 2u);
    auto first = pb::read_replay(kept[0], PB_VERSION), second = pb::read_replay(kept[1], PB_VERSION);
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->frames, second->frames);
    // The second battle lasted to the run's end: it is the whole recording.
    EXPECT_EQ(hash_line(kept[1]), hash_line(a.file));
    const outcome last = run({"--headless", "--replay", "last", "--data-dir", (a.dir / "data").string()});
    EXPECT_EQ(last.code, 0) << last.err;
    EXPECT_NE(last.out.find(kept[1].filename().string() + " matches"), std::string::npos) << last.out;
    const outcome earlier = run({"--headless", "--replay", kept[0].string()});
    EXPECT_EQ(earlier.code, 0) << earlier.err;
    const outcome none = run({"--headless", "--replay", "last", "--data-dir", (a.dir / "empty").string()});
    EXPECT_EQ(none.code, 2);
    EXPECT_NE(none.err.find("no battle has been kept"), std::string::npos) << none.err;
    fs::remove_all(a.dir);
}

// A recording holds only the keys the game reads, and a replay that could not
// have been recorded (an entry of the wrong kind, a scene the game lacks) is
// refused before it plays.
TEST(Replay, WhatARecordingHoldsIsWhatTheGameReadsAndNothingElsePlays) {
    const fs::path dir = temp_dir();
    {
        // A store grown with entries of no use to the game.
        fs::create_directories(dir / "data");
        pb::key_value_store store;
        ASSERT_TRUE(store.open({.path = dir / "data" / "progress.db"}));
        ASSERT_TRUE(store.begin());
        ASSERT_TRUE(store.set_int("totalcash", 55));
        ASSERT_TRUE(store.set_bool("isbgm", true));
        for (int i = 0; i < 500; ++i) ASSERT_TRUE(store.set_int("filler" + std::to_string(i), i));
        ASSERT_TRUE(store.commit());
    }
    std::ofstream(dir / "s.txt") << "await scene title 600\nwait 5\n";
    const fs::path file = dir / "run.pbreplay";
    const outcome rec = run({"--headless", "--seed", "3", "--data-dir", (dir / "data").string(), "--script",
                             (dir / "s.txt").string(), "--record", file.string()});
    ASSERT_EQ(rec.code, 0) << rec.err;
    auto r = pb::read_replay(file, PB_VERSION);
    ASSERT_TRUE(r) << r.message();
    EXPECT_TRUE(std::none_of(r->progress.begin(), r->progress.end(),
                             [](const auto& p) { return p.key.starts_with("filler"); }));
    EXPECT_TRUE(std::any_of(r->progress.begin(), r->progress.end(), [](const auto& p) { return p.key == "totalcash"; }));
    EXPECT_EQ(run({"--headless", "--replay", file.string()}).code, 0);

    struct refused_case {
        const char* name;
        void (*change)(pb::replay&);
        const char* reason;
    };
    const refused_case cases[] = {
        {"progress of the wrong kind",
         [](pb::replay& x) {
             for (auto& p : x.progress)
                 if (p.key == "isbgm") p.kind = pb::value_kind::int64;
         },
         "the progress entry \"isbgm\" has the wrong kind"},
        {"an unknown scene",
         [](pb::replay& x) {
             x.texts.push_back("nowhere");
             x.events.push_back({.frame = static_cast<uint32_t>(x.frames - 1), .kind = pb::replay_event_kind::scene,
                                 .text = static_cast<uint32_t>(x.texts.size() - 1)});
         },
         "it loads scene \"nowhere\", which this game does not have"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        pb::replay changed = *r;
        c.change(changed);
        ASSERT_TRUE(pb::write_replay(changed, dir / "bad.pbreplay"));
        const outcome played = run({"--headless", "--replay", (dir / "bad.pbreplay").string()});
        EXPECT_EQ(played.code, 2) << played.err;
        EXPECT_NE(played.err.find(c.reason), std::string::npos) << played.err;
    }
    fs::remove_all(dir);
}

// A replay killed before it could remove its scratch copy of the progress:
// the next replay removes it (and no live one's).
TEST(Replay, AKilledReplaysScratchProgressIsRemovedByTheNext) {
    const recorded a = record(6);
    ASSERT_EQ(a.run.code, 0) << a.run.err;
    const fs::path tmp = fs::temp_directory_path();
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const fs::path abandoned = tmp / ("pellbrook-replay-" + std::to_string(dead) + "-0");
    const fs::path live = tmp / ("pellbrook-replay-" + std::to_string(getpid()) + "-77");
    fs::create_directories(abandoned);
    fs::create_directories(live);
    std::ofstream(abandoned / "progress.db") << "left by a killed replay";
    EXPECT_EQ(run({"--headless", "--replay", a.file.string()}).code, 0);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(live));
    fs::remove_all(live);
    fs::remove_all(abandoned);
    fs::remove_all(a.dir);
}

TEST(Replay, OptionsThatWouldChangeTheReplayAreRefused) {
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--replay", "x", "--seed", "3"}, {"--replay", "x", "--script", "s"},
          {"--replay", "x", "--record", "y"}, {"--replay", "x", "--mode", "endless"}, {"--replay"}}) {
        const outcome r = run(bad);
        EXPECT_EQ(r.code, 2) << bad[bad.size() - 1];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(Replay, TheBotsInputIsRecordedAndPlaysBack) {
    const fs::path dir = temp_dir();
    for (const char* player : {"--bot", "--bot-random"}) {
        SCOPED_TRACE(player);
        const fs::path file = dir / (std::string(player + 2) + ".pbreplay");
        const outcome rec = run({"--headless", player, "--bot-turns", "3", "--bot-candidates", "4", "--seed", "4",
                                 "--data-dir", (dir / "data").string(), "--record", file.string()});
        ASSERT_EQ(rec.code, 0) << rec.err;
        EXPECT_NE(read(file).find(" down "), std::string::npos);
        const outcome played = run({"--headless", "--replay", file.string()});
        EXPECT_EQ(played.code, 0) << played.err;
    }
    fs::remove_all(dir);
}

// The committed recording (made by the normal build, see fixture/regenerate.sh)
// plays back to its hash in whichever build runs this: the sanitizer build too.
// It is stamped with this build's version first, so a version bump alone does
// not retire it; a change to how the game plays does, and asks for a new one.
TEST(Replay, TheFixturePlaysBackToItsHash) {
    const fs::path fixture = fs::path(PB_TEST_SOURCE_DIR) / "tests/replay/fixture/endless.pbreplay";
    std::smatch m;
    const std::string text = read(fixture);
    ASSERT_TRUE(std::regex_search(text, m, std::regex("\ngame (\\S+)\n")));
    auto r = pb::parse_replay(text, m[1].str());
    ASSERT_TRUE(r) << r.message();
    r->game_version = PB_VERSION;
    const fs::path dir = temp_dir();
    ASSERT_TRUE(pb::write_replay(*r, dir / "fixture.pbreplay"));
    const outcome played = run({"--headless", "--replay", (dir / "fixture.pbreplay").string()});
    EXPECT_EQ(played.code, 0) << played.err
                              << "if the game now plays differently on purpose, record the fixture again: "
                                 "tests/replay/fixture/regenerate.sh build/pellbrook";
    fs::remove_all(dir);
}

std::string windowed_asan_options() {
    const char* set = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (set && *set ? std::string(set) + ":" : "") + "detect_leaks=0";
}

TEST(Replay, AWindowedRunPlaysBackHeadless) {
    // The window's frames follow the real clock: their steps are recorded.
    const fs::path dir = temp_dir();
    std::ofstream(dir / "script.txt") << k_battle_script;
    const outcome rec = run({"--scene", "game", "--mode", "endless", "--seed", "11", "--frames", "330", "--data-dir",
                             (dir / "data").string(), "--script", (dir / "script.txt").string(), "--record",
                             (dir / "w.pbreplay").string()},
                            // The desktop's libraries (D-Bus, X) leave allocations that are not the game's.
                            // -a alone races with other tests' X servers: start its search at a number of its own.
                            {"env", windowed_asan_options(), "SDL_AUDIODRIVER=dummy", "xvfb-run", "-a", "-n",
                             std::to_string(100 + getpid() % 800), "-s", "-screen 0 1280x720x24"});
    ASSERT_EQ(rec.code, 0) << rec.err;
    EXPECT_NE(read(dir / "w.pbreplay").find(" step "), std::string::npos);
    const outcome played = run({"--headless", "--replay", (dir / "w.pbreplay").string()});
    EXPECT_EQ(played.code, 0) << played.err;
    fs::remove_all(dir);
}

}  // namespace
