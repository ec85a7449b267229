// The unit roster popup, driven as a player would: presses on the draw
// buttons and slots, judged from the game state, the store and the popups.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/harness.h"
#include "platform/automation/script.h"
#include "platform/io/key_value_store.h"
#include "platform/io/resources.h"
#include "platform/render/sprite.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/popups.h"
#include "scenes/roster_popup.h"
#include "scenes/title_scene.h"
#include "screens/messagemgr.h"
#include "screens/titlemgr.h"
#include "screens/unitpopupmgr.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
#include "state/savestore.h"
#include "ui/battlepopups.h"

namespace {

namespace fs = std::filesystem;

// Records achievement ids in the order they arrive; scores and the two screens are ignored because
// no test here judges them.
class fake_games : public pb::game_services {
public:
    // Read on each signed_in() call, so a test can sign the player out after the fixture has
    // installed the service.
    bool signedin = true;
    std::vector<std::string> unlocked;
    bool signed_in() const override { return signedin; }
    void report_score(std::string_view, int64_t) override {}
    void unlock_achievement(std::string_view id) override { unlocked.emplace_back(id); }
    void show_leaderboards() override {}
    void show_achievements() override {}
};

// A video that is always watched to the end: the reward is paid at once.
class watched_video : public videorequesterbase {
public:
    int asked = 0;
    void ShowRewardedAd(int) override {
        ++asked;
        // The reward is granted inside the request, so anything the reward depends on must already
        // be set when ShowRewardedAd is called.
        globalsingleton::Instance().SetAds();
    }
};

// Stands in for the title screen: records the parts it is asked to refresh.
class title_stub : public baseui {
public:
    using baseui::OnReset;
    // Kept in order of arrival, so a test can compare the whole sequence and notice a missing,
    // repeated or misplaced refresh.
    std::vector<int> resets;
    void OnReset(int state) override { resets.push_back(state); }
};

// The state outlives each test and each scene, which is why SetUp and own() put back the fields
// that the tests change.
globalsingleton& g() { return globalsingleton::Instance(); }

int owned_count() {
    int n = 0;
    for (const auto& u : g().defaultunit) n += u.isopen ? 1 : 0;
    return n;
}

// Each test gets a clean store and a fake games service, sets the game state directly, then builds
// a scene and plays it through scripts or direct calls. State must be set before open_roster()
// when the opened popup is expected to show it.
class roster_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        g().ltype = globalsingleton::lng_en;
        dataloader loader;
        ASSERT_TRUE(loader.LoadAll()) << "shipped data";
        popups::RegisterPopupAutomation();
    }

    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable string, and pattern holds
        // the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "pb-roster-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        ASSERT_TRUE(OpenSaveStore(dir / "progress.db").ok());
        auto games = std::make_unique<fake_games>();
        // The raw pointer is taken before the move empties games; it stays usable until TearDown
        // resets the service.
        fakegames = games.get();
        pb::services().games = std::move(games);
        g().totalcash = 0;
        g().nowunit = 0;
        g().isreview = false;
        g().issfx = true;
        g().myquests.assign(3, questdata{});  // a save writes the three quests
        own(1);
    }
    void TearDown() override {
        // The order matters: the scene goes before the services and the store it uses, and the
        // store is closed before its folder is deleted.
        h.reset();
        pb::services().games.reset();
        pb::progress_store().close();
        // With an error code remove_all reports trouble instead of throwing, so a failed cleanup
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The first `n` kinds owned, all at one level and experience.
    static void own(int n, int level = 0, int nowexp = 0) {
        // Every kind is rewritten, the locked ones too, so a second call fully undoes the first.
        // LevelCalcu must follow the change of level, as the stats derived from it would otherwise
        // be stale.
        for (auto& u : g().defaultunit) {
            u.isopen = u.index < n;
            u.level = level;
            u.nowexp = nowexp;
            u.LevelCalcu();
        }
    }

    // A title-like scene holding the roster, opened.
    void open_roster(uint64_t seed = 1) {
        // emplace destroys any earlier harness first, so a loop can open a new roster for each
        // case; references into the old scene are dead from here on.
        h.emplace(seed);
        h->eng().register_scene("rostertest", [](pb::engine& e) {
            popups::EnsurePersistentPopups(e);
            e.create_object("videoadsmgr").add_component<watched_video>();
            e.create_object("titlemgr").add_component<title_stub>();
            pb::game_object& canvas = e.create_object("titlecanvas");
            canvas.add_component<pb::canvas>(pb::canvas_def{.sort_order = 5});
            roster::BuildUnitPopup(e, canvas);
        });
        ASSERT_TRUE(h->load_scene("rostertest"));
        // The new scene runs one frame before the popup is asked to open.
        h->frames(1);
        roster().SetOpenPopUp();
        expect_played("await popup unitpopupmgr 30\nwait 30\n");
    }

    // Runs a script one frame at a time, letting the runner act before each frame. A failed ASSERT
    // leaves only this helper, so the calling test carries on with its own checks.
    void expect_played(const std::string& text) {
        auto cmds = pb::parse_script(text, "test");
        ASSERT_TRUE(cmds) << cmds.message();
        pb::script_runner runner(std::move(*cmds), "test");
        // The limit keeps a script that never completes from hanging the test; the check after the
        // loop then reports it.
        for (int guard = 0; guard < 10000 && !runner.finished(); ++guard) {
            runner.before_frame(h->eng());
            ASSERT_FALSE(runner.failure()) << runner.failure()->message;
            h->frames(1);
        }
        EXPECT_TRUE(runner.finished());
    }

    // These accessors look the object up on each call and dereference the result unchecked, so the
    // scene must be loaded and contain that name and component.
    unitpopupmgr& roster() { return *h->find("unitpopupmgr")->get_component<unitpopupmgr>(); }
    messagepopupmgr& msg() { return *h->find("messageCanvas")->get_component<messagepopupmgr>(); }
    title_stub& title() { return *h->find("titlemgr")->get_component<title_stub>(); }
    watched_video& video() { return *h->find("videoadsmgr")->get_component<watched_video>(); }
    bool message_showing() { return msg().popuppanel->active_in_hierarchy(); }
    // Slots are named by the kind's index, so slot(4) belongs to defaultunit[4], the fifth kind.
    pb::game_object& slot(int i) { return *h->find("unitscroll")->find_child("Content/" + std::to_string(i)); }
    // Experience points a kind has received in all: level l took 1 + 2 + ... + l.
    static int points(const unitdata& u) { return u.level * (u.level + 1) / 2 + u.nowexp; }
    // Starting from level 0 with no experience the sum is 0, and each draw of an owned kind adds
    // one. A kind at level 2 with 1 point counts 2 * 3 / 2 + 1 = 4.
    int total_points() {
        int n = 0;
        for (const auto& u : g().defaultunit) n += points(u);
        return n;
    }

    // Optional, so that it can be rebuilt within a test and destroyed early in TearDown.
    std::optional<pb::harness> h;
    fs::path dir;
    // Not owned: pb::services() holds the object.
    fake_games* fakegames = nullptr;
};

