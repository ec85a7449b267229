// Saving and restoring the player's progress through the process-wide store.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/base/random.h"

namespace {

// Members are built in the order they are declared, so the data root and the store file are in
// place before the constructor body loads the tables into the state. Keep that order when adding
// members.
struct progress {
    fixture::data_root root;
    fixture::store_file file;
    globalsingleton state;

    progress() { fixture::load_fixture(state); }

    // What the intro does after loading the tables.
    void intro_pass() {
        // The key nowstage stands for "state already saved": if it is present the save is skipped,
        // so a later pass cannot overwrite stored values with those in memory. A failed ASSERT
        // here leaves this helper without calling LoadData, but the calling test carries on.
        if (!file.store().has("nowstage")) {
            ASSERT_TRUE(state.StateSaveData().ok());
        }
        state.LoadData();
    }
};

}  // namespace

TEST(SavedProgress, FirstStartWritesEveryKeyAndCreatesThreeQuests) {
    progress p;
    // Quest drawing uses the shared generator, so a fixed seed makes the three quests the same on
    // each run.
    pb::rng().reseed(11);
    p.intro_pass();

    EXPECT_TRUE(p.state.isfirstexcute);
    ASSERT_EQ(p.state.myquests.size(), 3u);
    for (const pb::key_rule& rule : SavedKeyTypes()) {
        // The key ltype is in the list of saved keys, but the test passes whether or not a first
        // start writes it.
        if (rule.key == "ltype") continue;
        // The window's placement is written by windowed runs only, as the window moves.
        if (rule.key.starts_with("window")) continue;
        EXPECT_TRUE(p.file.store().has(rule.key)) << rule.key;
    }
    // The groups add up to 70 keys, so adding or dropping a saved key also means changing this
    // sum.
    EXPECT_EQ(SavedKeyTypes().size(), 11u + 6u + 4u + 27u + 15u + 6u + 1u);

    // The first writes hold the starting values.
    auto& store = p.file.store();
    // The fallback is chosen to differ from the expected value: a missing key would give -1 here,
    // not 0. The fallback of true for ishighquality and the closed units does the same for false.
    EXPECT_EQ(store.get_int("totalcash", -1), 0);
    EXPECT_EQ(store.get_int("totalenergy"), 30);
    EXPECT_EQ(store.get_int64("energynowtime", -1), 0);
    EXPECT_TRUE(store.get_bool("isbgm"));
    EXPECT_TRUE(store.get_bool("issfx"));
    EXPECT_FALSE(store.get_bool("ishighquality", true));
    EXPECT_TRUE(store.get_bool("unitopen0"));
    for (int i = 1; i < 9; ++i) EXPECT_FALSE(store.get_bool("unitopen" + std::to_string(i), true)) << i;
    for (int q = 0; q < 3; ++q) {
        const std::string n = std::to_string(q);
        // The quest's index is appended to the field's key, so value1 of quest 2 is stored under
        // "questvalue12".
        EXPECT_EQ(store.get_int("questvalue1" + n), p.state.myquests[q].value1);
        EXPECT_EQ(store.get_int("questvalue2" + n), p.state.myquests[q].value2);
        EXPECT_EQ(store.get_int("questvalue3" + n), p.state.myquests[q].value3);
        EXPECT_EQ(store.get_int("questnowvalue" + n, -1), 0);
        EXPECT_EQ(store.get_int("questresult" + n), p.state.myquests[q].result);
    }
    EXPECT_TRUE(p.state.defaultunit[0].isopen);
    EXPECT_EQ(p.state.totalenergy, 30);
}

