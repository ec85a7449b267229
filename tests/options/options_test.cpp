// The options popup and the first-run quality question, on a canvas of their
// own in the harness, driven by presses as a player would.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/automation/harness.h"
#include "platform/automation/script.h"
#include "platform/io/key_value_store.h"
#include "platform/io/resources.h"
#include "platform/render/display.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/option_popups.h"
#include "scenes/popups.h"
#include "scenes/title_scene.h"
#include "screens/firstoptionmgr.h"
#include "screens/optionpopupmgr.h"
#include "screens/videoadsmgr.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
#include "state/savestore.h"
#include "ui/sfxmgr.h"

namespace {

namespace fs = std::filesystem;

// A title-like scene: the objects that live across scenes, made once, and the
// option popups on a canvas.
void build_scene(pb::engine& e, int& builds) {
    // Counts each build of the scene: SetUp's load makes it 1, so a test that reads 2 has seen
    // exactly one restart.
    ++builds;
    // Looked up by name first because a second load runs this function again in the same engine;
    // without the guard the restart test would count two SoundMgr objects.
    if (!e.find("SoundMgr")) e.instantiate(soundmgr_template, "SoundMgr");
    EnsureVideoRequester(e);
    popups::EnsurePersistentPopups(e);
    // Made afresh on every build with no guard, so it belongs to the scene and has to go with it:
    // after a restart only one optionpopupmgr may be found.
    pb::game_object& canvas = e.create_object("optioncanvas");
    canvas.add_component<pb::canvas>(pb::canvas_def{.sort_order = 5});
    options::BuildOptionPopups(e, canvas);
}

// Each test gets an empty save store in a directory of its own, the options reset in the shared
// singleton, and a harness with the scene loaded once. Tests press controls by name through
// play(), then compare three places that may differ on purpose: the options in memory, what is in
// force (sound, motion, frame rate, pictures) and what is in the store.
class options_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        popups::RegisterPopupAutomation();
    }

    void SetUp() override {
        // mkdtemp writes the real name over the six X's, so the pattern must be a writable string
        // and holds the new directory's path afterwards.
        std::string pattern = (fs::temp_directory_path() / "pb-options-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        // The store starts without keys, which the tests rely on when they check with has() that
        // nothing has been saved yet.
        ASSERT_TRUE(OpenSaveStore(dir / "progress.db").ok());
        Language(globalsingleton::lng_en);
        // A save needs the player's three quests, as after a start-up.
        g().myquests.clear();
        // The list is cleared first because the singleton outlives a test and would carry over the
        // quests of the one before.
        for (int q = 0; q < 3; ++q) g().CreateQuest(false, 0);
        g().issfx = true;
        g().isbgm = true;
        g().ishighquality = false;
        g().bgmvolume = g().sfxvolume = 100;
        g().isshake = g().isflash = true;
        g().isfullscreen = false;
        g().framerate = 60;
        // The options must be set before the scene is loaded, since the switches take their first
        // state from memory while it is built.
        g().ApplySettings();
        h.emplace(1);
        h->eng().register_scene("options", [this](pb::engine& e) { build_scene(e, builds); });
        ASSERT_TRUE(h->load_scene("options"));
        h->frames(1);
    }
    void TearDown() override {
        // The engine and its popups go first, so nothing in the scene can still run when the store
        // is closed and its directory removed.
        h.reset();
        g().bgmvolume = g().sfxvolume = 100;
        g().isshake = g().isflash = true;
        g().isfullscreen = false;
        g().framerate = 60;
        // Motion, screen mode and frame rate are read through pb functions outside the harness, so
        // destroying it does not reset them; they are put back here for whatever test runs next.
        g().ApplySettings();
        pb::progress_store().close();
        std::error_code ec;
        // The error_code form does not throw, so a failed clean-up leaves the test's result alone.
        fs::remove_all(dir, ec);
    }

    static globalsingleton& g() { return globalsingleton::Instance(); }
    static void Language(globalsingleton::LANGUAGETYPE l) {
        // The language is set before the load, so that the texts read are those of that language.
        g().ltype = l;
        dataloader loader;
        ASSERT_TRUE(loader.LoadAll()) << "shipped data";
    }

    // Looked up at every call, not kept: a restart rebuilds the popups and a reference from before
    // it would dangle. The scene must be loaded, as the result of find is used directly.
    optionpopupmgr& opt() { return *h->find("optionpopupmgr")->get_component<optionpopupmgr>(); }
    firstoptionmgr& first() { return *h->find("firstoptionmgr")->get_component<firstoptionmgr>(); }
    pb::audio_source& channel(const char* name) {
        return *h->find("SoundMgr")->find_child(name)->get_component<pb::audio_source>();
    }
    // Asks the panel, not the popup's own object, which can still be found while the popup is
    // closed.
    bool showing(const baseui& s) { return s.popuppanel->active_in_hierarchy(); }
    // Walks all objects because find gives a single one and could not reveal a duplicate; each
    // comparison adds 0 or 1.
    int count(const std::string& name) {
        int n = 0;
        for (pb::game_object* o : h->eng().objects()) n += o->name() == name;
        return n;
    }

    // Runs a script to its end, one engine frame per step. The runner goes before the frame so
    // that its input is there when the frame runs, and a failed command stops the script with its
    // message. A failed assertion leaves only this helper, not the test that called it.
    void play(const std::string& text) {
        auto cmds = pb::parse_script(text, "test");
        ASSERT_TRUE(cmds) << cmds.message();
        pb::script_runner runner(std::move(*cmds), "test");
        // The bound keeps a script that never finishes from hanging the run: after 10000 frames
        // the loop ends and the last assertion fails.
        for (int guard = 0; guard < 10000 && !runner.finished(); ++guard) {
            runner.before_frame(h->eng());
            ASSERT_FALSE(runner.failure()) << runner.failure()->message;
            h->frames(1);
        }
        ASSERT_TRUE(runner.finished());
    }
    // Opens by a direct call instead of a button, then lets frames pass so that the test's next
    // press meets an open popup. The way in through the settings button is tested in the title
    // scene.
    void open_options() {
        opt().SetOpenPopUp();
        play("await popup optionpopupmgr 30\nwait 20\n");
    }

    fs::path dir;
    std::optional<pb::harness> h;
    int builds = 0;
};

