// The turn cycle, stage progression and the mended faults of the battle,
// driven through the in-process harness.
#include "battle/itemobj.h"
#include "battle/monster/monsterbullet.h"
#include "battle/unit/unitbullet.h"
#include "fixture.h"
#include "platform/core/engine.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"

namespace battle_test {
namespace {

using ::testing::Test;

class Battle : public battle_fixture {};

int count_items(pb::harness& h, itemobj::ITEMTYPE kind) {
    int n = 0;
    auto* im = h.find("itemmgr")->get_component<itemmgr>();
    for (pb::game_object* it : im->itemlist)
        if (it->active_self() && it->get_component<itemobj>()->itype == kind) ++n;
    return n;
}

TEST_F(Battle, CampaignSetUpIsTheFirstTurnEndWithABossPortalOnEveryFifthStage) {
    for (int stage : {1, 4, 5, 10}) {
        start({.campaign = true, .stage = stage});
        SCOPED_TRACE(stage);
        EXPECT_EQ(gm().totalturncount, 1);
        EXPECT_EQ(g().nowturncount, 1);
        EXPECT_EQ(count_items(hr(), itemobj::item_cash), 1);  // empty field, no portal yet
        EXPECT_TRUE(gm().IsMonsterPortal());                  // every shipped stage has a wave at turn 1
        EXPECT_EQ(gm().IsPortalBoss(), stage % 5 == 0);
        const float scale = gm().monbeforecreateeff->owner().local_scale().x;
        EXPECT_FLOAT_EQ(scale, stage % 5 == 0 ? 0.6f : 0.3f);
        EXPECT_EQ(alive_monsters(), 0);
    }
}

TEST_F(Battle, EndlessSpawnRhythmAndRisingTier) {
    start({.seed = 4});
    EXPECT_EQ(gm().totalturncount, 0);
    ASSERT_EQ(alive_monsters(), 1);
    EXPECT_EQ(g().defaultmonster[static_cast<size_t>(mons().Slot(0)->nowindex)].defaulttear, 0);
    EXPECT_FLOAT_EQ(mons().Slot(0)->owner().position().x, 3.0f);
    // Turn ends by hand: portals at 2, 4, 5; tier k arrives at 6k-3, 6k-1 and 6k.
    std::vector<int> portals, arrivals, tiers;
    int last = alive_monsters();
    for (int te = 1; te <= 12; ++te) {
        gm().TurnEnd();
        if (gm().IsMonsterPortal()) portals.push_back(te);
        if (alive_monsters() > last) {
            arrivals.push_back(te);
            for (int i = 31; i >= 0; --i)
                if (monsterobj* m = mons().Slot(i)) {
                    tiers.push_back(g().defaultmonster[static_cast<size_t>(m->nowindex)].defaulttear);
                    break;
                }
        }
        last = alive_monsters();
    }
    EXPECT_EQ(arrivals, (std::vector<int>{3, 5, 6, 9, 11, 12}));
    EXPECT_EQ(tiers, (std::vector<int>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(portals, (std::vector<int>{2, 4, 5, 8, 10, 11}));
    for (int te = 13; te <= 100; ++te) gm().TurnEnd();
    EXPECT_EQ(gm().mobtear, 15);
}

TEST_F(Battle, RandomItemsAtEveryEighthTurnEnd) {
    start({.seed = 2});
    std::vector<int> drops;
    auto* im = hr().find("itemmgr")->get_component<itemmgr>();
    const auto on_field = [&] {
        int n = 0;
        for (pb::game_object* it : im->itemlist) n += it->active_self() ? 1 : 0;
        return n;
    };
    int before = on_field();
    for (int te = 1; te <= 24; ++te) {
        gm().TurnEnd();  // the endless field always holds its first monster: no currency drops
        if (on_field() > before) drops.push_back(te);
        before = on_field();
    }
    EXPECT_EQ(drops, (std::vector<int>{8, 16, 24}));
}

TEST_F(Battle, AShotHandsTheTurnOverOnlyWhenEveryPartHasEnded) {
    start({.seed = 3});
    expect_played("await player_turn 600\n");
    const int countdown = mons().Slot(0)->nowcooltime;
    // A straight pull: the flight is the only pending action.
    expect_played("pull unit -1.0 -0.5 8\nwait 2\n");
    EXPECT_EQ(g().tstate, globalsingleton::game_myturnend);
    EXPECT_EQ(gm().myatkcount, 1);
    expect_played("await player_turn 900\n");
    EXPECT_EQ(gm().totalturncount, 1);
    EXPECT_EQ(gm().myatkcount, 0);
    // No countdown ran out: the monsters' turn ended in its own frame, every countdown down by one.
    EXPECT_EQ(mons().Slot(0)->nowcooltime, countdown - 1);

    // A shot that fires: flight + projectile; the turn waits for both.
    expect_played("pull unit 1.0 -0.6 8\nwait 6\ntap 640 400\nwait 2\n");
    EXPECT_EQ(gm().myatkcount, 2);
    expect_played("await player_turn 900\n");
    EXPECT_EQ(gm().totalturncount, 2);
}

TEST_F(Battle, ALandedUnitWaitsForItsShotsAndTheShotIsForcedOverAfterFiveSeconds) {
    start({.seed = 3});
    expect_played("await player_turn 600\npull unit -1.0 -0.5 8\nwait 2\n");
    // A projectile under way stands for the shot's other part.
    const uint32_t shot = gm().BeginMyAttack();
    ASSERT_TRUE(hr().run_until([&] { return unit().unitstate == unitcontrol::unit_idle; }, 300));
    hr().frames(60);  // landed and at rest: still the player's shot while the projectile flies
    EXPECT_EQ(g().tstate, globalsingleton::game_myturnend);
    EXPECT_EQ(gm().totalturncount, 0);
    gm().EndMyAttack(shot);
    // 0.2 s later the monsters' turn begins (and, with no countdown due, ends at once).
    EXPECT_TRUE(hr().run_until([&] { return gm().totalturncount == 1; }, 20));

    // A part that never ends: the shot is forced over 5 s after the launch.
    expect_played("await player_turn 600\npull unit 1.0 -0.5 8\n");
    gm().BeginMyAttack();
    int frames = 0;
    while (gm().totalturncount == 1 && frames < 600) {
        hr().frames(1);
        ++frames;
    }
    EXPECT_EQ(gm().totalturncount, 2);
    EXPECT_GE(frames, 5 * 60 - 10);
    EXPECT_LE(frames, 5 * 60 + 30);
}

TEST_F(Battle, MonstersTurnWithTwoAttackersEndsWhenBothHaveReportedOrAfterFiveSeconds) {
    start({.seed = 5});
    expect_played("await player_turn 600\n");
    gm().TurnEnd();
    gm().TurnEnd();
    gm().TurnEnd();  // tier-1 monster arrives
    expect_played("wait 240\n");
    ASSERT_GE(alive_monsters(), 2);
    for (int i = 0; i < 32; ++i)
        if (monsterobj* m = mons().Slot(i)) m->nowcooltime = 1;
    const int turn = gm().totalturncount;
    expect_played("await player_turn 600\npull unit 0.3 -0.3 4\nawait monsters_turn 900\n");
    EXPECT_EQ(gm().enemyatkcount, alive_monsters());
    int frames = 0;
    while (g().tstate == globalsingleton::game_enemyturn && frames < 400) {
        EXPECT_GE(gm().enemyatkcount, 0);
        hr().frames(1);
        ++frames;
    }
    EXPECT_EQ(gm().totalturncount, turn + 1);
    EXPECT_LE(frames, 5 * 60 + 2);  // the monsters' turn never outlasts 5 s
}

// The last attacker of the monsters' turn dies in its own attack: ending that
// attack ends the turn, and the turn end brings the next monster into the
// slot just freed. The newcomer must arrive alive, or no turn ever comes again.
TEST_F(Battle, AMonsterArrivingInTheSlotOfTheLastAttackerWhoDiedArrivesAlive) {
    start({.seed = 5});
    expect_played("await player_turn 600\n");
    ASSERT_EQ(alive_monsters(), 1);
    monsterobj* m = nullptr;
    for (int i = 0; i < 32 && !m; ++i) m = mons().Slot(i);
    ASSERT_NE(m, nullptr);
    gm().mobcreatecool = 1;  // the next turn end brings a monster
    g().tstate = globalsingleton::game_enemyturn;
    m->nowcooltime = 1;
    ASSERT_TRUE(m->IsMonsterAttack());
    ASSERT_TRUE(m->AttackPending());
    const int turn = gm().totalturncount;
    m->SetDamage(1000000);
    EXPECT_EQ(gm().totalturncount, turn + 1);
    ASSERT_EQ(alive_monsters(), 1);
    for (int i = 0; i < 32; ++i)
        if (monsterobj* n = mons().Slot(i)) {
            EXPECT_NE(n->monstate, monsterobj::mon_dead);
            EXPECT_EQ(n->nowhp, n->maxhp);
        }
    // And the battle plays on: the newcomer lands and the player's next turn ends.
    expect_played("await player_turn 600\npull unit 0.3 -0.3 4\n");
    for (int f = 0; f < 1500 && gm().totalturncount == turn + 1; ++f) hr().frames(1);
    EXPECT_EQ(gm().totalturncount, turn + 2);
}

TEST_F(Battle, PressesDuringTheMonstersTurnWarnAtMostOncePerSecond) {
    start({.seed = 5});
    g().tstate = globalsingleton::game_enemyturn;
    int warnings = 0;
    bool was = false;
    for (int i = 0; i < 120; ++i) {  // a tap every 6 frames for 2 s
        if (i % 6 == 0) hr().pointer_down({600, 400});
        if (i % 6 == 1) hr().pointer_up({600, 400});
        hr().frames(1);
        if (gm().isendwarningturn && !was) ++warnings;
        was = gm().isendwarningturn;
        if (g().tstate != globalsingleton::game_enemyturn) g().tstate = globalsingleton::game_enemyturn;
    }
    EXPECT_EQ(warnings, 2);
}

TEST_F(Battle, BackKeyPausesAndOnlyTheResumeRestartsTime) {
    start({.seed = 6});
    expect_played("await player_turn 600\n");
    // Arm the attack in flight, pause while the finger is down, then lift it.
    expect_played("pull unit 1.0 -0.8 8\nwait 4\ndown 640 400\nwait 2\n");
    ASSERT_EQ(unit().unitstate, unitcontrol::unit_attackready);
    expect_played("back\nwait 1\nup 640 400\nwait 3\n");
    EXPECT_TRUE(gm().IsPaused());
    EXPECT_EQ(hr().eng().time().scale, 0.0f);
    EXPECT_EQ(unit().unitstate, unitcontrol::unit_attackready);
    // A drag while paused launches nothing and changes no turn.
    expect_played("back\nwait 1\n");
    EXPECT_FALSE(gm().IsPaused());
    EXPECT_EQ(hr().eng().time().scale, 1.0f);
}

TEST_F(Battle, CampaignIsClearedByTheLastWavesDeathOnce) {
    start({.campaign = true, .stage = 3});  // three waves
    const int waves = g().defaultstage[2].mobcount;
    ASSERT_EQ(waves, 3);
    int killed = 0;
    for (int te = 0; te < 12 && killed < waves; ++te) {
        gm().TurnEnd();
        for (int i = 0; i < 32; ++i)
            if (monsterobj* m = mons().Slot(i)) {
                m->SetDamage(100000);
                ++killed;
                EXPECT_EQ(gm().IsCleared(), killed >= waves);
            }
    }
    EXPECT_EQ(killed, waves);
    EXPECT_TRUE(gm().IsOver());
    EXPECT_EQ(gm().monsterdeadcount, 3);
}

// --- mended faults ---------------------------------------------------------------

TEST_F(Battle, TouchingAHurtMonsterIsAComboAndTouchingAnotherHurtsTheUnit) {
    start({.seed = 14});
    unitcontrol& u = unit();
    monsterobj* m = mons().Slot(0);
    ASSERT_NE(m, nullptr);
    m->maxhp = m->nowhp = 1000;
    pb::contact_info c;
    c.other = &m->owner();
    c.other_tag = "monster";
    c.other_position = u.owner().position() + pb::vec2{1.0f, 0.0f};
    // A monster at rest: the unit is hurt, then strikes back once (it is hurt now, so no combo).
    u.SetUnitState(unitcontrol::unit_jumping);
    u.iscollision = true;
    const int combos = g().totalcombook;
    u.on_contact_begin(c);
    EXPECT_LT(u.myhp, u.maxmyhp);
    EXPECT_EQ(g().totalcombook, combos);
    EXPECT_GE(1000 - m->nowhp, static_cast<int>(0.8f * static_cast<float>(u.nowatk)));
    EXPECT_LE(1000 - m->nowhp, u.nowatk);
    // A monster just hurt: a combo for double damage, the unit untouched, time nearly stopped.
    u.myhp = u.maxmyhp;
    u.SetUnitState(unitcontrol::unit_jumping);
    u.iscollision = true;
    ASSERT_EQ(m->monstate, monsterobj::mon_damage);
    const int before = m->nowhp;
    u.on_contact_begin(c);
    EXPECT_EQ(u.myhp, u.maxmyhp);
    EXPECT_EQ(g().totalcombook, combos + 1);
    EXPECT_GE(before - m->nowhp, static_cast<int>(0.8f * static_cast<float>(2 * u.nowatk)));
    EXPECT_FLOAT_EQ(hr().eng().time().scale, 0.01f);
    EXPECT_EQ(hr().dump()["battle"]["pops"][0]["text"], "Combo!");  // the combo is tagged
    hr().frames(40);  // 0.005 s of game time at 0.01 is half a second
    EXPECT_FLOAT_EQ(hr().eng().time().scale, 1.0f);
}

TEST_F(Battle, APressOnTheUiNeverAims) {
    start({.seed = 15});
    ASSERT_TRUE(hr().run_until([&] { return gm().IsPlayerTurnReady(); }, 600));
    const pb::rect r = gm().btns[0]->owner().get_component<pb::ui_rect>()->screen_rect();
    const pb::vec2 on_button{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    hr().drag(on_button, on_button + pb::vec2{200.0f, 150.0f}, 8);
    hr().frames(3);
    EXPECT_EQ(unit().unitstate, unitcontrol::unit_idle);
    EXPECT_EQ(g().tstate, globalsingleton::game_myturn);
}

TEST_F(Battle, WhatNeverComesToRestIsPutToRest) {
    start({.seed = 16});
    ASSERT_TRUE(hr().run_until([&] { return gm().IsPlayerTurnReady(); }, 600));
    // A unit knocked onto something that is not ground, held there: no landing, no rest check.
    unitcontrol& u = unit();
    u.SetUnitState(unitcontrol::unit_damage);
    u.rigid2d->set_type(pb::body_type::kinematic);
    u.owner().set_position({0.0f, 2.0f});
    u.rigid2d->set_velocity({0.3f, 0.0f});  // never exactly at rest
    int frames = 0;
    while (u.unitstate != unitcontrol::unit_idle && frames < 1200) {
        hr().frames(1);
        ++frames;
    }
    EXPECT_EQ(u.unitstate, unitcontrol::unit_idle);
    EXPECT_LE(frames, static_cast<int>(9.0f * 60.0f) + 5);
    // A monster that never settles holds the monsters' turn back only until the same cap.
    expect_played("pull unit -1.0 -0.5 8\n");
    ASSERT_TRUE(hr().run_until([&] { return u.unitstate == unitcontrol::unit_idle; }, 600));
    monsterobj* m = mons().Slot(0);
    m->SetMonState(monsterobj::mon_damage);
    m->rigid2d->set_type(pb::body_type::kinematic);
    m->rigid2d->set_velocity({0.2f, 0.0f});
    const int turn = gm().totalturncount;
    EXPECT_TRUE(hr().run_until([&] { return gm().totalturncount == turn + 1; }, 10 * 60));
}

TEST_F(Battle, StaleEndsChangeNoCounterOfALaterTurn) {
    start({.seed = 7});
    expect_played("await player_turn 600\n");
    const uint32_t old_player = gm().BeginMyAttack();
    const uint32_t old_enemy = gm().BeginEnemyAttack();
    gm().TurnEnd();  // the turn is over with both still "under way"
    EXPECT_EQ(gm().myatkcount, 0);
    g().tstate = globalsingleton::game_myturnend;
    const uint32_t current = gm().BeginMyAttack();
    gm().EndMyAttack(old_player);  // late: ignored
    EXPECT_EQ(gm().myatkcount, 1);
    gm().EndMyAttack(current);
    EXPECT_EQ(gm().myatkcount, 0);
    g().tstate = globalsingleton::game_enemyturn;
    gm().BeginEnemyAttack();
    gm().EndEnemyAttack(old_enemy);  // late: the new monsters' turn goes on
    EXPECT_EQ(gm().enemyatkcount, 1);
    EXPECT_EQ(g().tstate, globalsingleton::game_enemyturn);
    // NowNonEnemy outside the monsters' turn does nothing.
    g().tstate = globalsingleton::game_myturn;
    const int turn = gm().totalturncount;
    gm().NowNonEnemy();
    EXPECT_EQ(gm().totalturncount, turn);
}

TEST_F(Battle, EnemyTurnStartsOnceEvenWhenTheUnitLandsTwice) {
    start({.seed = 8});
    expect_played("await player_turn 600\npull unit -0.8 -0.4 6\nawait player_turn 900\n");
    EXPECT_EQ(gm().totalturncount, 1);
    // The flight is counted off once: a second landing in the same turn is not a second end.
    g().tstate = globalsingleton::game_myturnend;
    gm().myatkcount = 1;
    gm().EndMyAttack(0);
    EXPECT_EQ(gm().myatkcount, 1);
    EXPECT_FALSE(gm().isenemyattck);
}

TEST_F(Battle, AProjectileEndsOnceAndAMonsterShotDiesWithItsOwner) {
    start({.seed = 9});
    unitcontrol& u = unit();
    g().tstate = globalsingleton::game_myturnend;
    u.SetBullet(false);
    pb::game_object* shot = u.bullets[0];
    ASSERT_TRUE(shot->active_self());
    EXPECT_EQ(gm().myatkcount, 1);
    auto* bo = shot->get_component<bulletobj>();
    bo->SetBulletEff(false);
    bo->SetBulletEff(false);  // a second contact in the same step
    EXPECT_EQ(gm().myatkcount, 0);
    // A monster's projectile is hidden when its owner dies, so a reused slot starts clean.
    monsterobj* m = mons().Slot(0);
    ASSERT_NE(m, nullptr);
    m->SetBullet();
    ASSERT_TRUE(m->monbullet->active_self());
    m->SetDamage(100000);
    EXPECT_FALSE(m->monbullet->active_self());
    mons().MonsterCreate(0, 1.0f);
    EXPECT_FALSE(mons().Slot(0)->monbullet->active_self());
}

TEST_F(Battle, AKillingMonsterShotHurtsTheUnitBeforeItEndsTheMonstersTurn) {
    start({.seed = 10});
    expect_played("await player_turn 600\n");
    monsterobj* m = mons().Slot(0);
    unit().myhp = 1;
    g().tstate = globalsingleton::game_enemyturn;
    ASSERT_TRUE(m->nowcooltime > 0);
    m->nowcooltime = 1;
    ASSERT_TRUE(m->IsMonsterAttack());
    const int turn = gm().totalturncount;
    // Put the shot on the unit.
    m->SetBullet();
    auto* mb = m->monbullet->get_component<monbulletobj>();
    pb::contact_info c;
    c.other = &unit().owner();
    c.other_tag = "Player";
    mb->on_trigger_enter(c);
    EXPECT_EQ(unit().unitstate, unitcontrol::unit_dead);
    EXPECT_EQ(gm().totalturncount, turn + 1);  // the death came in the monsters' turn, then it ended
}

TEST_F(Battle, HitPointRules) {
    start({.unit = 4, .seed = 11, .owned = 4});
    unitcontrol& u = unit();
    EXPECT_EQ(u.ukind, unitcontrol::unit_4);
    // unit_4 heals 2 % (at least 1) at every turn end, never above its maximum.
    u.myhp = u.maxmyhp - 3;
    gm().TurnEnd();
    EXPECT_EQ(u.myhp, u.maxmyhp - 3 + std::max(1, static_cast<int>(0.02f * static_cast<float>(u.maxmyhp))));
    u.AddUnitHP(0);
    EXPECT_EQ(u.myhp, u.maxmyhp);
    // A hit of 10 takes 8..10; the revive offer comes once, then the game over.
    for (int i = 0; i < 20; ++i) {
        const int before = u.myhp;
        u.SetDamage(10);
        EXPECT_GE(before - u.myhp, 8);
        EXPECT_LE(before - u.myhp, 10);
        if (u.unitstate == unitcontrol::unit_dead) break;
        u.SetUnitState(unitcontrol::unit_idle);
    }
    u.myhp = 1;
    u.SetDamage(50);
    EXPECT_EQ(u.unitstate, unitcontrol::unit_dead);
    EXPECT_EQ(u.alivecount, 0);
    const int hp_dead = u.myhp;
    u.AddUnitHP(0);
    EXPECT_EQ(u.myhp, hp_dead);  // a dead unit is not healed
    u.AliveUnit();
    EXPECT_EQ(u.myhp, u.maxmyhp);
    u.myhp = 1;
    u.SetDamage(50);
    EXPECT_EQ(u.alivecount, -1);
    EXPECT_TRUE(gm().IsOver());
}

TEST_F(Battle, GuardBlocksShotsFromTheFacedSideOnly) {
    start({.unit = 9, .seed = 12, .owned = 9});
    unitcontrol& u = unit();
    monsterobj* m = mons().Slot(0);
    for (bool facing : {true, false}) {
        u.myhp = u.maxmyhp;
        u.SetUnitState(unitcontrol::unit_idle);
        m->sp->set_flip_x(true);  // the monster stands right of the unit, facing left
        u.sp->set_flip_x(!facing);
        m->SetBullet();
        pb::contact_info c;
        c.other = &u.owner();
        c.other_tag = "Player";
        m->monbullet->get_component<monbulletobj>()->on_trigger_enter(c);
        EXPECT_EQ(u.myhp == u.maxmyhp, facing) << facing;
    }
}

TEST_F(Battle, StartsWithAnOwnedUnitAndClampsBadStageRows) {
    start({.campaign = true, .stage = 1, .seed = 13});
    EXPECT_EQ(gm().StageIndex(), 0);
    g().nowstage = 500;  // past the table: clamped, never read outside it
    start({.campaign = true, .stage = 501, .seed = 13});
    EXPECT_EQ(gm().StageIndex(), static_cast<int>(g().defaultstage.size()) - 1);
}

}  // namespace
}  // namespace battle_test
