// What the battle tells the player: damage numbers that stay apart, a kill's
// score and burst, a press turned away ("Wait for your turn", then "Ready!"),
// and the first battle's picture that leaves once it has taught the shot.
#include "battle/damagenummgr.h"
#include "fixture.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"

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

TEST_F(Feedback, AUnitBehindTheTopPanelHasItsMarkerUnderThePanel) {
    start({.seed = 2});
    expect_played("await player_turn 600\npull unit 0.05 -1.2 8\n");
    pb::game_object& marker = *gm().unitmarker->owner().parent();
    bool seen = false;
    for (int f = 0; f < 120 && !seen; ++f) {
        hr().frames(1);
        const float y = unit().owner().position().y;
        if (y > 2.9f) seen = marker.active_self();
        if (y < 2.0f) {
            EXPECT_FALSE(marker.active_self()) << y;
        }
    }
    EXPECT_TRUE(seen);
    const pb::rect r = marker.get_component<pb::ui_rect>()->screen_rect();
    const pb::rect bar = hr().find("topbar")->get_component<pb::ui_rect>()->screen_rect();
    EXPECT_GE(r.y, bar.y + bar.h) << "below the panel";
    expect_played("await player_turn 900\n");
    EXPECT_FALSE(marker.active_self());
}

// The hint over a unit high in the arena stays below the top panel.
TEST_F(Feedback, TheHintOverAUnitHighUpStaysBelowThePanel) {
    start({.seed = 3});
    expect_played("await player_turn 600\npull unit -1.0 -0.5 8\n");
    ASSERT_TRUE(hr().run_until([&] { return unit().unitstate == unitcontrol::unit_idle; }, 600));
    ASSERT_EQ(g().tstate, globalsingleton::game_myturnend);
    // The unit just under the screen's top edge, where the panel is.
    const pb::vec2 top = hr().eng().main_camera().screen_to_world({640.0f, 40.0f});
    unit().owner().set_position({unit().owner().position().x, top.y});
    expect_played("tap 640 500\n");
    const pb::rect bar = hr().find("topbar")->get_component<pb::ui_rect>()->screen_rect();
    for (int f = 1; f <= 12; ++f) {  // as it pops up to its size ("Ready!" may follow)
        expect_played("wait 1\n");
        ASSERT_NE(battle()["hint"], "") << "frame " << f;
        const pb::rect hint = hr().find("readyhint")->get_component<pb::ui_rect>()->screen_rect();
        EXPECT_GE(hint.y, bar.y + bar.h) << "below the panel, frame " << f;
    }
}

// A monster that appears has its bar over it in the frame it appears, not
// where the bar was before (the corner, for a slot never used yet).
TEST_F(Feedback, AnAppearingMonstersBarIsOverItAtOnce) {
    start({.seed = 4});
    expect_played("await player_turn 600\n");
    std::vector<monsterobj*> before;
    for (int i = 0; i < 32; ++i) before.push_back(mons().Slot(i));
    mons().MonsterCreate(1, 3.0f);
    monsterobj* m = nullptr;
    for (int i = 0; i < 32; ++i)
        if (mons().Slot(i) && std::find(before.begin(), before.end(), mons().Slot(i)) == before.end()) m = mons().Slot(i);
    ASSERT_NE(m, nullptr);
    const pb::vec2 p = m->owner().position();
    const pb::vec2 at = hr().eng().main_camera().world_to_screen({p.x, p.y});
    const pb::rect bar = m->monhp->owner().get_component<pb::ui_rect>()->screen_rect();
    EXPECT_NEAR(bar.x + bar.w / 2, at.x, 40.0f);
    EXPECT_NEAR(bar.y + bar.h / 2, at.y, 120.0f);
}

// Badges of monsters side by side never overlap each other or the top panel.
TEST_F(Feedback, MonsterBadgesStayApartAndOutOfTheTopPanel) {
    start({.seed = 4});
    expect_played("await player_turn 600\n");
    for (float x : {-1.0f, -0.6f, -0.2f, 0.2f}) mons().MonsterCreate(1, x);
    const pb::rect bar = hr().find("topbar")->get_component<pb::ui_rect>()->screen_rect();
    for (int f = 0; f < 240; ++f) {
        hr().frames(1);
        std::vector<pb::rect> badges;
        for (int i = 0; i < 32; ++i)
            if (monsterobj* m = mons().Slot(i)) {
                const pb::rect a = m->monhp->owner().get_component<pb::ui_rect>()->screen_rect();
                const pb::rect b = m->monturntxt->owner().get_component<pb::ui_rect>()->screen_rect();
                badges.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x + a.w, b.x + b.w) - std::min(a.x, b.x),
                                  std::max(a.y + a.h, b.y + b.h) - std::min(a.y, b.y)});
            }
        for (size_t a = 0; a < badges.size(); ++a) {
            EXPECT_GE(badges[a].y, bar.y + bar.h - 1.0f) << "frame " << f;
            for (size_t b = a + 1; b < badges.size(); ++b) {
                const bool apart = badges[a].x + badges[a].w <= badges[b].x || badges[b].x + badges[b].w <= badges[a].x ||
                                   badges[a].y + badges[a].h <= badges[b].y || badges[b].y + badges[b].h <= badges[a].y;
                EXPECT_TRUE(apart) << "frame " << f << ": badges " << a << " and " << b;
            }
        }
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace battle_test