// --- switches -----------------------------------------------------------------------------

TEST_F(options_test, switches_act_at_once_on_the_options_the_music_and_the_touch_sound) {
    open_options();
    // Started by hand, so that finding it silent after the switch means something.
    channel("titlebgm").play();

    play("press Toggle2\nwait 5\n");
    EXPECT_FALSE(g().isbgm);
    EXPECT_FALSE(channel("titlebgm").is_playing());
    // Pictures are indexed by the number in the toggle's name, as images[0] is the language
    // picture: Toggle2 shows on images[2], although its entry in toggles is 1.
    EXPECT_EQ(opt().images[2]->picture(), "ui/icon_music_off");
    play("press Toggle2\nwait 5\n");
    EXPECT_TRUE(g().isbgm);
    // The test does not call play() again: switching the option back on must itself bring the
    // music back.
    EXPECT_TRUE(channel("titlebgm").is_playing());
    EXPECT_EQ(opt().images[2]->picture(), "ui/icon_music_on");

    // Sound off is silent: the option changes before the touch sound is asked for.
    channel("touch").stop();
    play("press Toggle1\nwait 1\n");
    EXPECT_FALSE(g().issfx);
    EXPECT_FALSE(channel("touch").is_playing());
    // The same order seen from the other side: the option is already on when the sound is asked
    // for, so the press that switches sound on is itself heard.
    play("press Toggle1\nwait 1\n");
    EXPECT_TRUE(g().issfx);
    EXPECT_TRUE(channel("touch").is_playing());

    play("press Toggle3\nwait 5\n");
    EXPECT_TRUE(g().ishighquality);
    EXPECT_EQ(opt().images[3]->picture(), "ui/icon_quality_on");
    // In memory only, until the popup closes.
    EXPECT_FALSE(pb::progress_store().has("ishighquality"));
}

