// Many turns of random pulls and taps in flight, in both modes (bosses
// included): no turn outlasts its limits, no counter goes negative, no pool
// overflows, every frame keeps the monsters' rules (rest, wind-up, the
// monsters' turn waiting for its shots), and the same seed plays the same battle.
#include <string>

#include "fixture.h"
#include "platform/automation/state_dump.h"
#include "platform/base/random.h"
#include "watcher.h"

namespace battle_test {
namespace {

class BattleProperty : public battle_fixture {
protected:
    // Plays `turns` player turns with pulls and taps drawn from `seed`;
    // returns the final battle section.
    nlohmann::ordered_json play_random(bool campaign, uint64_t seed, int turns) {
        start({.campaign = campaign, .stage = 1 + static_cast<int>(seed % 40), .unit = 1 + static_cast<int>(seed % 9),
               .seed = seed, .owned = 9});
        pb::random_source pick(seed * 7919 + 1);
        watch.context = std::string(campaign ? "campaign" : "endless") + " seed " + std::to_string(seed);
        watch.reset();
        each_frame = [this] { watch.frame(hr(), mons(), unit()); };
        for (int t = 0; t < turns && !gm().IsOver(); ++t) {
            // The player's turn (or the battle's end) comes within 9 s of settling
            // plus a 5 s monsters' turn, with room to spare.
            const bool back = hr().run_until(
                [&] {
                    each_frame();
                    return gm().IsPlayerTurnReady() || gm().IsOver();
                },
                1200);
            EXPECT_TRUE(back) << "seed " << seed << " turn " << t << ": " << hr().dump()["battle"].dump();
            if (!back || gm().IsOver()) break;
            const float dx = pick.range(-1.5f, 1.5f), dy = pick.range(-1.5f, 1.5f);
            std::string s = "pull unit " + std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(pick.range(2, 12)) + "\n";
            if (pick.range(0, 3) > 0) s += "wait " + std::to_string(pick.range(1, 40)) + "\ntap 640 420\n";
            s += "wait 1\n";
            EXPECT_FALSE(play(s).has_value());
            check_invariants();
        }
        each_frame = nullptr;
        return hr().dump()["battle"];
    }

    void check_invariants() {
        EXPECT_GE(gm().myatkcount, 0);
        EXPECT_GE(gm().enemyatkcount, 0);
        EXPECT_LE(gm().myatkcount, 1 + 10);
        EXPECT_LE(gm().enemyturntick, 5.0f + 0.2f);
        EXPECT_LE(gm().myturnendtick, 5.0f + 0.2f);
        EXPECT_LE(alive_monsters(), 32);
        EXPECT_EQ(hr().eng().time().scale >= 0.0f, true);
    }

    battle_watcher watch;
};

TEST_F(BattleProperty, RandomTurnsNeverHangOrBreakACounterInEitherMode) {
    int windups = 0, restframes = 0, enemyturns = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        for (const bool campaign : {false, true}) {
            play_random(campaign, campaign ? seed + 100 : seed, campaign ? 30 : 40);
            windups += watch.windups;
            restframes += watch.restframes;
            enemyturns += watch.enemyturnsended;
        }
    }
    // The rules were exercised, not skipped.
    EXPECT_GT(windups, 100);
    EXPECT_GT(restframes, 10000);
    EXPECT_GT(enemyturns, 500);
}

TEST_F(BattleProperty, SameSeedSameBattle) {
    const auto a = play_random(false, 42, 8);
    const auto b = play_random(false, 42, 8);
    EXPECT_EQ(a.dump(), b.dump());
    const auto c = play_random(true, 43, 6);
    const auto d = play_random(true, 43, 6);
    EXPECT_EQ(c.dump(), d.dump());
}

}  // namespace
}  // namespace battle_test
