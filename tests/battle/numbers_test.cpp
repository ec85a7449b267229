// Numbers at the top of the 32-bit range in battle: a unit of a very high level
// (reached by enough draws) heals without wrapping, and totals already at the
// top stay there as the battle and its result add to them.
#include <limits>

#include "fixture.h"
#include "screens/gameoverpopup.h"

namespace battle_test {
namespace {

constexpr int32_t k_max = std::numeric_limits<int32_t>::max();

class BattleNumbers : public battle_fixture {};

TEST_F(BattleNumbers, AUnitOfTheHighestLevelHealsWithoutWrapping) {
    start({});
    for (int32_t level : {91, 92, 120, 999}) {
        for (int32_t heal : {0, 1, 2}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", heal " + std::to_string(heal));
            unitdata& row = g().defaultunit[0];
            row.level = level;
            row.LevelCalcu();
            ASSERT_GT(row.maxhp, 0);
            unit().maxmyhp = row.maxhp;
            unit().myhp = row.maxhp - 1;
            unit().AddUnitHP(heal);
            EXPECT_EQ(unit().myhp, row.maxhp);
            unit().myhp = 1;
            unit().AddUnitHP(heal);
            EXPECT_GT(unit().myhp, 1);
            EXPECT_LE(unit().myhp, row.maxhp);
        }
    }
}

TEST_F(BattleNumbers, TotalsAtTheTopStayThereInBattleAndAtTheResult) {
    start({});
    g().totalcash = k_max;
    g().totalmonsterkill = k_max;
    gm().AddCash();
    gm().AddScore(k_max);
    gm().AddScore(k_max);
    EXPECT_EQ(g().totalcash, k_max);
    EXPECT_EQ(g().totalmonsterkill, k_max);
    EXPECT_EQ(g().nowscore, k_max);
    EXPECT_EQ(hr().dump()["battle"]["score"], k_max);

    g().totalscore = k_max;
    pb::game_object* popup = hr().find("gameoverpopup");
    ASSERT_NE(popup, nullptr);
    popup->get_component<gameoverpopup>()->OnReset();
    EXPECT_EQ(g().totalscore, k_max);
    EXPECT_EQ(g().bestscore, k_max);
}

}  // namespace
}  // namespace battle_test
