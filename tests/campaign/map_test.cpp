// The campaign map driven as a player would (presses, the back key, awaits),
// judged from the state dump and the progress store: allowed units, the start
// of a stage, the walk after a clear, the last stage, and the whole loop from
// the title through a real battle back to the map.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "battle/gamemgr.h"
#include "battle/unit/unitcontrol.h"
#include "campaign/campainmgr.h"
#include "campaign/campainmonstermgr.h"
#include "platform/audio/audio_source.h"
#include "platform/automation/harness.h"
#include "platform/automation/script.h"
#include "platform/base/system.h"
#include "platform/io/key_value_store.h"
#include "platform/io/resources.h"
#include "platform/render/sprite.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/campaign_scene.h"
#include "scenes/game_scene.h"
#include "scenes/title_scene.h"
#include "screens/messagemgr.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
#include "state/savestore.h"
#include "ui/sfxmgr.h"

namespace fs = std::filesystem;

namespace {

using json = nlohmann::ordered_json;

// Fixture for the map tests. The game state lives in one process-wide singleton that outlives each
// test, so SetUp puts the fields these tests depend on back to known values, and every test has
// its own store file. A test changes g() first and calls enter() afterwards, because the scene is
// built from that state when it loads.
class map_test : public ::testing::Test {
protected:
    // The tables are loaded once for the whole suite. A test that edits a stage row would
    // therefore change it for the tests that follow, which is why SetUp copies defaultstage and
    // TearDown puts the copy back.
    static void SetUpTestSuite() {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        globalsingleton::Instance().ltype = globalsingleton::lng_en;
        dataloader loader;
        ASSERT_TRUE(loader.LoadAll()) << "shipped data";
    }

    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's store.
        // Removing the file first matters when an earlier run ended without TearDown and the id
        // comes round again.
        store = fs::temp_directory_path() / ("pb_map_" + std::to_string(::getpid()) + ".db");
        fs::remove(store);
        ASSERT_TRUE(OpenSaveStore(store));
        // The clock has to be fixed before energynowtime is taken from it below. The other way
        // round, the gap between the real time and the fixed one would count as time away.
        pb::fix_wall_clock(*pb::parse_wall_clock("2026-12-24T06:00:00Z"));
        stages = g().defaultstage;
        g().ltype = globalsingleton::lng_en;
        g().nowstage = 0;
        g().wstate = campainmgr::world_none;
        g().realwstate = globalsingleton::real_start;
        g().totalenergy = 30;
        g().energyaddtime = 300;
        g().energynowtime = pb::local_datetime_now();  // a countdown anchored now: no catch-up
        g().nowunit = 0;
        g().totalcash = 0;
        g().ishighquality = false;
        g().issfx = true;
        g().isfirstexcute = false;
        g().gmode = globalsingleton::campain_mode;
        own(1);
        questdata none;
        none.value1 = -1;  // no battle event matches it
        g().myquests.assign(3, none);
    }

    // The harness goes first, so the scene is destroyed while its stage table and the store are
    // still there. The store is closed before its file is removed.
    void TearDown() override {
        h.reset();
        g().defaultstage = stages;
        pb::progress_store().close();
        fs::remove(store);
        pb::reset_wall_clock();
    }

    static globalsingleton& g() { return globalsingleton::Instance(); }

    // The first n kinds are owned.
    static void own(int n) {
        // index counts from 0, so own(4) opens the kinds shown as units 1 to 4 and closes the
        // rest. LevelCalcu comes last because it must work from the level and experience just
        // reset.
        for (auto& u : g().defaultunit) {
            u.isopen = u.index < n;
            u.level = 0;
            u.nowexp = 0;
            u.LevelCalcu();
        }
    }

    // Emplacing destroys any earlier harness, so a test can call this repeatedly and get a new
    // scene each time, while the singleton and the store carry over. All three scenes are
    // registered because scripts move between title, map and battle. The two frames let the scene
    // update before the first dump is read.
    void enter(const char* scene = "campainmap", uint64_t seed = 7) {
        h.emplace(seed);
        gamescene::register_scene(h->eng());
        titlescene::register_scene(h->eng());
        campaignscene::register_scene(h->eng());
        ASSERT_TRUE(h->load_scene(scene));
        h->frames(2);
    }