TEST_F(options_test, the_volume_sliders_are_heard_while_dragged_and_the_screen_switches_act_at_once) {
    open_options();
    play("press tab2btn\nwait 15\n");
    // Pages count from 0, so the second tab shows page 1.
    ASSERT_EQ(opt().shownpage(), 1);
    // A drag from the slider's centre to the left: mid-way the pointer is still
    // down and the music bus already plays at the slider's level.
    auto cmds = pb::parse_script("pull bgmslider -1 0 20\n", "test");
    ASSERT_TRUE(cmds);
    // Stepped by hand instead of through play(), because the volume has to be read after every
    // single frame while the pointer is still down.
    pb::script_runner runner(std::move(*cmds), "test");
    std::vector<int> heard;
    for (int f = 0; f < 24; ++f) {
        runner.before_frame(h->eng());
        h->frames(1);
        // The option runs from 0 to 100 and the bus from 0 to 1, so a volume of 50 must give a
        // level of 0.5 in the same frame.
        EXPECT_FLOAT_EQ(pb::audio().bus_level(pb::audio_bus::music), g().bgmvolume / 100.0f);
        heard.push_back(g().bgmvolume);
    }
    // SetUp left the volume at 100, so the press alone already moves it to 50 before any dragging.
    EXPECT_EQ(heard[0], 50) << "the press lands on the slider's centre";
    EXPECT_LT(heard[12], heard[2]);
    // With the line above, this shows a value that falls step by step: frame 12 lies strictly
    // between frame 2 and the last, which a slider acting only on release would fail.
    EXPECT_GT(heard[12], heard.back());
    EXPECT_EQ(opt().texts[optionpopupmgr::k_percenttext]->text(), std::to_string(g().bgmvolume) + "%");
    // The music switch still silences whatever the volume.
    play("press tab1btn\nwait 15\npress Toggle2\nwait 5\n");
    EXPECT_FALSE(g().isbgm);
    // Muting must not write 0 into the volume, or switching the music back on would lose the
    // player's level.
    EXPECT_GT(g().bgmvolume, 0);

    // SetUp has shake and flashes on and full screen off, so one press each turns the first two
    // off and the last one on.
    play("press tab2btn\nwait 15\npress Toggle4\nwait 5\npress Toggle5\nwait 5\npress Toggle6\nwait 5\n");
    EXPECT_FALSE(pb::current_motion_settings().shake);
    EXPECT_FALSE(pb::current_motion_settings().flashes);
    EXPECT_TRUE(pb::fullscreen());
    EXPECT_EQ(opt().images[optionpopupmgr::k_volumeicon + 2]->picture(), "ui/icon_shake_off");
    // In memory until the popup closes, then saved with the rest.
    EXPECT_FALSE(pb::progress_store().has("isshake"));
    play("press closebtn\nwait 30\n");
    // The fallback is the opposite of what is expected, here and in the reads below, so a key that
    // was never written fails the test instead of passing by default.
    EXPECT_FALSE(pb::progress_store().get_bool("isshake", true));
    EXPECT_TRUE(pb::progress_store().get_bool("isfullscreen", false));
    EXPECT_EQ(pb::progress_store().get_int("bgmvolume", -1), g().bgmvolume);
    // The next opening starts on the first page.
    open_options();
    EXPECT_EQ(opt().shownpage(), 0);
}

TEST_F(options_test, the_frame_rate_button_steps_through_the_rates_paces_at_once_and_is_saved_on_close) {
    open_options();
    play("press tab2btn\nwait 15\n");
    // Keeping this reference is fine here because the language never changes, so no close restarts
    // the scene and destroys the text.
    const pb::ui_text& shown = *opt().texts[optionpopupmgr::k_ratetext];
    EXPECT_EQ(shown.text(), "60");
    EXPECT_EQ(opt().texts[optionpopupmgr::k_ratecaption]->text(), "Frame rate");
    // 60 -> 120 -> unlimited -> 30 -> 60, each in force at once.
    const struct { int rate; const char* label; } steps[] = {{120, "120"}, {0, "Unlimited"}, {30, "30"}, {60, "60"}};
    for (const auto& s : steps) {
        play("press fpsbtn\nwait 30\n");
        EXPECT_EQ(g().framerate, s.rate);
        EXPECT_EQ(pb::target_frame_rate(), s.rate);
        EXPECT_EQ(shown.text(), s.label);
    }
    // The loop ended back on 60, so one more press gives 120, a value that differs from the one
    // the test started with.
    play("press fpsbtn\nwait 30\npress closebtn\nwait 30\n");
    EXPECT_EQ(pb::progress_store().get_int("framerate", -1), 120);
}

TEST_F(options_test, the_switches_start_from_the_options_in_memory) {
    g().isbgm = false;
    g().ishighquality = true;
    // Loaded again because the first build already took its state from SetUp's values; the store
    // is still empty, so the new state can only come from memory.
    ASSERT_TRUE(h->load_scene("options"));
    h->frames(2);
    EXPECT_TRUE(opt().toggles[0]->is_on());
    EXPECT_FALSE(opt().toggles[1]->is_on());
    EXPECT_TRUE(opt().toggles[2]->is_on());
    EXPECT_FALSE(channel("titlebgm").is_playing());
    EXPECT_EQ(opt().images[2]->picture(), "ui/icon_music_off");
}

// --- language chooser ------------------------------------------------------------------------

