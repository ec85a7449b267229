// The energy pool on the campaign map, driven as a player would: what the
// screen shows when it opens after time away, the countdown's first step, and
// the energy video paid while the map is loaded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "campaign/campainmgr.h"
#include "platform/automation/harness.h"
#include "platform/automation/script.h"
#include "platform/base/system.h"
#include "platform/io/key_value_store.h"
#include "platform/io/resources.h"
#include "platform/services/services.h"
#include "scenes/campaign_scene.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
#include "state/savestore.h"

namespace fs = std::filesystem;

namespace {

using json = nlohmann::ordered_json;

// A video that is always ready and watched to the end at once.
class watched_video : public pb::rewarded_video {
public:
    void initialise(std::string_view) override {}
    bool is_ready(std::string_view) const override { return true; }
    void show(std::string_view, std::function<void(pb::video_result)> on_result) override {
        on_result(pb::video_result::finished);
    }
};

class energy_map : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        dataloader loader;
        ASSERT_TRUE(loader.LoadAll()) << "shipped data";
    }

    void SetUp() override {
        store = fs::temp_directory_path() / ("pb_energy_map_" + std::to_string(::getpid()) + ".db");
        fs::remove(store);
        ASSERT_TRUE(OpenSaveStore(store));
        pb::fix_wall_clock(*pb::parse_wall_clock("2026-12-24T06:00:00Z"));
        g().ltype = globalsingleton::lng_en;
        g().nowstage = 0;
        g().nowunit = 0;
        g().wstate = campainmgr::world_none;
        g().totalenergy = 30;
        g().energyaddtime = 0;
        g().energynowtime = 0;
        old_video = std::move(pb::services().video);
        pb::services().video = std::make_unique<watched_video>();
    }

    void TearDown() override {
        h.reset();
        pb::services().video = std::move(old_video);
        pb::progress_store().close();
        fs::remove(store);
        pb::reset_wall_clock();
    }

    static globalsingleton& g() { return globalsingleton::Instance(); }

    void enter() {
        h.emplace(7);
        campaignscene::register_scene(h->eng());
        ASSERT_TRUE(h->load_scene("campainmap"));
    }

    void play(const std::string& text) {
        auto cmds = pb::parse_script(text, "test");
        ASSERT_TRUE(cmds) << cmds.message();
        pb::script_runner runner(std::move(*cmds), "test");
        for (int guard = 0; guard < 2000 && !runner.finished(); ++guard) {
            runner.before_frame(h->eng());
            ASSERT_FALSE(runner.failure()) << runner.failure()->message;
            h->frames(1);
        }
        ASSERT_TRUE(runner.finished());
    }

    json campaign() { return h->dump()["campaign"]; }

    std::optional<pb::harness> h;
    std::unique_ptr<pb::rewarded_video> old_video;
    fs::path store;
};

TEST_F(energy_map, AFreshGameShowsThirtyAndNoCountdown) {
    enter();
    h->frames(600);
    EXPECT_EQ(campaign()["energy_text"], "30");
    EXPECT_TRUE(campaign()["countdown"].is_null());
    EXPECT_EQ(g().energynowtime, 0);
}

// Left with 7 points and a fresh countdown, back 700 s later: two points came
// (at 300 and 600 s) and 200 s are left, read 03:19 at the first step.
TEST_F(energy_map, BackAfterTimeAwayShowsThePointsAndTheCountdownFromItsFirstStep) {
    g().totalenergy = 7;
    g().energyaddtime = 300;
    g().energynowtime = pb::local_datetime_now();
    pb::advance_wall_clock(std::chrono::seconds(700));
    enter();
    h->frames(2);
    EXPECT_EQ(campaign()["energy_text"], "9");
    EXPECT_EQ(campaign()["countdown"], "03:20");
    // The first step lands on the 30th or 31st frame of 1/60 s (float sums).
    h->frames(29);
    EXPECT_EQ(campaign()["countdown"], "03:19");
    h->frames(62);
    EXPECT_EQ(campaign()["countdown"], "03:18");
}

// The game stands still in the background; back on the map after 10 minutes
// away, the two points and the rest of the wait show at once.
TEST_F(energy_map, BackFromTheBackgroundCreditsTheTimeAwayAtOnce) {
    g().totalenergy = 5;
    g().energyaddtime = 250;
    g().energynowtime = pb::local_datetime_now();
    enter();
    h->frames(2);
    EXPECT_EQ(campaign()["countdown"], "04:10");
    h->app_pause(true);
    h->frames(1);
    pb::advance_wall_clock(std::chrono::seconds(600));
    h->app_pause(false);
    h->frames(1);
    EXPECT_EQ(campaign()["energy_text"], "7");
    EXPECT_EQ(campaign()["countdown"], "04:10");
    h->frames(60);
    EXPECT_EQ(campaign()["countdown"], "04:09");
}

TEST_F(energy_map, TheEnergyVideoOnTheMapAddsTenAboveTheCapShowsItAndSaves) {
    g().totalenergy = 2;
    g().energyaddtime = 300;
    g().energynowtime = pb::local_datetime_now();
    enter();
    play("wait 2\npress campainbtn\nawait popup messageCanvas 120\npress okbtn\nwait 30\n");
    EXPECT_EQ(g().totalenergy, 12);
    EXPECT_EQ(campaign()["energy_text"], "12");
    EXPECT_TRUE(campaign()["countdown"].is_null());
    EXPECT_EQ(pb::progress_store().get_int("totalenergy"), 12);
    // Full again: the countdown rests, the pool no longer changes on the map.
    h->frames(600);
    EXPECT_EQ(g().totalenergy, 12);
}

}  // namespace
