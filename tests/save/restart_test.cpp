// A whole session, played as a player would in the harness on a real store
// file: cubes picked up in an endless battle, a unit drawn and chosen, a quest
// collected, the music switched off and the language changed, then the game
// quits. The real executable starts again on the same data folder and shows
// the same progress; the store, opened from outside, holds it too.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_registry.h"
#include "platform/automation/harness.h"
#include "platform/automation/script.h"
#include "platform/io/key_value_store.h"
#include "platform/io/resources.h"
#include "platform/services/desktop_services.h"
#include "screens/intromgr.h"
#include "screens/servicetexts.h"
#include "state/savestore.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

constexpr uint64_t k_seed = 11;  // its first quests include "draw a unit once"

class Restart : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pb-restart-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0);
        pb::set_asset_root(PB_TEST_ASSET_DIR);
    }
    void TearDown() override {
        h.reset();
        pb::services() = {};
        pb::progress_store().close();
        SDL_Quit();
        fs::remove_all(dir);
    }

    // The start as the front door makes it, on dir's store; videos finish at once.
    void start_game() {
        intromgr::ForgetLoadedLanguage();
        ASSERT_TRUE(OpenSaveStore(dir / std::string(pb::progress_store_file)));
        pb::install_desktop_services({.data_dir = dir, .switches = *pb::parse_service_switches("video-finishes")});
        InstallServiceTexts();
        intromgr::ChooseLanguage(pb::system_language::english);
        ASSERT_TRUE(intromgr::LoadLanguageData());
        h.emplace(k_seed);
        pb::register_game_scenes(h->eng());
        h->eng().main_camera().fit_width(12.8f);
        h->eng().load_scene("intro");
    }

    void play(const std::string& text) {
        auto cmds = pb::parse_script(text, "session");
        ASSERT_TRUE(cmds) << cmds.message();
        pb::script_runner runner(std::move(*cmds), "session");
        for (int guard = 0; guard < 20000 && !runner.finished(); ++guard) {
            runner.before_frame(h->eng());
            ASSERT_FALSE(runner.failure()) << runner.failure()->message;
            h->frames(1);
        }
        ASSERT_TRUE(runner.finished()) << text;
    }
    json progress() { return h->dump()["progress"]; }

    // Turns of an endless battle until a cube has been picked up: each pull
    // aims the unit at the nearest cube on the field (else at the nearest
    // monster, whose death may drop one), a little above it. A unit that dies
    // first is revived by a video, and after a second death a new battle begins.
    void pick_up_a_cube() {
        for (int turn = 0; turn < 120 && progress()["cash"].get<int>() == 0; ++turn) {
            const json b = h->dump()["battle"];
            if (b["over"].get<bool>()) {
                if (h->dump()["result"]["revive"]["open"].get<bool>())
                    play("press addbtn\nawait player_turn 600\n");
                else
                    play("await popup gameoverpopup 120\nwait 10\npress interstitialclosebtn\nwait 10\npress resultpanel/titlebtn\nawait scene title 600\nwait 30\n"
                         "press infinitybtn\nawait player_turn 600\n");
                continue;
            }
            const pb::vec2 from{b["unit"]["position"][0].get<float>(), b["unit"]["position"][1].get<float>()};
            std::optional<pb::vec2> target;
            const auto consider = [&](const json& at) {
                const pb::vec2 p{at[0].get<float>(), at[1].get<float>()};
                if (!target || (p - from).length() < (*target - from).length()) target = p;
            };
            for (const json& item : b["items"])
                if (item["kind"] == "item_cash") consider(item["position"]);
            if (!target)
                for (const json& m : b["monsters"]) consider(m["position"]);
            pb::vec2 aim = target ? *target - from : pb::vec2{1.0f, 0.0f};
            aim.y += 0.15f * aim.length() + 0.2f * float(turn % 3);
            const pb::vec2 pull = aim * (-1.2f / aim.length());
            play("await player_turn 600\npull unit " + std::to_string(pull.x) + " " + std::to_string(pull.y) +
                 " 10\nwait 2\n");
            // The turn ends with the next player's turn, or the unit's death.
            for (int i = 0; i < 3000; ++i) {
                const json now = h->dump()["battle"];
                if (now["over"].get<bool>() || (now["tstate"] == "game_myturn" && now["unit"]["state"] == "unit_idle"))
                    break;
                h->frames(1);
            }
        }
        ASSERT_GT(progress()["cash"].get<int>(), 0);
    }

    // Draws by video until a unit other than the first is owned; returns its number.
    int draw_a_new_unit() {
        for (int draw = 0; draw < 8; ++draw) {
            const json units = progress()["units"];
            for (const json& u : units)
                if (u["owned"].get<bool>() && u["unit"].get<int>() != 1) return u["unit"].get<int>();
            play("press buy2btn\nwait 30\n");
        }
        return 0;
    }

    fs::path dir;
    std::optional<pb::harness> h;
};

