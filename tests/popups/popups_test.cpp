// The message popup and the quest popup (also the battle's pause screen),
// driven in a battle as a player would: back key, presses, awaits.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/io/key_value_store.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/popups.h"
#include "screens/messagemgr.h"
#include "screens/questmgr.h"
#include "state/dataloader.h"
#include "state/savestore.h"
#include "ui/battlepopups.h"

namespace {

namespace fs = std::filesystem;

// Records the achievements unlocked.
class fake_games : public pb::game_services {
public:
    bool signedin = true;
    // The ids are copied into owned strings, so a test can read them after the call that passed
    // them has returned.
    std::vector<std::string> unlocked;
    bool signed_in() const override { return signedin; }
    void report_score(std::string_view, int64_t) override {}
    void unlock_achievement(std::string_view id) override { unlocked.emplace_back(id); }
    void show_leaderboards() override {}
    void show_achievements() override {}
};

// Counts the videos asked for; `fails_in` frames after a request (0: at
// once) it tells the player by the message popup that no video can be shown.
class fake_video : public videorequesterbase {
public:
    int asked = 0;
    // With -1 a request never fails: `left` becomes -1, which is neither 0 at the request nor
    // above 0 in update().
    int fails_in = -1;
    // Zero fails inside this very call, while the press that asked is still being handled. A
    // positive count is left to update() to run down.
    void ShowRewardedAd(int) override {
        ++asked;
        left = fails_in;
        if (left == 0) Fail();
    }
    // The countdown moves only while it is positive, so it hits 0 once per request. With
    // `fails_in` 2 the first update leaves 1 and the second calls Fail().
    void update() override {
        if (left > 0 && --left == 0) Fail();
    }

private:
    // Disarms the countdown first, then fills `errormsg` before choosing error_msg, the type that
    // shows the caller's own words. The canvas is looked up by name and used unchecked, so it must
    // exist by then.
    void Fail() {
        left = -1;
        auto* m = pb::find_object("messageCanvas")->get_component<messagepopupmgr>();
        m->errormsg = "No video right now";
        m->SetMessageType(messagepopupmgr::error_msg, messagepopupmgr::btn_one, messagepopupmgr::cost_none, 0, 0);
    }
    int left = -1;
};

// Builds a quest with known numbers. CheckClear() comes last because it judges the values set
// above it: 6 of 6 can be collected, 3 of 5 cannot.
questdata quest(int kind, int target, int progress, int reward) {
    questdata q;
    q.value1 = kind;
    q.value2 = target;
    q.value3 = -1;
    q.nowvalue = progress;
    q.result = reward;
    q.CheckClear();
    return q;
}

class popups_test : public battle_test::battle_fixture {
protected:
    // The store is opened and the fake game services installed before the battle starts. The
    // quests are written after the start, so that these known values are the ones in place when a
    // test begins.
    void SetUp() override {
        popups::RegisterPopupAutomation();
        // mkdtemp replaces the X's in place, so it needs a writable string, and `dir` may be taken
        // from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "pb-popups-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        ASSERT_TRUE(OpenSaveStore(dir / "progress.db").ok());
        auto games = std::make_unique<fake_games>();
        // The services own the fake. This plain pointer is for looking into it and holds good only
        // until `games` is reset or replaced.
        fakegames = games.get();
        pb::services().games = std::move(games);
        start({});
        g().totalquestok = 0;
        // Three slots with progress 3/5, 6/6 and 2/8 and rewards 4, 7 and 9. Only the middle one
        // is ready to collect, and the distinct rewards show which slot was paid.
        g().myquests = {quest(1, 5, 3, 4), quest(1, 6, 6, 7), quest(1, 8, 2, 9)};
    }
    // The battle goes first, while the services and the store it was started with still exist. The
    // store is closed before its directory is deleted, and the error code keeps a failed delete
    // from throwing.
    void TearDown() override {
        h.reset();
        pb::services().games.reset();
        pb::progress_store().close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Looked up afresh on each call, so no test holds a popup pointer across a scene load. A
    // missing canvas or component is dereferenced here, so a battle must have been started.
    messagepopupmgr& msg() { return *hr().find("messageCanvas")->get_component<messagepopupmgr>(); }
    questpopupmgr& quests() { return *hr().find("questCanvas")->get_component<questpopupmgr>(); }
    pb::vec2 okplace() { return msg().btns[0]->owner().get_component<pb::ui_rect>()->anchored_position(); }
    std::string text(const baseui& s, size_t i) { return s.texts[i]->text(); }
    // Asks for the whole chain of parents, so a panel under a hidden object counts as not showing.
    bool showing(const baseui& s) { return s.popuppanel->active_in_hierarchy(); }
    // An object's entry in the state dump.
    nlohmann::ordered_json dumped(const std::string& name) {
        // The dump is kept in a local because the loop walks a reference into it, which a
        // temporary would not outlive.
        const nlohmann::ordered_json d = hr().dump();
        for (const auto& o : d["objects"])
            if (o["name"] == name) return o;
        // An unknown name gives a null value. Reading "active" from it as a bool then throws, so a
        // misspelt name fails the test instead of passing as inactive.
        return {};
    }
    double dumped_time_scale() { return hr().dump()["time_scale"].get<double>(); }

    fs::path dir;
    fake_games* fakegames = nullptr;
};

// --- message popup ---------------------------------------------------------------

TEST_F(popups_test, message_shows_each_type_text_and_one_then_two_buttons_restore_the_layout) {
    // Taken before any message is set, because the one-button layout moves the ok button to x 0
    // and the designed place could not be read afterwards.
    const pb::vec2 designed = okplace();
    msg().errormsg = "The caller's own words";
    msg().SetMessageType(messagepopupmgr::error_msg, messagepopupmgr::btn_one, messagepopupmgr::cost_none, 0, 0);
    expect_played("await popup messageCanvas 30\n");
    EXPECT_EQ(text(msg(), 0), "The caller's own words");
    EXPECT_EQ(text(msg(), 1), g().words[0]);
    EXPECT_EQ(okplace().x, 0.0f);
    EXPECT_EQ(okplace().y, designed.y);
    EXPECT_FALSE(dumped("canclebtn")["active"].get<bool>());

    // The type changes while the popup is still up, so the text and layout are expected to follow
    // at once, with nothing awaited in between.
    msg().SetMessageType(messagepopupmgr::game_exit, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
    EXPECT_EQ(text(msg(), 0), g().messages[1]);
    EXPECT_EQ(okplace().x, designed.x);
    // Were the designed x itself 0, the check above would hold even if the layout had never been
    // restored.
    EXPECT_NE(designed.x, 0.0f);
    EXPECT_TRUE(dumped("canclebtn")["active"].get<bool>());
    EXPECT_EQ(text(msg(), 2), g().words[1]);

    // The text follows the type, not the type's number.
    const struct { messagepopupmgr::MESSAGETYPE type; size_t message; } cases[] = {
        {messagepopupmgr::cube_lack, 0}, {messagepopupmgr::unit_unselect, 3},
        {messagepopupmgr::energy_lack, 2}, {messagepopupmgr::review_msg, 4}};
    // The pairs are out of step on purpose: unit_unselect reads message 3 and energy_lack message
    // 2. An index taken straight from the enum would not be enough to get them right.
    for (const auto& c : cases) {
        msg().SetMessageType(c.type, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
        EXPECT_EQ(text(msg(), 0), g().messages[c.message]) << "type " << c.type;
    }
}

TEST_F(popups_test, cancel_on_the_quit_question_goes_on_and_ok_quits_after_saving) {
    msg().SetMessageType(messagepopupmgr::game_exit, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
    expect_played("await popup messageCanvas 30\npress canclebtn\nwait 30\nawait player_turn 60\n");
    EXPECT_FALSE(showing(msg()));
    EXPECT_FALSE(hr().eng().quit_requested());
    EXPECT_EQ(hr().eng().scene_name(), "game");

    // The new cash exists only in memory here. Finding 123 in the store after ok shows that
    // quitting wrote it, and the -1 default tells a missing key from a stored number.
    g().totalcash = 123;
    msg().SetMessageType(messagepopupmgr::game_exit, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
    expect_played("await popup messageCanvas 30\npress okbtn\nwait 12\n");
    EXPECT_TRUE(hr().eng().quit_requested());
    EXPECT_EQ(pb::progress_store().get_int("totalcash", -1), 123);
}

TEST_F(popups_test, ok_on_a_notice_only_closes_and_on_energy_asks_for_a_video) {
    // The battle's own video requester stands aside for the fake one below.
    hr().eng().destroy(*hr().find("videoadsmgr"));
    hr().frames(1);
    g().totalcash = 5;
    // Starts from 0 so that the 3 set by ok on the energy question can be told from a value left
    // over.
    g().rewardtype = 0;
    msg().SetMessageType(messagepopupmgr::cube_lack, messagepopupmgr::btn_one, messagepopupmgr::cost_none, 0, 0);
    expect_played("await popup messageCanvas 30\npress okbtn\nwait 30\n");
    EXPECT_FALSE(showing(msg()));
    EXPECT_EQ(g().totalcash, 5);
    EXPECT_EQ(g().rewardtype, 0);
    EXPECT_FALSE(hr().eng().quit_requested());

    // Without a video requester the popup only closes.
    msg().SetMessageType(messagepopupmgr::energy_lack, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
    expect_played("await popup messageCanvas 30\npress okbtn\nwait 30\n");
    EXPECT_FALSE(showing(msg()));

    // The fake takes the name of the object destroyed above. Its default `fails_in` of -1 means
    // this first request puts up no notice, so the popup ends closed.
    auto& video = hr().eng().create_object("videoadsmgr").add_component<fake_video>();
    msg().SetMessageType(messagepopupmgr::energy_lack, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
    expect_played("await popup messageCanvas 30\npress okbtn\nwait 30\n");
    EXPECT_EQ(g().rewardtype, 3);
    EXPECT_EQ(video.asked, 1);
    EXPECT_FALSE(showing(msg()));

    // A notice the video puts up, at once or while the question closes, stays up.
    for (int fails_in : {0, 2}) {
        video.fails_in = fails_in;
        msg().SetMessageType(messagepopupmgr::energy_lack, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
        expect_played("await popup messageCanvas 30\npress okbtn\nwait 30\n");
        EXPECT_TRUE(showing(msg())) << fails_in;
        // The notice has replaced the question in the same popup, so the closing of the question
        // must not take the new message down with it.
        EXPECT_EQ(msg().mtype, messagepopupmgr::error_msg);
        EXPECT_EQ(text(msg(), 0), "No video right now");
        EXPECT_FALSE(dumped("canclebtn")["active"].get<bool>());
        // Closing the notice also leaves the popup hidden for the next round of the loop.
        expect_played("press okbtn\nwait 30\n");
        EXPECT_FALSE(showing(msg())) << fails_in;
    }
}

// --- quest popup as the pause screen ----------------------------------------------------

TEST_F(popups_test, back_key_pauses_in_battle_mode_and_resume_back_and_close_restart_time) {
    expect_played("await player_turn 60\nback\nawait popup questCanvas 30\n");
    EXPECT_FALSE(quests().istitle);
    EXPECT_TRUE(dumped("battlepart")["active"].get<bool>());
    EXPECT_FALSE(dumped("titlepart")["active"].get<bool>());
    EXPECT_EQ(dumped_time_scale(), 0.0);
    EXPECT_TRUE(gm().IsPaused());

    // The script's waits run through although the time scale is 0 at this point, so a paused
    // battle can still be driven.
    expect_played("press resumebtn\nwait 30\n");
    EXPECT_FALSE(dumped("questpanel")["active"].get<bool>());
    EXPECT_EQ(dumped_time_scale(), 1.0);

    // A second back closes it again.
    expect_played("back\nawait popup questCanvas 30\nback\nwait 30\n");
    EXPECT_FALSE(showing(quests()));
    EXPECT_EQ(dumped_time_scale(), 1.0);

    // The close button in a battle does not leave the game frozen.
    expect_played("press pausebtn\nawait popup questCanvas 30\nwait 20\npress closebtn\nwait 30\nawait player_turn 30\n");
    EXPECT_FALSE(showing(quests()));
    EXPECT_EQ(dumped_time_scale(), 1.0);
    EXPECT_FALSE(gm().IsPaused());

    // The popups exist once, however often the battle is built.
    expect_played("scene game\nwait 2\nscene game\nwait 2\n");
    int canvases = 0;
    const nlohmann::ordered_json d = hr().dump();
    // Each matching object adds one. Two means one canvas of either name after the extra scene
    // loads, while a second pair would make four.
    for (const auto& o : d["objects"]) canvases += o["name"] == "questCanvas" || o["name"] == "messageCanvas";
    EXPECT_EQ(canvases, 2);
}

TEST_F(popups_test, home_without_a_title_scene_resumes_the_battle_and_saves) {
    g().totalcash = 41;
    // This test registers no scene called "title", so pressing home has nowhere to go and has to
    // end back in a running battle, with the cash written all the same.
    expect_played("press pausebtn\nawait popup questCanvas 30\npress titlebtn\nwait 30\n");
    EXPECT_EQ(hr().eng().scene_name(), "game");
    EXPECT_FALSE(showing(quests()));
    EXPECT_EQ(dumped_time_scale(), 1.0);
    EXPECT_EQ(pb::progress_store().get_int("totalcash", -1), 41);
}

TEST_F(popups_test, home_goes_to_the_title_with_time_running_and_the_battle_music_stopped) {
    // An empty builder is enough for a title scene. As it creates nothing, the quest canvas found
    // at the end must have lived through the scene change.
    hr().eng().register_scene("title", [](pb::engine&) {});
    g().totalcash = 42;
    // Fetched in the battle and read again after the title has loaded, so this relies on the sound
    // object surviving the change of scene.
    pb::audio_source* music = hr().find("SoundMgr")->find_child("gamebgm")->get_component<pb::audio_source>();
    music->play();
    expect_played("press pausebtn\nawait popup questCanvas 30\npress titlebtn\nawait scene title 30\nwait 30\n");
    EXPECT_EQ(dumped_time_scale(), 1.0);
    EXPECT_FALSE(music->is_playing());
    EXPECT_EQ(pb::progress_store().get_int("totalcash", -1), 42);
    ASSERT_NE(hr().find("questCanvas"), nullptr);
    EXPECT_FALSE(showing(quests()));
}

// --- collecting ---------------------------------------------------------------------------

TEST_F(popups_test, collecting_pays_replaces_only_that_slot_counts_saves_and_stays_open) {
    g().totalcash = 10;
    expect_played("press pausebtn\nawait popup questCanvas 30\n");
    // Fills in the quests' `content`, which the expected lines below are built from. The first
    // reads "(3/5)" after quest(1, 5, 3, 4), and text 4 is the second slot's reward.
    g().CreateQuestMessage();
    EXPECT_EQ(text(quests(), 0), g().myquests[0].content + " (3/5)");
    EXPECT_EQ(text(quests(), 4), "7");
    EXPECT_FALSE(quests().btns[0]->interactable());
    EXPECT_TRUE(quests().btns[1]->interactable());

    // An uncleared quest's button takes the press and pays nothing.
    expect_played("press okbtn1\nwait 12\n");
    EXPECT_EQ(g().totalcash, 10);

    // Copies, not references: they must keep the old values of the neighbouring slots while the
    // collection rewrites the list.
    const questdata first = g().myquests[0], third = g().myquests[2];
    // The button names count from 1 and the slots from 0, so okbtn2 collects slot 1. Its reward of
    // 7 on top of 10 gives 17.
    expect_played("press okbtn2\nwait 30\n");
    EXPECT_EQ(g().totalcash, 17);
    ASSERT_EQ(g().myquests.size(), 3u);
    EXPECT_EQ(g().myquests[1].nowvalue, 0);
    EXPECT_FALSE(g().myquests[1].iscelar);
    for (const auto& [now, before] : {std::pair{g().myquests[0], first}, std::pair{g().myquests[2], third}}) {
        EXPECT_EQ(now.value1, before.value1);
        EXPECT_EQ(now.value2, before.value2);
        EXPECT_EQ(now.nowvalue, before.nowvalue);
        EXPECT_EQ(now.result, before.result);
    }
    EXPECT_EQ(g().totalquestok, 1);
    EXPECT_TRUE(showing(quests()));
    EXPECT_EQ(dumped_time_scale(), 0.0);
    EXPECT_FALSE(quests().btns[1]->interactable());
    EXPECT_EQ(text(quests(), 1), g().myquests[1].content + " (0/" + std::to_string(g().myquests[1].value2) + ")");

    pb::key_value_store& store = pb::progress_store();
    // A quest's key is the field's name followed by its slot, so "questvalue21" is value2 of slot
    // 1. The untouched slots 0 and 2 are read as well, to show that the whole list is saved.
    EXPECT_EQ(store.get_int("totalcash", -1), 17);
    EXPECT_EQ(store.get_int("totalquestok", -1), 1);
    EXPECT_EQ(store.get_int("questnowvalue1", -1), 0);
    EXPECT_EQ(store.get_int("questvalue21", -1), g().myquests[1].value2);
    EXPECT_EQ(store.get_int("questnowvalue0", -1), 3);
    EXPECT_EQ(store.get_int("questresult2", -1), 9);
}

TEST_F(popups_test, achievements_at_three_ten_and_a_hundred_collections) {
    for (int n = 1; n <= 101; ++n) {
        fakegames->unlocked.clear();
        quests().AddQuestOk();
        ASSERT_EQ(g().totalquestok, n);
        // Highest threshold first, so one id is expected per collection: none for 1 and 2,
        // guild_member for 3 to 9, quest_hunter for 10 to 99, quest_collector from 100. The id is
        // reported again on each further collection, not just at the threshold.
        const char* expected = n >= 100 ? "quest_collector" : n >= 10 ? "quest_hunter" : n >= 3 ? "guild_member" : nullptr;
        if (expected) EXPECT_EQ(fakegames->unlocked, std::vector<std::string>{expected}) << n;
        else EXPECT_TRUE(fakegames->unlocked.empty()) << n;
    }
    // Signed out, or no game services: counted, nothing unlocked.
    fakegames->unlocked.clear();
    fakegames->signedin = false;
    quests().AddQuestOk();
    EXPECT_TRUE(fakegames->unlocked.empty());
    // Destroys the fake, so `fakegames` must not be used from here on. The loop's 101 collections
    // and the two after it make 103.
    pb::services().games.reset();
    quests().AddQuestOk();
    EXPECT_EQ(g().totalquestok, 103);

    // Through the popup: the third collection names the guild.
    pb::services().games = std::make_unique<fake_games>();
    auto* games = static_cast<fake_games*>(pb::services().games.get());
    // One short of the first threshold, so the single press on the cleared quest brings the count
    // to 3.
    g().totalquestok = 2;
    expect_played("press pausebtn\nawait popup questCanvas 30\npress okbtn2\nwait 30\n");
    EXPECT_EQ(games->unlocked, std::vector<std::string>{"guild_member"});
}

// --- language -----------------------------------------------------------------------------

TEST_F(popups_test, a_language_change_refreshes_the_words_and_the_quest_lines) {
    // Opening the popup once fills the quest lines in the first language, which gives the text to
    // compare with later.
    expect_played("press pausebtn\nawait popup questCanvas 30\npress resumebtn\nwait 30\n");
    const std::string english = text(quests(), 0);
    g().ltype = globalsingleton::lng_kr;
    // The words must be loaded for the new language before the popups are told to refresh, since
    // they take their texts from them.
    ASSERT_TRUE(dataloader().LoadAll());
    quests().SetFontLanguage();
    msg().SetFontLanguage();
    EXPECT_EQ(text(quests(), 6), g().words[4]);
    EXPECT_EQ(text(quests(), 7), g().words[19]);
    EXPECT_EQ(text(quests(), 8), g().words[16]);
    EXPECT_EQ(text(msg(), 1), g().words[0]);
    EXPECT_EQ(quests().texts[6]->font(), baseui::FontOf(globalsingleton::lng_kr));
    EXPECT_EQ(msg().texts[0]->font(), baseui::FontOf(globalsingleton::lng_kr));

    expect_played("press pausebtn\nawait popup questCanvas 30\n");
    EXPECT_NE(text(quests(), 0), english);
    EXPECT_EQ(text(quests(), 0), g().myquests[0].content + " (3/5)");

    // Puts the shared language setting and its tables back, so they are not left in Korean after
    // this test.
    g().ltype = globalsingleton::lng_en;
    ASSERT_TRUE(dataloader().LoadAll());
}

}  // namespace
