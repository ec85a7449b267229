// The replay file: every record survives the round trip, and a damaged,
// truncated or foreign file is refused with its reason; the kept battles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/automation/replay.h"

namespace {

namespace fs = std::filesystem;

fs::path temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "pb-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    return pattern;
}

pb::replay sample() {
    pb::replay r;
    r.game_version = "1.2.3";
    r.seed = 18446744073709551615ull;
    r.options = {{"scene", "game"}, {"mode", "endless"}, {"size", "1920x1080"}};
    r.progress = {{"cash", pb::value_kind::int32, -7}, {"isbgm", pb::value_kind::boolean, 1},
                  {"energynowtime", pb::value_kind::int64, 0x7fffffffffffll}};
    r.frames = 500;
    r.hash = 0x0123456789abcdefull;
    using k = pb::replay_event_kind;
    using in = pb::input_event_kind;
    r.texts = {"title"};
    r.events = {{.frame = 0, .kind = k::step, .a = 1.0f / 60.0f},
                {.frame = 0, .kind = k::view, .a = 1280.0f, .b = 720.0f, .c = 3.6f},
                {.frame = 3, .kind = k::input, .input = in::pointer_down, .a = 640.25f, .b = 0.1f},
                {.frame = 3, .kind = k::input, .input = in::pointer_move, .a = 1e-7f, .b = 719.999f},
                {.frame = 4, .kind = k::step, .a = 0.0173611f},
                {.frame = 4, .kind = k::input, .input = in::pointer_up, .a = 3.0f, .b = 4.0f},
                {.frame = 9, .kind = k::input, .input = in::back},
                {.frame = 9, .kind = k::input, .input = in::pause},
                {.frame = 10, .kind = k::input, .input = in::resume},
                {.frame = 11, .kind = k::timescale, .a = 0.05f},
                {.frame = 499, .kind = k::scene, .text = 0}};
    return r;
}

TEST(ReplayFile, EveryRecordRoundTripsExactly) {
    const pb::replay r = sample();
    const std::string text = pb::format_replay(r);
    auto back = pb::parse_replay(text, "1.2.3");
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(back->seed, r.seed);
    EXPECT_EQ(back->options, r.options);
    ASSERT_EQ(back->progress.size(), r.progress.size());
    for (size_t i = 0; i < r.progress.size(); ++i) {
        EXPECT_EQ(back->progress[i].key, r.progress[i].key);
        EXPECT_EQ(back->progress[i].kind, r.progress[i].kind);
        EXPECT_EQ(back->progress[i].value, r.progress[i].value);
    }
    EXPECT_EQ(back->frames, r.frames);
    EXPECT_EQ(back->hash, r.hash);
    ASSERT_EQ(back->events.size(), r.events.size());
    for (size_t i = 0; i < r.events.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &a = back->events[i], &b = r.events[i];
        EXPECT_EQ(a.frame, b.frame);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.input, b.input);
        // Bit for bit: a windowed run's time steps and positions must come back unchanged.
        EXPECT_EQ(a.a, b.a);
        EXPECT_EQ(a.b, b.b);
        EXPECT_EQ(a.c, b.c);
    }
    EXPECT_EQ(back->texts, r.texts);
    // And the text itself is stable: formatting what was read gives the same bytes.
    EXPECT_EQ(pb::format_replay(*back), text);
}

