// The title screen driven as a player would: presses, the back key and awaits,
// judged from the state dump.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>

#include "platform/automation/harness.h"
#include "platform/automation/script.h"
#include "platform/io/resources.h"
#include "platform/render/sprite.h"
#include "platform/services/desktop_services.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "scenes/game_scene.h"
#include "scenes/title_scene.h"
#include "screens/messagemgr.h"
#include "screens/titlemgr.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
#include "ui/battlepopups.h"

namespace {

// Plays short scripts against the title scene, one frame at a time, and judges the result from the
// state dump and the live objects. Game data is loaded once for the suite. The game state is a
// global that outlives each test, so SetUp puts back the fields the tests rely on. A test sets the
// state it wants shown, calls enter() to load the scene in a new harness, and only then uses
// play() and the lookup helpers, which all need that harness.
class title_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        globalsingleton::Instance().ltype = globalsingleton::lng_en;
        dataloader loader;
        ASSERT_TRUE(loader.LoadAll()) << "shipped data";
    }

    void SetUp() override {
        globalsingleton& g = globalsingleton::Instance();
        g.ltype = globalsingleton::lng_en;
        g.gmode = globalsingleton::campain_mode;
        g.nowunit = 0;
        g.totalcash = 0;
        g.isfirstexcute = false;
        // Replaces all three quests, so progress and rewards set by an earlier test are gone.
        g.myquests.assign(3, questdata{});
    }

    void enter() {
        // Destroys the previous harness before it builds the next, so one test can enter the title
        // several times, each time from a fresh engine.
        h.emplace(1);
        // The battle scene is registered as well because the endless button leads there.
        gamescene::register_scene(h->eng());
        titlescene::register_scene(h->eng());
        ASSERT_TRUE(h->load_scene("title"));
        h->frames(2);
    }

    // An ASSERT in here returns from this helper only. The test is marked as failed, but its
    // remaining lines still run.
    void play(const std::string& text) {
        auto cmds = pb::parse_script(text, "test");
        ASSERT_TRUE(cmds) << cmds.message();
        pb::script_runner runner(std::move(*cmds), "test");
        // Caps the script at 10000 frames, so one that does not come to an end fails the check
        // below and does not hang the suite.
        for (int guard = 0; guard < 10000 && !runner.finished(); ++guard) {
            // The script acts first and the frame runs after it, so a press is handled in the
            // frame that follows. A failed command is reported before that frame.
            runner.before_frame(h->eng());
            ASSERT_FALSE(runner.failure()) << runner.failure()->message;
            h->frames(1);
        }
        ASSERT_TRUE(runner.finished());
    }

    // An object's entry in the state dump.
    nlohmann::ordered_json dumped(const std::string& name) {
        const nlohmann::ordered_json d = h->dump();
        for (const auto& o : d["objects"])
            if (o["name"] == name) return o;
        // An unknown name gives a null JSON value, on which value() in active() throws. A misspelt
        // name therefore fails the test and is not read as inactive.
        return {};
    }
    bool active(const std::string& name) { return dumped(name).value("active", false); }
    bool showing(const char* popup) {
        // The name must belong to an object that carries a baseui, as neither lookup is checked.
        auto* s = h->find(popup)->get_component<baseui>();
        return s->popuppanel && s->popuppanel->active_in_hierarchy();
    }
    globalsingleton& g() { return globalsingleton::Instance(); }

    std::optional<pb::harness> h;
};

TEST_F(title_test, endless_button_starts_a_battle_in_the_endless_mode) {
    enter();
    play("press infinitybtn\nawait player_turn 600\n");
    EXPECT_EQ(h->dump()["scene"], "game");
    EXPECT_EQ(g().gmode, globalsingleton::infinity_mode);
    EXPECT_EQ(h->dump()["battle"]["mode"], "endless");
}

TEST_F(title_test, campaign_button_without_a_map_stays_on_the_title) {
    enter();
    // There is nothing to await when nothing should happen; the wait gives a wrong scene change
    // time to show.
    play("press campainbtn\nwait 10\n");
    EXPECT_EQ(h->dump()["scene"], "title");
}

TEST_F(title_test, quest_button_opens_the_quests_in_title_mode) {
    enter();
    auto* quests = h->find("questCanvas")->get_component<pausepopupbase>();
    quests->istitle = false;  // as a battle's pause screen would leave it
    play("press questbtn\nawait popup questCanvas 60\n");
    EXPECT_TRUE(quests->istitle);
}

