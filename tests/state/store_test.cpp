// The SQLite key-value store: typed values, transactions, and damaged files
// moved aside instead of crashing or being overwritten.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "fixture.h"
#include "platform/io/data_dir.h"

namespace fs = std::filesystem;

namespace {

// Exercises the key-value store on real files in temporary folders. Values must outlive a close,
// unfinished transactions must leave nothing behind, and a file that cannot be used is either
// renamed or left where it is. The usual path is to open, write, close, then open the same path
// again, so that what is read back came from disk. The damage tests also compare raw bytes and
// folder listings from before and after an open, and capture stderr around it because the store
// logs there.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Looks for ".damaged-" inside the name, so whatever the store adds before or after it does not
// matter. The listing comes in no fixed order, so callers check the count before they use an
// entry.
std::vector<fs::path> aside_files(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(entry.path());
    return found;
}

// Passed as `.expected` by the damage test. An int stored under "flag" breaks the second rule,
// while the int written to "count" keeps the first, so the fresh store can be reopened with the
// same rules.
const pb::key_rule rules[] = {{"count", pb::value_kind::int32}, {"flag", pb::value_kind::boolean}};

}  // namespace

TEST(KeyValueStore, TypedValuesSurviveReopening) {
    fixture::temp_dir dir;
    const fs::path file = dir / "store.db";
    {
        pb::key_value_store store;
        ASSERT_TRUE(store.open({.path = file}).ok());
        EXPECT_TRUE(store.is_persistent());
        EXPECT_FALSE(store.has("a"));
        // Written as a subtraction because 2147483648 does not fit an int, so its negation would
        // have a wider type. The later write to the same key has to win after reopening.
        ASSERT_TRUE(store.set_int("a", -2147483647 - 1).ok());
        ASSERT_TRUE(store.set_bool("b", true).ok());
        // Sets the top bit and many low ones. A path through 32 bits would lose the upper half,
        // and one through a double, with its 53 bits of precision, would round the lower end.
        ASSERT_TRUE(store.set_int64("c", (int64_t{1} << 63) | 0x0123456789abcdefLL).ok());
        ASSERT_TRUE(store.set_int("a", 2147483647).ok());
    }
    // A new object, made after the first was destroyed at the end of the block, so no value can
    // come from the earlier one's memory.
    pb::key_value_store store;
    ASSERT_TRUE(store.open({.path = file}).ok());
    EXPECT_TRUE(store.has("a"));
    EXPECT_EQ(store.get_int("a"), 2147483647);
    EXPECT_TRUE(store.get_bool("b"));
    EXPECT_EQ(store.get_int64("c"), int64_t((uint64_t{1} << 63) | 0x0123456789abcdefULL));
    // Missing keys and other kinds give the fallback.
    EXPECT_EQ(store.get_int("missing", 17), 17);
    // "b" holds true, which a converting read would give as 1. Getting 17 shows that a value of
    // another kind counts as absent.
    EXPECT_EQ(store.get_int("b", 17), 17);
    EXPECT_EQ(store.get_bool("a", false), false);
}

TEST(KeyValueStore, KeysAreDataNeverSql) {
    fixture::temp_dir dir;
    pb::key_value_store store;
    ASSERT_TRUE(store.open({.path = dir / "store.db"}).ok());
    // Pasted into SQL text, the first key would end the quoted literal and drop the table. The
    // others bring a double quote and multi-byte UTF-8.
    const std::string keys[] = {"x'); DROP TABLE kv; --", "quote\"d", "", "unicode \xec\x9c\xa0\xeb\x8b\x9b"};
    int value = 0;
    // Each key gets its own number, 1 to 4, so two keys that ended up as one would show a wrong
    // value in the second loop.
    for (const std::string& key : keys) ASSERT_TRUE(store.set_int(key, ++value).ok()) << key;
    value = 0;
    for (const std::string& key : keys) EXPECT_EQ(store.get_int(key), ++value) << key;
    // "x" is the first key up to its quote, which is what a store that cut the key there would
    // hold.
    EXPECT_FALSE(store.has("x"));
}

TEST(KeyValueStore, RolledBackWritesLeaveThePreviousValues) {
    fixture::temp_dir dir;
    pb::key_value_store store;
    ASSERT_TRUE(store.open({.path = dir / "store.db"}).ok());
    ASSERT_TRUE(store.set_int("a", 1).ok());
    ASSERT_TRUE(store.begin().ok());
    // The refused call must leave the outer transaction open, since the two writes below are still
    // undone by the rollback.
    EXPECT_FALSE(store.begin().ok());  // no nesting
    ASSERT_TRUE(store.set_int("a", 2).ok());
    ASSERT_TRUE(store.set_int("b", 2).ok());
    store.rollback();
    // Rolling back restores an overwritten value, here 2 back to 1, and also removes a key that
    // was first written inside the transaction.
    EXPECT_EQ(store.get_int("a"), 1);
    EXPECT_FALSE(store.has("b"));
    ASSERT_TRUE(store.begin().ok());
    ASSERT_TRUE(store.set_int("a", 3).ok());
    ASSERT_TRUE(store.commit().ok());
    EXPECT_EQ(store.get_int("a"), 3);
    // The transaction ended with the commit above, so there is nothing left to commit.
    EXPECT_FALSE(store.commit().ok());
}

