// What a session leaves and says through the real executable: leftovers of a
// killed run are cleaned, bad options are refused before anything is created,
// a planted lock link is never followed, and a session that could save nothing
// says so once and exits non-zero.
#include <gtest/gtest.h>

#include "fixture.h"
#include "state/run_exe.h"

namespace fs = std::filesystem;

namespace {

struct session {
    fixture::temp_dir root;
    fs::path dir = root / "data";
    fs::path err = root / "stderr.txt";

    run_exe::outcome start(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--data-dir", dir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_exe::run(args, err, {.timeout_seconds = 60});
    }
};

// On the title: answer the first-run question, then leave through the quit save.
constexpr const char* k_title_session = "await scene title 600\npress onbtn\nwait 30\nquit\n";

}  // namespace

TEST(SessionEnd, AKilledRunsTemporaryFilesAreRemovedAndNothingElse) {
    session s;
    fs::create_directories(s.dir / "replays");
    const std::vector<std::string> stale = {"progress.db.new-123456", "progress.db.new-123456-wal",
                                            "replays/battle-000003.pbreplay.tmp-4242"};
    const std::vector<std::string> kept = {"progress.db.old", "notes.tmp-1", "replays/mine.tmp-7",
                                           "replays/battle-000002.pbreplay"};
    for (const auto& f : stale) fixture::write_file(s.dir / f, "left over");
    for (const auto& f : kept) fixture::write_file(s.dir / f, "the player's");
    const run_exe::outcome r = s.start({"--scene", "sandbox", "--frames", "3"});
    EXPECT_EQ(r.code, 0) << r.err;
    for (const auto& f : stale) EXPECT_FALSE(fs::exists(s.dir / f)) << f;
    for (const auto& f : kept) EXPECT_TRUE(fs::exists(s.dir / f)) << f;
}

TEST(SessionEnd, BadOptionsAreRefusedBeforeTheDataFolderIsMade) {
    struct bad_case {
        std::vector<std::string> args;
        const char* message;
    };
    const bad_case cases[] = {
        {{"--scene", "nowhere", "--frames", "3"}, "unknown scene \"nowhere\""},
        {{"--assets", "/nonexistent/assets", "--frames", "3"}, "no assets folder at /nonexistent/assets"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.message);
        session s;
        const run_exe::outcome r = s.start(c.args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(s.dir)) << "nothing created";
    }
}

TEST(SessionEnd, ADanglingLockLinkIsNotFollowed) {
    session s;
    fs::create_directories(s.dir);
    const fs::path outside = s.root / "outside.txt";
    fs::create_symlink(outside, s.dir / "pellbrook.lock");
    const run_exe::outcome r = s.start({"--scene", "sandbox", "--frames", "3"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(outside)) << "nothing made outside the data folder";
    EXPECT_NE(r.err.find("pellbrook.lock"), std::string::npos) << r.err;
}

TEST(SessionEnd, ASessionThatSavedNothingSaysSoOnceAndExits1) {
    session s;
    fixture::write_file(s.root / "file", "");
    fixture::write_file(s.root / "s.txt", k_title_session);
    // The data folder cannot be made: a file stands where its parent should be.
    s.dir = s.root / "file" / "data";
    const run_exe::outcome r = s.start({"--script", (s.root / "s.txt").string()});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("progress will not be kept"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("saves reached the disk"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not saved: saved progress is not open"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << "the folder, the first failed save, the verdict: " << r.err;

    // The same session on a good folder saves and exits 0.
    session good;
    fixture::write_file(good.root / "s.txt", k_title_session);
    const run_exe::outcome ok = good.start({"--script", (good.root / "s.txt").string()});
    EXPECT_EQ(ok.code, 0) << ok.err;
}