    // Runs a script in step with the game: the runner acts before a frame, a failed command stops
    // the run, then one frame passes. The guard turns a script that never ends into a failed
    // assertion instead of a hang. A fatal assertion here returns from play only, so the calling
    // test carries on with its next line.
    void play(const std::string& text, int guard_frames = 20000) {
        auto cmds = pb::parse_script(text, "test");
        ASSERT_TRUE(cmds) << cmds.message();
        pb::script_runner runner(std::move(*cmds), "test");
        for (int guard = 0; guard < guard_frames && !runner.finished(); ++guard) {
            runner.before_frame(h->eng());
            ASSERT_FALSE(runner.failure()) << runner.failure()->message;
            h->frames(1);
        }
        ASSERT_TRUE(runner.finished());
    }

    // Each call takes a new dump. A json kept from an earlier call is a snapshot and has to be
    // fetched again after more frames.
    json campaign() { return h->dump()["campaign"]; }
    bool message_showing(messagepopupmgr::MESSAGETYPE type) {
        // The type alone does not show that a message is up, so the panel must also be active. The
        // canvas itself must exist in the loaded scene, as the result of find is used directly.
        auto* m = h->find("messageCanvas")->get_component<messagepopupmgr>();
        return m->popuppanel && m->popuppanel->active_in_hierarchy() && m->mtype == type;
    }
    // The default of -999 stands for a key that was never written, which lets a test tell "not
    // saved yet" from a saved 0.
    int stored(const char* key) { return pb::progress_store().get_int(key, -999); }
    // Group 0 holds the monsters of the stage the map opened on, group 1 those of the stage after
    // it. Any index other than 0 gives group 1.
    campainmonstermgr& group(int i) {
        return *h->find(i == 0 ? "campainmonster0" : "campainmonster1")->get_component<campainmonstermgr>();
    }

    std::optional<pb::harness> h;
    std::vector<stagedata> stages;
    fs::path store;
};

// --- allowed units ---------------------------------------------------------------