TEST_F(roster_test, paid_draw_needs_thirty_and_short_currency_shows_cube_lack_only) {
    // The price itself and its neighbours on both sides: 30 leaves 0, 31 leaves 1, and 29 is
    // refused and stays 29.
    const struct { int cash; bool draws; } cases[] = {{30, true}, {29, false}, {31, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cash);
        own(1);
        g().totalcash = c.cash;
        open_roster();
        // A different type is planted first, so finding cube_lack later proves that this press set
        // it.
        msg().mtype = messagepopupmgr::game_exit;
        // Read just before the press, because a refused draw must leave the store as it was. The
        // cash above is set in memory only, and -1 stands for a key never written.
        const int stored = pb::progress_store().get_int("totalcash", -1);
        expect_played("press buy1btn\nwait 10\n");
        EXPECT_EQ(g().totalcash, c.draws ? c.cash - 30 : c.cash);
        // A draw unlocks a kind or gives one point: either way exactly one step.
        EXPECT_EQ(owned_count() - 1 + total_points(), c.draws ? 1 : 0);
        EXPECT_EQ(message_showing(), !c.draws);
        if (!c.draws) {
            EXPECT_EQ(msg().mtype, messagepopupmgr::cube_lack);
        }
        // Saved at once with the draw, and the title learns of it.
        EXPECT_EQ(pb::progress_store().get_int("totalcash", -1), c.draws ? c.cash - 30 : stored);
        // The refreshes are expected in exactly this order, and a refused draw must cause none.
        EXPECT_EQ(title().resets, c.draws ? std::vector<int>({1, 2, 3}) : std::vector<int>{});
    }
}

