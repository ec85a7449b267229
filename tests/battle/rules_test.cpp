// The battle's smaller rules: the turn bar, damage numbers, items and
// currency, the launch, the kinds' firing patterns, monsters' countdowns and
// bosses.
#include <cmath>

#include "battle/damagenummgr.h"
#include "battle/itemobj.h"
#include "battle/unit/unitbullet.h"
#include "fixture.h"
#include "platform/core/physics.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"

namespace battle_test {
namespace {

class BattleRules : public battle_fixture {
protected:
    float ui_x(int image) { return gm().images[static_cast<size_t>(image)]->owner().get_component<pb::ui_rect>()->anchored_position().x; }
    damagenummgr& numbers() { return *hr().find("damagenummgr")->get_component<damagenummgr>(); }
    int numbers_shown() {
        int n = 0;
        for (pb::ui_text* t : numbers().damagelist) n += t->owner().active_self() ? 1 : 0;
        return n;
    }
    // Launches the idle unit with a pull of `dir` through the screen-wide
    // receiver and returns its velocity after the first physics step.
    pb::vec2 launch(pb::vec2 dir) {
        EXPECT_TRUE(hr().run_until([&] { return gm().IsPlayerTurnReady(); }, 600));
        const pb::vec2 at{0.0f, 0.5f};
        hr().world_drag(at, at + dir, 6);
        hr().frames(2);
        return unit().rigid2d->velocity();
    }
};

TEST_F(BattleRules, TurnBarMarksWavesAndWalksTheUnitToTheLastWave) {
    // The first shipped stage whose last wave is not at turn 1.
    int stage = 0;
    while (g().defaultstage[static_cast<size_t>(stage)].mobturns[static_cast<size_t>(g().defaultstage[static_cast<size_t>(stage)].mobcount - 1)] < 3)
        ++stage;
    start({.campaign = true, .stage = stage + 1});
    const stagedata& row = g().defaultstage[static_cast<size_t>(stage)];
    const float maxturn = static_cast<float>(row.mobturns[static_cast<size_t>(row.mobcount - 1)]);
    EXPECT_EQ(gm().maxturn, static_cast<int>(maxturn));
    for (int i = 0; i < row.mobcount; ++i) {
        EXPECT_TRUE(gm().images[static_cast<size_t>(i) + 2]->owner().active_self());
        EXPECT_FLOAT_EQ(ui_x(i + 2), static_cast<float>(row.mobturns[static_cast<size_t>(i)]) / maxturn * 560.0f - 280.0f);
    }
    EXPECT_FALSE(gm().images[static_cast<size_t>(row.mobcount) + 2]->owner().active_self());
    EXPECT_FLOAT_EQ(ui_x(1), 1.0f / maxturn * 560.0f - 280.0f);  // after the set-up's turn end
    while (gm().totalturncount < static_cast<int>(maxturn) + 2) gm().TurnEnd();
    EXPECT_FLOAT_EQ(ui_x(1), 280.0f);  // at the end of the bar, and it stays there
}

TEST_F(BattleRules, DamageNumbersUseTenSlotsAndShowForOneSecond) {
    start({.seed = 20});
    for (int i = 0; i < 11; ++i) numbers().SetDamageNum(37 + i, {0.0f, 0.0f}, i % 2 == 0);
    EXPECT_EQ(numbers_shown(), 10);  // the eleventh was dropped
    EXPECT_EQ(numbers().damagelist[0]->text(), "-37");
    EXPECT_EQ(numbers().damagelist[0]->tint, (pb::color{1, 1, 1, 1}));
    EXPECT_EQ(numbers().damagelist[1]->tint, (pb::color{1.0f, 0.29f, 0.29f, 1.0f}));
    hr().frames(62);
    EXPECT_EQ(numbers_shown(), 0);
    numbers().SetDamageNum(-5, {0.0f, 0.0f}, true);
    EXPECT_TRUE(numbers().damagelist[0]->owner().active_self());
    EXPECT_EQ(numbers().damagelist[0]->text(), "--5");
}

TEST_F(BattleRules, ItemsFillTwentySlotsAndCurrencyShowsSeparators) {
    start({.seed = 21});
    auto* im = hr().find("itemmgr")->get_component<itemmgr>();
    for (int i = 0; i < 25; ++i) im->ItemCreate(i % 2 == 0);
    int active = 0;
    for (pb::game_object* it : im->itemlist) active += it->active_self() ? 1 : 0;
    EXPECT_EQ(active, 20);
    EXPECT_EQ(im->itemlist[0]->get_component<itemobj>()->itype, itemobj::item_cash);  // drops with iscash are cash
    g().totalcash = 999;
    auto* cash = im->itemlist[0]->get_component<itemobj>();
    EXPECT_EQ(cash->getitem(), itemobj::item_cash);
    EXPECT_EQ(g().totalcash, 1000);
    EXPECT_EQ(gm().texts[5]->text(), "1,000");
    EXPECT_FALSE(im->itemlist[0]->active_self());
    im->ItemCreate(true);
    EXPECT_TRUE(im->itemlist[0]->active_self());  // the freed slot is reused first
}

TEST_F(BattleRules, LaunchHasADeadZoneAndAPullLimit) {
    start({.seed = 22});
    // A pull of 0.2 or less launches nothing and keeps the turn.
    ASSERT_TRUE(hr().run_until([&] { return gm().IsPlayerTurnReady(); }, 600));
    hr().world_drag({0.0f, 0.5f}, {0.15f, 0.5f}, 6);
    hr().frames(2);
    EXPECT_EQ(unit().unitstate, unitcontrol::unit_idle);
    EXPECT_EQ(g().tstate, globalsingleton::game_myturn);
    // Pulls beyond the limit launch exactly as hard; a pull to the right flies left.
    const pb::vec2 v1 = launch({1.5f, -1.5f});
    EXPECT_TRUE(unit().GetFlipX());
    EXPECT_LT(v1.x, 0.0f);
    EXPECT_GT(v1.y, 0.0f);
    start({.seed = 22});
    const pb::vec2 v2 = launch({4.0f, -4.0f});
    EXPECT_NEAR(v1.x, v2.x, 1e-3f);
    EXPECT_NEAR(v1.y, v2.y, 1e-3f);
    // Launch speed: (0, 1) + pull x force x step / mass, less one step of gravity.
    const float expect = 1.2f * static_cast<float>(g().defaultunit[0].defaultforcus) * 0.02f / unit().rigid2d->mass();
    EXPECT_NEAR(std::hypot(v1.x, v1.y - 1.0f + 9.81f * 0.02f), expect, 0.05f * expect);
}

TEST_F(BattleRules, KindsFireTheirPatterns) {
    struct pattern {
        int unit;
        int shots;        // projectiles after the attack
        int first_frame;  // of them in the first frame
    };
    for (const pattern p : {pattern{1, 1, 1}, pattern{2, 3, 3}, pattern{3, 2, 1}, pattern{8, 10, 1}}) {
        SCOPED_TRACE(p.unit);
        start({.unit = p.unit, .seed = 23, .owned = 9});
        unitcontrol& u = unit();
        g().tstate = globalsingleton::game_myturnend;
        u.SetUnitState(unitcontrol::unit_jumping);
        u.shotstate = 1;
        u.SetUnitState(unitcontrol::unit_attack);
        const auto fired = [&] {
            int n = 0;
            for (pb::game_object* b : u.bullets) n += b->active_self() ? 1 : 0;
            return n;
        };
        hr().frames(1);
        EXPECT_EQ(fired(), p.first_frame);
        hr().frames(9);  // ten frames: every pattern has fired, and no 0.2 s shot has ended yet
        EXPECT_EQ(u.nowbulletcount, p.shots);
        EXPECT_EQ(fired(), p.shots);
        EXPECT_EQ(gm().myatkcount, p.shots);
        if (p.unit == 2) {
            // The fan: straight, +20 and -20 degrees from the unit's facing.
            std::vector<float> angles;
            for (pb::game_object* b : u.bullets)
                if (b->active_self()) angles.push_back(b->body() ? std::atan2(b->body()->velocity().y, b->body()->velocity().x) : 0.0f);
            ASSERT_EQ(angles.size(), 3u);
            EXPECT_NEAR(pb::rad_to_deg(angles[1] - angles[0]), 20.0f, 1.0f);
            EXPECT_NEAR(pb::rad_to_deg(angles[2] - angles[0]), -20.0f, 1.0f);
        }
    }
}

TEST_F(BattleRules, CountdownTurnsRedAtOneAndBossesAreStronger) {
    start({.campaign = true, .stage = 5, .seed = 24});
    gm().TurnEnd();  // the boss of the set-up's portal arrives
    monsterobj* boss = nullptr;
    for (int i = 0; i < 32; ++i)
        if (mons().Slot(i)) boss = mons().Slot(i);
    ASSERT_NE(boss, nullptr);
    const monsterdata& row = g().defaultmonster[static_cast<size_t>(boss->nowindex)];
    EXPECT_TRUE(boss->isboss);
    EXPECT_EQ(boss->maxhp, 2 * row.defaulthp);
    EXPECT_EQ(boss->nowatk, static_cast<int>(static_cast<float>(row.defaultatk) * 1.2f));
    EXPECT_FLOAT_EQ(boss->owner().local_scale().x, 2.0f);
    EXPECT_FALSE(mons().IsMonsterAttackReadyOk());  // still falling in
    // A countdown of 3 shows 2 (white), 1 (red) and attacks at 0, showing 3 again.
    boss->cooltime = boss->nowcooltime = 3;
    EXPECT_FALSE(boss->IsMonsterAttack());
    EXPECT_EQ(boss->monturntxt->tint, pb::color::white());
    EXPECT_FALSE(boss->IsMonsterAttack());
    EXPECT_EQ(boss->monturntxt->text(), "1");
    EXPECT_NE(boss->monturntxt->tint, pb::color::white());
    EXPECT_TRUE(boss->IsMonsterAttack());
    EXPECT_EQ(boss->monturntxt->text(), "3");
    EXPECT_EQ(boss->monstate, monsterobj::mon_attackready);
}

}  // namespace
}  // namespace battle_test

namespace battle_test {
namespace {

// Wherever a body can stand on the ground, the cell under it has its origin
// within the landing rule's 0.45 and below the body: no rest without a landing.
TEST_F(BattleRules, EveryStandingPlaceOnTheGroundIsALanding) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        start({.seed = seed});
        std::vector<pb::vec2> cells;
        for (pb::game_object* o : hr().eng().objects())
            if (o->tag() == "bottom" && o->active_in_hierarchy()) cells.push_back(o->position());
        ASSERT_EQ(cells.size(), 16u);
        for (float x = -6.4f + 0.46f; x <= 6.4f - 0.46f; x += 0.01f) {
            // The cell a body resting at x stands on: the highest top under it.
            const pb::vec2* under = nullptr;
            for (const pb::vec2& c : cells)
                if (std::fabs(c.x - x) <= 0.4f + 1e-4f && (!under || c.y > under->y)) under = &c;
            ASSERT_NE(under, nullptr) << x;
            EXPECT_LT(std::fabs(under->x - x), 0.45f) << x;
        }
    }
}

}  // namespace
}  // namespace battle_test