TEST(ReplayFile, RefusesDamagedTruncatedAndForeignFilesWithTheReason) {
    const std::string good = pb::format_replay(sample());
    std::string flipped = good;
    flipped[flipped.find("640.25")] = '7';  // one event's position changed
    std::string other_format = good;
    other_format.replace(0, good.find('\n'), "pellbrook-replay 2");
    const std::string other_version = pb::format_replay([] { auto r = sample(); r.game_version = "1.2.4"; return r; }());
    struct bad_case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const bad_case cases[] = {
        {"a changed byte", flipped, "damaged (its checksum does not match)"},
        {"cut in the events", good.substr(0, good.size() / 2), "truncated"},
        {"cut in the end line", good.substr(0, good.size() - 5), "truncated"},
        {"empty", "", "not a Pellbrook replay"},
        {"another kind of file", "{\"format\": 4}\n", "not a Pellbrook replay"},
        {"another format", other_format, "has format 2; this game plays format 1"},
        {"another game version", other_version, "recorded by game version 1.2.4; this is version 1.2.3"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = pb::parse_replay(c.text, "1.2.3");
        ASSERT_FALSE(r);
        EXPECT_NE(r.message().find(c.reason), std::string::npos) << r.message();
    }
}

// A file whose checksum fits but whose lines do not: re-signed after the edit.
std::string resigned(std::string body) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a 64, the file's checksum
    for (char c : body) { h ^= static_cast<unsigned char>(c); h *= 0x100000001b3ull; }
    return body + "end " + pb::hash_text(h) + "\n";
}