TEST_F(options_test, the_arrows_wrap_round_the_four_languages) {
    open_options();
    play("press leftbtn\nwait 10\n");
    EXPECT_EQ(opt().nowlanguage(), globalsingleton::lng_cn);
    EXPECT_EQ(opt().images[0]->picture(), "image/cn/language");
    // The order is en, kr, jp, cn: from cn the first press wraps to en and the second reaches kr.
    play("press rightbtn\nwait 10\npress rightbtn\nwait 10\n");
    EXPECT_EQ(opt().nowlanguage(), globalsingleton::lng_kr);
    EXPECT_EQ(opt().images[0]->picture(), "image/kr/language");
    // On from kr: jp, cn, and round again to en.
    play("press rightbtn\nwait 10\npress rightbtn\nwait 10\npress rightbtn\nwait 10\n");
    EXPECT_EQ(opt().nowlanguage(), globalsingleton::lng_en);
    EXPECT_EQ(opt().images[0]->picture(), "image/en/language");
}

TEST_F(options_test, a_stored_language_out_of_range_opens_the_chooser_on_english) {
    // The languages are 0 to 3. The bad value is set after the scene was built, so it is the
    // opening that has to catch it.
    g().ltype = static_cast<globalsingleton::LANGUAGETYPE>(7);
    open_options();
    EXPECT_EQ(opt().nowlanguage(), globalsingleton::lng_en);
    EXPECT_EQ(opt().images[0]->picture(), "image/en/language");
}

TEST_F(options_test, closing_with_the_same_language_saves_and_closes_without_a_restart) {
    open_options();
    // Away and back with the arrows: still the language in use.
    play("press Toggle3\nwait 5\npress rightbtn\nwait 10\npress leftbtn\nwait 10\n");
    // Changed while the popup is open, to show that closing saves the whole progress as it stands
    // then, not just the options.
    g().totalcash = 77;
    play("press closebtn\nwait 30\n");
    EXPECT_FALSE(showing(opt()));
    // Still only SetUp's build, so no restart took place.
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(pb::progress_store().get_int("totalcash", -1), 77);
    EXPECT_TRUE(pb::progress_store().get_bool("ishighquality", false));
    EXPECT_FALSE(pb::progress_store().has("ltype"));
}

TEST_F(options_test, a_close_from_outside_the_popup_also_saves) {
    // The title's back key closes the popup through the base.
    open_options();
    play("press Toggle2\nwait 5\n");
    // No button is pressed, so a save tied only to the close button's handler would be missed
    // here.
    opt().SetClosePopUp(0);
    h->frames(30);
    EXPECT_FALSE(showing(opt()));
    EXPECT_FALSE(pb::progress_store().get_bool("isbgm", true));
}

TEST_F(options_test, another_language_saves_everything_then_the_language_and_restarts_once) {
    open_options();
    channel("titlebgm").play();
    g().totalcash = 55;
    // One step right from en chooses kr. Toggle1 switches the touch sound, not the music, so the
    // music found stopped below was stopped by the restart.
    play("press Toggle1\nwait 5\npress rightbtn\nwait 10\npress closebtn\nwait 10\n");
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(pb::progress_store().get_int("ltype", -1), globalsingleton::lng_kr);
    EXPECT_EQ(pb::progress_store().get_int("totalcash", -1), 55);
    EXPECT_FALSE(pb::progress_store().get_bool("issfx", true));
    EXPECT_FALSE(channel("titlebgm").is_playing());
    // The first four are made behind guards and must not be doubled by the second build; the two
    // option popups are made each time, so the old ones must be gone.
    for (const char* name : {"SoundMgr", "messageCanvas", "questCanvas", "videoadsmgr", "optionpopupmgr", "firstoptionmgr"})
        EXPECT_EQ(count(name), 1) << name;
}

