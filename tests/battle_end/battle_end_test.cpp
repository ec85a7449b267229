// The end of a battle as a player meets it: the revive offer after the unit's
// death, the result popup of a defeat or a cleared stage, its records,
// reports, sharing and the way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../battle/fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/io/key_value_store.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "screens/alivepopupmgr.h"
#include "screens/gameoverpopup.h"
#include "screens/messagemgr.h"
#include "state/savestore.h"
#include "ui/battlepopups.h"
#include "ui/sfxmgr.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the game services and keeps each report in call order, so a test can compare whole
// lists. The lists grow over all battles of a test; a test that starts several battles and reads
// them clears them itself.
struct fake_games : pb::game_services {
    bool signedin = true;
    std::vector<std::pair<std::string, int64_t>> scores;
    std::vector<std::string> achievements;
    bool signed_in() const override { return signedin; }
    void report_score(std::string_view board, int64_t value) override { scores.emplace_back(board, value); }
    void unlock_achievement(std::string_view a) override { achievements.emplace_back(a); }
    void show_leaderboards() override {}
    void show_achievements() override {}
};

// Counts the shows and nothing else. Showing does not use up ready, so a second, unwanted show
// would be counted too and the count tells once from twice.
struct fake_interstitial : pb::interstitial_ads {
    bool ready = true;
    int shown = 0;
    void load() override {}
    bool is_ready() const override { return ready; }
    void show() override { ++shown; }
};

// Keeps copies of the three arguments, because a string_view is good only while the caller's text
// lives and the tests read the calls much later.
struct fake_share : pb::screenshot_share {
    struct call {
        std::string file, text, subject;
    };
    std::vector<call> calls;
    void share(std::string_view file, std::string_view text, std::string_view subject) override {
        calls.push_back({std::string(file), std::string(text), std::string(subject)});
    }
};

// A video service whose result the test decides; it may keep the result back
// until the test delivers it.
struct fake_video : pb::rewarded_video {
    bool ready = true;
    // When false, show() runs the callback before it returns. When true, the callback waits in
    // pending and the video counts as still playing until deliver().
    bool hold = false;
    pb::video_result result = pb::video_result::finished;
    std::function<void(pb::video_result)> pending;
    void initialise(std::string_view) override {}
    bool is_ready(std::string_view) const override { return ready; }
    void show(std::string_view, std::function<void(pb::video_result)> cb) override {
        if (hold) pending = std::move(cb);
        else cb(result);
    }
    // Hands over the result as it stands now, not as it stood at show(). The callback is moved out
    // and pending emptied before the call, so a show() from inside the callback can store a new
    // one, and a second deliver() does nothing.
    void deliver() {
        auto cb = std::move(pending);
        pending = nullptr;
        if (cb) cb(result);
    }
};

// The requester as the game's services give it: a finished revive video
// brings the unit back; anything else gives nothing.
class test_requester : public videorequesterbase {
public:
    // Ignores its argument: what is given depends on rewardtype at the moment the result arrives.
    // With no service or an unready one it returns without any callback, so the caller gets no
    // answer at all and has to notice that itself.
    void ShowRewardedAd(int) override {
        pb::rewarded_video* v = pb::services().video.get();
        if (!v || !v->is_ready("rewardedVideo")) return;
        // The lambda captures nothing and looks the unit up when the result comes, so a result
        // held back for long does not depend on this component still being there.
        v->show("rewardedVideo", [](pb::video_result r) {
            if (r != pb::video_result::finished || globalsingleton::Instance().rewardtype != 2) return;
            if (pb::game_object* u = pb::find_object("unit")) u->get_component<unitcontrol>()->AliveUnit();
        });
    }
};