TEST_F(map_test, a_restricted_stage_enables_only_its_owned_units_and_locks_the_rest) {
    // useunits holds unit numbers from 1, with 0 for an empty slot, and count becomes
    // useunitcount, where 0 lifts the restriction. A unit is unlocked when the stage allows it,
    // but enabled only when it is also owned.
    struct unit_case {
        const char* what;
        std::array<int32_t, 3> useunits;
        int32_t count;
        int owned;
        std::vector<int> enabled;  // 1-based
        std::vector<int> unlocked;
    };
    // In the second case own(3) opens units 1 to 3 while the stage allows 2 and 5. Unit 2 is
    // enabled, unit 5 is greyed without a lock, and units 1 and 3 are locked although owned.
    const unit_case cases[] = {
        {"units 2 and 5, all owned", {2, 5, 0}, 2, 9, {2, 5}, {2, 5}},
        {"unit 5 not owned: no lock, not usable", {2, 5, 0}, 2, 3, {2}, {2, 5}},
        {"a gap names no unit", {0, 5, 0}, 2, 9, {5}, {5}},
        {"no restriction: every owned unit", {0, 0, 0}, 0, 4, {1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const unit_case& c : cases) {
        SCOPED_TRACE(c.what);
        g().defaultstage = stages;
        g().defaultstage[0].useunitcount = c.count;
        g().defaultstage[0].useunits = c.useunits;
        own(c.owned);
        g().nowunit = 0;
        enter();
        const json units = campaign()["units"];
        // Fatal on purpose: the loop below indexes all nine entries.
        ASSERT_EQ(units.size(), 9u);
        for (int k = 1; k <= 9; ++k) {
            const bool enabled = std::find(c.enabled.begin(), c.enabled.end(), k) != c.enabled.end();
            const bool unlocked = c.count == 0 || std::find(c.unlocked.begin(), c.unlocked.end(), k) != c.unlocked.end();
            EXPECT_EQ(units[k - 1]["enabled"], enabled) << "unit " << k;
            EXPECT_EQ(units[k - 1]["locked"], !unlocked) << "unit " << k;
            // Greying follows ownership alone and ignores the stage's restriction.
            EXPECT_EQ(units[k - 1]["greyed"], k > c.owned) << "unit " << k;
        }
        // The home button is no unit button: a gap read as unit −1 would have reached it.
        auto* home = h->find("mainbtn")->get_component<pb::ui_button>();
        EXPECT_TRUE(home->interactable());
        EXPECT_FALSE(home->owner().get_component<pb::ui_image>()->greyed);
        // Unit 1, the current one, is usable only where it is allowed.
        const bool usable = std::find(c.enabled.begin(), c.enabled.end(), 1) != c.enabled.end();
        // Only the last case has unit 1 in its enabled list, so it expects an alpha of 1.0 and the
        // other three expect 0.2.
        EXPECT_EQ(campaign()["start_usable"], usable);
        EXPECT_NEAR(campaign()["start_alpha"].get<float>(), usable ? 1.0f : 0.2f, 1e-4);
    }
}

// The current unit is number 1 and the stage allows only 2 and 5, so although unit 1 is owned the
// start is refused: a message opens, the scene stays and no energy is spent.
TEST_F(map_test, an_unusable_unit_greys_the_start_and_asks_for_a_unit_until_one_is_chosen) {
    g().defaultstage[0].useunitcount = 2;
    g().defaultstage[0].useunits = {2, 5, 0};
    own(9);
    enter();
    play("press campainbtn\nawait popup messageCanvas 60\n");
    EXPECT_TRUE(message_showing(messagepopupmgr::unit_unselect));
    EXPECT_EQ(h->dump()["scene"], "campainmap");
    EXPECT_EQ(g().totalenergy, 30);

    play("back\nwait 30\n");  // closes the message
    EXPECT_FALSE(message_showing(messagepopupmgr::unit_unselect));
    play("press 0\nwait 10\n");  // not allowed here: the press does nothing
    EXPECT_EQ(campaign()["start_usable"], false);
    // Unit buttons are named from 0, so this presses unit 5. nowunit counts the same way and
    // becomes 4, while the dump's "selected" and the picture path count from 1.
    play("press 4\nwait 10\n");
    EXPECT_EQ(g().nowunit, 4);
    EXPECT_EQ(campaign()["selected"], 5);
    EXPECT_EQ(campaign()["start_usable"], true);
    EXPECT_NEAR(campaign()["start_alpha"].get<float>(), 1.0f, 1e-4);
    EXPECT_EQ(h->find("campainunit")->get_component<pb::sprite>()->picture(), "char/5/1");
}

// --- starting a stage ----------------------------------------------------------------

TEST_F(map_test, two_points_ask_for_energy_and_three_start_the_stage_for_all_of_them) {
    // One point short of the price of 3. The refusal must leave the 2 points untouched.
    g().totalenergy = 2;
    enter();
    EXPECT_EQ(campaign()["energy_text"], "2");
    play("press campainbtn\nawait popup messageCanvas 60\n");
    EXPECT_TRUE(message_showing(messagepopupmgr::energy_lack));
    EXPECT_EQ(g().totalenergy, 2);
    EXPECT_EQ(h->dump()["scene"], "campainmap");

    h.reset();
    // Exactly the price: 3 - 3 leaves 0, and the start still goes through. The store must already
    // hold the new points and a full wait of 300 s once the battle scene is up.
    g().totalenergy = 3;
    enter();
    play("press campainbtn\nawait scene game 60\n");
    EXPECT_EQ(h->dump()["battle"]["mode"], "campaign");
    EXPECT_EQ(h->dump()["battle"]["stage"], 1);
    EXPECT_EQ(stored("totalenergy"), 0);
    EXPECT_EQ(stored("energyaddtime"), 300);
}

// A video that is always ready and always watched to the end.
class watched_video : public pb::rewarded_video {
public:
    void initialise(std::string_view) override {}
    bool is_ready(std::string_view) const override { return true; }
    // The callback runs inside show, before it returns, so the reward is already granted when the
    // press has been handled.
    void show(std::string_view, std::function<void(pb::video_result)> cb) override { cb(pb::video_result::finished); }
};

TEST_F(map_test, the_energy_video_offered_for_lack_of_energy_refills_the_display_and_saves) {
    // Services are shared by the whole process. They are cleared here so that the video is the
    // only one set, and again at the end so that it does not reach later tests.
    pb::services() = {};
    pb::services().video = std::make_unique<watched_video>();
    g().totalenergy = 2;
    enter();
    // With the two frames of enter this is 42 frames, or 0.7 s. The countdown takes its first step
    // after 0.5 s and the next a second later, so exactly one step has been made from 05:00.
    play("wait 40\n");
    EXPECT_EQ(campaign()["countdown"], "04:59") << "a fresh countdown shown below 10";
    play("press campainbtn\nawait popup messageCanvas 60\nwait 20\npress okbtn\nwait 30\n");
    EXPECT_EQ(campaign()["energy_text"], "12");
    EXPECT_TRUE(campaign()["countdown"].is_null()) << "no countdown at 10 or more";
    EXPECT_EQ(stored("totalenergy"), 12);
    play("press campainbtn\nawait scene game 60\n");
    // The video took the pool from 2 to 12, and the start takes 3 of those, leaving 9.
    EXPECT_EQ(stored("totalenergy"), 9);
    pb::services() = {};
}

// --- the walk --------------------------------------------------------------------------

TEST_F(map_test, after_a_clear_the_map_walks_to_the_next_stage_knocking_each_monster_once) {
    // Stage indexes count from 0, so 3 is stage 4. world_next tells the map that this stage was
    // just cleared and a walk is due.
    g().nowstage = 3;  // stage 4 was cleared
    g().wstate = campainmgr::world_next;
    g().ishighquality = true;
    const stagedata cleared = g().defaultstage[3], next = g().defaultstage[4];
    enter();
    // With fewer than two monsters, the check that they are knocked one by one would prove
    // nothing.
    ASSERT_GE(cleared.mobcount, 2);

    // Standing for a second: nothing moves, nothing is stored yet, the back key is ignored.
    play("wait 50\nback\nwait 5\n");
    json c = campaign();
    EXPECT_EQ(c["walking"], false);
    EXPECT_EQ(c["bottom"], false);
    EXPECT_EQ(c["stage"], 4);
    EXPECT_FLOAT_EQ(c["backgrounds"][1]["x"].get<float>(), 0.0f);
    EXPECT_EQ(c["backgrounds"][2]["picture"], "campainmap/" + std::to_string(next.worldbgkind));
    EXPECT_EQ(stored("nowstage"), -999);

    // The unit stands for a second, 60 frames. The frames so far stay just short of that, and
    // these six carry the map past it.
    play("wait 6\n");
    c = campaign();
    EXPECT_EQ(c["walking"], true);
    EXPECT_EQ(c["stage"], 5);
    // Progress is saved when the walk begins, not when it ends. Leaving halfway therefore neither
    // loses the new stage nor makes the walk due again.
    EXPECT_EQ(stored("nowstage"), 4);
    EXPECT_EQ(stored("wstate"), 0);
    EXPECT_EQ(h->find("campainunit")->get_component<pb::sprite>()->picture(), "char/1/4");

    // Walking: the back key opens nothing; the monsters of the cleared stage are
    // knocked away one by one, each with a slow-motion shake.
    bool slowed = false;
    // The bound of 3000 frames, 50 s, ends the loop even if the walk never does. The assertion
    // after it then tells arrival from running out of frames.
    for (int f = 0; f < 3000 && campaign()["walking"] == true; ++f) {
        if (f == 100) {
            play("back\n");
            EXPECT_FALSE(h->find("messageCanvas")->get_component<messagepopupmgr>()->popuppanel->active_self());
        }
        // Read after the back key, because play runs frames of its own in which a monster could be
        // knocked. Only a knock in the single frame below may trigger the checks.
        const int before = group(0).knockedcount();
        h->frames(1);
        slowed = slowed || h->eng().time().scale < 1.0f;
        if (group(0).knockedcount() != before) {
            pb::audio_source* combo = sfxmgr::Channel(h->find("SoundMgr"), sfxmgr::ChannelName(sfxmgr::combo));
            // 0.05 s is three frames at 1/60 s, so a sound that started with an earlier knock does
            // not pass as this one.
            EXPECT_TRUE(combo && combo->is_playing() && combo->time() < 0.05f) << "a knock sounds at once";
            EXPECT_EQ(h->eng().time().scale, campainmgr::k_slowscale) << "and slows the game";
        }
    }
    c = campaign();
    ASSERT_EQ(c["walking"], false);
    EXPECT_EQ(c["walk"], "stop");
    EXPECT_TRUE(slowed);
    EXPECT_EQ(group(0).knockedcount(), cleared.mobcount);
    EXPECT_EQ(group(1).knockedcount(), 0);
    // Arrived: 12.8 units scrolled, the next stage's background centred exactly.
    EXPECT_FLOAT_EQ(c["backgrounds"][2]["x"].get<float>(), 0.0f);
    EXPECT_NEAR(c["backgrounds"][1]["x"].get<float>(), -12.8f, 0.02f);
    // The distance left counts down and the last step may carry it below zero. The background is
    // still expected at exactly 0, so an overshoot must not show in its position.
    EXPECT_LE(c["walklength"].get<float>(), 0.0f);
    EXPECT_EQ(c["bottom"], true);
    EXPECT_EQ(h->find("stagetext")->get_component<pb::ui_text>()->text(), "Stage 5");
    EXPECT_EQ(h->find("campainunit")->get_component<pb::sprite>()->picture(), "char/1/1");
    EXPECT_EQ(c["start_usable"], true);

    // Knocked monsters stay knocked; nothing moves any more; the back key works again.
    play("wait 240\n");
    EXPECT_EQ(group(0).knockedcount(), cleared.mobcount);
    EXPECT_FLOAT_EQ(campaign()["backgrounds"][2]["x"].get<float>(), 0.0f);
    EXPECT_EQ(h->eng().time().scale, 1.0f);
    // The same key was ignored while the unit stood and walked. Now it must open the exit message.
    play("back\nawait popup messageCanvas 60\n");
    EXPECT_TRUE(message_showing(messagepopupmgr::game_exit));
}

TEST_F(map_test, after_a_walk_a_wide_window_sees_tiles_edge_to_edge_as_on_a_fresh_visit) {
    // The view of a 21:9 window, in world x, must be covered by tiles that meet exactly.
    const auto expect_covered = [this](const char* when) {
        SCOPED_TRACE(when);
        // Three tiles of 12.8 units cover 38.4 in all, from -19.2 to 19.2 when the middle one is
        // centred. The checks compare that span with the camera's visible width.
        const pb::camera& cam = h->eng().main_camera();
        const float half = cam.visible_width() * 0.5f, tile = 12.8f;
        std::vector<float> xs;
        // The dump needs a name here. Looping straight over campaign()["backgrounds"] would refer
        // into a temporary that, before C++23, is destroyed before the loop body runs.
        const json c = campaign();
        for (const auto& b : c["backgrounds"]) xs.push_back(b["x"].get<float>());
        // The array order is not the order on screen: after a walk, the tile at index 0 has moved
        // from the left end to the right.
        std::sort(xs.begin(), xs.end());
        ASSERT_EQ(xs.size(), 3u);
        EXPECT_LE(xs.front() - tile * 0.5f, cam.position.x - half) << "the left edge is covered";
        EXPECT_GE(xs.back() + tile * 0.5f, cam.position.x + half) << "the right edge is covered";
        for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], tile, 1e-3f) << "no seam";
    };
    // fit() has to follow the new screen size, as the visible width comes from it. Every enter()
    // builds a new engine and camera, so this is called again after each one.
    const auto wide = [this] {
        pb::camera& cam = h->eng().main_camera();
        cam.screen_w = 1280;
        cam.screen_h = 548;
        cam.fit();
    };
    g().nowstage = 3;
    enter();
    wide();
    play("wait 5\n");
    expect_covered("a fresh visit");

    g().nowstage = 3;
    g().wstate = campainmgr::world_next;
    enter();
    wide();
    play("wait 60\n");
    for (int f = 0; f < 3000 && campaign()["walk"] != "stop"; ++f) h->frames(1);
    ASSERT_EQ(campaign()["walk"], "stop");
    expect_covered("after the walk");
    // The tile that came round on the right shows the stage after the new one.
    const json bgs = campaign()["backgrounds"];
    // The walk moved the stage index from 3 to 4, so the tile on the right shows row 5, which is
    // stage 6.
    EXPECT_EQ(bgs[0]["picture"], "campainmap/" + std::to_string(g().defaultstage[5].worldbgkind));
}

