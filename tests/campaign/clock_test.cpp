// The run's wall clock: --now / PELLBROOK_NOW fix it, it runs with the game's
// unscaled time, and the script's `clock` moves it by whole minutes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/automation/script.h"
#include "platform/base/system.h"
#include "platform/io/key_value_store.h"
#include "state/savestore.h"

namespace {

namespace fs = std::filesystem;

fs::path temp_dir() {
    const fs::path d = fs::temp_directory_path() / ("pb_clock_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct run_result {
    int code;
    std::string err;
};

run_result run(const std::string& env, const std::string& args) {
    const fs::path dir = temp_dir();
    const std::string scene = args.find("--scene") == std::string::npos ? " --scene title" : "";
    const std::string cmd = env + " " + std::string(PB_TEST_EXE) + " --headless" + scene + " --data-dir " +
                            (dir / "progress").string() + " " + args + " 2>" + (dir / "err.txt").string() + " >/dev/null";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir / "err.txt")};
}

TEST(wall_clock, SettingsReadAsUtcInstants) {
    struct row {
        const char* text;
        int64_t want;  // seconds since 1970; -1: refused
    };
    const row rows[] = {
        {"2026-12-24T06:00:00Z", 1798092000},
        {"2026-12-24T06:00Z", 1798092000},
        {"2026-12-24T15:00:00+09:00", 1798092000},
        {"2026-12-24", 1798070400},
        {"1798092000", 1798092000},
        {"0", 0},
        {"2026-12-24T06:00:00", -1},  // no zone: the machine's own would be guessed
        {"2026-02-30", -1},
        {"2026-12-24T24:00Z", -1},
        {"2026-12-24T06:00:00Zjunk", -1},
        {"-5", -1},
        {"1969-12-31T23:59:59Z", -1},
        {"2200-01-01", -1},
        {"", -1},
    };
    for (const row& r : rows) {
        const auto t = pb::parse_wall_clock(r.text);
        if (r.want < 0) {
            EXPECT_FALSE(t.ok()) << r.text;
        } else {
            ASSERT_TRUE(t.ok()) << r.text << ": " << t.message();
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(t->time_since_epoch()).count(), r.want) << r.text;
        }
    }
}

TEST(wall_clock, ScriptClockMovesByWholeMinutes) {
    const auto ok = pb::parse_script("clock +90\nclock -5\n", "s.txt");
    ASSERT_TRUE(ok.ok()) << ok.message();
    EXPECT_EQ((*ok)[0].op, pb::script_op::clock);
    EXPECT_EQ((*ok)[0].frames, 90);
    EXPECT_EQ((*ok)[1].frames, -5);
    for (const char* bad : {"clock 5", "clock +", "clock +1.5", "clock ++5", "clock +5 +6", "clock"})
        EXPECT_FALSE(pb::parse_script(bad, "s.txt").ok()) << bad;
}

// The latest --now a run takes, moved on by the most a script line moves it,
// reads as a moment after it, never as a wrapped-around date centuries before.
TEST(wall_clock, MovesPastTheClockTypesRangeStayInOrder) {
    pb::fix_wall_clock(*pb::parse_wall_clock("2199-12-31T00:00:00Z"));
    const int64_t start = *pb::datetime_ticks(pb::local_datetime_now());
    pb::advance_wall_clock(std::chrono::minutes(pb::k_clock_max_minutes));
    EXPECT_GE(*pb::datetime_ticks(pb::local_datetime_now()), start);
    pb::advance_wall_clock(-3 * std::chrono::minutes(pb::k_clock_max_minutes));
    EXPECT_LT(*pb::datetime_ticks(pb::local_datetime_now()), start);
    pb::reset_wall_clock();
}

