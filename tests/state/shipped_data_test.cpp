// The game's own data, as the build copies it into its asset folder, loads in
// every language and fits what the game state relies on.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/base/random.h"

namespace {

// Points the shared asset root at the built asset folder for the length of a test, so that a
// dataloader fills a new globalsingleton from the shipped tables. The tests then check table sizes
// and names, monster draws by tier, and quest texts built on the loaded state. The earlier root is
// put back afterwards.
class shipped_data : public testing::Test {
protected:
    void SetUp() override {
        // Saved before the assertion, because TearDown runs even when SetUp fails and would
        // otherwise restore an empty path.
        previous = pb::asset_root();
        ASSERT_TRUE(std::filesystem::is_directory(std::filesystem::path(PB_TEST_ASSET_DIR) / "data"))
            << "no shipped data under " << PB_TEST_ASSET_DIR << "; build pb_assets first";
        pb::set_asset_root(PB_TEST_ASSET_DIR);
    }
    void TearDown() override { pb::set_asset_root(previous); }

    std::filesystem::path previous;
};

}  // namespace

TEST_F(shipped_data, LoadsInEveryLanguageWithTheFullTables) {
    for (int32_t ltype = 0; ltype < 4; ++ltype) {
        globalsingleton state;
        // The language is chosen before LoadAll runs, and a new state per language keeps one load
        // from hiding gaps in the next.
        state.ltype = static_cast<globalsingleton::LANGUAGETYPE>(ltype);
        dataloader loader(state);
        const pb::status s = loader.LoadAll();
        ASSERT_TRUE(s.ok()) << "language " << ltype << ": " << s.message();
        EXPECT_EQ(state.defaultunit.size(), 9u);
        EXPECT_EQ(state.defaultmonster.size(), 32u);
        EXPECT_EQ(state.defaultstage.size(), 200u);
        for (const unitdata& unit : state.defaultunit) {
            EXPECT_FALSE(unit.name.empty()) << "language " << ltype << " unit " << unit.index;
            EXPECT_GT(unit.maxhp, 0) << "unit " << unit.index;
        }
        for (const monsterdata& monster : state.defaultmonster)
            EXPECT_FALSE(monster.name.empty()) << "language " << ltype << " monster " << monster.index;
    }
}

TEST_F(shipped_data, EveryEndlessTierHasAMonsterOfThatTier) {
    globalsingleton state;
    ASSERT_TRUE(dataloader(state).LoadAll().ok());
    pb::rng().reseed(5);
    for (int32_t tier = 0; tier <= Constants::MOBTEAR; ++tier) {
        bool any = false;
        for (const monsterdata& monster : state.defaultmonster) any = any || monster.defaulttear == tier;
        // Stops here for a tier with no monster, before GetMobnum is asked to draw from it.
        ASSERT_TRUE(any) << "tier " << tier;
        // One lucky draw proves little, so 20 results per tier are each used as an index into
        // defaultmonster.
        for (int draw = 0; draw < 20; ++draw)
            EXPECT_EQ(state.defaultmonster[state.GetMobnum(tier)].defaulttear, tier) << "tier " << tier;
    }
}

TEST_F(shipped_data, QuestTextsLeaveNoPlaceholderBehind) {
    for (int32_t ltype = 0; ltype < 4; ++ltype) {
        globalsingleton state;
        state.ltype = static_cast<globalsingleton::LANGUAGETYPE>(ltype);
        ASSERT_TRUE(dataloader(state).LoadAll().ok());
        for (int32_t kind = 0; kind <= 12; ++kind) {
            questdata quest;
            quest.value1 = kind;
            quest.value2 = 4;
            // Kinds 0 to 6 get -1 and kinds 7 to 12 get 0, so kind 6 is stored as (6, 4, -1) and
            // kind 7 as (7, 4, 0).
            quest.value3 = kind >= 7 ? 0 : -1;
            state.myquests.push_back(quest);
        }
        state.CreateQuestMessage();
        for (const questdata& quest : state.myquests) {
            EXPECT_EQ(quest.content.find('#'), std::string::npos) << "language " << ltype << " kind " << quest.value1;
            EXPECT_EQ(quest.content.find('@'), std::string::npos) << "language " << ltype << " kind " << quest.value1;
            EXPECT_FALSE(quest.content.empty());
        }
    }
}