TEST_F(map_test, a_press_hurries_the_walk_which_steps_and_still_arrives_and_saves_the_same) {
    g().nowstage = 3;
    g().wstate = campainmgr::world_next;
    const stagedata cleared = g().defaultstage[3];
    enter();
    // 72 frames with those of enter, past the 60 of standing, so the walk is under way.
    play("wait 70\n");
    ASSERT_EQ(campaign()["walking"], true);
    // The unit steps between two poses as it walks.
    std::set<std::string> poses;
    for (int f = 0; f < 40; ++f) {
        h->frames(1);
        poses.insert(h->find("campainunit")->get_component<pb::sprite>()->picture());
    }
    // Comparing whole sets proves that both poses appear and that no third one does.
    EXPECT_EQ(poses, (std::set<std::string>{"char/1/1", "char/1/4"}));

    const float left = campaign()["walklength"].get<float>();
    h->tap({640, 300});  // anywhere on the map
    int frames = 0;
    while (campaign()["walking"] == true && frames < 3000) {
        h->frames(1);
        ++frames;
    }
    // The distance left divided by the pace gives seconds, and times 60 gives frames. The extra 30
    // allow half a second of slack.
    EXPECT_LT(frames, static_cast<int>(left / campainmgr::k_hurrypace * 60.0f) + 30) << "four times as fast";
    const json c = campaign();
    EXPECT_EQ(c["walk"], "stop");
    EXPECT_EQ(c["stage"], 5);
    EXPECT_FLOAT_EQ(c["backgrounds"][2]["x"].get<float>(), 0.0f);
    EXPECT_FLOAT_EQ(c["backgrounds"][1]["x"].get<float>(), -12.8f);
    // At the higher pace each frame covers more ground, yet no monster may be passed over without
    // being knocked.
    EXPECT_EQ(group(0).knockedcount(), cleared.mobcount) << "every monster still knocked";
    EXPECT_EQ(stored("nowstage"), 4);
    EXPECT_EQ(c["bottom"], true);
    EXPECT_EQ(h->find("campainunit")->get_component<pb::sprite>()->picture(), "char/1/1");
}