TEST(ReplayFile, BadEventLinesAreDamageNamingTheLine) {
    pb::replay r = sample();
    r.events.clear();
    const std::string text = pb::format_replay(r);
    const std::string body = text.substr(0, text.rfind("end ")) + "8 back\n";
    // The resigned file itself is good.
    ASSERT_TRUE(pb::parse_replay(resigned(body), "1.2.3"));
    for (const char* line : {"7 down 1 2\n", "500 back\n", "9 jump\n", "9 down 1\n", "9 step nan\n", "9 scene a b\n",
                             "9 view 0 720 3.6\n", "9 view 1280 -1 3.6\n", "9 view 1280 720 0\n",
                             "9 clock 9000000000000000000\n", "9 clock -9000000000000000000\n",
                             // the recorder writes each outside change at most once a frame
                             "9 scene title\n9 scene game\n", "9 step 0.1\n9 step 0.2\n",
                             "9 timescale 1\n9 timescale 0\n"}) {
        SCOPED_TRACE(line);
        auto parsed = pb::parse_replay(resigned(body + line), "1.2.3");
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.message().find("damaged: line"), std::string::npos) << parsed.message();
    }
    // A start clock past the last one --now takes would overflow the clock.
    const size_t at = body.find("clock ");
    ASSERT_NE(at, std::string::npos);
    std::string late = body;
    late.replace(at, body.find('\n', at) - at, "clock 9000000000000000000");
    EXPECT_FALSE(pb::parse_replay(resigned(late), "1.2.3"));
    // More frames than a run plays would run for hours before failing.
    std::string endless = body;
    const size_t fr = endless.find("\nframes ") + 1;
    endless.replace(fr, endless.find('\n', fr) - fr, "frames 18446744073709551615");
    auto parsed = pb::parse_replay(resigned(endless), "1.2.3");
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.message().find("more frames than a run plays"), std::string::npos) << parsed.message();
    // A count a run could play, but far past what the file holds: a day of
    // frames after the last event is the most a recording idles.
    const uint64_t last = pb::parse_replay(resigned(body), "1.2.3")->events.back().frame;
    for (const auto& [past, good] : {std::pair{uint64_t{5'184'000}, true}, std::pair{uint64_t{5'184'001}, false},
                                     std::pair{uint64_t{2'000'000'000}, false}}) {
        SCOPED_TRACE(past);
        std::string idle = body;
        idle.replace(fr, idle.find('\n', fr) - fr, "frames " + std::to_string(last + past));
        auto p = pb::parse_replay(resigned(idle), "1.2.3");
        EXPECT_EQ(static_cast<bool>(p), good) << (p ? std::string() : p.message());
        if (!good && !p) {
            EXPECT_NE(p.message().find("a day of frames past its last event"), std::string::npos);
        }
    }
}

TEST(ReplayFile, ManyOutsideChangesParseInLinearTime) {
    // One scene load a frame is what a recording holds; thousands of frames of them parse at once.
    pb::replay r = sample();
    r.events.clear();
    r.texts.clear();
    r.frames = 200'000;
    for (uint32_t f = 0; f < 100'000; ++f) {
        r.events.push_back({.frame = f, .kind = pb::replay_event_kind::scene, .text = f});
        r.texts.push_back(f % 2 ? "title" : "game");
    }
    auto parsed = pb::parse_replay(pb::format_replay(r), "1.2.3");
    ASSERT_TRUE(parsed) << parsed.message();
    EXPECT_EQ(parsed->events.size(), 100'000u);
}

TEST(ReplayFile, KeepsTheLastTwentyBattlesNumberedByTheGame) {
    const fs::path dir = temp_dir();
    fs::create_directories(dir / "replays");
    std::ofstream(dir / "replays" / "notes.txt") << "mine";
    EXPECT_FALSE(pb::last_battle_replay(dir));
    pb::replay r = sample();
    for (int i = 1; i <= 23; ++i) {
        r.seed = static_cast<uint64_t>(i);
        ASSERT_TRUE(pb::keep_battle_replay(r, dir));
    }
    const auto kept = pb::kept_battle_replays(dir);
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept.front().filename(), "battle-000004.pbreplay");
    EXPECT_EQ(kept.back().filename(), "battle-000023.pbreplay");
    auto last = pb::last_battle_replay(dir);
    ASSERT_TRUE(last);
    auto read = pb::read_replay(*last, "1.2.3");
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(read->seed, 23u);
    // Files the game did not name are left alone.
    EXPECT_TRUE(fs::exists(dir / "replays" / "notes.txt"));
    fs::remove_all(dir);
}

TEST(ReplayFile, APlantedHugeNumberNeitherOverflowsTheNumberingNorBecomesTheLast) {
    struct planted_case {
        const char* name;
        bool ours;  // the game counts it as one of its kept battles
    };
    for (const planted_case c : {planted_case{"battle-9223372036854775807.pbreplay", false},
                                 planted_case{"battle-99999999999999999999.pbreplay", false},
                                 planted_case{"battle-999999999.pbreplay", true}}) {
        SCOPED_TRACE(c.name);
        const fs::path dir = temp_dir();
        fs::create_directories(dir / "replays");
        std::ofstream(dir / "replays" / c.name) << "planted";
        pb::replay r = sample();
        for (int i = 1; i <= 3; ++i) {
            r.seed = static_cast<uint64_t>(i);
            ASSERT_TRUE(pb::keep_battle_replay(r, dir));
        }
        const auto kept = pb::kept_battle_replays(dir);
        ASSERT_FALSE(kept.empty());
        auto read = pb::read_replay(kept.back(), "1.2.3");
        ASSERT_TRUE(read) << "the newest is the game's own: " << read.message();
        EXPECT_EQ(read->seed, 3u);
        // Three battles, three files of the game's own (the planted one renumbered when it counts).
        size_t own = 0;
        for (const auto& k : kept) own += pb::read_replay(k, "1.2.3") ? 1 : 0;
        EXPECT_EQ(own, 3u);
        EXPECT_EQ(kept.size(), c.ours ? 4u : 3u);
        EXPECT_EQ(fs::exists(dir / "replays" / c.name), !c.ours) << "not ours: left alone";
        fs::remove_all(dir);
    }
}

}  // namespace

namespace {

// A file larger than any recording is refused before it is read, so one the
// game accepts plays in bounded memory.
TEST(ReplayFile, AFileLargerThanAnyRecordingIsRefusedUnread) {
    const fs::path dir = temp_dir();
    const fs::path file = dir / "huge.pbreplay";
    std::ofstream(file) << pb::format_replay(sample());
    fs::resize_file(file, 129ull * 1024 * 1024);  // sparse: nothing is written
    auto r = pb::read_replay(file, "1.2.3");
    ASSERT_FALSE(r);
    EXPECT_NE(r.message().find("larger than any recording"), std::string::npos) << r.message();
    fs::remove_all(dir);
}

}  // namespace
