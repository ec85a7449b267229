// The rules the unit and the monsters share (the landing rule, the damage
// roll), the pull of a press that begins on the unit itself, and the events
// a kill reports.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/battlerules.h"
#include "fixture.h"
#include "platform/base/random.h"
#include "platform/ui/ui.h"
#include "scenes/game_values.h"

namespace battle_test {
namespace {

// Each row differs from the accepted first one in tag, height or sideways distance, so a failure
// points at the condition that broke. The body sits at x 1, and the cells at reach minus 0.01 on
// either side pin the limit from both directions.
TEST(LandingRule, GroundBelowAndWithinReachOnly) {
    struct landing_case {
        const char* name;
        const char* tag;
        pb::vec2 cell;
        bool lands;
    };
    const pb::vec2 me{1.0f, 0.0f};
    // The offsets below are built from the game's own constant, so the cases follow when the reach
    // is tuned.
    const float reach = gamevalues::landing_reach;
    const landing_case cases[] = {
        {"straight_below", "bottom", {1.0f, -0.59f}, true},
        {"just_inside_reach_left", "bottom", {1.0f - reach + 0.01f, -0.59f}, true},
        {"just_inside_reach_right", "bottom", {1.0f + reach - 0.01f, -0.59f}, true},
        {"at_the_reach_is_outside", "bottom", {1.0f + reach, -0.59f}, false},
        {"beyond_reach", "bottom", {1.0f - reach - 0.1f, -0.59f}, false},
        {"level_with_the_centre", "bottom", {1.0f, 0.0f}, false},
        {"above", "bottom", {1.0f, 0.5f}, false},
        {"a_wall_below", "wall", {1.0f, -0.59f}, false},
        {"a_monster_below", "monster", {1.0f, -0.59f}, false},
    };
    for (const landing_case& c : cases) {
        SCOPED_TRACE(c.name);
        pb::contact_info info;
        info.other_tag = c.tag;
        info.other_position = c.cell;
        EXPECT_EQ(battlerules::IsLanding(info, me), c.lands);
    }
    // The standing height is the cell's origin, plus the distance to its top, plus the unit's
    // radius, as the unit's position is its centre.
    EXPECT_FLOAT_EQ(battlerules::UnitStandY(-2.6f), -2.6f + gamevalues::cell_top + gamevalues::unit_radius);
}

TEST(DamageRoll, StaysWithinTheRollAndSaturates) {
    // A fixed seed makes the rolls repeat from run to run, so a failing value can be reproduced.
    pb::rng().reseed(7);
    for (int32_t value : {0, 1, 10, 137, 100000}) {
        SCOPED_TRACE(value);
        for (int i = 0; i < 200; ++i) {
            const int32_t d = battlerules::DamageRoll(value);
            // The lower bound is floored because damage is a whole number. For a value of 0 both
            // bounds are 0, so the roll has to be exactly 0.
            EXPECT_GE(d, static_cast<int32_t>(std::floor(gamevalues::damage_roll_min * static_cast<float>(value))));
            EXPECT_LE(d, value);
        }
    }
    // The largest attack value deals the largest damage, never a wrapped one.
    for (int i = 0; i < 50; ++i) EXPECT_GT(battlerules::DamageRoll(std::numeric_limits<int32_t>::max()), 0);
}

class UnitPull : public battle_fixture {};

// Drives the real pointer path of press, moves and release, with frames in between so that input
// is handled step by step. The guide's distance is read while the pointer is still down, as the
// release launches the unit.
TEST_F(UnitPull, APressOnTheUnitPullsAsFarAsOneAnywhereElse) {
    start({});
    ASSERT_TRUE(hr().run_until([&] { return gm().IsPlayerTurnReady(); }, 600));
    const pb::vec2 at = unit().owner().position();
    // Held two units away to the left: the guide stops at the screen-wide 1.2.
    hr().pointer_down(hr().eng().main_camera().world_to_screen(at));
    hr().frames(1);
    for (int i = 1; i <= 6; ++i) {
        // Moves left in steps of a third of a unit: step 3 is 1.0 away, still under the 1.2 limit,
        // and step 4 is 1.33 away, past it. The last steps therefore test that the guide stays put
        // while the pointer goes on.
        hr().pointer_move(hr().eng().main_camera().world_to_screen(at + pb::vec2{-2.0f * static_cast<float>(i) / 6.0f, 0.0f}));
        hr().frames(1);
    }
    ASSERT_NE(unit().centerobj, nullptr);
    EXPECT_NEAR((unit().centerobj->position() - unit().owner().position()).length(), 1.2f, 1e-3f);
    hr().pointer_up(hr().eng().main_camera().world_to_screen(at + pb::vec2{-2.0f, 0.0f}));
    hr().frames(2);
    EXPECT_EQ(unit().unitstate, unitcontrol::unit_jumping);
    EXPECT_EQ(g().tstate, globalsingleton::game_myturnend);
}

class BattleEvents : public battle_fixture {};

TEST_F(BattleEvents, AKillReportsItsHitScoreAndKillInOrderAndTheHudShowsTheScore) {
    start({});
    ASSERT_TRUE(hr().run_until([&] { return gm().IsPlayerTurnReady(); }, 600));
    monsterobj* m = nullptr;
    for (int i = 0; i < 32 && !m; ++i) m = mons().Slot(i);
    ASSERT_NE(m, nullptr);
    std::vector<battle_event> seen;
    // Listening starts once the player's turn is ready, so events of the set-up are not recorded.
    // The lambda writes to the local vector, which must outlive the calls that raise events.
    gm().events.listen([&](const battle_event& e) { seen.push_back(e); });
    const int32_t before = gm().score;
    m->SetDamage(std::numeric_limits<int32_t>::max());
    // Stops here on any other count, because the checks below index three entries.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].what, battle_event::monster_hurt);
    EXPECT_GT(seen[0].value, 0);
    EXPECT_EQ(seen[1].what, battle_event::score);
    EXPECT_EQ(seen[1].value, gm().score);
    EXPECT_EQ(seen[2].what, battle_event::monster_killed);
    // The score event carries the new total, the kill event only the gain: a score going from 100
    // to 130 would report 130, then 30.
    EXPECT_EQ(seen[2].value, gm().score - before);
    EXPECT_EQ(gm().texts[0]->text(), std::to_string(gm().score));
}

}  // namespace
}  // namespace battle_test