// A script moving the clock back, 100 years a line, past 292 years in total
// (the most the clock type's nanoseconds hold) and far beyond: the clock
// stops at its first moment and never overflows (the sanitizer build checks).
TEST(wall_clock, MovingBackCenturiesStopsAtTheFirstMoment) {
    for (const char* now : {"1970-01-01T00:00:00Z", "2026-12-24T06:00:00Z", "2199-12-31T00:00:00Z"}) {
        SCOPED_TRACE(now);
        pb::fix_wall_clock(*pb::parse_wall_clock(now));
        int64_t before = *pb::datetime_ticks(pb::local_datetime_now());
        for (int line = 0; line < 40; ++line) {
            pb::advance_wall_clock(-std::chrono::minutes(pb::k_clock_max_minutes));
            const auto t = pb::wall_clock_now();
            EXPECT_LE(t.time_since_epoch().count(), pb::clock_time::duration::max().count());
            const int64_t ticks = *pb::datetime_ticks(pb::local_datetime_now());
            EXPECT_LE(ticks, before) << "line " << line;
            before = ticks;
        }
        EXPECT_EQ(pb::wall_clock_now(), pb::clock_time::min());
        // And forward again past the other end.
        for (int line = 0; line < 90; ++line) pb::advance_wall_clock(std::chrono::minutes(pb::k_clock_max_minutes));
        EXPECT_EQ(pb::wall_clock_now(), pb::clock_time::max());
        pb::reset_wall_clock();
    }
}