// Runs each test against its own save file and a fresh set of fake services. The services own the
// fakes; the fixture keeps plain pointers beside them, good until that service is replaced or
// reset.
class BattleEnd : public battle_test::battle_fixture {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side out of each other's
        // file. A file left over under the same name is removed before the store opens, so no old
        // progress is read.
        store = fs::temp_directory_path() / ("pb_battle_end_" + std::to_string(::getpid()) + ".db");
        fs::remove(store);
        ASSERT_TRUE(OpenSaveStore(store));
        pb::services() = {};
        auto gs = std::make_unique<fake_games>();
        games = gs.get();
        pb::services().games = std::move(gs);
        auto ads = std::make_unique<fake_interstitial>();
        interstitial = ads.get();
        pb::services().interstitial = std::move(ads);
        auto sh = std::make_unique<fake_share>();
        share = sh.get();
        pb::services().share = std::move(sh);
    }
    // The order matters: the harness goes first, while the services and the store are still there
    // for its objects, then the store is closed, and its file is deleted last.
    void TearDown() override {
        h.reset();
        pb::services() = {};
        pb::progress_store().close();
        fs::remove(store);
    }

    // Starts the battle first and sets the progress afterwards, so the values here replace
    // whatever the start put there. Tests that need other values must set them after begin().
    // bestturncount is left alone; the tests that compare it set it themselves.
    void begin(battle_test::battle_setup s, int cash = 0) {
        start(s);
        g().totalcash = cash;
        g().nowscore = 0;
        g().bestscore = 0;
        g().totalscore = 0;
        g().totalmonsterkill = 0;
        g().totalcombook = 0;
        g().wstate = 0;
        // Three quests no battle event matches (a save writes exactly three).
        questdata none;
        none.value1 = -1;
        g().myquests.assign(3, none);
    }
    // Call it after begin(), since the requester is created as an object in the running battle's
    // engine. The reference stays good as long as the services hold this video service.
    fake_video& add_video() {
        auto v = std::make_unique<fake_video>();
        fake_video& ref = *v;
        pb::services().video = std::move(v);
        hr().eng().create_object("videoadsmgr").add_component<test_requester>();
        return ref;
    }
    // Goes through SetDamage rather than setting the state, so the death has its usual
    // consequences: the offer after the first one, the end of the battle after a second.
    void kill_unit() { unit().SetDamage(1000000); }

    // Takes a new snapshot at every call. A value kept from an earlier call does not follow the
    // battle, so tests read it again after each step.
    nlohmann::ordered_json dump() { return hr().dump(); }
    nlohmann::ordered_json result() { return dump()["result"]; }
    bool revive_open() { return result()["revive"]["open"].get<bool>(); }
    bool result_open() { return result()["open"].get<bool>(); }
    std::string unit_state() { return dump()["battle"]["unit"]["state"].get<std::string>(); }
    int cash() { return dump()["progress"]["cash"].get<int>(); }
    gameoverpopup& popup() { return *hr().find("gameoverpopup")->get_component<gameoverpopup>(); }
    // A missing channel counts as silent, so false covers both a stopped sound and one that has no
    // channel.
    bool channel_playing(sfxmgr::SFXTYPE t) {
        pb::audio_source* a = sfxmgr::Channel(hr().find("SoundMgr"), sfxmgr::ChannelName(t));
        return a && a->is_playing();
    }

    fs::path store;
    fake_games* games = nullptr;
    fake_interstitial* interstitial = nullptr;
    fake_share* share = nullptr;
};

// --- revive ----------------------------------------------------------------------------

TEST_F(BattleEnd, ReviveForCurrencyNeedsThirty) {
    struct revive_case {
        int cash;
        bool revived;
    };
    // The two sides of the price: 30 cubes pay for the revive and leave 0, while 29 are one too
    // few and must all stay.
    for (const revive_case c : {revive_case{30, true}, revive_case{29, false}}) {
        SCOPED_TRACE(c.cash);
        begin({}, c.cash);
        kill_unit();
        expect_played("await popup alivepopupmgr 30\n");
        const auto& words = hr().find("alivepopupmgr")->get_component<alivepopupmgr>()->texts;
        EXPECT_EQ(words[0]->text(), "Revive");
        EXPECT_EQ(words[1]->text(), "Revive");
        EXPECT_EQ(words[2]->text(), "OK");
        expect_played("press cashbtn\nwait 20\n");
        if (c.revived) {
            EXPECT_EQ(cash(), 0);
            EXPECT_NE(unit_state(), "unit_dead");
            EXPECT_EQ(unit().myhp, unit().maxmyhp);
            EXPECT_FALSE(revive_open());
            // The battle's own currency label has to follow the payment, not just the stored
            // amount.
            EXPECT_EQ(gm().texts[5]->text(), "0");
            expect_played("await player_turn 600\n");  // the battle goes on
        } else {
            EXPECT_EQ(cash(), 29);
            EXPECT_EQ(unit_state(), "unit_dead");
            EXPECT_TRUE(revive_open());
            EXPECT_TRUE(channel_playing(sfxmgr::buzz));
            // The player is told why: the "not enough cubes" notice, over the offer.
            auto* msg = hr().find("messageCanvas")->get_component<messagepopupmgr>();
            EXPECT_TRUE(msg->popuppanel->active_self());
            EXPECT_EQ(msg->mtype, messagepopupmgr::cube_lack);
            // The path names the notice's own button. Closing the notice must leave the offer
            // under it open, so the player can still choose another way.
            expect_played("press messageCanvas/okbtn\nwait 30\n");
            EXPECT_FALSE(msg->popuppanel->active_self());
            EXPECT_TRUE(revive_open());
        }
        EXPECT_FALSE(result_open());
    }
}