TEST_F(map_test, a_walk_left_unfinished_does_not_move_the_next_visit) {
    g().nowstage = 3;
    g().wstate = campainmgr::world_next;
    enter();
    play("wait 120\npress mainbtn\nawait scene title 60\n");  // home in the middle of the walk
    // The singleton still says a walk is running when the title opens. The next visit must not
    // take that up: it stands at stage 5, which was saved when the walk began.
    ASSERT_EQ(g().realwstate, globalsingleton::real_run);
    play("press campainbtn\nawait scene campainmap 60\nwait 120\n");
    EXPECT_EQ(campaign()["walking"], false);
    EXPECT_EQ(campaign()["stage"], 5);
    EXPECT_FLOAT_EQ(campaign()["backgrounds"][1]["x"].get<float>(), 0.0f);
}

// --- the last stage ----------------------------------------------------------------------

TEST_F(map_test, a_clear_of_the_last_stage_stays_there_finished_and_reads_no_row_past_the_table) {
    // An exact-size table: a read past its end is a heap overflow the sanitizer build reports.
    g().defaultstage.shrink_to_fit();
    // The last row has index 199. A clear would normally move on to the next row, which here would
    // be 200, one past the end.
    g().nowstage = Constants::TOTALSTAGE - 1;
    g().wstate = campainmgr::world_next;
    enter();
    // Three times the second of standing, so a walk wrongly begun would show by now.
    play("wait 180\n");
    json c = campaign();
    EXPECT_EQ(c["walking"], false);
    EXPECT_EQ(c["stage"], 200);
    EXPECT_EQ(c["finished"], true);
    EXPECT_TRUE(h->find("finishedtext")->active_in_hierarchy());
    EXPECT_EQ(c["bottom"], true);
    EXPECT_EQ(g().nowstage, 199);
    for (const auto& m : c["monsters"]) EXPECT_EQ(m["group"], 0);  // no next stage, so no monsters of one
    EXPECT_EQ(group(0).knockedcount(), 0);
    // Stage 200 can still be played.
    play("press campainbtn\nawait scene game 60\n");
    EXPECT_EQ(h->dump()["battle"]["stage"], 200);
}

