// The real executable, run headless: arguments, scripts, dumps, determinism.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/automation/state_dump.h"

namespace {

namespace fs = std::filesystem;

struct run_result {
    // The exit code, or -1 when the program did not end by itself, for instance when a signal
    // killed it.
    int code;
    std::string err;
};

// The process id in the name keeps test programs running side by side out of each other's files.
// Calling it again is fine, as an existing folder is no error.
fs::path temp_dir() {
    fs::path d = fs::temp_directory_path() / ("pb_headless_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

// Runs the program through the shell and waits for it. The env text goes in front of the command,
// standard error is caught in a file that the next run overwrites, and standard output is dropped.
run_result run_env(const std::string& env, const std::string& args) {
    const fs::path err = temp_dir() / "stderr.txt";
    const std::string cmd = env + " " + std::string(PB_TEST_EXE) + " " + args + " 2>" + err.string() + " >/dev/null";
    const int status = std::system(cmd.c_str());
    std::ifstream in(err);
    std::stringstream s;
    s << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
}

// Every run keeps its progress in a temporary folder, never the user's own.
run_result run(const std::string& args) {
    // A test that names its own data folder keeps it; the others share one progress folder for
    // this process.
    if (args.find("--data-dir") != std::string::npos) return run_env("", args);
    return run_env("", args + " --data-dir " + (temp_dir() / "progress").string());
}

// Binary mode keeps the bytes as they are, which the comparison of two dumps needs. A file that
// can't be opened reads as an empty string.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the text is on disk before a
// program run reads it.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(Headless, SandboxRunWritesValidDump) {
    const fs::path out = temp_dir() / "out.json";
    const run_result r = run("--headless --scene sandbox --frames 600 --dump-state " + out.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const auto dump = nlohmann::json::parse(read(out));
    EXPECT_EQ(dump["format"], pb::k_dump_format_version);
    EXPECT_EQ(dump["frame"], 600);
    EXPECT_EQ(dump["scene"], "sandbox");
    // 600 frames at 60 a second make 10 seconds of game time.
    EXPECT_NEAR(dump["time"].get<double>(), 10.0, 1e-3);
    bool found_unit = false;
    for (const auto& o : dump["objects"]) found_unit |= o["name"] == "unit";
    EXPECT_TRUE(found_unit);
}

// Returns the first object named "unit", or a null value if the dump has none; callers test for
// null before using the fields.
nlohmann::json unit_of(const nlohmann::json& dump) {
    for (const auto& o : dump["objects"])
        if (o["name"] == "unit") return o;
    return {};
}

TEST(Headless, ScriptDrivesADragAndIsDeterministic) {
    const fs::path dir = temp_dir();
    // The sling ball rests at about (-4, -2.9); pull it back-left and let go.
    write(dir / "drag.txt",
          "# fling the unit\n"
          "wait 90\n"
          "dump " + (dir / "before.json").string() + "\n"
          "world drag -4 -2.9 -5 -3.3 10\n"
          "wait 5\n"
          "dump " + (dir / "after.json").string() + "\n"
          "wait 30\n");
    for (const char* name : {"a.json", "b.json"}) {
        // Both runs use the same script and seed and differ only in the name of the final dump.
        // The script's own dumps, before.json and after.json, are written over by the second run.
        const run_result r = run("--headless --scene sandbox --seed 7 --script " + (dir / "drag.txt").string() + " --dump-state " +
                                 (dir / name).string());
        ASSERT_EQ(r.code, 0) << r.err;
    }
    const auto before = unit_of(nlohmann::json::parse(read(dir / "before.json")));
    const auto after = unit_of(nlohmann::json::parse(read(dir / "after.json")));
    ASSERT_FALSE(before.is_null());
    EXPECT_GT(after["velocity"][0].get<double>(), 3.0);  // flung to the right
    EXPECT_GT(after["position"][1].get<double>(), before["position"][1].get<double>());
    // Compared byte for byte, so a difference in any dumped value or in the order of the objects
    // fails.
    EXPECT_EQ(read(dir / "a.json"), read(dir / "b.json"));
}

TEST(Headless, BadArgumentsAndScriptsExitWithTwoAndSayWhy) {
    const fs::path dir = temp_dir();
    write(dir / "bad.txt", "wait 3\ntap 10\n");
    struct bad_case {
        std::string args;
        std::string message;
    };
    const bad_case cases[] = {
        {"--frobnicate", "unknown option"},
        {"--frames", "--frames needs"},
        {"--frames -3 --headless", "whole number"},
        {"--headless", "needs --frames"},
        {"--headless --frames 1 --scene nowhere", "unknown scene"},
        {"--headless --script " + (dir / "bad.txt").string(), "bad.txt:2: usage: down|move|up|tap X Y"},
        {"--headless --script " + (dir / "missing.txt").string(), "cannot read script"},
    };
    for (const bad_case& c : cases) {
        const run_result r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << " -> " << r.err;
    }
}

TEST(Headless, WithoutADisplayTheGameSaysSoAndExitsNonZero) {
    // With both display variables unset there is no X11 or Wayland display to open. The dummy
    // audio driver keeps a machine without sound from failing for another reason.
    const run_result r = run_env("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy", "--frames 5");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no display available"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST(Headless, BadGameDataStopsStartUpWithTheResourceRowAndKey) {
    // A copy of the shipped data with one broken wave string.
    const fs::path root = temp_dir() / "bad_assets";
    // A folder left by an earlier process with the same id would make the copy below fail on files
    // that already exist.
    fs::remove_all(root);
    fs::create_directories(root / "data");
    fs::copy(fs::path(PB_TEST_ASSET_DIR) / "data", root / "data", fs::copy_options::recursive);
    const fs::path stages = root / "data" / "common" / "stages.json";
    std::string text = read(stages);
    const size_t at = text.find("\"mob1\"");
    ASSERT_NE(at, std::string::npos);
    // Steps from the key to its colon, then to the opening quote, and one further: the first
    // character of the value.
    const size_t value = text.find('"', text.find(':', at)) + 1;
    // Only the text between the quotes changes, so the file is still valid JSON and the failure
    // has to come from reading the wave string.
    text.replace(value, text.find('"', value) - value, "soon");
    write(stages, text);
    const run_result r = run("--headless --frames 1 --assets " + root.string() + " --data-dir " + (temp_dir() / "d1").string());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("data/common/stages: row 0: key \"mob1\""), std::string::npos) << r.err;
}

TEST(Headless, ProgressIsKeptInTheDataFolder) {
    const fs::path dir = temp_dir() / "data_folder";
    fs::remove_all(dir);
    const run_result r = run("--headless --frames 1 --data-dir " + dir.string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "progress.db"));
}

TEST(Headless, HelpAndVersion) {
    EXPECT_EQ(run("--help").code, 0);
    EXPECT_EQ(run("--version").code, 0);
    // --scene lists the scenes the game registers, and says where it starts without it.
    const fs::path out = temp_dir() / "help.txt";
    // Calls the shell directly because run() throws standard output away, and the help is printed
    // there.
    ASSERT_EQ(std::system((std::string(PB_TEST_EXE) + " --help >" + out.string()).c_str()), 0);
    const std::string help = read(out);
    EXPECT_NE(help.find("instead of intro, one of:"), std::string::npos) << help;
    // The space before and the comma or line break after make it match a whole name in the list,
    // not part of another word.
    for (const char* scene : {"intro", "title", "game", "gallery", "sandbox"})
        EXPECT_TRUE(std::regex_search(help, std::regex(std::string(" ") + scene + "[,\n]"))) << scene;
}

TEST(Headless, ScreenshotIsWrittenOffscreen) {
    const fs::path png = temp_dir() / "shot.png";
    const run_result r = run("--headless --frames 30 --screenshot " + png.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string data = read(png);
    ASSERT_GT(data.size(), 8u);
    // A PNG file starts with an eight-byte signature whose second to fourth bytes are the letters
    // PNG. The size check above also keeps substr within range.
    EXPECT_EQ(data.substr(1, 3), "PNG");
}

}  // namespace