TEST_F(title_test, back_closes_the_popups_one_by_one_in_order_and_asks_to_quit_last) {
    enter();
    play("press questbtn\nawait popup questCanvas 60\n");
    // Popups stacked over the quests, opened the way their buttons open them.
    const char* stacked[] = {"unitpopupmgr", "optionpopupmgr", "gamecentermgr"};
    for (const char* name : stacked) {
        h->find(name)->get_component<baseui>()->SetOpenPopUp();
        play(std::string("await popup ") + name + " 60\n");
    }
    // Each press closes only the first open one of leaderboards, options, roster, quests.
    const char* order[] = {"gamecentermgr", "optionpopupmgr", "unitpopupmgr", "questCanvas"};
    for (size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        play("back\nwait 20\n");
        // After press i, the popups up to i are closed and the later ones still open. For i = 1
        // the leaderboards and options are gone, while the roster and quests remain.
        for (size_t j = 0; j < std::size(order); ++j) EXPECT_EQ(showing(order[j]), j > i) << order[j];
        EXPECT_FALSE(showing("messageCanvas"));
    }

    play("back\nawait popup messageCanvas 60\n");
    auto* msg = h->find("messageCanvas")->get_component<messagepopupmgr>();
    EXPECT_EQ(msg->mtype, messagepopupmgr::game_exit);
    EXPECT_TRUE(active("canclebtn"));  // two buttons: a question, not a notice
    // Opening the question must not yet quit; that is left to the player's answer.
    EXPECT_FALSE(h->eng().quit_requested());

    // The question is closed by the next press, and nothing else opens.
    play("back\nwait 20\n");
    EXPECT_FALSE(showing("messageCanvas"));
    for (const char* name : order) EXPECT_FALSE(showing(name)) << name;
    EXPECT_EQ(h->dump()["scene"], "title");
}

TEST_F(title_test, back_with_a_service_list_open_closes_the_list_before_asking_to_quit) {
    pb::install_desktop_services({});
    enter();
    for (const char* btn : {"acbtn", "lbbtn"}) {
        SCOPED_TRACE(btn);
        const std::string screen = std::string(btn) == "acbtn" ? "achievementscreen" : "leaderboardscreen";
        play(std::string("press centerbtn\nawait popup gamecentermgr 60\nwait 30\npress ") + btn + "\nwait 30\n");
        // Without this, the check after the back press would also pass if the list had not opened
        // at all.
        ASSERT_NE(h->find(screen), nullptr);
        play("back\nwait 20\n");
        EXPECT_EQ(h->find(screen), nullptr) << "the list closes first";
        EXPECT_FALSE(showing("messageCanvas")) << "no quit question waits under it";
    }
    play("back\nawait popup messageCanvas 60\n");
    // The services are shared by the whole program, so they are emptied again for the tests that
    // follow.
    pb::services() = {};
}

TEST_F(title_test, a_collectable_quest_looks_it_the_others_look_shut_and_a_collected_cube_flies_to_the_counter) {
    // Makes only the middle quest collectable, at 3 of 3 with its flag set; the others stand at 0
    // of 3. Collecting it should pay 7.
    for (size_t q = 0; q < 3; ++q) {
        questdata& d = g().myquests[q];
        d.value1 = 0;
        d.value2 = 3;
        d.nowvalue = q == 1 ? 3 : 0;
        d.iscelar = q == 1;
        d.result = 7;
    }
    enter();
    play("press questbtn\nawait popup questCanvas 60\nwait 30\n");
    for (size_t q = 0; q < 3; ++q) {
        SCOPED_TRACE(q);
        // Button names count from 1 and quests from 0, so the collectable quest 1 belongs to
        // okbtn2.
        pb::game_object& b = *h->find("okbtn" + std::to_string(q + 1));
        const bool collectable = q == 1;
        const auto* img = b.get_component<pb::ui_image>();
        EXPECT_EQ(img->picture(), collectable ? "ui/button_green" : "ui/button_grey");
        EXPECT_EQ(img->greyed, !collectable);
        EXPECT_EQ(b.find_child("label")->get_component<pb::ui_text>()->text(), "Collect");
        EXPECT_EQ(b.get_component<pb::scale_tween>()->enabled(), collectable) << "only a collectable one breathes";
        const pb::color row = b.parent()->get_component<pb::ui_image>()->tint;
        // An unlit row keeps red and blue at full strength; lighting it lowers at least one of
        // them.
        EXPECT_EQ(row.r < 1.0f || row.b < 1.0f, collectable) << "only its row is lit";
    }
    // The reward's cube leaves the row and lands on the title's cube counter.
    const pb::rect counter = h->find("cashicon")->get_component<pb::ui_rect>()->screen_rect();
    play("press okbtn2\nwait 9\n");
    // The currency is paid while the cube is still in flight, so the total does not depend on the
    // animation finishing.
    ASSERT_EQ(g().totalcash, 7);
    pb::game_object* cube = h->find("flyingreward");
    ASSERT_NE(cube, nullptr);
    const auto centre_y = [](const pb::rect& r) { return r.y + r.h * 0.5f; };
    const pb::rect start = cube->get_component<pb::ui_rect>()->screen_rect();
    // Shows that the cube sets out from well away from the counter, so being near it later means
    // it has moved.
    EXPECT_GT(centre_y(start), centre_y(counter) + 100.0f);
    play("wait 30\n");
    // Looked up again because frames have run since, and the earlier pointer may no longer be
    // valid.
    cube = h->find("flyingreward");
    ASSERT_NE(cube, nullptr);
    const pb::rect near = cube->get_component<pb::ui_rect>()->screen_rect();
    EXPECT_NEAR(near.x + near.w * 0.5f, counter.x + counter.w * 0.5f, 30.0f);
    EXPECT_NEAR(centre_y(near), centre_y(counter), 30.0f);
    // The cube was close to the counter after 39 frames of waiting and has to be gone after 49.
    play("wait 10\n");
    EXPECT_EQ(h->find("flyingreward"), nullptr) << "gone on arrival";
    EXPECT_EQ(h->find("cash")->get_component<pb::ui_text>()->text(), "7");
    EXPECT_EQ(h->find("okbtn2")->get_component<pb::ui_image>()->picture(), "ui/button_grey") << "its new quest is not done";
}

