// Fresh game state, the unit level formula, experience and quest progress steps.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "state/constants.h"
#include "state/globalsingleton.h"

TEST(GameState, FreshStateHasTheStartingValuesAndEmptyLists) {
    globalsingleton state;
    EXPECT_TRUE(state.isbgm);
    EXPECT_TRUE(state.issfx);
    EXPECT_FALSE(state.ishighquality);
    EXPECT_EQ(state.totalenergy, 30);
    EXPECT_EQ(state.gmode, globalsingleton::infinity_mode);
    EXPECT_EQ(state.ltype, globalsingleton::lng_en);
    EXPECT_EQ(state.tstate, globalsingleton::game_myturn);
    EXPECT_EQ(state.realwstate, globalsingleton::real_start);
    EXPECT_TRUE(state.isfirstapp);
    // This flag starts false and is set by loading from an empty store, unlike isfirstapp, which
    // starts true.
    EXPECT_FALSE(state.isfirstexcute);
    EXPECT_EQ(state.totalcash, 0);
    EXPECT_EQ(state.energynowtime, 0);
    // The lists stay empty until the tables are loaded, so code that indexes them needs that load
    // first.
    EXPECT_TRUE(state.defaultunit.empty());
    EXPECT_TRUE(state.defaultmonster.empty());
    EXPECT_TRUE(state.defaultstage.empty());
    EXPECT_TRUE(state.myquests.empty());
    EXPECT_TRUE(state.unitnames.empty());
    EXPECT_TRUE(state.skillnames.empty());
    EXPECT_TRUE(state.monsternames.empty());
    EXPECT_TRUE(state.words.empty());
    EXPECT_TRUE(state.messages.empty());
    EXPECT_TRUE(state.questmessages.empty());
}

TEST(GameState, InstanceIsOneObjectForTheWholeProcess) {
    globalsingleton& first = globalsingleton::Instance();
    first.nowscore = 1234;
    EXPECT_EQ(&globalsingleton::Instance(), &first);
    EXPECT_EQ(globalsingleton::Instance().nowscore, 1234);
    // The instance outlives this test, so the score is put back for later tests in the same
    // process.
    first.nowscore = 0;
}

TEST(GameState, EnumerationsAndConstantsHaveTheirFixedValues) {
    // Checking the numbers catches an enumerator inserted ahead of these, which would shift the
    // later values without a compile error.
    EXPECT_EQ(globalsingleton::campain_mode, 0);
    EXPECT_EQ(globalsingleton::infinity_mode, 1);
    EXPECT_EQ(globalsingleton::lng_cn, 3);
    EXPECT_EQ(globalsingleton::game_enemyturnend, 3);
    EXPECT_EQ(globalsingleton::real_stop, 2);
    EXPECT_EQ(Constants::TOTALUNIT, 9);
    EXPECT_EQ(Constants::TOTALMON, 32);
    EXPECT_EQ(Constants::TOTALSTAGE, 200);
    EXPECT_EQ(Constants::ENERGYTIME, 300);
    EXPECT_EQ(Constants::UNLOCKCOST, 30);
}

TEST(UnitLevel, LevelsZeroToSixFollowTheFloatFormula) {
    struct row {
        int32_t base;
        std::array<int32_t, 7> by_level;
    };
    // Both rows match x * 1.2 + 3 per level, with the fraction kept between levels and cut off
    // only in the result. From 10 this gives 15, 21, 28.2, 36.84, 47.208 and 59.65. Cutting at
    // each step would give 46 at level 5, not 47.
    const row rows[] = {
        {100, {100, 123, 150, 183, 223, 271, 328}},
        {10, {10, 15, 21, 28, 36, 47, 59}},
    };
    for (const row& r : rows) {
        for (int32_t level = 0; level <= 6; ++level) {
            unitdata unit;
            // Health and attack get the same base, so one row of expected values checks both.
            unit.defaulthp = r.base;
            unit.defaultatk = r.base;
            unit.level = level;
            unit.LevelCalcu();
            EXPECT_EQ(unit.maxhp, r.by_level[level]) << "base " << r.base << " level " << level;
            EXPECT_EQ(unit.nowhp, unit.maxhp);
            EXPECT_EQ(unit.nowatk, r.by_level[level]) << "base " << r.base << " level " << level;
            EXPECT_EQ(unit.maxexp, level + 1);
        }
    }
}

TEST(UnitLevel, LevelZeroKeepsTheTableValues) {
    unitdata unit;
    unit.defaulthp = 137;
    unit.defaultatk = 12;
    // The call matters even at level 0: besides keeping the table values, it must leave health
    // full and the bar's length at 1.
    unit.LevelCalcu();
    EXPECT_EQ(unit.maxhp, 137);
    EXPECT_EQ(unit.nowhp, 137);
    EXPECT_EQ(unit.nowatk, 12);
    EXPECT_EQ(unit.maxexp, 1);
    EXPECT_EQ(unit.expvalue, 0.0f);
}