// Unlike the tests that call kill_unit(), this one lets a monster do the killing, so the offer has
// to come up out of the normal course of turns. 30 cubes at the start make sure the price can be
// paid.
TEST_F(BattleEnd, AUnitKilledInPlayIsRevivedForCubesAndPlaysOn) {
    begin({.campaign = true, .stage = 40}, 30);
    unit().myhp = 1;
    bool offered = false;
    for (int turn = 0; turn < 30 && !offered; ++turn) {
        ASSERT_FALSE(play("await player_turn 1200\npull unit -1.0 -0.5 8\n").has_value());
        // play() returns a value when the script fails, so no value means the offer came up within
        // the wait. revive_open() also accepts an offer that is open although the wait failed.
        // Otherwise the next turn is tried, up to 30 in all.
        offered = !play("await popup alivepopupmgr 900\n").has_value() || revive_open();
    }
    ASSERT_TRUE(offered) << "no monster killed the unit";
    const int before = cash();  // 30 and whatever cubes the unit picked up
    expect_played("press cashbtn\nwait 20\n");
    EXPECT_EQ(cash(), before - 30);
    expect_played("await player_turn 1200\n");
    EXPECT_NE(unit_state(), "unit_dead");
    EXPECT_FALSE(result_open());
}

TEST_F(BattleEnd, GivingUpOpensTheDefeatAndASecondDeathAfterAReviveToo) {
    // The second death is awaited straight at the result, with no button pressed in between: an
    // offer waiting for an answer would make the wait run out.
    begin({}, 30);
    kill_unit();
    expect_played("await popup alivepopupmgr 30\npress cashbtn\nwait 20\n");
    ASSERT_NE(unit_state(), "unit_dead");
    kill_unit();  // no second offer
    expect_played("await popup gameoverpopup 30\nwait 20\n");
    EXPECT_FALSE(revive_open());
    EXPECT_EQ(result()["headline"], "Game Over");

    // 100 cubes would pay for a revive, so the unchanged amount shows that giving up takes
    // nothing.
    begin({}, 100);
    kill_unit();
    expect_played("await popup alivepopupmgr 30\npress endbtn\nawait popup gameoverpopup 30\nwait 20\n");
    EXPECT_FALSE(revive_open());
    EXPECT_EQ(result()["clear"], false);
    EXPECT_EQ(cash(), 100);
}

TEST_F(BattleEnd, AVideoReviveThatDoesNotEndWatchedOpensTheDefeat) {
    // The trace prints the position in this list, counted from 0: a failure under 4 is
    // skipped_later. The two names ending in later hold the result back until deliver().
    enum class video { none, not_ready, skipped, failed, skipped_later, finished, finished_later };
    // none comes first, while the video slot is still as empty as SetUp left it; each later case
    // puts its own service there.
    for (const video v : {video::none, video::not_ready, video::skipped, video::failed, video::skipped_later,
                          video::finished, video::finished_later}) {
        SCOPED_TRACE(static_cast<int>(v));
        begin({}, 0);
        fake_video* fv = v == video::none ? nullptr : &add_video();
        if (fv) {
            fv->ready = v != video::not_ready;
            fv->hold = v == video::skipped_later || v == video::finished_later;
            // not_ready also gets finished here, but the requester turns back before show(), so
            // that result is never delivered and the defeat has to open without any answer.
            fv->result = v == video::failed                                        ? pb::video_result::failed
                         : v == video::skipped || v == video::skipped_later ? pb::video_result::skipped
                                                                                   : pb::video_result::finished;
        }
        kill_unit();
        expect_played("await popup alivepopupmgr 30\npress addbtn\nwait 20\n");
        // The press itself must set rewardtype to 2, since the requester revives the unit for that
        // value alone. The offer closes at the press too, before the outcome is known.
        EXPECT_EQ(g().rewardtype, 2);
        EXPECT_FALSE(revive_open());
        if (fv && fv->hold) {
            // The video plays: nothing is decided while it does.
            expect_played("wait 120\n");
            EXPECT_FALSE(result_open());
            EXPECT_TRUE(result()["revive"]["waitingvideo"].get<bool>());
            fv->deliver();
        }
        expect_played("wait 40\n");
        const bool watched = v == video::finished || v == video::finished_later;
        EXPECT_EQ(unit_state() != "unit_dead", watched);
        EXPECT_EQ(result_open(), !watched);
        EXPECT_FALSE(result()["revive"]["waitingvideo"].get<bool>());
        if (fv) {
            EXPECT_EQ(pb::services().video.get(), fv);  // the service is back in its slot
        }
    }
}