TEST_F(map_test, every_stage_of_the_table_opens_and_starts) {
    // With all nine units owned, the first unit a stage allows can be used in every pass.
    own(9);
    for (int s = 0; s < Constants::TOTALSTAGE; ++s) {
        SCOPED_TRACE(s + 1);
        g().nowstage = s;
        g().wstate = campainmgr::world_none;
        // Each start costs 3, so without this refill the 30 points would be gone after ten stages.
        g().totalenergy = 30;
        const stagedata& row = g().defaultstage[static_cast<size_t>(s)];
        // useunits counts from 1 and nowunit from 0. A stage without a restriction takes the first
        // unit.
        g().nowunit = row.useunitcount ? row.useunits[0] - 1 : 0;
        enter();
        EXPECT_EQ(campaign()["start_usable"], true);
        play("press campainbtn\nawait scene game 60\n");
        EXPECT_EQ(h->dump()["battle"]["stage"], s + 1);
        // The battle scene is destroyed before the next pass changes the shared state.
        h.reset();
    }
}

// --- the whole loop ----------------------------------------------------------------------

TEST_F(map_test, the_loop_from_the_title_through_a_won_battle_walks_to_the_next_stage) {
    enter("title", 3);
    play("press campainbtn\nawait scene campainmap 60\nwait 30\npress campainbtn\nawait scene game 60\n");
    EXPECT_EQ(h->dump()["progress"]["energy"], 27);

    // A real battle: each turn the unit is pulled away from the nearest
    // monster, low and flat, so it flies at it.
    auto* gm = h->find("gamemgr")->get_component<gamemgr>();
    // Two limits keep a battle that cannot be won from running on: 80 turns, and 3000 frames of
    // waiting for each.
    for (int turn = 0; turn < 80 && !gm->IsOver(); ++turn) {
        for (int f = 0; f < 3000 && !gm->IsOver() && !gm->IsPlayerTurnReady(); ++f) h->frames(1);
        if (gm->IsOver()) break;
        const json b = h->dump()["battle"];
        const float ux = b["unit"]["position"][0].get<float>(), uy = b["unit"]["position"][1].get<float>();
        // This direction, flat to the right, is what remains if the dump lists no monster.
        float tx = 1.0f, ty = 0.0f, best = 1e9f;
        for (const auto& m : b["monsters"]) {
            const float dx = m["position"][0].get<float>() - ux, dy = m["position"][1].get<float>() - uy;
            // Nearest is judged by horizontal distance alone. The height difference is kept for
            // the aim.
            if (std::fabs(dx) < best) best = std::fabs(dx), tx = dx, ty = dy;
        }
        // Lifts the aim a little, and the pull goes the opposite way. For a monster 3 units to the
        // right at the same height, the direction (3, 0.4) has length 3.03 and the pull is about
        // (-1.19, -0.16). Its length is 1.2 whatever the distance.
        ty += 0.4f;
        const float len = std::sqrt(tx * tx + ty * ty);
        play("pull unit " + std::to_string(-tx / len * 1.2f) + " " + std::to_string(-ty / len * 1.2f) + " 8\nwait 20\n");
    }
    ASSERT_TRUE(gm->IsOver());
    std::printf("battle over after %d frames\n", h->dump()["frame"].get<int>());
    play("await popup gameoverpopup 600\nwait 60\n");
    ASSERT_EQ(h->dump()["result"]["clear"], true);
    // The win is saved as a walk still due, before the map is opened again. The map later sets it
    // back to 0.
    EXPECT_EQ(stored("wstate"), 1);

    play("press titlebtn\nawait scene campainmap 60\nwait 80\n");
    json c = campaign();
    EXPECT_EQ(c["walking"], true);
    EXPECT_EQ(c["stage"], 2);
    play("wait 1200\n");
    c = campaign();
    EXPECT_EQ(c["walking"], false);
    EXPECT_EQ(c["bottom"], true);
    EXPECT_FLOAT_EQ(c["backgrounds"][2]["x"].get<float>(), 0.0f);
    // The dump counts stages from 1 and the store from 0, so stage 2 here matches a stored
    // nowstage of 1.
    const json p = h->dump()["progress"];
    EXPECT_EQ(p["stage"], 2);
    EXPECT_EQ(p["wstate"], 0);
    EXPECT_EQ(p["cash"].get<int>() >= 3, true);
    EXPECT_EQ(stored("nowstage"), 1);

    // And on into stage 2.
    play("press campainbtn\nawait scene game 60\n");
    EXPECT_EQ(h->dump()["battle"]["stage"], 2);
}