TEST(SavedProgress, ASecondStartIsNotAFirstStartAndRestoresEverything) {
    progress p;
    p.intro_pass();
    p.state.totalcash = 77;
    p.state.bestscore = 1234;
    p.state.issfx = false;
    p.state.ishighquality = true;
    p.state.defaultunit[3].isopen = true;
    p.state.defaultunit[3].level = 2;
    p.state.defaultunit[3].nowexp = 1;
    p.state.nowstage = 42;
    p.state.totalenergy = 4;
    // The top bit makes this number negative and it needs the full 64 bits, so narrowing it or
    // losing the sign on the way through the store would show in the comparison below.
    p.state.energynowtime = (int64_t{1} << 63) | 638700000000000000LL;
    // Both saves are needed. StateSaveData alone does not write the cash, as the test that stores
    // 12 beforehand shows, so the 77 depends on SaveData.
    ASSERT_TRUE(p.state.SaveData().ok());
    ASSERT_TRUE(p.state.StateSaveData().ok());
    const auto quests = p.state.myquests;
    p.file.reopen();

    // A separate state object does the loading, so what it holds cannot be left over from the one
    // that saved.
    globalsingleton next;
    fixture::load_fixture(next);
    next.LoadData();
    EXPECT_FALSE(next.isfirstexcute);
    EXPECT_EQ(next.totalcash, 77);
    EXPECT_EQ(next.bestscore, 1234);
    EXPECT_FALSE(next.issfx);
    EXPECT_TRUE(next.ishighquality);
    EXPECT_EQ(next.nowstage, 42);
    EXPECT_EQ(next.totalenergy, 4);
    EXPECT_EQ(next.energynowtime, p.state.energynowtime);
    // Unit 3 at level 2 with stats recomputed from the table (hp 103, atk 13).
    const unitdata& unit = next.defaultunit[3];
    EXPECT_TRUE(unit.isopen);
    EXPECT_EQ(unit.level, 2);
    // The expected stats match x * 1.2 + 3 per level with the fraction carried along: 103 gives
    // 126.6, then 154.92, cut to 154. Attack goes 13, 18.6, 25.32, cut to 25. Cutting after each
    // level would give 24 instead.
    EXPECT_EQ(unit.maxhp, 154);
    EXPECT_EQ(unit.nowatk, 25);
    // The bar's length is level + 1, so level 2 needs 3, and the saved experience of 1 fills a
    // third of it.
    EXPECT_EQ(unit.maxexp, 3);
    EXPECT_FLOAT_EQ(unit.expvalue, 1.0f / 3.0f);
    ASSERT_EQ(next.myquests.size(), 3u);
    for (int q = 0; q < 3; ++q) {
        EXPECT_EQ(next.myquests[q].value1, quests[q].value1);
        EXPECT_EQ(next.myquests[q].value2, quests[q].value2);
        EXPECT_EQ(next.myquests[q].value3, quests[q].value3);
        EXPECT_EQ(next.myquests[q].result, quests[q].result);
    }
}

TEST(SavedProgress, StoreWithCashButNoStatisticsGetsThemWrittenFromMemory) {
    progress p;
    auto& store = p.file.store();
    // Having totalcash in the store is what makes LoadData treat this as a later start.
    // StateSaveData runs in the first-start test too, where isfirstexcute ends up true.
    ASSERT_TRUE(store.set_int("totalcash", 12).ok());
    ASSERT_TRUE(p.state.StateSaveData().ok());
    p.state.LoadData();
    EXPECT_FALSE(p.state.isfirstexcute);
    EXPECT_EQ(p.state.totalcash, 12);
    for (const char* key : {"totalscore", "bestturncount", "totalmonsterkill", "totalcombook", "totalquestok"}) {
        EXPECT_TRUE(store.has(key)) << key;
        EXPECT_EQ(store.get_int(key, -1), 0) << key;
    }
    EXPECT_EQ(p.state.totalscore, 0);
    // Quests the store lacks are drawn fresh rather than loaded as zeros.
    ASSERT_EQ(p.state.myquests.size(), 3u);
    // A quest read from missing keys would have a target of 0, so a target above 0 shows that it
    // was drawn.
    for (const questdata& quest : p.state.myquests) EXPECT_GT(quest.value2, 0);
}

TEST(SavedProgress, AStoredQuestPastItsTargetLoadsClearedAtItsTarget) {
    progress p;
    p.intro_pass();
    auto& store = p.file.store();
    // These keys belong to quest 1: the last digit is the index and the digit before it the field.
    // Progress 7 against target 5 must load as 5 and cleared, while the reward of 6 comes back as
    // stored.
    ASSERT_TRUE(store.set_int("questvalue11", 0).ok());
    ASSERT_TRUE(store.set_int("questvalue21", 5).ok());
    ASSERT_TRUE(store.set_int("questvalue31", -1).ok());
    ASSERT_TRUE(store.set_int("questnowvalue1", 7).ok());
    ASSERT_TRUE(store.set_int("questresult1", 6).ok());

    globalsingleton next;
    fixture::load_fixture(next);
    next.LoadData();
    ASSERT_EQ(next.myquests.size(), 3u);
    EXPECT_TRUE(next.myquests[1].iscelar);
    EXPECT_EQ(next.myquests[1].nowvalue, 5);
    EXPECT_EQ(next.myquests[1].result, 6);
    EXPECT_EQ(next.myquests[0].iscelar, next.myquests[0].nowvalue >= next.myquests[0].value2);
}

