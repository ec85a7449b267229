// Quest drawing, progress reports, texts and the random pickers.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fixture.h"
#include "platform/base/random.h"

namespace {

// A game state with the fixture tables (tiers: two monster kinds per tier 0..15).
struct quest_state {
    // The data root is declared before the state so that it exists when the constructor loads the
    // tables.
    fixture::data_root root;
    globalsingleton state;
    quest_state() { fixture::load_fixture(state); }

    // Adds a quest with chosen values, bypassing the random draw. The returned reference points
    // into the vector, so the next add may invalidate it; use it at once.
    questdata& add(int32_t kind, int32_t target, int32_t subject) {
        questdata quest;
        quest.value1 = kind;
        quest.value2 = target;
        quest.value3 = subject;
        state.myquests.push_back(quest);
        return state.myquests.back();
    }
};

}  // namespace

TEST(QuestDraw, RollBoundariesPickTheirKinds) {
    // The pairs sit on the edges of the ranges, where an off-by-one would show. Kind 7, for
    // example, covers rolls 49 to 78, and 156 is the highest roll tested.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {14, 0},  {15, 1},   {20, 1},   {21, 2},  {43, 5},
                                                 {44, 6},  {48, 6},  {49, 7},   {78, 7},   {79, 8},  {90, 8},
                                                 {91, 9},  {114, 10}, {115, 11}, {126, 11}, {127, 12}, {156, 12}};
    for (auto [roll, kind] : cases) EXPECT_EQ(globalsingleton::QuestKindOfRoll(roll), kind) << "r = " << roll;
}

TEST(QuestDraw, RewardsFollowTheTableWithFloatTruncation) {
    struct reward_case {
        int32_t kind, target, reward;
    };
    // Neighbouring targets pin down where truncation makes the reward step: for kind 1, target 12
    // still pays 0 and 13 pays 1; for kind 8, 12 pays 4 and 13 pays 6. A reward of 0 is a valid
    // result.
    const reward_case cases[] = {
        {0, 3, 2},  {0, 10, 16}, {1, 10, 0},  {1, 12, 0},  {1, 13, 1},  {1, 30, 8},  {2, 2, 1},
        {3, 1, 1},  {4, 5, 7},   {5, 1, 5},   {6, 1, 5},   {7, 3, 4},   {8, 10, 4},  {8, 12, 4},
        {8, 13, 6}, {8, 30, 20}, {9, 8, 26},  {10, 3, 14}, {11, 2, 2},  {12, 3, 6},  {12, 5, 18},
    };
    for (const reward_case& c : cases)
        EXPECT_EQ(globalsingleton::QuestReward(c.kind, c.target), c.reward) << "kind " << c.kind << " target "
                                                                           << c.target;
}

TEST(QuestDraw, DrawnQuestsStayInTheirKindsRangesAndPayTheirRewards) {
    quest_state q;
    pb::rng().reseed(42);
    std::map<int32_t, std::set<int32_t>> targets;
    // So many draws are needed because the checks below expect the rarer kinds and both ends of
    // their ranges to turn up. The fixed seed keeps the result repeatable.
    for (int i = 0; i < 3000; ++i) q.state.CreateQuest(false, 0);
    for (const questdata& quest : q.state.myquests) {
        int32_t lowest = 0, highest = 0;
        globalsingleton::QuestTargetRange(quest.value1, lowest, highest);
        ASSERT_GE(quest.value2, lowest);
        ASSERT_LE(quest.value2, highest);
        EXPECT_EQ(quest.result, globalsingleton::QuestReward(quest.value1, quest.value2));
        EXPECT_EQ(quest.nowvalue, 0);
        EXPECT_FALSE(quest.iscelar);
        // Drawing leaves the text empty; CreateQuestMessage fills it in later.
        EXPECT_TRUE(quest.content.empty());
        targets[quest.value1].insert(quest.value2);
    }
    // Every kind is drawn, and each inclusive range is reached at both ends.
    ASSERT_EQ(targets.size(), 13u);
    // The size check has to come first. For a kind that was not drawn, operator[] would add an
    // empty set, and dereferencing its begin() is undefined.
    EXPECT_EQ(*targets[1].begin(), 10);
    EXPECT_EQ(*targets[1].rbegin(), 30);
    EXPECT_EQ(*targets[12].begin(), 3);
    EXPECT_EQ(*targets[12].rbegin(), 5);
    EXPECT_EQ(targets[5], std::set<int32_t>{1});
}

TEST(QuestDraw, WithOnlyUnitZeroOwnedAndNothingKilledSubjectsAreUnitAndKindZero) {
    quest_state q;
    pb::rng().reseed(7);
    for (int i = 0; i < 500; ++i) q.state.CreateQuest(false, 0);
    for (const questdata& quest : q.state.myquests) {
        // Kinds 0 to 6 have no subject, marked by -1. Higher kinds name a unit or a monster, and
        // with a single candidate the pick must be 0.
        EXPECT_EQ(quest.value3, quest.value1 <= 6 ? -1 : 0) << "kind " << quest.value1;
    }
}