TEST_F(map_test, a_defeat_leads_back_to_the_map_without_a_walk) {
    enter();
    play("press campainbtn\nawait scene game 60\nawait player_turn 600\n");
    // The unit falls at once (a test shortcut; a player loses it to the monsters).
    h->find("unit")->get_component<unitcontrol>()->SetDamage(1000000);
    // A fall does not end the battle at once: alivepopupmgr comes first, and gameoverpopup follows
    // only after endbtn.
    play("await popup alivepopupmgr 120\npress endbtn\nawait popup gameoverpopup 120\nwait 30\n");
    EXPECT_EQ(h->dump()["result"]["clear"], false);
    play("press titlebtn\nawait scene campainmap 60\nwait 120\n");
    const json c = campaign();
    EXPECT_EQ(c["walking"], false);
    EXPECT_EQ(c["stage"], 1);
    EXPECT_EQ(c["bottom"], true);
    // No walk is left due, so the map stays on stage 1 even after 120 frames, twice the time the
    // unit stands before a walk.
    EXPECT_EQ(h->dump()["progress"]["wstate"], 0);
}

// The game itself, headless from a fresh data folder: the title's campaign
// button reaches the map, the map's buttons answer `press`, `await` sees the
// scenes, and `scene campainmap` loads it directly.
TEST(map_run, the_executable_reaches_the_map_from_the_title_and_by_the_scene_command) {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string, and
    // dir is built from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "pb-map-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    // The stream is a temporary and closes at the end of this statement, so the script is
    // completely on disk before the program starts.
    std::ofstream(dir / "s.txt") << "await scene title 600\nawait popup firstoptionmgr 600\nwait 30\npress offbtn\nwait 30\n"
                                    "press campainbtn\nawait scene campainmap 120\nwait 30\ndump " << (dir / "map.json").string()
                                 << "\npress campainbtn\nawait scene game 120\nwait 10\nscene campainmap\nwait 30\n";
    const std::string cmd = std::string(PB_TEST_EXE) + " --headless --seed 4 --now 2026-12-24T06:00:00Z --data-dir " +
                            (dir / "data").string() + " --script " + (dir / "s.txt").string() + " --dump-state " +
                            (dir / "end.json").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::ifstream(dir / "err.txt").rdbuf();
    // Two dumps are compared: map.json is written by the script before the start, with 30 points,
    // and end.json when the program ends, with 27.
    const json map = json::parse(std::ifstream(dir / "map.json"));
    EXPECT_EQ(map["scene"], "campainmap");
    EXPECT_EQ(map["campaign"]["stage"], 1);
    EXPECT_EQ(map["campaign"]["energy_text"], "30");
    EXPECT_TRUE(map["campaign"]["countdown"].is_null());
    EXPECT_EQ(map["campaign"]["start_usable"], true);
    const json end = json::parse(std::ifstream(dir / "end.json"));
    EXPECT_EQ(end["scene"], "campainmap");
    EXPECT_EQ(end["campaign"]["energy_text"], "27");
    EXPECT_EQ(end["progress"]["energy"], 27);
    // The countdown restarts at 300 with the stage and may have run down a little on the map
    // since, so only the upper limit is fixed.
    EXPECT_EQ(end["progress"]["energyaddtime"].get<int>() <= 300, true);
    // rfind from position 0 can match only at the very start, which makes this a prefix test. The
    // seconds are left open.
    EXPECT_EQ(end["progress"]["energynowtime_utc"].get<std::string>().rfind("2026-12-24T06:00:", 0), 0u);
    // Reached only when no fatal assertion failed. Otherwise the script, the dumps and the error
    // output stay in the folder.
    fs::remove_all(dir);
}

}  // namespace
