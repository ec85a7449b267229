// The settings beyond the option switches: music and sound volume, screen
// shake, flashes, fullscreen and the window's placement. They are set in the
// options popup as a player does, kept in the progress file and read back by
// the next start; an older progress file without them starts with defaults.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"
#include "platform/io/key_value_store.h"
#include "platform/io/resources.h"
#include "platform/render/display.h"
#include "platform/render/fx/camera_effects.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
#include "state/run_exe.h"
#include "state/savestore.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Each test gets a fresh temporary folder in dir and works on save files inside it. The tests that
// run the game share its data subfolder between runs, which is how a second run sees what the
// first one saved; the others open progress.db in this process. The audio, motion and fullscreen
// settings belong to the process rather than to a test, so TearDown has to put them back.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pb-settings-XXXXXX").string();
        // mkdtemp overwrites the X characters in place with the name it chose, so it needs the
        // string's own writable buffer, and pattern holds the real path only after the call.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override {
        // Closed before the folder goes, so that the store does not stay open on a deleted file
        // and the next test can open its own.
        pb::progress_store().close();
        // An empty initialiser stands for the default motion settings. Without these resets, a
        // case that turns shake off or sets music to 35 would leak into whichever test runs next
        // in the process.
        pb::set_motion_settings({});
        pb::audio().set_bus_level(pb::audio_bus::music, 1.0f);
        pb::audio().set_bus_level(pb::audio_bus::effects, 1.0f);
        pb::set_fullscreen(false);
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing, so a failed
        // cleanup does not fail the test.
        fs::remove_all(dir, ec);
    }

    // Runs the game headless on the test's data folder with a script.
    json run(const std::string& name, const std::string& script) {
        const fs::path file = dir / (name + ".txt");
        // The stream is a temporary that closes at the end of this statement, so the whole script
        // is on disk before the game starts.
        std::ofstream(file) << script;
        const fs::path dump = dir / (name + ".json");
        const run_exe::outcome r = run_exe::run({"--headless", "--seed", "3", "--data-dir", (dir / "data").string(),
                                                 "--script", file.string(), "--dump-state", dump.string()},
                                                dir / (name + ".err"));
        EXPECT_EQ(r.code, 0) << r.err;
        // With exceptions switched off, a missing or broken dump parses to a discarded value. That
        // is not an object, so callers check is_object() before they index the result.
        return json::parse(run_exe::read(dump), nullptr, false);
    }

    fs::path dir;
};

// The title's first visit, the first-run question answered, the options open.
constexpr const char* k_open_options =
    "await scene title 600\nwait 30\npress offbtn\nwait 30\n"
    "press settingbtn\nawait popup optionpopupmgr 120\nwait 30\n";

TEST_F(Settings, EachSettingSetInThePopupRoundTripsThroughARestartAndHeadlessRunsLeaveTheWindowAlone) {
    // The second page, reached by its tab; the sliders are dragged from their
    // centre (50 %), the switches pressed.
    const json first = run("first", std::string(k_open_options) +
                                        "press tab2btn\nwait 15\n"
                                        "pull bgmslider -0.6 0 10\nwait 5\n"
                                        "pull sfxslider -4 0 10\nwait 5\n"
                                        "press Toggle4\nwait 15\npress Toggle5\nwait 15\npress Toggle6\nwait 15\n"
                                        "press closebtn\nwait 30\n");
    ASSERT_TRUE(first.is_object());
    // Indexing a const json does not create missing keys; each key read here must already be in
    // the dump.
    const json& set = first["progress"]["options"];
    // A drag of -0.6 stops somewhere between the left end and the centre, so the value is only
    // bounded: above 0, below 50. The -4 drag overshoots the end and has an exact answer, 0.
    EXPECT_GT(set["musicvolume"].get<int>(), 0);
    EXPECT_LT(set["musicvolume"].get<int>(), 50);
    EXPECT_EQ(set["soundvolume"], 0) << "dragged past the left end: silence, not below it";
    EXPECT_EQ(set["shake"], false);
    EXPECT_EQ(set["flashes"], false);
    EXPECT_EQ(set["fullscreen"], true);

    const json second = run("second", "await scene title 600\nwait 5\n");
    ASSERT_TRUE(second.is_object());
    const json& kept = second["progress"]["options"];
    for (const char* key : {"musicvolume", "soundvolume", "shake", "flashes", "fullscreen"})
        EXPECT_EQ(kept[key], set[key]) << key;
    // The switches keep their own meaning beside the volumes.
    EXPECT_EQ(kept["music"], true);
    EXPECT_EQ(kept["sound"], true);

    // Neither headless run read or wrote a window placement.
    ASSERT_TRUE(OpenSaveStore(dir / "data" / "progress.db"));
    for (const char* key : {"windowx", "windowy", "windoww", "windowh"})
        EXPECT_FALSE(pb::progress_store().has(key)) << key;
    // Since fullscreen was stored, a placement does come back, but with no width in it; a store
    // with nothing kept gives no placement at all.
    EXPECT_FALSE(LoadWindowPlacement()->width) << "only fullscreen is kept";
}