TEST_F(roster_test, the_balance_shows_inside_the_roster_and_a_draw_out_of_reach_looks_it) {
    // 29 is one short of the price; 1230 affords many draws and also needs a separator, giving
    // "1,230".
    for (const int cash : {29, 1230}) {
        SCOPED_TRACE(cash);
        own(1);
        g().totalcash = cash;
        open_roster();
        EXPECT_EQ(h->find("rostercash")->get_component<pb::ui_text>()->text(), unitpopupmgr::GroupDigits(cash));
        pb::game_object& buy = *h->find("buy1btn");
        // Grey is only the look here: the button must stay pressable, or the player would never
        // get the notice about missing cubes.
        EXPECT_EQ(buy.get_component<pb::ui_image>()->greyed, cash < 30);
        EXPECT_EQ(buy.find_child("icon")->get_component<pb::ui_image>()->greyed, cash < 30);
        EXPECT_TRUE(buy.get_component<pb::ui_button>()->interactable()) << "it still answers with the notice";
        // Six draws cost at most 180 of the 1230 cubes, so the loop cannot run out of money; it
        // stops at the first unlock so that the reveal on show is that of a new unit.
        if (cash >= 30) {
            // Drawn until a new unit comes (only the first is owned: most draws are
            // new); it is revealed, and the balance inside drops with each draw.
            for (int i = 0; i < 6 && owned_count() == 1; ++i) expect_played("press buy1btn\nwait 10\n");
            ASSERT_GT(owned_count(), 1);
            EXPECT_LT(g().totalcash, cash);
            EXPECT_EQ(h->find("rostercash")->get_component<pb::ui_text>()->text(), unitpopupmgr::GroupDigits(g().totalcash));
            EXPECT_EQ(h->find("revealline")->get_component<pb::ui_text>()->text(), "New unit!");
            expect_played("wait 160\n");
            EXPECT_FALSE(roster().reveal->active_self()) << "the reveal goes after a moment";
        }
    }
}

TEST_F(roster_test, free_draw_asks_for_a_video_and_the_watched_video_pays_a_draw) {
    // Five cubes cannot pay for a draw, so the one that follows must come from the video.
    g().totalcash = 5;
    // Starts at another value, so the 0 expected below shows that the press chose the reward.
    g().rewardtype = 3;
    open_roster();
    expect_played("press buy2btn\nwait 10\n");
    EXPECT_EQ(video().asked, 1);
    EXPECT_EQ(g().rewardtype, 0);
    EXPECT_EQ(g().totalcash, 5);
    EXPECT_EQ(owned_count() - 1 + total_points(), 1);
}

TEST_F(roster_test, a_draw_of_an_owned_kind_adds_one_point_and_levels_with_achievements) {
    // All nine owned alike, so whichever kind is drawn the outcome is known.
    const struct {
        // Levels count from 0, and level l needs l + 1 points to rise, after which experience
        // restarts at 0. So level 4 with 4 points receives its fifth and becomes level 5 with 0,
        // while level 6 with 3 only reaches 4 of 7.
        int level, nowexp;
        int wantlevel, wantexp;
        std::vector<std::string> unlocked;
    } cases[] = {
        {0, 0, 1, 0, {}},            // level 1 -> 2 as shown: no achievement yet
        {1, 0, 1, 1, {}},            // 1 of 2 points: no level up
        {1, 1, 2, 0, {"Beginner"}},  // level past 1
        {4, 4, 5, 0, {"Expert"}},    // level past 4
        {6, 3, 6, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level * 10 + c.nowexp);
        own(9, c.level, c.nowexp);
        fakegames->unlocked.clear();
        open_roster();
        // Called directly, so neither cubes nor a video are involved and only the outcome of the
        // draw is judged.
        roster().GetUnit();
        h->frames(2);
        int changed = 0;
        const auto reveal = [this](const char* name) { return h->find("drawreveal")->find_child(name)->get_component<pb::ui_text>()->text(); };
        for (const auto& u : g().defaultunit) {
            // The draw picks the kind, so it is found by its difference from the common starting
            // values.
            if (u.level == c.level && u.nowexp == c.nowexp) continue;
            ++changed;
            // The draw shows what it gave: this unit, and its experience or new level.
            EXPECT_TRUE(roster().reveal->active_self());
            EXPECT_EQ(reveal("revealname"), u.name);
            // The player sees levels from 1, so a stored level of 1 reads "Lv 2".
            EXPECT_EQ(reveal("revealline"), c.wantlevel != c.level ? "Level up! Lv " + std::to_string(c.wantlevel + 1) : "+1 experience");
            EXPECT_EQ(u.level, c.wantlevel);
            EXPECT_EQ(u.nowexp, c.wantexp);
            // Recalculating a copy shows whether the stats in use already match the new level;
            // stale ones would differ from the copy.
            unitdata fresh = u;
            fresh.LevelCalcu();
            EXPECT_EQ(u.maxhp, fresh.maxhp);
            EXPECT_EQ(u.nowatk, fresh.nowatk);
            EXPECT_EQ(pb::progress_store().get_int("unitlv" + std::to_string(u.index), -1), c.wantlevel);
        }
        // Needed because the checks in the loop run only for a changed kind: a draw that did
        // nothing would otherwise pass unnoticed.
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(owned_count(), 9);
        EXPECT_EQ(fakegames->unlocked, c.unlocked);
        // The flourish of the outcome plays: [1] on a level up, [0] otherwise.
        const bool levelled = c.wantlevel != c.level;
        // The scene is rebuilt for each case, so the play counts start from 0 again.
        EXPECT_EQ(roster().effs[1]->plays(), levelled ? 1 : 0);
        EXPECT_EQ(roster().effs[0]->plays(), levelled ? 0 : 1);
    }
}