// A fixed clock runs with the virtual frames (60 a second) and the script's moves.
// A recorded windowed run's clock catches up with the machine's after a
// stall (the background, a sleeping machine); --now's clock does not.
TEST(wall_clock, ARecordedRunsClockFollowsTheMachineAfterAStall) {
    using namespace std::chrono;
    pb::reset_wall_clock();
    const auto machine = floor<seconds>(system_clock::now());
    pb::anchor_wall_clock(machine - hours(8));
    pb::follow_system_clock(seconds(2));
    EXPECT_LE(abs(duration_cast<seconds>(pb::wall_clock_now() - system_clock::now()).count()), 2);
    const auto moved = pb::wall_clock_advance();
    pb::follow_system_clock(seconds(2));  // in step: no further move
    EXPECT_EQ(pb::wall_clock_advance(), moved);

    const auto fixed = pb::clock_time(seconds(1'800'000'000));
    pb::reset_wall_clock();
    pb::fix_wall_clock(fixed);
    pb::follow_system_clock(seconds(2));
    EXPECT_EQ(pb::wall_clock_now(), fixed);
    pb::reset_wall_clock();
}

TEST(wall_clock, NowFixesTheRunsClockAndScriptsMoveIt) {
    const fs::path dir = temp_dir();
    std::ofstream(dir / "clock.txt") << "wait 60\n"
                                        "dump " << (dir / "one.json").string() << "\n"
                                        "clock +5\n"
                                        "dump " << (dir / "two.json").string() << "\n"
                                        "clock -65\n"
                                        "dump " << (dir / "three.json").string() << "\n";
    const std::string script = "--script " + (dir / "clock.txt").string();
    for (const auto& [env, arg] : {std::pair<std::string, std::string>{"", "--now 2026-12-24T06:00:00Z"},
                                   {"", "--now 1798092000"},
                                   {"PELLBROOK_NOW=2026-12-24T06:00:00Z", ""},
                                   {"PELLBROOK_NOW=garbage", "--now 1798092000"}}) {
        fs::remove(dir / "one.json");
        const run_result r = run(env, arg + " " + script);
        ASSERT_EQ(r.code, 0) << env << arg << ": " << r.err;
        const auto clock = [&](const char* f) { return nlohmann::json::parse(read(dir / f))["progress"]["clock"]; };
        EXPECT_EQ(clock("one.json"), "2026-12-24T06:00:01Z") << env << arg;
        EXPECT_EQ(clock("two.json"), "2026-12-24T06:05:01Z") << env << arg;
        EXPECT_EQ(clock("three.json"), "2026-12-24T05:00:01Z") << env << arg;
    }
    // Without a fixed clock the dump leaves it out, so runs stay byte for byte alike.
    ASSERT_EQ(run("", "--frames 2 --dump-state " + (dir / "free.json").string()).code, 0);
    EXPECT_TRUE(nlohmann::json::parse(read(dir / "free.json"))["progress"]["clock"].is_null());
}

TEST(wall_clock, ABadTimeIsExitTwoWithOneLine) {
    struct row {
        const char* env;
        const char* args;
        const char* says;
    };
    const row rows[] = {
        {"", "--frames 1 --now yesterday", "--now: \"yesterday\" is not a time"},
        {"", "--frames 1 --now", "--now needs a time"},
        {"", "--frames 1 --now 99999999999", "outside the years 1970 to 2199"},
        {"PELLBROOK_NOW=2026-13-01", "--frames 1", "PELLBROOK_NOW: \"2026-13-01\" is not a time"},
    };
    for (const row& r : rows) {
        const run_result res = run(r.env, r.args);
        EXPECT_EQ(res.code, 2) << r.args;
        EXPECT_NE(res.err.find(r.says), std::string::npos) << r.args << " -> " << res.err;
        EXPECT_EQ(std::count(res.err.begin(), res.err.end(), '\n'), 1) << res.err;
    }
}

// The real game across two starts on a fixed clock: the map counts the ten
// minutes a script moves the clock by, and the next start keeps the points.
TEST(wall_clock, TheMapCountsScriptedMinutesAcrossRestarts) {
    const fs::path dir = temp_dir();
    const std::string now = "--now 2026-12-24T06:00:00Z ";
    std::ofstream(dir / "first.txt") << "await scene title 600\n";
    ASSERT_EQ(run("", now + "--scene intro --script " + (dir / "first.txt").string()).code, 0);

    // Left with 4 points and a fresh countdown at 06:00.
    ASSERT_TRUE(OpenSaveStore(dir / "progress" / "progress.db"));
    ASSERT_TRUE(pb::progress_store().set_int("totalenergy", 4));
    ASSERT_TRUE(pb::progress_store().set_int("energyaddtime", 300));
    ASSERT_TRUE(pb::progress_store().set_int64("energynowtime", pb::encode_local_datetime(*pb::parse_wall_clock("2026-12-24T06:00:00Z"))));
    pb::progress_store().close();

    std::ofstream(dir / "second.txt") << "await scene title 600\n"
                                          "press campainbtn\n"
                                          "await scene campainmap 600\n"
                                          "wait 120\n"
                                          "dump " << (dir / "open.json").string() << "\n"
                                          "press mainbtn\n"
                                          "await scene title 600\n"
                                          "clock +10\n"
                                          "press campainbtn\n"
                                          "await scene campainmap 600\n"
                                          "wait 120\n"
                                          "dump " << (dir / "back.json").string() << "\n";
    const run_result r = run("", now + "--scene intro --script " + (dir / "second.txt").string());
    ASSERT_EQ(r.code, 0) << r.err;

    const auto seconds_of = [](const nlohmann::json& iso) {
        return std::chrono::duration_cast<std::chrono::seconds>(pb::parse_wall_clock(iso.get<std::string>())->time_since_epoch()).count();
    };
    const auto open = nlohmann::json::parse(read(dir / "open.json"));
    const auto back = nlohmann::json::parse(read(dir / "back.json"));
    const int64_t since_start = seconds_of(back["progress"]["clock"]) - 1798092000;
    ASSERT_GT(since_start, 600);
    ASSERT_LT(since_start, 660);
    EXPECT_EQ(open["progress"]["energy"], 4);
    EXPECT_EQ(open["campaign"]["energy_text"], "4");
    // Two points at 300 and 600 s, the rest counted down once: the wait left
    // is what the next 300 s boundary after the start is away from now.
    EXPECT_EQ(back["progress"]["energy"], 6);
    EXPECT_EQ(back["campaign"]["energy_text"], "6");
    const int left = back["progress"]["energyaddtime"];
    EXPECT_NEAR(left, 900 - since_start, 1);
    // The pair describes the same moment as the clock, within the step's second.
    EXPECT_NEAR(seconds_of(back["progress"]["energynowtime_utc"]), seconds_of(back["progress"]["clock"]), 1);

    // Kept when the game quits and read back by the next start.
    ASSERT_TRUE(OpenSaveStore(dir / "progress" / "progress.db"));
    EXPECT_EQ(pb::progress_store().get_int("totalenergy"), 6);
    EXPECT_NEAR(pb::progress_store().get_int("energyaddtime"), left, 1);
    pb::progress_store().close();
}

}  // namespace