// --- loading ---------------------------------------------------------------------------------

struct stored_case {
    // Also becomes the suffix of the test's name, so it must be unique and use only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::pair<std::string, int>> ints;  // written before the start
    std::vector<std::pair<std::string, bool>> bools;
    // From here on the fields are the values expected after loading, which differ from the stored
    // ones where loading corrects them: a stored 250 is expected as 100, a stored -7 as 0.
    int music, sound;
    bool shake, flashes, fullscreen;
    int framerate = 60;
};

class StoredSettings : public Settings, public ::testing::WithParamInterface<stored_case> {};

TEST_P(StoredSettings, LoadAndReachThePlatform) {
    const stored_case& c = GetParam();
    pb::set_asset_root(PB_TEST_ASSET_DIR);
    const fs::path file = dir / "progress.db";
    {
        ASSERT_TRUE(OpenSaveStore(file));
        pb::key_value_store& store = pb::progress_store();
        // A save from before these settings: progress and the switches only.
        ASSERT_TRUE(store.set_int("totalcash", 12));
        ASSERT_TRUE(store.set_bool("isbgm", false));
        for (const auto& [k, v] : c.ints) ASSERT_TRUE(store.set_int(k, v));
        for (const auto& [k, v] : c.bools) ASSERT_TRUE(store.set_bool(k, v));
        // Closing and reopening makes the load below read what reached the file, not what the open
        // store still held.
        store.close();
    }
    ASSERT_TRUE(OpenSaveStore(file));
    // A local object rather than the shared instance, so no earlier test's values can pass for
    // loaded ones.
    globalsingleton state;
    ASSERT_TRUE(dataloader(state).LoadAll());
    state.LoadData();

    EXPECT_EQ(state.totalcash, 12);
    EXPECT_FALSE(state.isbgm) << "the stored switch keeps its meaning";
    EXPECT_EQ(state.bgmvolume, c.music);
    EXPECT_EQ(state.sfxvolume, c.sound);
    EXPECT_EQ(state.isshake, c.shake);
    EXPECT_EQ(state.isflash, c.flashes);
    EXPECT_EQ(state.isfullscreen, c.fullscreen);
    // Percent becomes a 0 to 1 level: 35 gives 0.35. Music is switched off in every case, yet the
    // bus is still expected at its volume, so the switch must not be folded into the level.
    EXPECT_FLOAT_EQ(pb::audio().bus_level(pb::audio_bus::music), c.music / 100.0f);
    EXPECT_FLOAT_EQ(pb::audio().bus_level(pb::audio_bus::effects), c.sound / 100.0f);
    EXPECT_EQ(pb::current_motion_settings().shake, c.shake);
    EXPECT_EQ(pb::current_motion_settings().flashes, c.flashes);
    EXPECT_EQ(pb::fullscreen(), c.fullscreen);
    EXPECT_EQ(state.framerate, c.framerate);
    EXPECT_EQ(pb::target_frame_rate(), c.framerate) << "the loop is paced at the stored rate";
}

