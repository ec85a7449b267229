// Starting a battle from the command line: --mode, --stage and --unit set the
// run's battle; bad values are exit 2 with one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// A code of -1 means the program did not exit normally, so it cannot be mistaken for one of the
// exit codes the tests expect.
struct run_result {
    int code = -1;
    std::string err;
};

// Makes a new directory per call. mkdtemp replaces the X characters in place, which is why it gets
// the string's own writable buffer and why that same string is returned.
fs::path temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "pb-start-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    return pattern;
}

// Runs the program through the shell and waits for it to end. The shell splits the arguments at
// spaces, so one string can hold several options. Only the error stream is captured, in a fresh
// directory, so one run cannot read another's messages.
run_result run(const std::string& args) {
    const fs::path err = temp_dir() / "err.txt";
    const std::string cmd = std::string(PB_TEST_EXE) + " " + args + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    run_result r;
    // The exit status has a meaning only after a normal exit; a run ended by a signal keeps -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::ostringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
}

TEST(StartOptions, PickTheModeStageAndUnitOfTheRun) {
    const fs::path dir = temp_dir();
    const run_result r = run("--headless --frames 5 --scene game --mode campaign --stage 5 --unit 3 --data-dir " +
                             (dir / "data").string() + " --dump-state " + (dir / "d.json").string());
    // Stops before the dump is parsed, since a failed run may not have written it, and shows the
    // program's own message.
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(dir / "d.json");
    const auto d = nlohmann::json::parse(in);
    EXPECT_EQ(d["battle"]["mode"], "campaign");
    EXPECT_EQ(d["battle"]["stage"], 5);
    EXPECT_EQ(d["battle"]["unit"]["kind"], 3);
    EXPECT_EQ(d["battle"]["turn"], 1);
    EXPECT_TRUE(d["battle"]["portal"]["boss"]);
}

TEST(StartOptions, BadValuesExitWithTwoAndOneLine) {
    const fs::path dir = temp_dir();
    // Covers stage numbers just outside either end, a word in place of a number, unit numbers out
    // of range, an unknown mode, and a valid mode given with a scene other than the game.
    for (const char* bad : {"--stage 0", "--stage 201", "--stage x", "--unit 10", "--unit -1", "--mode arcade",
                            "--scene sandbox --mode endless"}) {
        SCOPED_TRACE(bad);
        const run_result r = run(std::string("--headless --frames 1 --data-dir ") + (dir / "data").string() + " " + bad);
        EXPECT_EQ(r.code, 2);
        // Counting newlines requires exactly one finished line: both silence and a longer message
        // fail.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace

namespace {

TEST(ScriptCommands, FailuresNameTheLineWithTheirExitCode) {
    const fs::path dir = temp_dir();
    struct bad_case {
        const char* script;
        int code;
        const char* says;
    };
    for (const bad_case& c : {bad_case{"wait 2\nscene nowhere\n", 2, ":2: unknown scene \"nowhere\""},
                              bad_case{"wait 1\npress nobutton\n", 2, ":2: press nobutton"},
                              bad_case{"pull nothing 1 0 5\n", 2, ":1: pull nothing"},
                              bad_case{"wait 1\n\nawait monsters_turn 5\n", 3, ":3: await monsters_turn"},
                              bad_case{"await active nothing 3\n", 3, ":1: await active nothing"},
                              bad_case{"await no_such_condition\n", 2, ":1: unknown condition"}}) {
        SCOPED_TRACE(c.script);
        const fs::path script = dir / "s.txt";
        // The unnamed stream closes at the end of this statement, so the script is fully written
        // before the program reads it. Opening it again replaces the previous case's script.
        std::ofstream(script) << c.script;
        const run_result r = run("--headless --scene game --data-dir " + (dir / "data").string() + " --script " + script.string());
        EXPECT_EQ(r.code, c.code);
        // Looks for a part of the message only, so the script's path in front of the line number
        // does not matter.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// Plays the same seed twice with different scripts. The first run must fail at its third line,
// which shows that the two commands before it worked; the second waits out the shot, pauses and
// dumps the state.
TEST(ScriptCommands, PressPullAndAwaitPlayATurn) {
    const fs::path dir = temp_dir();
    const fs::path script = dir / "s.txt";
    std::ofstream(script) << "await player_turn 600\npull unit -1.0 -0.5 8\nawait active centerobj 1\n" // the guide is hidden once it flies
                             "await player_turn 900\n";
    const run_result r = run("--headless --scene game --mode endless --seed 3 --data-dir " + (dir / "data").string() +
                             " --script " + script.string());
    // The guide is not active in flight, so that await runs out: exit 3 on line 3.
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find(":3:"), std::string::npos) << r.err;
    // The pause button reacts after its press animation (0.1 s).
    std::ofstream(script, std::ios::trunc) << "await player_turn 600\npull unit -1.0 -0.5 8\nawait player_turn 900\n"
                                              "press pausebtn\nwait 12\ndump " << (dir / "d.json").string() << "\n";
    const run_result ok = run("--headless --scene game --mode endless --seed 3 --data-dir " + (dir / "data").string() +
                              " --script " + script.string());
    ASSERT_EQ(ok.code, 0) << ok.err;
    std::ifstream in(dir / "d.json");
    const auto d = nlohmann::json::parse(in);
    EXPECT_EQ(d["battle"]["turn"], 1);
    // The script's 12 frames of waiting are twice the 6 that the button's 0.1 s press takes, so
    // the pause has taken hold by the time of the dump.
    EXPECT_TRUE(d["battle"]["paused"]);
    EXPECT_EQ(d["time_scale"], 0.0);
}

}  // namespace