TEST_F(title_test, badges_and_currency_follow_the_progress) {
    // `cleared` is the index of the quest ready to collect, or -1 for none.
    struct row { int cash; int cleared; int unit; bool drawbadge; bool questbadge; const char* text; };
    // 29 and 30 lie on either side of the amount at which the draw badge appears. The third row
    // also checks the thousands separators.
    const row rows[] = {
        {29, -1, 0, false, false, "29"},
        {30, -1, 8, true, false, "30"},
        {1234567, 2, 4, true, true, "1,234,567"},
        {0, 0, 0, false, true, "0"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        g().totalcash = r.cash;
        g().nowunit = r.unit;
        g().myquests.assign(3, questdata{});
        if (r.cleared >= 0) g().myquests[static_cast<size_t>(r.cleared)].iscelar = true;
        // Comes after the state is set, since the scene is expected to show these values as soon
        // as it has loaded.
        enter();
        EXPECT_EQ(active("drawbadge"), r.drawbadge);
        EXPECT_EQ(active("questbadge"), r.questbadge);
        EXPECT_EQ(h->find("cash")->get_component<pb::ui_text>()->text(), r.text);
        // Picture folders count from 1, so unit 8 is shown from "char/9/1".
        EXPECT_EQ(h->find("titleunit")->get_component<pb::sprite>()->picture(), "char/" + std::to_string(r.unit + 1) + "/1");
    }
}

TEST_F(title_test, the_first_run_quality_question_opens_at_every_visit_until_the_first_battle) {
    g().isfirstexcute = true;
    // The second visit shows that opening the question does not use up the flag.
    for (int visit = 0; visit < 2; ++visit) {
        enter();
        play("await popup firstoptionmgr 60\n");
    }
    // Cleared by hand, standing in for the first battle.
    g().isfirstexcute = false;
    enter();
    // Gives the popup time to open wrongly, as there is no event to await.
    h->frames(30);
    EXPECT_FALSE(showing("firstoptionmgr"));
}

TEST_F(title_test, a_collected_reward_or_spent_currency_updates_the_open_title) {
    g().totalcash = 40;
    g().myquests[1].iscelar = true;
    enter();
    // Both badges must be on to begin with, or finding them off later would prove nothing.
    ASSERT_TRUE(active("drawbadge") && active("questbadge"));
    g().totalcash = 10;
    g().myquests[1].iscelar = false;
    auto* tm = h->find("titlemgr")->get_component<titlemgr>();
    // The title is already open, so it is told of the change by these calls; 1 to 3 are all sent
    // before the badges and the counter are checked.
    for (int s = 1; s <= 3; ++s) tm->OnReset(s);
    h->frames(1);
    EXPECT_FALSE(active("drawbadge"));
    EXPECT_FALSE(active("questbadge"));
    EXPECT_EQ(h->find("cash")->get_component<pb::ui_text>()->text(), "10");
}

TEST_F(title_test, title_picture_follows_the_language_and_unknown_values_read_as_english) {
    // 7 and -1 are no known language and must give the same picture as 0.
    const std::pair<int, const char*> cases[] = {{0, "image/en/title"}, {1, "image/kr/title"}, {2, "image/jp/title"},
                                                 {3, "image/cn/title"}, {7, "image/en/title"}, {-1, "image/en/title"}};
    for (const auto& [ltype, picture] : cases) {
        SCOPED_TRACE(ltype);
        // The cast lets numbers outside the named languages through, as a bad stored setting
        // might.
        g().ltype = static_cast<globalsingleton::LANGUAGETYPE>(ltype);
        enter();
        auto* img = h->find("titlepic")->get_component<pb::ui_image>();
        EXPECT_EQ(img->picture(), picture);
        // The size has to be the same for each language, so a different picture does not shift the
        // layout.
        const pb::vec2 size = img->owner().get_component<pb::ui_rect>()->def().size;
        EXPECT_EQ(size.x, 720.0f);
        EXPECT_EQ(size.y, 320.0f);
    }
    g().ltype = globalsingleton::lng_en;
}

}  // namespace
