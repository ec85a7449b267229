// What the battle tells the player: damage numbers that stay apart, a kill's
// score and burst, a press turned away ("Wait for your turn", then "Ready!"),
// and the first battle's picture that leaves once it has taught the shot.
#include "battle/damagenummgr.h"
#include "fixture.h"
#include "platform/particles.h"
#include "platform/sprite.h"
#include "platform/ui.h"

namespace battle_test {
namespace {

class Feedback : public battle_fixture {
protected:
    damagenummgr& numbers() { return *hr().find("damagenummgr")->get_component<damagenummgr>(); }
    nlohmann::ordered_json battle() { return hr().dump()["battle"]; }
};

TEST_F(Feedback, SuccessiveDamageNumbersOnOneTargetStandApart) {
    start({.seed = 20});
    for (int i = 0; i < 4; ++i) numbers().SetDamageNum(18, {1.0f, 0.0f}, true);
    numbers().SetDamageNum(7, {-4.0f, 0.0f}, true);  // another target, far away
    std::vector<pb::rect> shown;
    for (pb::ui_text* t : numbers().damagelist)
        if (t->owner().active_self()) shown.push_back(t->owner().get_component<pb::ui_rect>()->screen_rect());
    ASSERT_EQ(shown.size(), 5u);
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            const float dx = std::fabs(shown[a].x - shown[b].x), dy = std::fabs(shown[a].y - shown[b].y);
            EXPECT_TRUE(dx >= 90.0f || dy >= 40.0f) << a << " and " << b << " overlap";
        }
    // The far one kept its own spot: the first number's height.
    EXPECT_NEAR(shown[4].y, shown[0].y, 0.5f);
}

TEST_F(Feedback, AKillShowsItsScoreAndABurst) {
    start({.seed = 20});
    expect_played("await player_turn 600\n");
    monsterobj* m = mons().Slot(0);
    ASSERT_NE(m, nullptr);
    const int score = g().defaultmonster[static_cast<size_t>(m->nowindex)].defaultscore;
    m->SetDamage(1000000);
    EXPECT_EQ(battle()["pops"][0]["text"], "+" + std::to_string(score));
    int bursting = 0;
    for (int i = 0; i < 4; ++i)
        bursting += hr().find("mondeatheff" + std::to_string(i))->get_component<pb::particle_emitter>()->alive_count() > 0;
    EXPECT_EQ(bursting, 1);
    expect_played("wait 70\n");
    EXPECT_TRUE(battle()["pops"].empty());
}

TEST_F(Feedback, APressWhileTheTurnSettlesSaysWaitThenReady) {
    start({.seed = 3});
    expect_played("await player_turn 600\npull unit -1.0 -0.5 8\n");
    // Landed, the monsters still to come: the press is turned away, and says so.
    ASSERT_TRUE(hr().run_until([&] { return unit().unitstate == unitcontrol::unit_idle; }, 600));
    ASSERT_EQ(g().tstate, globalsingleton::game_myturnend);
    expect_played("tap 640 300\nwait 2\n");
    EXPECT_EQ(battle()["hint"], "Wait for your turn");
    expect_played("await player_turn 900\nwait 1\n");
    EXPECT_EQ(battle()["hint"], "Ready!");
    expect_played("wait 60\n");
    EXPECT_EQ(battle()["hint"], "");
    // A press in the player's turn is a shot, not a hint.
    expect_played("pull unit -1.0 -0.5 8\nwait 2\n");
    EXPECT_EQ(battle()["hint"], "");
}

TEST_F(Feedback, TheFirstBattlesPictureFadesAtTheLaunchAndLeavesAtTheShot) {
    start({.seed = 3, .first = true});
    expect_played("await player_turn 600\n");
    EXPECT_EQ(battle()["tutorial"], 1.0);
    expect_played("pull unit 1.0 -0.8 8\nwait 20\n");
    EXPECT_NEAR(battle()["tutorial"].get<double>(), 0.35, 0.01);
    expect_played("tap 640 400\nwait 30\n");
    EXPECT_EQ(battle()["tutorial"], 0.0);
    EXPECT_FALSE(gm().tuto->owner().active_self());
}

}  // namespace
}  // namespace battle_test
