// Progress changed in a session and not yet saved survives the game quitting
// (`quit`, SIGTERM) and going to the background (`pause`, then a kill); a run
// that never restored progress leaves the store untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/io/key_value_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "pb-save-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    return pattern;
}

// Starts the game headless on data folder dir/data with the script; returns its pid.
pid_t start(const fs::path& dir, const std::string& script, const std::vector<std::string>& extra) {
    const fs::path file = dir / "s.txt";
    std::ofstream(file) << script;
    std::vector<std::string> args = {PB_TEST_EXE, "--headless", "--seed", "7", "--script", file.string(),
                                     "--data-dir", (dir / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// Exit code, or -signal when killed; a run still going after a minute is
// killed and fails the test.
int finish(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 600; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the run did not end";
    return -SIGKILL;
}

int run(const fs::path& dir, const std::string& script, const std::vector<std::string>& extra = {}) {
    return finish(start(dir, script, extra));
}

// Waits (up to a minute) for the run to write file, which the script dumps once it is ready.
bool wait_for(const fs::path& file) {
    for (int i = 0; i < 600; ++i) {
        if (fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool stored_bgm(const fs::path& dir) {
    pb::key_value_store store;
    EXPECT_TRUE(store.open({.path = dir / "data" / std::string(pb::progress_store_file)}));
    return store.get_bool("isbgm", true);
}

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// On the title: answer the first-run question, open the options and switch the
// music off. Only closing the options would save that.
const std::string k_music_off =
    "await scene title 600\npress onbtn\nwait 30\npress settingbtn\nawait popup optionpopupmgr 120\n"
    "press Toggle2\nwait 5\n";

TEST(QuitSave, AnOptionNotYetSavedIsKeptByEveryWayOfLeaving) {
    struct ending {
        const char* name;
        const char* script;  // after the option change
        int signal;          // sent once the run has dumped "ready"; 0 for none
        int code;            // the run's end: exit code, or -signal
    };
    for (const ending& e : {ending{"quit", "quit\n", 0, 0},
                            ending{"SIGTERM", "dump ready\n", SIGTERM, 0},
                            ending{"SIGINT", "dump ready\n", SIGINT, 0},
                            // A closed terminal and SIGQUIT ask as politely as SIGTERM.
                            ending{"SIGHUP", "dump ready\n", SIGHUP, 0},
                            ending{"SIGQUIT", "dump ready\n", SIGQUIT, 0},
                            // A process killed in the background keeps what the pause saved.
                            ending{"pause then kill", "pause\nwait 2\ndump ready\n", SIGKILL, -SIGKILL}}) {
        SCOPED_TRACE(e.name);
        const fs::path dir = temp_dir();
        const std::string ready = (dir / "ready").string();
        std::string script = k_music_off + e.script;
        if (const auto at = script.find("dump ready"); at != std::string::npos) script.replace(at + 5, 5, ready);
        const pid_t pid = start(dir, script, e.signal ? std::vector<std::string>{"--frames", "1000000000"}
                                                      : std::vector<std::string>{});
        if (e.signal) {
            ASSERT_TRUE(wait_for(ready));
            kill(pid, e.signal);
        }
        ASSERT_EQ(finish(pid), e.code);
        EXPECT_FALSE(stored_bgm(dir));

        // The next session restores it, and its own quit keeps it.
        ASSERT_EQ(run(dir, "await scene title 600\nquit\n"), 0);
        EXPECT_FALSE(stored_bgm(dir));
    }
}

TEST(QuitSave, ADirectBattleKeepsThePlayersStageAndUnitNotTheRuns) {
    const fs::path dir = temp_dir();
    // The player has reached stage 3 with unit 2 and owns 40 cubes.
    ASSERT_EQ(run(dir, "wait 2\nquit\n", {"--scene", "game", "--mode", "campaign"}), 0);
    {
        pb::key_value_store store;
        ASSERT_TRUE(store.open({.path = dir / "data" / std::string(pb::progress_store_file)}));
        ASSERT_TRUE(store.set_int("nowstage", 2));
        ASSERT_TRUE(store.set_int("nowunit", 1));
        ASSERT_TRUE(store.set_int("totalcash", 40));
    }
    // This run picks stage 9 and unit 1 on the command line; it goes to the
    // background (and plays on with its own stage), then quits.
    const fs::path d = dir / "d.json";
    ASSERT_EQ(run(dir, "await player_turn 600\npause\nwait 2\nresume\nwait 2\ndump " + d.string() + "\nquit\n",
                  {"--scene", "game", "--mode", "campaign", "--stage", "9", "--unit", "1"}),
              0);
    std::ifstream in(d);
    const auto dump = nlohmann::json::parse(in);
    EXPECT_EQ(dump["progress"]["stage"], 9);
    EXPECT_EQ(dump["progress"]["unit"], 1);
    pb::key_value_store store;
    ASSERT_TRUE(store.open({.path = dir / "data" / std::string(pb::progress_store_file)}));
    EXPECT_EQ(store.get_int("nowstage", -1), 2);
    EXPECT_EQ(store.get_int("nowunit", -1), 1);
    EXPECT_EQ(store.get_int("totalcash", -1), 40);
}

TEST(QuitSave, RunsThatNeverRestoreProgressLeaveTheStoreByteForByte) {
    const fs::path dir = temp_dir();
    ASSERT_EQ(run(dir, k_music_off + "quit\n"), 0);
    const fs::path file = dir / "data" / std::string(pb::progress_store_file);
    const std::string before = bytes(file);
    ASSERT_FALSE(before.empty());
    for (const char* scene : {"sandbox", "gallery"}) {
        SCOPED_TRACE(scene);
        EXPECT_EQ(run(dir, "wait 5\npause\nwait 2\nresume\nwait 2\nquit\n", {"--scene", scene}), 0);
        EXPECT_EQ(bytes(file), before);
        EXPECT_FALSE(stored_bgm(dir));
    }
}

}  // namespace