TEST_F(roster_test, unlocks_count_owned_kinds_and_the_review_question_comes_once) {
    // Starting from 1 owned the question comes at 3; from 3 owned (none asked
    // yet) it comes at 5; it never comes twice.
    const struct { int start; int askedat; } cases[] = {{1, 3}, {3, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        own(c.start);
        g().isreview = false;
        fakegames->unlocked.clear();
        open_roster(7);
        int reviews = 0, reviewedat = 0;
        // Repeated kinds make the number of draws uncertain; the loop ends once all nine are
        // owned, and the limit stops a run that never gets there.
        for (int draw = 0; draw < 2000 && owned_count() < 9; ++draw) {
            const int before = owned_count();
            // Cleared before each draw, or one review question would be counted again on every
            // draw after it.
            msg().mtype = messagepopupmgr::game_exit;
            fakegames->unlocked.clear();
            roster().GetUnit();
            h->frames(1);
            const int after = owned_count();
            if (msg().mtype == messagepopupmgr::review_msg) {
                ++reviews;
                reviewedat = after;
            }
            // A repeated kind gives only experience, which may bring a level achievement instead,
            // so the checks on unlocks do not apply.
            if (after == before) continue;
            ASSERT_EQ(after, before + 1);
            // Tested from the highest count down: 9 gives "Legion", 5 to 8 "Squad" and 2 to 4
            // "Duo". The list must hold that one id and nothing else.
            const char* want = after >= 9 ? "Legion" : after >= 5 ? "Squad" : "Duo";
            EXPECT_EQ(fakegames->unlocked, std::vector<std::string>{want}) << after;
            EXPECT_EQ(roster().effs[2]->plays(), roster().effs[3]->plays());
        }
        EXPECT_EQ(owned_count(), 9);
        EXPECT_EQ(reviews, 1);
        EXPECT_EQ(reviewedat, c.askedat);
        EXPECT_TRUE(g().isreview);
        EXPECT_TRUE(pb::progress_store().get_bool("isreview", false));
        // One play per unlock: 8 when starting from one owned kind, 6 when starting from three.
        EXPECT_EQ(roster().effs[2]->plays(), 9 - c.start);
    }
}

TEST_F(roster_test, no_achievement_reaches_a_signed_out_service) {
    fakegames->signedin = false;
    // At level 4 with 4 points one more point reaches level 5, so level achievements come due as
    // well as those for owning kinds.
    own(1, 4, 4);
    g().defaultunit[0].isopen = true;
    open_roster();
    for (int i = 0; i < 40; ++i) roster().GetUnit();
    // Shows that unlocks did happen, so the empty list below is not empty merely for want of an
    // occasion.
    EXPECT_GT(owned_count(), 1);
    EXPECT_TRUE(fakegames->unlocked.empty());
}

TEST_F(roster_test, choosing_an_owned_kind_saves_it_and_refreshes_the_panel_and_title) {
    own(1);
    // Kind 4 is opened by hand, leaving a gap of locked kinds, so the slot pressed cannot be
    // confused with the number owned.
    g().defaultunit[4].isopen = true;
    g().defaultunit[4].level = 2;
    g().defaultunit[4].LevelCalcu();
    open_roster();
    // SetUp chose kind 0, so its slot carries the mark before anything is pressed.
    EXPECT_TRUE(slot(0).find_child("selectpic")->active_self());
    EXPECT_FALSE(slot(6).get_component<pb::ui_button>()->interactable());
    EXPECT_FALSE(slot(6).find_child("lvtxt")->active_self());

    expect_played("press 4\nwait 20\n");
    EXPECT_EQ(g().nowunit, 4);
    EXPECT_EQ(pb::progress_store().get_int("nowunit", -1), 4);
    EXPECT_EQ(title().resets, std::vector<int>{0});
    // Checks all nine slots, so the mark must have left slot 0 as well as reached slot 4.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(slot(i).find_child("selectpic")->active_self(), i == 4) << i;
    const unitdata& u = g().defaultunit[4];
    const auto& w = g().words;
    EXPECT_EQ(roster().texts[5]->text(), u.name);
    EXPECT_EQ(roster().texts[0]->text(), "Lv. 3");
    EXPECT_EQ(roster().texts[1]->text(), w[22] + "     " + std::to_string(u.maxhp));
    EXPECT_EQ(roster().texts[2]->text(), w[23] + "     " + std::to_string(u.nowatk));
    EXPECT_EQ(roster().texts[3]->text(), w[21] + "     " + u.atktype);
    // defaultlot is shown with its sign reversed, unlike the other values on the panel.
    EXPECT_EQ(roster().texts[4]->text(), w[24] + "     " + unitpopupmgr::GroupDigits(-u.defaultlot));
    EXPECT_EQ(roster().texts[6]->text(), w[25] + "     " + unitpopupmgr::GroupDigits(u.defaultforcus));
    // Picture folders count from 1, so index 4 uses char/5.
    EXPECT_EQ(roster().images[0]->picture(), "char/5/1");
    EXPECT_EQ(roster().images[2]->fill_amount, 1.0f);
    EXPECT_TRUE(roster().unitinfo->active_self());

    // A locked slot chooses nothing, even when its name reaches the hook.
    expect_played("press 6\nwait 20\n");
    EXPECT_EQ(g().nowunit, 4);
}

TEST_F(roster_test, in_the_title_a_draw_and_a_choice_reach_the_title_and_back_closes_the_roster) {
    own(1);
    g().defaultunit[2].isopen = true;
    g().totalcash = 30;
    g().isfirstexcute = false;
    // This test loads the real title scene instead of open_roster's, so roster() works here but
    // title() and video() have no stubs to find.
    h.emplace(3);
    titlescene::register_scene(h->eng());
    ASSERT_TRUE(h->load_scene("title"));
    h->frames(2);
    auto& tm = *h->find("titlemgr")->get_component<titlemgr>();
    ASSERT_TRUE(tm.images[0]->owner().active_self()) << "the draw badge shows with 30 cubes";

    expect_played("press unitbtn\nawait popup unitpopupmgr 60\npress buy1btn\nwait 10\n");
    EXPECT_EQ(g().totalcash, 0);
    // With 0 cubes left the badge must go while the roster is still open, which shows that the
    // draw refreshed the real title.
    EXPECT_FALSE(tm.images[0]->owner().active_self());
    // Two kinds were owned at the start, hence the 2.
    EXPECT_EQ(owned_count() - 2 + total_points(), 1);

    expect_played("press 2\nwait 10\n");
    EXPECT_EQ(tm.sprites[0]->picture(), "char/3/1");
    h->back();
    expect_played("wait 30\n");
    EXPECT_FALSE(roster().popuppanel->active_in_hierarchy());
}

TEST(roster_names, only_the_slot_names_choose_a_kind_and_numbers_are_grouped) {
    for (int i = 0; i < 9; ++i) EXPECT_EQ(unitpopupmgr::SlotOf(std::to_string(i)), i);
    // Near misses that a lenient number parser would take, such as a sign, a space, a leading zero
    // or a hex prefix, must all be refused, as must numbers past 8.
    for (const char* bad : {"9", "08", "-1", "+1", " 1", "1 ", "", "a", "10", "0x1"})
        EXPECT_FALSE(unitpopupmgr::SlotOf(bad).has_value()) << bad;
    // The edges of grouping: three digits get no comma, a minus sign does not count as a digit,
    // and 100000 must not gain a leading comma.
    const struct { int64_t v; const char* text; } groups[] = {
        {0, "0"}, {999, "999"}, {1200, "1,200"}, {-1200, "-1,200"}, {1234567, "1,234,567"}, {100000, "100,000"}};
    for (const auto& c : groups) EXPECT_EQ(unitpopupmgr::GroupDigits(c.v), c.text);
}

}  // namespace