TEST(UnitLevel, NegativeLevelRunsNoStep) {
    unitdata unit;
    unit.defaulthp = 100;
    unit.level = -3;
    // A level below 0 counts as no growth steps, so the health stays at its base of 100.
    unit.LevelCalcu();
    EXPECT_EQ(unit.maxhp, 100);
}

TEST(UnitLevel, HugeStoredLevelSaturatesInsteadOfOverflowing) {
    unitdata unit;
    unit.defaulthp = 100;
    unit.defaultatk = 10;
    // Growth by about a fifth per level soon passes the 32-bit range, and converting such a float
    // to int is undefined, as is adding 1 to the largest level. The results must therefore stop at
    // the maximum.
    unit.level = std::numeric_limits<int32_t>::max();
    unit.LevelCalcu();
    EXPECT_EQ(unit.maxhp, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(unit.nowatk, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(unit.maxexp, std::numeric_limits<int32_t>::max());
}

TEST(UnitLevel, AddExpFillsTheBarThenLevelsUp) {
    unitdata unit;
    unit.defaulthp = 100;
    unit.defaultatk = 10;
    unit.level = 2;
    unit.nowexp = 1;
    // This sets the bar's length to 3 for level 2 before any experience is added.
    unit.LevelCalcu();

    EXPECT_FALSE(unit.AddExp());
    EXPECT_EQ(unit.level, 2);
    EXPECT_EQ(unit.nowexp, 2);
    EXPECT_FLOAT_EQ(unit.expvalue, 2.0f / 3.0f);

    // The third point fills the bar: the level rises to 3, experience restarts at 0, the bar grows
    // to 4 and the stats are worked out again, giving 183 health as in the table for base 100.
    EXPECT_TRUE(unit.AddExp());
    EXPECT_EQ(unit.level, 3);
    EXPECT_EQ(unit.nowexp, 0);
    EXPECT_EQ(unit.maxexp, 4);
    EXPECT_EQ(unit.maxhp, 183);
    EXPECT_EQ(unit.expvalue, 0.0f);
}

TEST(UnitLevel, LevelLToLPlusOneTakesLPlusOneDraws) {
    unitdata unit;
    unit.LevelCalcu();
    for (int32_t level = 0; level < 5; ++level) {
        // The first draws at a level must not raise it. Level 0 needs one draw and level 4 needs
        // five, so reaching level 5 takes 1 + 2 + 3 + 4 + 5 = 15.
        for (int32_t draw = 0; draw < level; ++draw) EXPECT_FALSE(unit.AddExp()) << "level " << level;
        EXPECT_TRUE(unit.AddExp()) << "level " << level;
        EXPECT_EQ(unit.level, level + 1);
    }
}

TEST(QuestProgress, StepClearsAtTheTargetAndNeverPassesIt) {
    questdata quest;
    quest.value2 = 5;
    quest.nowvalue = 4;
    quest.AddNowvalue();
    EXPECT_EQ(quest.nowvalue, 5);
    EXPECT_TRUE(quest.iscelar);
    // Reports can keep coming after a quest is cleared, so further steps must leave progress at 5
    // and the flag set.
    quest.AddNowvalue();
    quest.AddNowvalue();
    EXPECT_EQ(quest.nowvalue, 5);
    EXPECT_TRUE(quest.iscelar);
}

TEST(QuestProgress, CheckClearCapsProgressAboveTheTarget) {
    questdata quest;
    quest.value2 = 5;
    quest.nowvalue = 3;
    quest.CheckClear();
    EXPECT_FALSE(quest.iscelar);
    // Progress set directly can pass the target without a step being taken, as with a value read
    // from the store. The check must then both set the flag and bring 7 back to 5.
    quest.nowvalue = 7;
    quest.CheckClear();
    EXPECT_TRUE(quest.iscelar);
    EXPECT_EQ(quest.nowvalue, 5);
}

TEST(StageRecord, NewStageHasZeroFilledArraysOfThreeTenAndTen) {
    stagedata stage;
    // The sizes are fixed from the start, so the entries can be indexed before a stage is filled
    // in.
    EXPECT_EQ(stage.useunits.size(), 3u);
    EXPECT_EQ(stage.mobturns.size(), 10u);
    EXPECT_EQ(stage.mobkinds.size(), 10u);
    for (int32_t v : stage.useunits) EXPECT_EQ(v, 0);
    for (int32_t v : stage.mobturns) EXPECT_EQ(v, 0);
    for (int32_t v : stage.mobkinds) EXPECT_EQ(v, 0);
}

TEST(MonsterRecord, NewMonsterHasDefaultPowers) {
    monsterdata monster;
    // A new monster starts with nonzero powers, so these values hold until something assigns
    // others.
    EXPECT_EQ(monster.xpower, 200.0f);
    EXPECT_EQ(monster.ypower, 300.0f);
    EXPECT_FALSE(monster.isdead);
}