// --- the result -----------------------------------------------------------------------------

TEST_F(BattleEnd, TheResultRecordsTheBattleOnceAndSaves) {
    begin({.unit = 3});
    // 120 beats the best of 100 and becomes the new best, the total grows from 40 to 160, and the
    // 60 turns set below beat the best of 50.
    g().nowscore = 120;
    g().bestscore = 100;
    g().totalscore = 40;
    g().bestturncount = 50;
    questdata played, byunit, other;
    played.value1 = 2, played.value2 = 5, played.value3 = -1;
    byunit.value1 = 9, byunit.value2 = 5, byunit.value3 = 2;
    // Differs from byunit in value3 alone, 0 instead of 2, so its progress staying at 0 shows that
    // this value is compared with the unit played.
    other.value1 = 9, other.value2 = 5, other.value3 = 0;
    g().myquests = {played, byunit, other};
    g().nowturncount = 60;  // as if the battle had lasted 60 turns

    kill_unit();
    expect_played("await popup alivepopupmgr 30\npress endbtn\nawait popup gameoverpopup 30\nwait 20\n");
    auto r = result();
    EXPECT_EQ(r["best"], "Best Score: 120");
    EXPECT_EQ(r["score"], "Score: 120");
    EXPECT_EQ(r["headline"], "Game Over");
    auto p = dump()["progress"];
    EXPECT_EQ(p["bestscore"], 120);
    EXPECT_EQ(p["bestturn"], 60);
    EXPECT_EQ(p["totalscore"], 160);
    EXPECT_EQ(p["quests"][0]["progress"], 1);
    EXPECT_EQ(p["quests"][1]["progress"], 1);
    EXPECT_EQ(p["quests"][2]["progress"], 0);
    EXPECT_TRUE(popup().panels[0]->active_self());
    EXPECT_FALSE(popup().panels[1]->active_self());
    EXPECT_TRUE(channel_playing(sfxmgr::gameover));
    EXPECT_FALSE(channel_playing(sfxmgr::gamebgm));
    EXPECT_EQ(interstitial->shown, 1);  // endless, ad ready
    // Read from the store rather than from the running game, which proves that the result was
    // saved and not just changed in memory.
    EXPECT_EQ(pb::progress_store().get_int("bestscore", 0), 120);
    EXPECT_EQ(pb::progress_store().get_int("totalscore", 0), 160);

    // Opening again in the same battle records nothing more.
    popup().isclear = true;
    // Opens the popup by a direct call, now marked as a clear. Recording again would bring the
    // total to 280 (160 + 120), count the quest twice or show a second ad.
    popup().SetOpenPopUp();
    p = dump()["progress"];
    EXPECT_EQ(p["totalscore"], 160);
    EXPECT_EQ(p["quests"][0]["progress"], 1);
    EXPECT_EQ(p["cash"], 0);
    EXPECT_EQ(interstitial->shown, 1);
}

