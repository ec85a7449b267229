// The outside services on the desktop and the game's side of them: rewarded
// videos and their rewards, the game services' store, sharing, permissions
// and the leaderboard popup.
#include <SDL.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "battle/fixture.h"
#include "platform/io/key_value_store.h"
#include "platform/render/renderer.h"
#include "platform/services/desktop_services.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/gamecenterpopup.h"
#include "screens/gamecentermgr.h"
#include "screens/messagemgr.h"
#include "screens/permissionmgr.h"
#include "screens/screenwords.h"
#include "screens/servicetexts.h"
#include "screens/videoadsmgr.h"
#include "state/savestore.h"

namespace {

namespace fs = std::filesystem;

// Owns a folder for as long as it lives and deletes it with its contents at the end. The process
// id and the counter in the name keep test programs running side by side, and several folders
// within one of them, apart.
struct temp_dir {
    fs::path path;
    temp_dir() {
        path = fs::temp_directory_path() / ("pb_services_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~temp_dir() { fs::remove_all(path); }
    // A static inside the function gives one count for the whole process, so each new folder gets
    // the next number.
    static int& counter() { static int n = 0; return n; }
};

// The middle of the object on the screen, where the tests tap or start a drag.
pb::vec2 centre_of(pb::game_object& o) {
    const pb::rect r = o.get_component<pb::ui_rect>()->screen_rect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Runs the desktop services over a real save store in a temporary folder. A video test usually
// goes install(), battle(), request(), then a few frames, because the result is looked at only
// after frames have run.
class Services : public battle_test::battle_fixture {
protected:
    // Starts with default switches. A test that needs others calls install() again before it
    // builds its battle.
    void SetUp() override {
        ASSERT_TRUE(OpenSaveStore(dir.path / "progress.db").ok());
        install(pb::service_switches{});
    }
    // Closes the store here because dir is a member and deletes its folder only after TearDown has
    // run.
    void TearDown() override {
        h.reset();
        pb::services() = {};
        pb::progress_store().close();
    }
    void install(pb::service_switches s) { pb::install_desktop_services({.data_dir = dir.path, .switches = s}); }
    // An endless battle with the requester in it.
    void battle() {
        // start() builds the battle first; cash and energy are then set to known values, so a
        // reward shows as an exact difference.
        start({});
        g().totalcash = 0;
        g().totalenergy = 12;
        // Three quests, as a loaded game has; the first counts watched videos for cash.
        g().myquests.assign(Constants::TOTALQUEST, questdata{});
        // value1 is the quest's kind, and kind 5 is the one that a watched video advances.
        g().myquests[0].value1 = 5;
        g().myquests[0].value2 = 3;
        g().myquests[0].value3 = -1;
    }
    videoadsmgr& requester() { return *hr().find("videoadsmgr")->get_component<videoadsmgr>(); }
    // The reward type is a shared game value set before the video starts and is not passed along
    // with the request. That is why a later change to it can alter the reward.
    void request(int rewardtype) {
        g().rewardtype = rewardtype;
        requester().ShowRewardedAd(0);
    }
    // The video part of a fresh dump, with the current state and the last result.
    nlohmann::ordered_json video() { return hr().dump()["services"]["video"]; }

    temp_dir dir;
};

// --- rewards and results ---------------------------------------------------------------

TEST_F(Services, FinishedVideoPaysByTypeAndSavesIt) {
    install({.video = pb::video_switch::finishes});
    battle();
    request(1);
    hr().frames(2);
    EXPECT_EQ(g().totalcash, 20);
    EXPECT_EQ(g().myquests[0].nowvalue, 1) << "a quest of kind 5 advances by one";
    EXPECT_EQ(pb::progress_store().get_int("totalcash"), 20) << "saved when given";

    // Ten energy, even above the cap of 10, and saved.
    request(3);
    hr().frames(2);
    // battle() sets the energy to 12, and the ten from the video make 22, where a clamp to the cap
    // would have left 10.
    EXPECT_EQ(g().totalenergy, 22);
    EXPECT_EQ(pb::progress_store().get_int("totalenergy"), 22);

    // A type without a reward, and a free draw with no roster loaded, give nothing.
    for (int type : {0, 7, -1}) {
        request(type);
        hr().frames(2);
    }
    EXPECT_EQ(g().totalcash, 20);
    EXPECT_EQ(g().totalenergy, 22);
    EXPECT_EQ(g().rewardtype, -1) << "the type stays at the last one";
}

// The type is read when the video ends, not when it is asked for. Type 3 is requested and replaced
// by 1 in the meantime, so 20 cash is paid and the energy stays at its starting 12.
TEST_F(Services, TheTypeSetLastDecidesTheReward) {
    install({.video = pb::video_switch::finishes});
    battle();
    request(3);
    g().rewardtype = 1;  // a second request's type, set before the first video ends
    hr().frames(2);
    EXPECT_EQ(g().totalcash, 20);
    EXPECT_EQ(g().totalenergy, 12);
}

TEST_F(Services, FailedSkippedAndMissingVideosPayNothing) {
    // A null line means that nothing at all may be written to stderr, and notice says whether the
    // player gets the message popup.
    struct row { pb::video_switch mode; const char* line; const char* result; bool notice; };
    const row rows[] = {
        {pb::video_switch::fails, "error: The ad failed to be shown.\n", "failed", true},
        {pb::video_switch::skips, "info: The ad was skipped before reaching the end.\n", "skipped", false},
        {pb::video_switch::never, nullptr, "none", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.result);
        // Each row installs its own switch and builds a new battle, so a popup or result from the
        // row before cannot answer for this one.
        install({.video = r.mode});
        battle();
        // Type 2 is the revive, so a dead unit is set up here and must still be dead afterwards.
        unit().myhp = 0;
        // Capturing starts only after the battle is built, so the empty output expected for one
        // row is not spoilt by messages from the setup.
        testing::internal::CaptureStderr();
        request(2);
        hr().frames(3);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(unit().myhp, 0) << "a revive that was not watched leaves the unit dead";
        EXPECT_EQ(video()["last_result"], r.result);
        if (r.line) EXPECT_NE(err.find(r.line), std::string::npos) << err;
        else EXPECT_EQ(err, "");
        // A video that could not be shown is explained by the message popup.
        auto* msg = hr().find("messageCanvas")->get_component<messagepopupmgr>();
        // The popup serves several kinds of message, so being open is not enough; it must also
        // show the error kind.
        const bool open = msg->popuppanel->active_self() && msg->mtype == messagepopupmgr::error_msg;
        EXPECT_EQ(open, r.notice);
        if (r.notice) {
            EXPECT_FALSE(msg->errormsg.empty());
        }
    }
}

// --- the placeholder video ------------------------------------------------------------------

TEST_F(Services, PlaceholderFreezesGameTimeAndRestoresIt) {
    battle();
    // Half speed instead of the usual 1, so that putting the earlier scale back can be told from
    // simply resetting it.
    hr().eng().time().scale = 0.5f;
    request(1);
    EXPECT_EQ(video()["state"], "showing");
    const double game_time = hr().eng().time().time;
    // 120 frames are two seconds at 60 frames a second, well short of the placeholder's end.
    hr().frames(120);
    EXPECT_EQ(hr().eng().time().scale, 0.0f);
    EXPECT_EQ(hr().eng().time().time, game_time) << "the battle does not run under the video";
    EXPECT_FALSE(requester().eng().find("videoplaceholder") == nullptr);

    // Skipped by its button: no reward, the earlier scale back.
    hr().tap(centre_of(*hr().find("videoskipbtn")));
    hr().frames(2);
    EXPECT_EQ(video()["last_result"], "skipped");
    EXPECT_EQ(hr().eng().time().scale, 0.5f);
    EXPECT_EQ(g().totalcash, 0);
    EXPECT_EQ(hr().find("videoplaceholder"), nullptr);

    // Watched to the end: about five seconds of real time, then the reward.
    request(1);
    // Stops ten frames short of the end and then runs twelve more, so the end must fall within
    // that narrow span. For a five-second video that is frame 290, still showing, and frame 302,
    // finished.
    hr().frames(static_cast<int>(pb::k_placeholder_video_seconds * 60) - 10);
    EXPECT_EQ(video()["state"], "showing");
    hr().frames(12);
    EXPECT_EQ(video()["last_result"], "finished");
    EXPECT_EQ(g().totalcash, 20);
    EXPECT_EQ(hr().eng().time().scale, 0.5f);
}

// Changes the scene while a video is showing. The video still ends and records its result, but the
// battle that asked for it is gone and no cash is paid.
TEST_F(Services, AResultAfterTheSceneChangedDoesNotReachTheOldScene) {
    battle();
    request(1);
    hr().frames(10);
    ASSERT_TRUE(hr().load_scene("game"));
    // Long enough for a whole video from here on, with ten frames to spare, although ten frames of
    // it have already passed.
    hr().frames(pb::k_placeholder_video_seconds * 60 + 10);
    EXPECT_EQ(video()["last_result"], "finished");
    EXPECT_EQ(g().totalcash, 0);
    // The requester outlives a scene change and the game scene sets up one as well, so the count
    // shows that the two do not add up.
    int requesters = 0;
    for (pb::game_object* o : hr().eng().objects()) requesters += o->name() == "videoadsmgr";
    EXPECT_EQ(requesters, 1) << "one requester per process";
    // The component that asks for permissions sits on the same object as the video requester.
    auto* asker = hr().find("videoadsmgr")->get_component<permissionmgr>();
    ASSERT_NE(asker, nullptr);
    EXPECT_TRUE(asker->finished()) << "the data folder can take screenshots";
}

// --- game services --------------------------------------------------------------------------------

TEST_F(Services, ReportsReachTheStoreAtOnceAndUnlockingTwiceChangesNothing) {
    pb::game_services& gs = *pb::services().games;
    ASSERT_TRUE(gs.signed_in());
    gs.report_score("Infinity Rank", 500);
    gs.report_score("Infinity Rank", 120);
    gs.unlock_achievement("first_unit");
    // Kept from before the second unlock, so the comparison with the database below shows that the
    // first time was not overwritten.
    const auto first = pb::stored_achievements();
    gs.unlock_achievement("first_unit");

    // Read by a connection of its own, as another program would.
    sqlite3* db = nullptr;
    // A separate read-only connection sees only what has been committed, so a report still waiting
    // in memory would be missing here.
    ASSERT_EQ(sqlite3_open_v2((dir.path / "progress.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Returns each row as one string with its columns joined by '|', which lets a whole result be
    // compared at once.
    auto rows = [&](const char* sql) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string line;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                line += (c ? "|" : "") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            out.push_back(line);
        }
        sqlite3_finalize(st);
        return out;
    };
    const auto boards = rows("SELECT id, best, last, length(date) FROM leaderboard");
    // The lower second score changes last but not best. The date differs on each run, so only its
    // length is compared: a stamp like 2026-12-24T06:00:00Z has 20 characters.
    EXPECT_EQ(boards, std::vector<std::string>{"Infinity Rank|500|120|20"});
    const auto achs = rows("SELECT id, first_time FROM achievement");
    ASSERT_EQ(achs.size(), 1u);
    EXPECT_EQ(achs[0], "first_unit|" + first[0].first_time);
    sqlite3_close(db);

    // The store still opens as a sound store with the extra tables in it.
    pb::progress_store().close();
    ASSERT_TRUE(OpenSaveStore(dir.path / "progress.db").ok());
    // Nothing moved aside means that the file was accepted as it is and not replaced by a new one.
    EXPECT_TRUE(pb::progress_store().moved_aside().empty());
    EXPECT_EQ(pb::stored_leaderboards().size(), 1u);
}

// Goes through both buttons in both sign-in states. The popup closes after a tap either way, but
// the list behind the button opens only for a signed-in player.
TEST_F(Services, LeaderboardPopupOpensTheScreensOnlyWhenSignedIn) {
    for (bool signed_out : {false, true}) {
        SCOPED_TRACE(signed_out ? "signed out" : "signed in");
        install({.signed_out = signed_out});
        h.emplace(1);
        // The scene holds just a canvas and the popup, so no battle or menu is needed to tap its
        // buttons.
        h->eng().register_scene("popup", [](pb::engine& e) {
            pb::game_object& c = e.create_object("canvas");
            c.add_component<pb::canvas>();
            BuildGameCenterPopup(e, c);
        });
        ASSERT_TRUE(h->load_scene("popup"));
        h->frames(1);
        auto& mgr = *h->find("gamecentermgr")->get_component<gamecentermgr>();
        EXPECT_EQ(mgr.texts[0]->text(), g().words[10]);
        EXPECT_EQ(mgr.texts[1]->text(), g().words[11]);
        for (const char* btn : {"lbbtn", "acbtn"}) {
            const bool board = std::string(btn) == "lbbtn";
            mgr.SetOpenPopUp();
            // The popup gets 30 frames to open before the tap, and as many afterwards to close.
            h->frames(30);
            h->tap(centre_of(*h->find(btn)));
            h->frames(30);
            EXPECT_FALSE(mgr.popuppanel->active_self()) << btn << " closes the popup";
            const char* screen = board ? "leaderboardscreen" : "achievementscreen";
            // Comparing the two truth values covers both cases in one line: a screen must be there
            // when signed in and must be missing when signed out.
            EXPECT_EQ(h->find(screen) != nullptr, !signed_out) << screen;
            if (!signed_out) {
                // The list is closed again so that it does not lie over the popup when the next
                // button is tried.
                h->tap(centre_of(*h->find("servicesclosebtn")));
                h->frames(2);
                EXPECT_EQ(h->find(screen), nullptr) << screen << " closes";
            }
        }
    }
}

// With the game's own texts installed, the lists show readable names, labels and dates in place of
// the stored ids and stamps.
TEST_F(Services, TheListsShowNamesLabelledNumbersAndLocalDatesNotTheIds) {
    InstallServiceTexts();
    pb::game_services& gs = *pb::services().games;
    gs.report_score("Socre Rank", 150);
    gs.report_score("Socre Rank", 20);
    gs.unlock_achievement("guild_member");
    gs.unlock_achievement("a later service's own");
    h.emplace(1);
    h->eng().register_scene("empty", [](pb::engine&) {});
    ASSERT_TRUE(h->load_scene("empty"));
    h->frames(1);
    // Finds a row by its name and reads the text of one of its children. Both must exist, so the
    // list has to be open and have run a frame.
    const auto text = [this](const char* row, const char* name) {
        return h->find(row)->find_child(name)->get_component<pb::ui_text>()->text();
    };
    gs.show_leaderboards();
    h->frames(1);
    EXPECT_EQ(text("row0", "name"), "Best score");
    EXPECT_EQ(text("row0", "bestlabel"), "Best");
    EXPECT_EQ(text("row0", "value"), "150");
    const std::string below = text("row0", "date");
    // rfind with position 0 tests only the start of the text. The date after the bar changes from
    // run to run, so it is not compared; the 20 is the latest result, beside a best of 150.
    EXPECT_EQ(below.rfind("Last  20   |   ", 0), 0u) << below;
    EXPECT_EQ(below.find('T'), std::string::npos) << "no ISO stamp: " << below;

    gs.show_achievements();
    h->frames(1);
    EXPECT_EQ(text("row0", "name"), "a later service's own") << "an unknown id reads as itself";
    EXPECT_EQ(text("row1", "name"), "Guild Member");
    EXPECT_EQ(text("row1", "date").rfind("Collect 3 quest rewards   |   Unlocked  ", 0), 0u) << text("row1", "date");

    // Dates in the player's time zone and language.
    const char* tz = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = tz ? tz : "";
    // Seoul is nine hours ahead of UTC all year, so 06:00Z has to read as 15:00 on the same day.
    setenv("TZ", "Asia/Seoul", 1);
    // The C library takes over a changed TZ for certain only after tzset, hence a call both here
    // and after the old value is back.
    tzset();
    EXPECT_EQ(screenwords::LocalDate("2026-12-24T06:00:00Z"), "24 Dec 2026, 15:00");
    EXPECT_EQ(screenwords::LocalDate("not a time"), "not a time");
    // A variable that was not set is removed again and not left behind as an empty one, which
    // would mean another time zone setting.
    if (tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
    // The text source is shared by the whole process, so it is cleared before other tests open
    // these lists.
    pb::set_service_text_source({});
}

// Ten achievements make rows row0 to row9, more than fit into the panel, so the later ones can be
// reached only by scrolling.
TEST_F(Services, AListLongerThanThePanelScrolls) {
    for (int i = 0; i < 10; ++i) pb::services().games->unlock_achievement("kind " + std::to_string(i));
    h.emplace(1);
    h->eng().register_scene("empty", [](pb::engine&) {});
    ASSERT_TRUE(h->load_scene("empty"));
    h->frames(1);
    pb::services().games->show_achievements();
    h->frames(1);
    pb::game_object* list = h->find("list");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(h->find("row9"), nullptr);
    auto* content = list->get_component<pb::ui_scroll_view>()->content();
    const float before = content->anchored_position().y;
    const pb::vec2 at = centre_of(*list);
    // Screen y grows downwards, so taking 300 away drags upwards from the middle of the list.
    h->drag(at, {at.x, at.y - 300.0f}, 10);
    h->frames(30);
    // Asks for a clear movement of more than 50, not the full 300, so the exact end position is
    // left open.
    EXPECT_GT(content->anchored_position().y, before + 50.0f) << "dragged up, the list shows its later rows";
}

// --- sharing and permissions -------------------------------------------------------------------

TEST_F(Services, ShareSavesTheFrameAndTextUnderADirectoryStrippedName) {
    // The dummy driver lets SDL start on a machine without a display. The hint has to be set
    // before SDL_Init to have an effect.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    battle();
    auto view = pb::renderer::create_offscreen(320, 180);
    ASSERT_TRUE(view.ok()) << view.message();
    pb::renderer* r = view->get();
    // The callback holds the raw renderer pointer and refers to the fixture, so it may be called
    // only while both exist. It is cleared further down, before the renderer is released.
    pb::set_frame_capture([&](const fs::path& f) {
        r->draw(hr().eng());
        return r->save_png(f.string());
    });
    // Only "shot.png" is kept from this name, and the text goes beside the picture as shot.txt.
    pb::services().share->share("../../outside/shot.png", "I made 120 points", "Pellbrook");
    const fs::path png = dir.path / "screenshots" / "shot.png";
    EXPECT_TRUE(fs::is_regular_file(png));
    EXPECT_GT(fs::file_size(png), 100u);
    std::ifstream txt(dir.path / "screenshots" / "shot.txt");
    std::string line;
    std::getline(txt, line);
    EXPECT_EQ(line, "I made 120 points");
    // Followed from the screenshots folder, the two steps up would lead to this place beside the
    // test's own folder.
    EXPECT_FALSE(fs::exists(dir.path.parent_path() / "outside"));
    hr().frames(1);
    ASSERT_NE(hr().find("sharenotice"), nullptr);
    // 200 frames are a little over three seconds, enough for the notice to go by itself.
    hr().frames(200);
    EXPECT_EQ(hr().find("sharenotice"), nullptr) << "the notice goes after a few seconds";

    // Without a picture of the screen nothing is written, and the notice says so.
    pb::set_frame_capture(nullptr);
    pb::services().share->share("second.png", "x", "");
    EXPECT_FALSE(fs::exists(dir.path / "screenshots" / "second.png"));
    EXPECT_NE(hr().find("sharenotice"), nullptr);
    // The harness and the renderer are released here and not in TearDown, because both should be
    // gone before SDL_Quit shuts the library down.
    h.reset();
    view->reset();
    SDL_Quit();
}

// Permission here means that the screenshots folder can be used. The test goes from refused to
// granted within one scene, then starts a scene where it is granted from the first frame.
TEST_F(Services, PermissionFollowsWhetherTheScreenshotFolderIsWritable) {
    // A file where the folder should be: refused, asked once, then polled.
    { std::ofstream(dir.path / "screenshots") << "x"; }
    h.emplace(1);
    // A scene with only the permission component, so nothing else creates the folder or asks.
    h->eng().register_scene("perm", [](pb::engine& e) { e.create_object("permissionmgr").add_component<permissionmgr>(); });
    ASSERT_TRUE(h->load_scene("perm"));
    h->frames(10);
    auto& p = *h->find("permissionmgr")->get_component<permissionmgr>();
    EXPECT_FALSE(p.finished());
    // Ten frames have passed but only one request was made: after asking, the component only looks
    // again.
    EXPECT_EQ(p.requestcount(), 1);
    // With the file gone the folder can be made, and the next look finds it without a second
    // request.
    fs::remove(dir.path / "screenshots");
    h->frames(2);
    EXPECT_TRUE(p.finished()) << "a later grant is noticed";
    EXPECT_EQ(p.requestcount(), 1);

    // Granted from the start: done after one frame without asking.
    ASSERT_TRUE(h->load_scene("perm"));
    h->frames(2);
    // Loading the scene again makes a new component with its own count, so it is looked up anew; p
    // belonged to the scene before.
    auto& q = *h->find("permissionmgr")->get_component<permissionmgr>();
    EXPECT_TRUE(q.finished());
    EXPECT_EQ(q.requestcount(), 0);
}

// The executable: a bad switch is exit 2 with one line, by option or environment;
// a good one reaches the game services and the dump.
TEST(ServiceSwitches, ThroughTheExecutable) {
    temp_dir d;
    // Puts the environment setting in front of the command, sends stderr to a file and drops
    // stdout. It returns the exit code with the error text, or -1 when the program did not end by
    // itself, so a crash is not taken for an exit code.
    auto run = [&](const std::string& env, const std::string& args) {
        const fs::path err = d.path / "err.txt";
        const std::string cmd = env + " " + PB_TEST_EXE + " --headless --frames 3 --data-dir " + d.path.string() + " " +
                                args + " 2>" + err.string() + " >/dev/null";
        const int status = std::system(cmd.c_str());
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    };
    // One unknown word spoils the whole list, even after a valid one, and the message names that
    // word and lists the known ones.
    const auto [code, err] = run("", "--services video-never,nope");
    EXPECT_EQ(code, 2);
    EXPECT_EQ(err, "pellbrook: --services: unknown service switch \"nope\" (video-never, video-fails, video-finishes, "
                   "video-skips, signed-out)\n");
    const auto [envcode, enverr] = run("PELLBROOK_SERVICES=loud", "");
    // The same mistake made through the environment is reported under the variable's name, so the
    // user knows where to correct it.
    EXPECT_EQ(envcode, 2);
    EXPECT_NE(enverr.find("PELLBROOK_SERVICES: unknown service switch \"loud\""), std::string::npos) << enverr;

    const fs::path dump = d.path / "dump.json";
    // Gives both sources at once. The dump must show the option's signed-out state, not the
    // signed-in default that the environment's list would leave.
    const auto [okcode, okerr] = run("PELLBROOK_SERVICES=video-finishes", "--services signed-out --dump-state " + dump.string());
    ASSERT_EQ(okcode, 0) << okerr;
    std::ifstream in(dump);
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["services"]["signed_in"], false) << "the option wins over the environment";
    EXPECT_EQ(j["services"]["video"]["state"], "idle");
}

// Parses the words without starting the program: several words combine into one set of switches,
// and a near miss is refused by name instead of being ignored.
TEST(ServiceSwitches, WordsAndErrors) {
    auto s = pb::parse_service_switches("video-skips,signed-out");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->video, pb::video_switch::skips);
    EXPECT_TRUE(s->signed_out);
    EXPECT_TRUE(pb::parse_service_switches("").ok());
    auto bad = pb::parse_service_switches("video-never,sign-out");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.message().find("\"sign-out\""), std::string::npos);
}

}  // namespace
