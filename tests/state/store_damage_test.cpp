// The saved progress through the real executable: every kind of damaged or
// unusable store, two copies of the game on one folder, and a new store
// created by two processes at once.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <random>

#include "fixture.h"
#include "state/run_exe.h"

namespace fs = std::filesystem;

namespace {

// A data folder the game (possibly as an unprivileged user) may use.
struct data_folder {
    fixture::temp_dir root;
    fs::path dir = root / "data";
    fs::path store = dir / "progress.db";
    fs::path err = root / "stderr.txt";

    data_folder() {
        fs::create_directories(dir);
        fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    }

    // A short headless run of the game on this folder.
    run_exe::outcome start(bool unprivileged = false) {
        return run_exe::run({"--headless", "--scene", "sandbox", "--frames", "5", "--data-dir", dir.string()}, err,
                            {.unprivileged = unprivileged});
    }

    std::vector<fs::path> aside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(entry.path());
        return found;
    }
};

// A store as the game writes it, holding totalcash 77 and `filler` more keys.
void write_good_store(const fs::path& file, int filler = 0) {
    pb::key_value_store store;
    ASSERT_TRUE(store.open({.path = file, .expected = SavedKeyTypes()}).ok());
    ASSERT_TRUE(store.begin().ok());
    ASSERT_TRUE(store.set_int("totalcash", 77).ok());
    ASSERT_TRUE(store.set_bool("isbgm", true).ok());
    for (int i = 0; i < filler; ++i) ASSERT_TRUE(store.set_int("filler" + std::to_string(i), i).ok());
    ASSERT_TRUE(store.commit().ok());
}

std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(gen());
    return bytes;
}

void overwrite(const fs::path& file, size_t at, const std::string& bytes) {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(at));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void replace_text(const fs::path& file, const std::string& from, const std::string& to) {
    std::string bytes = run_exe::read(file);
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    overwrite(file, at, to);
}

// Whether the store holds the progress written by write_good_store.
bool holds_progress(const fs::path& file) {
    pb::key_value_store store;
    testing::internal::CaptureStderr();
    const bool opened = store.open({.path = file, .expected = SavedKeyTypes()}).ok();
    testing::internal::GetCapturedStderr();
    return opened && store.moved_aside().empty() && store.get_int("totalcash") == 77;
}

}  // namespace