TEST(QuestDraw, SubjectsComeFromOwnedUnitsAndKilledKinds) {
    quest_state q;
    q.state.defaultunit[4].isopen = true;
    q.state.defaultmonster[9].isdead = true;
    pb::rng().reseed(9);
    std::set<int32_t> units, kinds;
    for (int i = 0; i < 500; ++i) q.state.CreateQuest(false, 0);
    for (const questdata& quest : q.state.myquests) {
        // The kind decides what value3 indexes: units for kinds 7 to 11, monsters for kind 12.
        if (quest.value1 >= 7 && quest.value1 <= 11) units.insert(quest.value3);
        if (quest.value1 == 12) kinds.insert(quest.value3);
    }
    EXPECT_EQ(units, (std::set<int32_t>{0, 4}));
    EXPECT_EQ(kinds, (std::set<int32_t>{0, 9}));
    EXPECT_EQ(q.state.GetMyUnitNum(), 2);
    // The test marks monster 9 alone, yet the count is 2, because kind 0 is a candidate as well.
    EXPECT_EQ(q.state.GetDeadMonsterNum(), 2);
}

TEST(QuestDraw, InsertPutsTheNewQuestIntoTheGivenSlot) {
    quest_state q;
    // The rewards 100 and 101 serve as tags to tell the quests apart. After the erase the list is
    // [101], and inserting at slot 0 must give [new, 101], where appending would give [101, new].
    q.add(0, 3, -1).result = 100;
    q.add(0, 3, -1).result = 101;
    q.state.myquests.erase(q.state.myquests.begin());
    q.state.CreateQuest(true, 0);
    ASSERT_EQ(q.state.myquests.size(), 2u);
    EXPECT_EQ(q.state.myquests[1].result, 101);
    EXPECT_NE(q.state.myquests[0].result, 101);
}

TEST(QuestReports, AKillAdvancesExactlyTheMatchingQuests) {
    quest_state q;
    // A kill by unit 2 of a monster of kind 5 reports (0,-1), (7,2), (12,5).
    q.add(0, 5, -1);
    q.add(7, 5, 2);
    q.add(12, 5, 5);
    q.add(7, 5, 3);
    q.add(12, 5, 4);
    q.add(1, 5, -1);
    // Kind and subject must both match. The quests for unit 3 and monster 4 share a kind with a
    // report but not its subject, and kind 1 is not reported, so these three stay at 0.
    for (auto [kind, subject] : {std::pair{0, -1}, {7, 2}, {12, 5}}) q.state.CheckQuest(kind, subject);
    const int32_t expected[] = {1, 1, 1, 0, 0, 0};
    for (size_t i = 0; i < q.state.myquests.size(); ++i) EXPECT_EQ(q.state.myquests[i].nowvalue, expected[i]) << i;
}

TEST(QuestReports, TwoQuestsOfTheSameKindBothAdvanceAndStopAtTheirTargets) {
    quest_state q;
    q.add(1, 2, -1);
    q.add(1, 3, -1);
    // Five reports are more than either target, so the quests must stop at 2 and 3. The first one
    // being cleared must not keep the second from advancing.
    for (int turn = 0; turn < 5; ++turn) q.state.CheckQuest(1, -1);
    EXPECT_EQ(q.state.myquests[0].nowvalue, 2);
    EXPECT_EQ(q.state.myquests[1].nowvalue, 3);
    EXPECT_TRUE(q.state.myquests[0].iscelar);
    EXPECT_TRUE(q.state.myquests[1].iscelar);
}

TEST(QuestTexts, PlaceholdersAreReplacedByTargetAndSubjectName) {
    quest_state q;
    q.state.questmessages[0] = "Defeat # monsters @";
    q.state.questmessages[7] = "@: win # fights, @!";
    q.state.questmessages[12] = "Hunt # @ (# left)";
    q.state.questmessages[5] = "No placeholders";
    q.add(12, 4, 3);
    q.add(0, 6, -1);
    q.add(7, 10, 2);
    q.add(5, 1, -1);
    q.state.CreateQuestMessage();
    // Each # becomes the target, also when it occurs twice. The @ takes a monster's name for kind
    // 12 and a unit's name for kind 7.
    EXPECT_EQ(q.state.myquests[0].content, "Hunt 4 en-monster3 (4 left)");
    // Subject -1 has no name, so the @ stays in the text.
    EXPECT_EQ(q.state.myquests[1].content, "Defeat 6 monsters @");
    EXPECT_EQ(q.state.myquests[2].content, "en-unit2: win 10 fights, en-unit2!");
    EXPECT_EQ(q.state.myquests[3].content, "No placeholders");
}

TEST(QuestTexts, AStoredQuestOutsideTheListsGetsNoTextInsteadOfAReadPastThem) {
    quest_state q;
    q.add(40, 3, -1).content = "old";
    q.add(7, 3, 25);
    q.state.questmessages[7] = "@ #";
    q.state.CreateQuestMessage();
    // No message exists for kind 40, so the old text is cleared and not left standing.
    EXPECT_EQ(q.state.myquests[0].content, "");
    // Unit 25 is past the end of the names, so @ stays while # is still replaced by 3.
    EXPECT_EQ(q.state.myquests[1].content, "@ 3");
}

TEST(MonsterPicker, TierPicksAmongItsKindsAndAnEmptyTierGivesKindZero) {
    quest_state q;
    pb::rng().reseed(3);
    std::set<int32_t> tier5;
    for (int i = 0; i < 200; ++i) tier5.insert(q.state.GetMobnum(5));
    // Tier t holds kinds 2t and 2t + 1, so tier 5 gives 10 and 11. Tiers 16 and -1 lie just
    // outside 0 to 15 and fall back to kind 0.
    EXPECT_EQ(tier5, (std::set<int32_t>{10, 11}));
    EXPECT_EQ(q.state.GetMobnum(16), 0);
    EXPECT_EQ(q.state.GetMobnum(-1), 0);
}