// After an endless battle the result shows the turns survived and marks each
// record broken; a campaign defeat shows no turns.
TEST_F(BattleEnd, TheEndlessResultShowsTheTurnsAndMarksTheRecordsBroken) {
    struct record_case {
        bool campaign;
        int score, best, turns, bestturns;
        bool newscore, newturns;
    };
    // One case breaks the score record, one the turn record. The third equals both, 100 and 40,
    // and a tie is no record. The campaign case has 45 turns against 40, yet its turns are neither
    // shown nor marked.
    for (const record_case c : {record_case{false, 120, 100, 30, 40, true, false}, {false, 80, 100, 45, 40, false, true},
                                {false, 100, 100, 40, 40, false, false}, {true, 120, 100, 45, 40, true, false}}) {
        // Joins score and turns into one number that differs in each case: 120 points and 30 turns
        // print as 120030.
        SCOPED_TRACE(c.score * 1000 + c.turns);
        begin({.campaign = c.campaign});
        g().nowscore = c.score;
        g().bestscore = c.best;
        g().bestturncount = c.bestturns;
        g().nowturncount = c.turns;
        kill_unit();
        expect_played("await popup alivepopupmgr 30\npress endbtn\nawait popup gameoverpopup 30\nwait 20\n");
        const auto r = result();
        EXPECT_EQ(r["turns"], c.campaign ? "" : "Turns survived: " + std::to_string(c.turns));
        EXPECT_EQ(r["newbest"]["score"], c.newscore);
        EXPECT_EQ(r["newbest"]["turns"], c.newturns);
        // The label's text is the same in every case; whether its object is active is what tells
        // the player of a new best.
        EXPECT_EQ(popup().texts[8]->owner().active_self(), c.newscore);
        EXPECT_EQ(popup().texts[8]->text(), "New best!");
    }
}

// A monster killed after the unit died (a shot still in flight) counts as a
// kill but leaves the score the revive offer and the result show.
TEST_F(BattleEnd, AKillAfterTheUnitDiedLeavesTheScore) {
    begin({});
    // Scored while the unit lives, so it counts. The 40 must then stay the same in the global, in
    // the battle's display and in the result.
    gm().AddScore(40);
    kill_unit();
    monsterobj* m = nullptr;
    // Stops at the first occupied slot; an endless battle begins with one monster on the field.
    for (int i = 0; i < 32 && !m; ++i) m = mons().Slot(i);
    ASSERT_NE(m, nullptr);
    const int kills = g().totalmonsterkill;
    m->SetDamage(1000000);
    EXPECT_EQ(g().totalmonsterkill, kills + 1);
    EXPECT_EQ(g().nowscore, 40);
    EXPECT_EQ(dump()["battle"]["score"], 40);
    expect_played("await popup alivepopupmgr 30\npress endbtn\nawait popup gameoverpopup 30\nwait 5\n");
    EXPECT_EQ(result()["score"], "Score: 40");
}

// An endless battle in the rain (high quality; the first seed whose weather
// roll is rain) ends: the result stops the rain's sound, and an interstitial
// shows only when one is ready.
TEST_F(BattleEnd, TheEndlessResultStopsTheRainAndShowsAReadyInterstitial) {
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "ad ready" : "no ad ready");
        bool raining = false;
        // Tries the seeds 1 to 39 and leaves the loop with the raining battle still running; if
        // none of them rains, the assertion below fails rather than testing a dry battle.
        for (uint64_t seed = 1; seed < 40 && !raining; ++seed) {
            begin({.seed = seed});
            g().ishighquality = true;
            // The quality flag is set after begin() has already built the scene, so the scene is
            // loaded again for the weather to be chosen with high quality on.
            ASSERT_TRUE(hr().load_scene("game"));
            hr().frames(1);
            raining = pb::camera_effects::find(hr().eng())->rain.enabled() && channel_playing(sfxmgr::rain);
        }
        ASSERT_TRUE(raining);
        interstitial->ready = ready;
        // Both passes share one fake, so the show of the first pass must not count in the second.
        interstitial->shown = 0;
        kill_unit();
        expect_played("await popup alivepopupmgr 30\npress endbtn\nawait popup gameoverpopup 30\nwait 20\n");
        EXPECT_FALSE(channel_playing(sfxmgr::rain));
        EXPECT_FALSE(channel_playing(sfxmgr::gamebgm));
        EXPECT_EQ(interstitial->shown, ready ? 1 : 0);
    }
}