TEST(SavedProgress, ASecondIntroPassKeepsTheQuestsInMemoryAndReloadsTheRest) {
    progress p;
    p.intro_pass();
    // The store still holds 0 for this quest, so reading the quests again would lose this step.
    p.state.myquests[0].nowvalue = 1;  // progress not saved yet
    const auto quests = p.state.myquests;
    p.state.totalcash = 999;  // unsaved currency is replaced by the stored value
    ASSERT_TRUE(p.file.store().set_int("totalcash", 50).ok());

    dataloader loader(p.state);
    ASSERT_TRUE(loader.LoadAll().ok());
    // The store has nowstage by now, so this pass goes straight to LoadData. With three quests in
    // memory it leaves them alone, yet it replaces the cash of 999 with the stored 50.
    p.intro_pass();
    ASSERT_EQ(p.state.myquests.size(), 3u);
    for (int q = 0; q < 3; ++q) {
        EXPECT_EQ(p.state.myquests[q].value1, quests[q].value1);
        EXPECT_EQ(p.state.myquests[q].nowvalue, quests[q].nowvalue);
    }
    EXPECT_EQ(p.state.totalcash, 50);
    EXPECT_TRUE(p.state.defaultunit[0].isopen);
}

TEST(SavedProgress, ADamagedStoreFileIsMovedAsideAndTheGameStartsFresh) {
    fixture::data_root root;
    fixture::temp_dir dir;
    const auto file = dir / "progress.db";
    fixture::write_file(file, "this is not a database, but it may be someone's progress");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(OpenSaveStore(file).ok());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(pb::progress_store().moved_aside().empty());
    // The damaged file must still exist under its new path, so its content is kept and not
    // deleted.
    EXPECT_TRUE(std::filesystem::exists(pb::progress_store().moved_aside()));
    EXPECT_NE(log.find("warn"), std::string::npos);

    globalsingleton state;
    fixture::load_fixture(state);
    if (!pb::progress_store().has("nowstage")) {
        ASSERT_TRUE(state.StateSaveData().ok());
    }
    state.LoadData();
    EXPECT_TRUE(state.isfirstexcute);
    EXPECT_EQ(state.myquests.size(), 3u);
    EXPECT_TRUE(pb::progress_store().has("totalcash"));
    // The store is shared by the whole process, so it is closed before the temporary directory
    // goes out of scope.
    pb::progress_store().close();
}

TEST(SavedProgress, AStoreHoldingAGameKeyOfTheWrongKindIsMovedAside) {
    fixture::temp_dir dir;
    const auto file = dir / "progress.db";
    {
        // The inner scope ends this store object's life before OpenSaveStore opens the same file.
        pb::key_value_store store;
        ASSERT_TRUE(store.open({.path = file}).ok());
        ASSERT_TRUE(store.set_int("totalcash", 40).ok());
        ASSERT_TRUE(store.set_int("energynowtime", 5).ok());  // must be a 64-bit int
    }
    testing::internal::CaptureStderr();
    ASSERT_TRUE(OpenSaveStore(file).ok());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("energynowtime"), std::string::npos) << log;
    // The cash was stored with the right kind, but it is gone too: one key of the wrong kind sets
    // the whole file aside, not just that key.
    EXPECT_FALSE(pb::progress_store().has("totalcash"));
    EXPECT_FALSE(pb::progress_store().moved_aside().empty());
    pb::progress_store().close();
}

TEST(SavedProgress, SavesWithoutAWorkingStoreReportFailure) {
    globalsingleton state;
    fixture::data_root root;
    fixture::load_fixture(state);
    state.CreateQuest(false, 0);
    state.CreateQuest(false, 0);
    state.CreateQuest(false, 0);
    // Closing the shared store leaves both saves with nowhere to write. They must return an error,
    // not report success.
    pb::progress_store().close();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(state.SaveData().ok());
    EXPECT_FALSE(state.StateSaveData().ok());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("not saved"), std::string::npos);
}