TEST(KeyValueStore, ClosingInsideATransactionDropsIt) {
    fixture::temp_dir dir;
    const fs::path file = dir / "store.db";
    {
        pb::key_value_store store;
        ASSERT_TRUE(store.open({.path = file}).ok());
        ASSERT_TRUE(store.set_int("a", 1).ok());
        ASSERT_TRUE(store.begin().ok());
        // The block ends with this write uncommitted, so the destructor closes the store in
        // mid-transaction and the next open must find 1.
        ASSERT_TRUE(store.set_int("a", 2).ok());
    }
    pb::key_value_store store;
    ASSERT_TRUE(store.open({.path = file}).ok());
    EXPECT_EQ(store.get_int("a"), 1);
}

// A file that cannot be our store is kept under a new name and a fresh one starts.
TEST(KeyValueStore, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
    struct damage_case {
        const char* name;
        // Creates the bad file itself, as the folder starts without one. It returns void because
        // the ASSERT macros inside return from the function they stand in; a failure there ends
        // the damage step but not the test.
        void (*damage)(const fs::path& file);
    };
    const damage_case cases[] = {
        {"not a database", [](const fs::path& f) { fixture::write_file(f, std::string(5000, 'x')); }},
        {"truncated database",
         [](const fs::path& f) {
             {
                 pb::key_value_store store;
                 ASSERT_TRUE(store.open({.path = f}).ok());
                 // One transaction around the 3000 writes spares each of them a commit of its own.
                 ASSERT_TRUE(store.begin().ok());
                 for (int i = 0; i < 3000; ++i) ASSERT_TRUE(store.set_int("key" + std::to_string(i), i).ok());
                 ASSERT_TRUE(store.commit().ok());
             }
             // The block above has closed the store, so nothing writes to the file after it is
             // cut.
             fs::resize_file(f, fs::file_size(f) / 2);
         }},
        {"pages overwritten",
         [](const fs::path& f) {
             {
                 pb::key_value_store store;
                 ASSERT_TRUE(store.open({.path = f}).ok());
                 ASSERT_TRUE(store.begin().ok());
                 for (int i = 0; i < 3000; ++i) ASSERT_TRUE(store.set_int("key" + std::to_string(i), i).ok());
                 ASSERT_TRUE(store.commit().ok());
             }
             // Opening for both reading and writing keeps the contents; for writing alone, the
             // stream would empty the file first.
             std::fstream out(f, std::ios::in | std::ios::out | std::ios::binary);
             // Overwrites bytes 4196 to 12387. The 100-byte SQLite header at the start stays
             // whole, so the file still passes for a database at first sight and the damage lies
             // further in.
             out.seekp(4096 + 100);
             out << std::string(8192, '\x7f');
         }},
        {"another program's database",
         [](const fs::path& f) {
             // An SQLite file without our id: write it through our store, then clear the id.
             {
                 pb::key_value_store store;
                 ASSERT_TRUE(store.open({.path = f}).ok());
             }
             std::fstream out(f, std::ios::in | std::ios::out | std::ios::binary);
             out.seekp(68);  // application id in the database header
             // The length is given because the text form would stop at the first zero byte and
             // write nothing.
             out.write("\0\0\0\0", 4);
         }},
        {"expected key of the wrong kind",
         [](const fs::path& f) {
             pb::key_value_store store;
             ASSERT_TRUE(store.open({.path = f}).ok());
             // A sound database with our id. It is opened without rules here, so the wrong kind is
             // only noticed by the open below, which passes them.
             ASSERT_TRUE(store.set_int("flag", 1).ok());
         }},
    };
    for (const damage_case& c : cases) {
        fixture::temp_dir dir;
        const fs::path file = dir / "progress.db";
        c.damage(file);
        // Taken after the damage and before the open, so any change made while the store examines
        // or moves the file shows up in the comparison below.
        const std::string before = read_file(file);

        pb::key_value_store store;
        // Captures the open alone, so the newline count below stands for the log lines of that one
        // call.
        testing::internal::CaptureStderr();
        const pb::status s = store.open({.path = file, .expected = rules});
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(s.ok()) << c.name << ": " << s.message();
        EXPECT_TRUE(store.is_persistent()) << c.name;
        // Two of the cases stored "key1" and one stored "flag"; nothing of the old contents may
        // reach the fresh store.
        EXPECT_FALSE(store.has("key1")) << c.name;
        EXPECT_FALSE(store.has("flag")) << c.name;

        const auto aside = aside_files(dir.path());
        ASSERT_EQ(aside.size(), 1u) << c.name;
        EXPECT_EQ(aside[0], store.moved_aside()) << c.name;
        EXPECT_EQ(read_file(aside[0]), before) << c.name << ": the damaged copy is kept as it was";
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name << ": " << log;
        EXPECT_NE(log.find("warn"), std::string::npos) << c.name;
        EXPECT_NE(log.find(aside[0].filename().string()), std::string::npos) << c.name;

        // The fresh store works and persists.
        ASSERT_TRUE(store.set_int("count", 5).ok());
        store.close();
        ASSERT_TRUE(store.open({.path = file, .expected = rules}).ok());
        EXPECT_EQ(store.get_int("count"), 5) << c.name;
        // The same object reported a moved file earlier, so a later open of a sound file has to
        // clear that.
        EXPECT_TRUE(store.moved_aside().empty()) << c.name;
    }
}