TEST_F(BattleEnd, AClearPaysThreeOnceAndEndsTheReviveOffer) {
    begin({.campaign = true, .stage = 4}, 40);
    // The ad is ready on purpose: that none is shown then comes from the campaign and not from a
    // missing ad.
    interstitial->ready = true;
    games->signedin = false;
    gm().monsterdeadcount = 100;  // every wave has died
    gm().CheckGameClear();
    popup().isclear = true;
    popup().SetOpenPopUp();  // the clear fires again
    expect_played("await popup gameoverpopup 30\nwait 20\n");
    auto r = result();
    EXPECT_EQ(r["headline"], "Stage Clear!");
    // 40 and the reward of 3. Had the second opening paid as well, it would be 46.
    EXPECT_EQ(cash(), 43);
    EXPECT_EQ(dump()["progress"]["wstate"], 1);
    EXPECT_TRUE(popup().panels[1]->active_self());
    EXPECT_FALSE(popup().panels[0]->active_self());
    EXPECT_EQ(popup().texts[4]->text(), "4 Stage");
    EXPECT_TRUE(channel_playing(sfxmgr::gamewin));
    EXPECT_EQ(interstitial->shown, 0);  // the campaign shows none
    // Not signed in: only the stage is reported.
    ASSERT_EQ(games->scores.size(), 1u);
    EXPECT_EQ(games->scores[0], (std::pair<std::string, int64_t>{"Campain Rank", 4}));
    EXPECT_TRUE(games->achievements.empty());
    EXPECT_EQ(pb::progress_store().get_int("wstate", 0), 1);

    // A death now offers no revive and takes nothing.
    kill_unit();
    expect_played("wait 20\n");
    EXPECT_FALSE(revive_open());
    EXPECT_EQ(cash(), 43);
    // Uses play() because the script is expected to fail: with no offer open there is no such
    // button to press.
    EXPECT_TRUE(play("press cashbtn\n").has_value());  // nothing to press
    EXPECT_EQ(cash(), 43);
}

// The reward and the cleared stage are one event: one transaction, so a kill
// can never leave the reward paid and the stage not cleared.
TEST_F(BattleEnd, AClearIsSavedAsOneTransaction) {
    begin({.campaign = true, .stage = 4}, 40);
    // Starting the battle may have saved already, so the difference counts, not the total.
    const int before = pb::progress_store().saves_tried();
    popup().isclear = true;
    // Called directly with no frames run in between, so the one save counted is made inside this
    // call. Both the 43 cubes and the cleared stage must then be in the store.
    popup().SetOpenPopUp();
    EXPECT_EQ(pb::progress_store().saves_tried() - before, 1);
    EXPECT_EQ(pb::progress_store().get_int("totalcash", 0), 43);
    EXPECT_EQ(pb::progress_store().get_int("wstate", 0), 1);
}

TEST_F(BattleEnd, AClearWhileTheReviveOfferShowsClosesIt) {
    begin({.campaign = true, .stage = 2}, 40);
    kill_unit();
    expect_played("await popup alivepopupmgr 30\n");
    gm().monsterdeadcount = 100;
    gm().CheckGameClear();
    expect_played("await popup gameoverpopup 30\nwait 20\n");
    EXPECT_FALSE(revive_open());
    // The reward of 3 is added and the price of 30 is not taken: closing the offer is not an
    // answer to it, and the unit stays dead.
    EXPECT_EQ(cash(), 43);
    EXPECT_EQ(unit_state(), "unit_dead");
}

TEST_F(BattleEnd, SignedInResultsAreReportedNotSignedInOnesAreNot) {
    for (const bool signedin : {true, false}) {
        SCOPED_TRACE(signedin);
        begin({});
        games->scores.clear();
        games->achievements.clear();
        games->signedin = signedin;
        // 45 points from a total of 0 reach the first score tier, at 30, but not the next, at 100.
        // With 3 combos and no kills that makes the two achievements expected below.
        g().nowscore = 45;
        g().totalcombook = 3;
        kill_unit();
        expect_played("await popup alivepopupmgr 30\npress endbtn\nawait popup gameoverpopup 30\n");
        if (signedin) {
            EXPECT_EQ(games->scores.size(), 3u);
            EXPECT_EQ(games->achievements, (std::vector<std::string>{"Rookie", "Combo Attack"}));
        } else {
            // An endless result reports nothing at all when signed out, unlike a campaign clear,
            // which still reports its stage.
            EXPECT_TRUE(games->scores.empty());
            EXPECT_TRUE(games->achievements.empty());
        }
    }
    // No game services at all: the result still opens.
    begin({});
    // This destroys the fake, so the games pointer must not be used from here on.
    pb::services().games.reset();
    kill_unit();
    expect_played("await popup alivepopupmgr 30\npress endbtn\nawait popup gameoverpopup 30\n");
}