// Each pattern is judged by the exit code, what was moved aside, what the one
// line on standard error says, whether the progress survived, and the next
// start, which must find nothing more to move aside.
TEST(StoreDamage, EveryDamagedOrUnusableStoreIsHandledAndTheNextStartIsClean) {
    enum class kept { progress, fresh_store, nothing };
    struct damage_case {
        const char* name;
        void (*damage)(data_folder& f);
        bool unprivileged;     // run as a user that permissions apply to
        size_t moved_aside;    // files moved aside by the first start
        const char* message;   // part of the first start's one line; empty for silence
        kept after;            // what the folder holds once the game has run
        bool next_is_silent;   // the second start prints nothing
    };
    const damage_case cases[] = {
        {"empty file", [](data_folder& f) { fixture::write_file(f.store, ""); }, false, 0, "", kept::fresh_store,
         true},
        {"truncated",
         [](data_folder& f) {
             write_good_store(f.store, 3000);
             fs::resize_file(f.store, fs::file_size(f.store) / 2);
         },
         false, 1, "was damaged", kept::fresh_store, true},
        {"random bytes", [](data_folder& f) { fixture::write_file(f.store, random_bytes(8192, 7)); }, false, 1,
         "was damaged", kept::fresh_store, true},
        {"zeroed header",
         [](data_folder& f) {
             write_good_store(f.store);
             overwrite(f.store, 0, std::string(100, '\0'));
         },
         false, 1, "was damaged", kept::fresh_store, true},
        {"foreign schema",
         [](data_folder& f) {
             write_good_store(f.store);
             replace_text(f.store, "kind INTEGER", "kine INTEGER");
         },
         false, 1, "was damaged", kept::fresh_store, true},
        {"wrong value kinds",
         [](data_folder& f) {
             pb::key_value_store store;
             ASSERT_TRUE(store.open({.path = f.store}).ok());
             ASSERT_TRUE(store.set_int("isbgm", 5).ok());
         },
         false, 1, "key \"isbgm\" holds a 32-bit int, expected a bool", kept::fresh_store, true},
        {"garbage log and lock index beside a good store",
         [](data_folder& f) {
             write_good_store(f.store);
             fixture::write_file(f.dir / "progress.db-wal", random_bytes(5000, 8));
             fixture::write_file(f.dir / "progress.db-shm", random_bytes(32768, 9));
         },
         false, 0, "", kept::progress, true},
        {"a folder in its place", [](data_folder& f) { fs::create_directories(f.store / "inside"); }, false, 0,
         "cannot open saved progress", kept::nothing, false},
        // A good store whose log or lock index cannot be made is read as a
        // read-only one: the player sees the progress, not a fresh game.
        {"a folder in place of its log",
         [](data_folder& f) {
             write_good_store(f.store);
             fs::create_directories(f.dir / "progress.db-wal");
         },
         false, 0, ": it is loaded, but progress will not be saved", kept::progress, false},
        {"a FIFO in place of its lock index",
         [](data_folder& f) {
             write_good_store(f.store);
             ASSERT_EQ(mkfifo((f.dir / "progress.db-shm").c_str(), 0644), 0);
         },
         false, 0, ": it is loaded, but progress will not be saved", kept::progress, false},
        {"read-only file",
         [](data_folder& f) {
             write_good_store(f.store);
             run_exe::hand_over(f.dir);
             fs::permissions(f.store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         true, 0, "is read-only (the file cannot be written): it is loaded, but progress will not be saved",
         kept::progress, false},
        {"read-only folder",
         [](data_folder& f) {
             write_good_store(f.store);
             run_exe::hand_over(f.dir);
             fs::permissions(f.dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         },
         true, 0, "is read-only (its folder cannot be written): it is loaded, but progress will not be saved",
         kept::progress, false},
    };
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.name);
        data_folder f;
        c.damage(f);
        const std::string before = fs::is_regular_file(f.store) ? run_exe::read(f.store) : "";

        const run_exe::outcome first = f.start(c.unprivileged);
        EXPECT_EQ(first.code, 0) << first.err;
        EXPECT_EQ(f.aside().size(), c.moved_aside) << first.err;
        if (*c.message) {
            EXPECT_NE(first.err.find(c.message), std::string::npos) << first.err;
            EXPECT_EQ(std::count(first.err.begin(), first.err.end(), '\n'), 1) << "one line: " << first.err;
        } else {
            EXPECT_EQ(first.err, "");
        }
        if (c.moved_aside == 1) {
            EXPECT_EQ(run_exe::read(f.aside()[0]), before) << "kept aside as it was";
        }

        const run_exe::outcome next = f.start(c.unprivileged);
        EXPECT_EQ(next.code, 0) << next.err;
        EXPECT_EQ(f.aside().size(), c.moved_aside) << "the next start moved more aside: " << next.err;
        if (c.next_is_silent) {
            EXPECT_EQ(next.err, "");
        } else {
            EXPECT_EQ(next.err, first.err) << "the same line again";
        }

        if (c.unprivileged) {
            EXPECT_EQ(run_exe::read(f.store), before) << "a read-only store stays as it was";
            EXPECT_FALSE(fs::exists(f.dir / "progress.db-wal")) << "nothing is created beside it";
        }
        fs::permissions(f.dir, fs::perms::owner_all, fs::perm_options::add);
        switch (c.after) {
            case kept::progress: EXPECT_TRUE(holds_progress(f.store)); break;
            case kept::fresh_store: {
                pb::key_value_store store;
                ASSERT_TRUE(store.open({.path = f.store, .expected = SavedKeyTypes()}).ok());
                EXPECT_TRUE(store.moved_aside().empty());
                EXPECT_TRUE(store.is_persistent());
                EXPECT_NE(store.get_int("totalcash"), 77) << "not the old store";
                break;
            }
            case kept::nothing: EXPECT_TRUE(fs::is_directory(f.store / "inside")); break;
        }
    }
}

// A store that only reads still plays: its saves last for the session and the
// file is never touched.
TEST(StoreDamage, AReadOnlyStoreIsLoadedAndItsSavesStayInMemory) {
    data_folder f;
    write_good_store(f.store);
    run_exe::hand_over(f.dir);
    fs::permissions(f.store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = run_exe::read(f.store);
    const pid_t pid = fork();
    if (pid == 0) {
        if (run_exe::nobody() != static_cast<uid_t>(-1) && (setgid(run_exe::nobody()) || setuid(run_exe::nobody())))
            _exit(10);
        pb::key_value_store store;
        if (!store.open({.path = f.store, .expected = SavedKeyTypes()}).ok()) _exit(11);
        if (!store.is_read_only() || store.is_persistent()) _exit(12);
        if (store.get_int("totalcash") != 77) _exit(13);
        if (!store.begin().ok() || !store.set_int("totalcash", 78).ok() || !store.commit().ok()) _exit(14);
        if (store.get_int("totalcash") != 78) _exit(15);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "step that failed: 10 user, 11 open, 12 mode, 13 load, 14 save, 15 read back";
    EXPECT_EQ(run_exe::read(f.store), before);
}

TEST(OneCopyPerFolder, ASecondCopyOnAHeldFolderSaysSoInOneLineAndExits1) {
    data_folder f;
    const int lock = open((f.dir / "pellbrook.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    const run_exe::outcome r = f.start();
    close(lock);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "pellbrook: the game is already running with data folder " + f.dir.string() + "\n");
    EXPECT_FALSE(fs::exists(f.store)) << "the second copy never touches the store";

    // Once the first copy is gone the folder is free again.
    EXPECT_EQ(f.start().code, 0);
    EXPECT_TRUE(fs::is_regular_file(f.store));
    EXPECT_TRUE(f.aside().empty());
}

// Started together on an empty folder, one copy plays and saves; the other
// either finds it running or, having started after it ended, plays normally.
TEST(OneCopyPerFolder, TwoCopiesStartedTogetherNeverShareOrDamageTheStore) {
    int refused = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        data_folder f;
        const std::vector<std::string> args = {"--headless", "--scene", "sandbox", "--frames", "30",
                                               "--data-dir", f.dir.string()};
        run_exe::outcome a, b;
        const pid_t other = fork();
        if (other == 0) _exit(run_exe::run(args, f.root / "b.txt").code);
        a = run_exe::run(args, f.err);
        int status = 0;
        waitpid(other, &status, 0);
        b.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        b.err = run_exe::read(f.root / "b.txt");
        for (const run_exe::outcome* r : {&a, &b}) {
            EXPECT_TRUE(r->code == 0 || r->code == 1) << r->err;
            if (r->code == 1) {
                EXPECT_EQ(r->err, "pellbrook: the game is already running with data folder " + f.dir.string() + "\n");
                ++refused;
            } else {
                EXPECT_EQ(r->err, "") << "a copy that plays reports nothing";
            }
        }
        EXPECT_FALSE(a.code == 1 && b.code == 1) << "one copy always plays";
        EXPECT_TRUE(f.aside().empty());
        pb::key_value_store store;
        ASSERT_TRUE(store.open({.path = f.store, .expected = SavedKeyTypes()}).ok());
        EXPECT_TRUE(store.moved_aside().empty());
    }
    EXPECT_GT(refused, 0) << "the copies never overlapped, so nothing was tested";
}

// Two processes creating the same new store at the same moment both get it:
// one creates the table, the other sees it, and neither takes it for damage.
TEST(OneCopyPerFolder, TwoProcessesCreatingOneNewStoreBothOpenIt) {
    for (int round = 0; round < 40; ++round) {
        fixture::temp_dir dir;
        const fs::path file = dir / "progress.db";
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int child = 0; child < 2; ++child) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(go[1]);
                char c;
                if (read(go[0], &c, 1) != 0) _exit(20);  // released together when the pipe closes
                pb::key_value_store store;
                testing::internal::CaptureStderr();
                const pb::status s = store.open({.path = file, .expected = SavedKeyTypes()});
                const std::string log = testing::internal::GetCapturedStderr();
                if (!s.ok()) _exit(21);
                if (!store.is_persistent() || !store.moved_aside().empty() || !log.empty()) _exit(22);
                if (!store.set_int("child" + std::to_string(child), child).ok()) _exit(23);
                _exit(0);
            }
            children.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round << ": 21 open failed, 22 not clean, 23 no write";
        }
        pb::key_value_store store;
        ASSERT_TRUE(store.open({.path = file}).ok());
        EXPECT_TRUE(store.has("child0") && store.has("child1")) << "round " << round;
    }
}