TEST(KeyValueStore, ASecondDamageKeepsBothCopies) {
    fixture::temp_dir dir;
    const fs::path file = dir / "progress.db";
    pb::key_value_store store;
    // The two rounds follow each other at once. If the new name could repeat, the second copy
    // would replace the first and only one file would be counted.
    for (int round = 0; round < 2; ++round) {
        fixture::write_file(file, "garbage " + std::to_string(round));
        testing::internal::CaptureStderr();
        ASSERT_TRUE(store.open({.path = file}).ok());
        testing::internal::GetCapturedStderr();
        store.close();
    }
    EXPECT_EQ(aside_files(dir.path()).size(), 2u);
}

TEST(KeyValueStore, AFileThatCannotBeOpenedIsLeftAloneAndTheGamePlaysInMemory) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions; covered by the folder case below";
    fixture::temp_dir dir;
    const fs::path file = dir / "progress.db";
    fixture::write_file(file, "");
    // Mode 0 refuses even the owner, so the open fails on access and says nothing about the
    // contents. Such a file must not be taken for a damaged one and renamed.
    chmod(file.c_str(), 0);
    pb::key_value_store store;
    testing::internal::CaptureStderr();
    const pb::status s = store.open({.path = file});
    testing::internal::GetCapturedStderr();
    chmod(file.c_str(), 0600);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(aside_files(dir.path()).empty());
}

TEST(KeyValueStore, APathThatIsAFolderFailsAndTheStoreStillWorksInMemory) {
    fixture::temp_dir dir;
    const fs::path file = dir / "progress.db";
    fs::create_directories(file);
    pb::key_value_store store;
    testing::internal::CaptureStderr();
    const pb::status s = store.open({.path = file});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find(file.string()), std::string::npos) << s.message();
    EXPECT_NE(log.find("error"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(aside_files(dir.path()).empty());
    // A failed open still leaves an open store, only not a persistent one, so callers can go on
    // writing and reading.
    EXPECT_TRUE(store.is_open());
    EXPECT_FALSE(store.is_persistent());
    ASSERT_TRUE(store.set_int("a", 4).ok());
    EXPECT_EQ(store.get_int("a"), 4);
}

TEST(DataDir, FollowsXdgDataHomeThenHome) {
    fixture::temp_dir dir;
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const char* old_home = std::getenv("HOME");
    // Copied at once, since setenv may invalidate what getenv returned. The old pointers are used
    // afterwards only to tell whether the variable was set.
    const std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";

    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    auto xdg = pb::default_data_dir();
    ASSERT_TRUE(xdg.ok()) << xdg.message();
    EXPECT_EQ(*xdg, dir / "xdg" / "pellbrook");
    EXPECT_TRUE(fs::is_directory(*xdg));

    // The XDG rules accept absolute paths only, so a relative one is passed over and HOME decides.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    auto home = pb::default_data_dir();
    ASSERT_TRUE(home.ok()) << home.message();
    EXPECT_EQ(*home, dir / "home" / ".local" / "share" / "pellbrook");
    EXPECT_TRUE(fs::is_directory(*home));

    fixture::write_file(dir / "file", "x");
    EXPECT_FALSE(pb::prepare_data_dir(dir / "file").ok());

    // A variable that was not set before is removed again, because setting it to empty text would
    // not be the same state.
    if (old_xdg) setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    if (old_home) setenv("HOME", saved_home.c_str(), 1);
    else unsetenv("HOME");
}