// Needs no battle: ReportResults reads the global state and writes to the service it is given.
TEST(BattleEndReports, LeaderboardsAndTheHighestTierOfEachFamily) {
    struct tier_case {
        int32_t score, kills, combos;
        std::vector<std::string> unlocked;
    };
    // The rows sit on both sides of the limits: 29 points unlock nothing and 30 do, 99 kills stay
    // in the first tier and 100 reach the second. A family reports its highest tier alone, but
    // Combo Attack comes with the first combo and stays listed beside the higher combo tiers.
    const std::vector<tier_case> cases = {
        {0, 0, 0, {}},
        {29, 9, 0, {}},
        {30, 10, 1, {"Rookie", "Monster Hunter", "Combo Attack"}},
        {99, 99, 9, {"Rookie", "Monster Hunter", "Combo Attack"}},
        {100, 100, 10, {"Veteran", "Monster Killer", "Combo mania", "Combo Attack"}},
        {5000, 999, 99, {"Elite", "Monster Killer", "Combo mania", "Combo Attack"}},
        {10000, 1000, 100, {"Legendary", "Monster Slayer", "Combo master", "Combo Attack"}},
    };
    globalsingleton& g = globalsingleton::Instance();
    for (const tier_case& c : cases) {
        SCOPED_TRACE(c.score);
        g.totalscore = c.score;
        g.totalmonsterkill = c.kills;
        g.totalcombook = c.combos;
        // The achievements follow the three totals, whereas two of the boards take this battle's
        // own turns and score, so these stay 12 and 7 in every row.
        g.nowturncount = 12;
        g.nowscore = 7;
        fake_games games;
        gameoverpopup::ReportResults(games);
        EXPECT_EQ(games.achievements, c.unlocked);
        EXPECT_EQ(games.scores, (std::vector<std::pair<std::string, int64_t>>{
                                    {"Survival Rank", 12}, {"Socre Rank", 7}, {"ATP Rank", c.score}}));
    }
}

TEST_F(BattleEnd, SharingSendsTheScreenshotWithTheBragText) {
    // Built from the popup's own constant, so the test follows when the link changes.
    const std::string tail = "#Pellbrook! #" + std::string(gameoverpopup::k_download_link);
    struct share_case {
        battle_test::battle_setup setup;
        int score;
        std::string text;
    };
    for (const share_case& c : {share_case{{}, 250, "I scored 250 points in endless mode! " + tail},
                                share_case{{.campaign = true, .stage = 7}, 90, "I cleared stage 7 of the campaign! " + tail}}) {
        SCOPED_TRACE(c.text);
        begin(c.setup);
        // The fake outlives the first battle, so without this the second case would find two
        // calls.
        share->calls.clear();
        g().nowscore = c.score;
        kill_unit();
        expect_played("await popup alivepopupmgr 30\npress endbtn\nawait popup gameoverpopup 30\nwait 20\npress sharebtn\nwait 20\n");
        ASSERT_EQ(share->calls.size(), 1u);
        EXPECT_EQ(share->calls[0].text, c.text);
        EXPECT_EQ(share->calls[0].file, gameoverpopup::k_screenshot_file);
        EXPECT_EQ(share->calls[0].subject, "");
        EXPECT_EQ(result()["share"], c.text);
    }
}

TEST_F(BattleEnd, TheWayOutLeadsToTheModesScreenWhenItExists) {
    struct way_case {
        bool campaign;
        const char* scene;
    };
    for (const way_case c : {way_case{true, "campainmap"}, way_case{false, "title"}}) {
        SCOPED_TRACE(c.scene);
        begin({.campaign = c.campaign});
        kill_unit();
        // Not built yet: the battle stays.
        expect_played("await popup alivepopupmgr 30\npress endbtn\nawait popup gameoverpopup 30\nwait 20\npress titlebtn\nwait 10\n");
        EXPECT_EQ(dump()["scene"], "game");
        // One object is enough for a scene that can be loaded. The button is then pressed a second
        // time, so the first press, which led nowhere, must have left it working.
        hr().eng().register_scene(c.scene, [](pb::engine& e) { e.create_object("screen"); });
        expect_played(std::string("press titlebtn\nawait scene ") + c.scene + " 30\n");
    }
}

}  // namespace