TEST_F(options_test, a_direct_language_button_restarts_from_the_intro_even_for_the_language_in_use) {
    int intros = 0;
    h->eng().register_scene("intro", [&intros](pb::engine&) { ++intros; });
    const struct { const char* button; int language; } cases[] = {
        {"jpbtn", globalsingleton::lng_jp}, {"enbtn", globalsingleton::lng_en},
        {"cnbtn", globalsingleton::lng_cn}, {"krbtn", globalsingleton::lng_kr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Memory already holds the button's language, so a restart that depended on a change of
        // language would not happen and the count would stay put.
        g().ltype = static_cast<globalsingleton::LANGUAGETYPE>(c.language);
        const int before = intros;
        ASSERT_TRUE(h->load_scene("options"));
        h->frames(2);
        open_options();
        play(std::string("press ") + c.button + "\nwait 10\n");
        EXPECT_EQ(intros, before + 1);
        EXPECT_EQ(h->eng().scene_name(), "intro");
        EXPECT_EQ(g().ltype, c.language);
        EXPECT_EQ(pb::progress_store().get_int("ltype", -1), c.language);
    }
}

// --- first-run quality question ------------------------------------------------------------------

TEST_F(options_test, the_first_run_answer_is_saved_at_once_and_shown_on_the_switch) {
    const struct { const char* button; bool high; } cases[] = {{"onbtn", true}, {"offbtn", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Memory starts on the opposite answer and ShowSwitches brings the toggle in line with it,
        // so the checks below pass only if the press changed both.
        g().ishighquality = !c.high;
        opt().ShowSwitches();
        first().SetOpenPopUp();
        play(std::string("await popup firstoptionmgr 30\nwait 20\npress ") + c.button + "\nwait 30\n");
        EXPECT_FALSE(showing(first()));
        EXPECT_EQ(g().ishighquality, c.high);
        EXPECT_EQ(pb::progress_store().get_bool("ishighquality", !c.high), c.high);
        EXPECT_EQ(opt().toggles[2]->is_on(), c.high);
    }
    EXPECT_EQ(first().texts[0]->text(), g().words[7]);
}

// --- in the title scene -----------------------------------------------------------------------

TEST_F(options_test, in_the_title_the_settings_button_opens_the_options_and_the_back_key_closes_them_saved) {
    // From here opt() finds the popup that the title scene builds for itself, not the one from
    // SetUp's scene.
    titlescene::register_scene(h->eng());
    ASSERT_TRUE(h->load_scene("title"));
    play("wait 5\npress settingbtn\nawait popup optionpopupmgr 30\nwait 20\npress Toggle3\nwait 5\nback\nwait 30\n");
    EXPECT_FALSE(showing(opt()));
    EXPECT_EQ(h->eng().scene_name(), "title");
    EXPECT_TRUE(pb::progress_store().get_bool("ishighquality", false));
}

// --- layout ------------------------------------------------------------------------------------

// Every text of both popups fits its box in every language. PB_OPTION_SHOTS=DIR
// also writes each popup's picture there.
TEST_F(options_test, every_text_fits_in_all_four_languages) {
    auto r = pb::renderer::create_offscreen(1280, 720);
    ASSERT_TRUE(r) << r.message();
    std::unique_ptr<pb::renderer> view = std::move(*r);
    view->refresh_size(h->eng());
    const char* shots = std::getenv("PB_OPTION_SHOTS");
    static constexpr const char* names[4] = {"en", "kr", "jp", "cn"};
    for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(names[l]);
        Language(static_cast<globalsingleton::LANGUAGETYPE>(l));
        ASSERT_TRUE(h->load_scene("options"));
        h->frames(2);
        // Both popups are taken after the load, which replaced the earlier ones, and cast to their
        // common base so that one loop can walk them.
        for (baseui* s : {static_cast<baseui*>(&opt()), static_cast<baseui*>(&first())}) {
            s->SetOpenPopUp();
            h->frames(40);
            // The options' two pages one after the other; the texts of the hidden one are not drawn.
            const int pages = s == &opt() ? 2 : 1;
            for (int page = 0; page < pages; ++page) {
                if (s == &opt()) opt().ShowPage(page);
                // Drawing comes before measuring: cache holds the size of the text as the renderer
                // last laid it out, so without this it would not belong to the current page and
                // language.
                view->draw(h->eng());
                // The second page gets a 2, as in optionpopupmgr2_en beside optionpopupmgr_en, so
                // that it does not overwrite the first.
                const std::string shot = s->owner().name() + (page ? "2_" : "_") + names[l];
                // The result is dropped on purpose: a picture that cannot be written does not fail
                // the layout test.
                if (shots) (void)view->save_png(std::string(shots) + "/" + shot + ".png");
                for (pb::ui_text* t : s->texts) {
                    if (!t->owner().active_in_hierarchy()) continue;
                    const pb::rect box = t->owner().get_component<pb::ui_rect>()->screen_rect();
                    EXPECT_FALSE(t->text().empty()) << t->owner().name();
                    // One pixel of slack for rounding: in a box 200 wide a text of 201 still
                    // passes.
                    EXPECT_LE(t->cache.w, box.w + 1.0f) << t->owner().name() << ": " << t->text();
                    EXPECT_LE(t->cache.h, box.h + 1.0f) << t->owner().name() << ": " << t->text();
                }
            }
            // Hides the panel directly, so it does not cover the next popup. The ordinary close
            // would also save and, if the language differed, restart the scene under the pointers
            // in this loop.
            s->SetActivePopUpPanel(false);
        }
    }
    // Leaves the shared data in English again for tests that run later in the same process.
    Language(globalsingleton::lng_en);
}

}  // namespace
