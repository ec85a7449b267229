// A save interrupted by killing the process leaves the previous complete save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "fixture.h"
#include "platform/base/random.h"

namespace {

// Starts the worker on file and waits for its "ready"; returns its pid.
pid_t start_worker(const std::filesystem::path& file) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(PB_STATE_SAVE_WORKER, PB_STATE_SAVE_WORKER, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char line[6] = {};
    const ssize_t got = read(out[0], line, 5);
    close(out[0]);
    if (got != 5 || std::string(line) != "ready") {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// The counter every key of one save holds, -1 when the save was never made, or
// -2 when its keys disagree (a torn save).
int32_t save_counter(pb::key_value_store& store, bool progress) {
    std::vector<int64_t> values;
    if (progress) {
        for (const char* key : {"totalmonsterkill", "totalcombook", "totalquestok", "bestturncount", "totalscore",
                                "totalcash", "nowunit", "bestscore"})
            values.push_back(store.has(key) ? store.get_int(key) : -1);
        for (int i = 0; i < 9; ++i) {
            values.push_back(store.has("unitlv" + std::to_string(i)) ? store.get_int("unitlv" + std::to_string(i)) : -1);
            values.push_back(store.has("unitexp" + std::to_string(i)) ? store.get_int("unitexp" + std::to_string(i)) : -1);
        }
        for (int q = 0; q < 3; ++q)
            for (const char* prefix : {"questvalue1", "questvalue2", "questvalue3", "questnowvalue", "questresult"}) {
                const std::string key = prefix + std::to_string(q);
                values.push_back(store.has(key) ? store.get_int(key) : -1);
            }
    } else {
        for (const char* key : {"nowstage", "wstate", "totalenergy", "energyaddtime"})
            values.push_back(store.has(key) ? store.get_int(key) : -1);
        if (store.has("energynowtime")) {
            const int64_t t = store.get_int64("energynowtime");
            values.push_back((t >> 32) == (t & 0xffffffff) ? (t & 0xffffffff) : -3);
        } else {
            values.push_back(-1);
        }
    }
    for (int64_t v : values)
        if (v != values[0]) return -2;
    const auto n = static_cast<int32_t>(values[0]);
    // The flags of that save follow the same counter.
    if (n > 0) {
        const bool odd = n % 2 == 1;
        if (progress && (store.get_bool("isbgm") != odd || store.get_bool("unitopen8") != odd)) return -2;
        if (!progress && store.get_bool("isreview") != odd) return -2;
    }
    return n;
}

}  // namespace

TEST(SaveInterrupted, KillingTheProcessMidSaveAlwaysReopensToACompleteSave) {
    fixture::temp_dir dir;
    const auto file = dir / "progress.db";
    pb::rng().reseed(2024);
    // -1: no save made yet. The first worker may be killed before its first
    // commit, or between its first progress save and its first campaign save.
    int32_t last = -1, last_state = -1;
    int kills = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t pid = start_worker(file);
        ASSERT_GT(pid, 0) << "worker did not start: " << PB_STATE_SAVE_WORKER;
        // The first worker is killed at once, most likely before its first commit.
        if (round > 0) std::this_thread::sleep_for(std::chrono::microseconds(pb::rng().range(0, 30000)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A worker that died for another reason would not test anything.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        ++kills;

        pb::key_value_store store;
        testing::internal::CaptureStderr();
        const pb::status s = store.open({.path = file, .expected = SavedKeyTypes()});
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(s.ok()) << s.message();
        ASSERT_TRUE(store.moved_aside().empty()) << "round " << round << ": " << log;
        const int32_t saved = save_counter(store, true);
        const int32_t state = save_counter(store, false);
        ASSERT_NE(saved, -2) << "round " << round << ": torn progress save";
        ASSERT_NE(state, -2) << "round " << round << ": torn campaign save";
        ASSERT_GE(saved, last) << "round " << round << ": a committed save went missing";
        ASSERT_GE(state, last_state) << "round " << round << ": a committed save went missing";
        // The two saves are separate transactions and the kill may fall between
        // them; a worker killed before its first campaign save leaves the old one.
        ASSERT_TRUE(state == saved || state == saved - 1 || state == last_state)
            << "round " << round << ": progress " << saved << ", campaign " << state;
        last = saved;
        last_state = state;
    }
    EXPECT_EQ(kills, 40);
    EXPECT_GT(last, 40) << "the worker should have completed many saves";
}