TEST_F(Restart, ASecondStartShowsWhatTheFirstSessionEarnedAndChose) {
    start_game();
    play("await scene title 600\npress onbtn\nwait 30\npress infinitybtn\nawait player_turn 600\n");
    pick_up_a_cube();
    play("press pausebtn\nawait popup questCanvas 60\npress questCanvas/titlebtn\nawait scene title 600\nwait 30\n");

    play("press unitbtn\nawait popup unitpopupmgr 60\n");
    const int unit = draw_a_new_unit();
    ASSERT_NE(unit, 0) << "eight video draws unlocked nothing";
    // The roster's slots are named by the unit's index from 0.
    play("press " + std::to_string(unit - 1) + "\nwait 20\npress unitpopupmgr/closebtn\nwait 30\n");
    EXPECT_EQ(progress()["unit"], unit);

    // The draw finished the quest "draw a unit once": collect it.
    play("press questbtn\nawait popup questCanvas 60\n");
    const json quests = progress()["quests"];
    int done = 0;
    for (int i = 0; i < 3; ++i)
        if (quests[i]["done"].get<bool>()) done = i + 1;
    ASSERT_NE(done, 0) << quests.dump();
    const int before = progress()["cash"].get<int>();
    play("press okbtn" + std::to_string(done) + "\nwait 30\npress questCanvas/closebtn\nwait 30\n");
    ASSERT_EQ(progress()["cash"].get<int>(), before + quests[done - 1]["reward"].get<int>());
    EXPECT_NE(progress()["quests"], quests) << "the collected quest was replaced";

    // Music off, then Korean: the game restarts from the intro in the new language.
    play("press settingbtn\nawait popup optionpopupmgr 120\npress Toggle2\nwait 5\npress krbtn\n"
         "await scene intro 60\nawait scene title 600\nwait 30\n");
    const json kept = progress();
    ASSERT_EQ(kept["options"]["language"], 1);
    ASSERT_FALSE(kept["options"]["music"].get<bool>());
    pb::save_on_quit(h->eng());  // the game quits
    h.reset();
    pb::services() = {};
    pb::progress_store().close();

    // The second start: the real game on the same folder.
    const fs::path script = dir / "second.txt", dumped = dir / "second.json";
    std::ofstream(script) << "await scene title 600\nwait 5\ndump " << dumped.string() << "\nquit\n";
    const std::string cmd = std::string(PB_TEST_EXE) + " --headless --seed 5 --log-level error --data-dir '" +
                            dir.string() + "' --script '" + script.string() + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(dumped);
    const json again = json::parse(in)["progress"];
    for (const char* field : {"cash", "unit", "units", "quests", "options", "bestscore", "monsterkills", "stage"})
        EXPECT_EQ(again[field], kept[field]) << field;

    // The store itself, read from outside.
    pb::key_value_store store;
    ASSERT_TRUE(store.open({.path = dir / std::string(pb::progress_store_file)}));
    EXPECT_EQ(store.get_int("totalcash", -1), kept["cash"].get<int>());
    EXPECT_EQ(store.get_int("nowunit", -1), unit - 1);
    EXPECT_EQ(store.get_int("ltype", -1), 1);
    EXPECT_FALSE(store.get_bool("isbgm", true));
}

}  // namespace