// Rows that leave out the last field expect the default of 60 frames per second. A stored 0 must
// survive as 0, while 45 falls back to 60.
INSTANTIATE_TEST_SUITE_P(
    Saves, StoredSettings,
    ::testing::Values(stored_case{"older_save_without_the_keys", {}, {}, 100, 100, true, true, false},
                      stored_case{"every_setting_changed",
                                  {{"bgmvolume", 35}, {"sfxvolume", 0}, {"framerate", 120}},
                                  {{"isshake", false}, {"isflash", false}, {"isfullscreen", true}},
                                  35, 0, false, false, true, 120},
                      stored_case{"unlimited_frame_rate", {{"framerate", 0}}, {}, 100, 100, true, true, false, 0},
                      stored_case{"a_frame_rate_the_options_do_not_offer_reads_as_60", {{"framerate", 45}}, {}, 100, 100,
                                  true, true, false, 60},
                      stored_case{"volumes_out_of_range_are_clamped", {{"bgmvolume", 250}, {"sfxvolume", -7}}, {}, 100, 0,
                                  true, true, false}),
    [](const ::testing::TestParamInfo<stored_case>& i) { return std::string(i.param.name); });

// --- the window ------------------------------------------------------------------------------

TEST_F(Settings, WindowPlacementIsKeptInOneGoAndReadBackAfterReopening) {
    const fs::path file = dir / "progress.db";
    ASSERT_TRUE(OpenSaveStore(file));
    EXPECT_FALSE(LoadWindowPlacement()) << "nothing kept yet, windowed";
    // The negative x is a legal position on a display left of the main one and has to survive
    // storage with its sign.
    KeepWindowPlacement({.x = -1600, .y = 40, .width = 1024, .height = 600, .fullscreen = true});
    EXPECT_TRUE(globalsingleton::Instance().isfullscreen) << "F11 reaches the option in memory";
    pb::progress_store().close();

    ASSERT_TRUE(OpenSaveStore(file));
    const auto back = LoadWindowPlacement();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (pb::window_placement{.x = -1600, .y = 40, .width = 1024, .height = 600, .fullscreen = true}));
    // TearDown resets the platform's fullscreen state but not this shared option, so the test
    // clears it itself.
    globalsingleton::Instance().isfullscreen = false;
}

// Only the window's top left corner decides. At 1919, 1079 nearly all of an 800 x 600 window hangs
// off the display, and it still counts as on it.
TEST(WindowPosition, IsTakenBackOnlyOnAConnectedDisplay) {
    // A 1920 x 1080 display with a second one to its left.
    const pb::display_bounds displays[] = {{0, 0, 1920, 1080}, {-1280, 100, 1280, 1024}};
    struct spot {
        int x, y;
        bool on;
    };
    // Left and top edges belong to a display, right and bottom ones do not: x 1919 is on the
    // first, 1920 is off. The second covers x from -1280 to -1 and y from 100 to 1123, so -1280,
    // 99 misses it by one row.
    for (const spot s : {spot{100, 80, true}, spot{1919, 1079, true}, spot{1920, 500, false}, spot{-1280, 100, true},
                         spot{-1280, 99, false}, spot{-1281, 500, false}, spot{500, -30, false}, spot{30000, 30000, false}}) {
        const pb::window_placement p{.x = s.x, .y = s.y, .width = 800, .height = 600};
        EXPECT_EQ(pb::placement_on_displays(p, displays), s.on) << s.x << ", " << s.y;
    }
    EXPECT_FALSE(pb::placement_on_displays({.x = 10, .y = 10, .width = 800, .height = 600}, {}))
        << "no display connected";
}

}  // namespace
