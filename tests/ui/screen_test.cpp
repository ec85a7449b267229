// The screen base driven through the harness's pointer: the touch lock and
// press delay, popup opening and closing, toggles and sliders, scroll content,
// created buttons and part lists, the language font and the sound wrappers.
#include <ostream>

#include "fixture.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui_popup.h"

namespace {

using ui_test::at;
using ui_test::centre_of;
using ui_test::recording_screen;

constexpr float k_frame = pb::harness::k_frame;
constexpr int k_delay_frames = 6;  // 0.1 s at 60 frames per second

// A popup "popup" (its "bg" child with the pop-in and the closing tween) holding
// okbtn and closebtn (with press animations) and plainbtn (without), bound to
// one recording screen.
class ScreenBase : public ui_test::screen_fixture {
protected:
    // The base set-up comes first because the popup hangs under its canvas. The buttons have to be
    // in btns before the first frame, since start-up is what binds them.
    void SetUp() override {
        screen_fixture::SetUp();
        panel = &h.eng().create_object("popup", canvas);
        // Anchors from 0 to 1 with a zero size stretch the panel over its whole parent, so bg's
        // coordinates are canvas coordinates.
        panel->add_component<pb::ui_rect>(pb::ui_rect_def{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
        bg = &h.eng().create_object("bg", panel);
        bg->add_component<pb::ui_rect>(at({640, 360}, {1000, 600}));
        pb::add_popup_animations(*bg);
        ok = &button("okbtn", {400, 360}, true, bg);
        close = &button("closebtn", {880, 360}, true, bg);
        plain = &button("plainbtn", {640, 180}, false, bg);
        scr = &make_screen();
        scr->btns = {ok, close, plain};
        scr->popuppanel = panel;
        h.frames(1);  // start-up binds the buttons
    }
    // Press and release take two frames, so a test that counts frames after a tap starts counting
    // at the release.
    void tap(pb::behaviour& control) { h.tap(centre_of(control.owner())); }
    pb::audio_source& touch() { return channel("touch"); }

    // These point to objects held by the engine in the harness; the fixture does not delete them.
    pb::game_object* panel = nullptr;
    pb::game_object* bg = nullptr;
    pb::ui_button* ok = nullptr;
    pb::ui_button* close = nullptr;
    pb::ui_button* plain = nullptr;
    recording_screen* scr = nullptr;
};

// ---------------------------------------------------------------------------
// presses
// ---------------------------------------------------------------------------

struct scale_case {
    const char* name;
    float scale;
};
void PrintTo(const scale_case& c, std::ostream* os) { *os << c.name; }

class PressDelay : public ScreenBase, public ::testing::WithParamInterface<scale_case> {};

// The delay runs in real time, so the pause screen (time scale 0) and slow
// motion deliver presses as promptly as the title screen.
TEST_P(PressDelay, AnimatedPressArrivesAfterTheDelayNotBefore) {
    // The scale changes after start-up, so just the press or close under test runs at it. At scale
    // 0 a wait in game time would never end.
    h.eng().time().scale = GetParam().scale;
    tap(*ok);
    // Sound and lock come with the click itself; the hook alone waits.
    EXPECT_TRUE(touch().is_playing());
    EXPECT_TRUE(scr->touchlocked());
    // Five frames are just short of 0.1 s and the sixth completes it, which pins the delay from
    // both sides.
    h.frames(k_delay_frames - 1);
    EXPECT_TRUE(scr->pressed.empty());
    h.frames(1);
    EXPECT_EQ(scr->pressed, std::vector<std::string>{"okbtn"});
    EXPECT_FALSE(scr->touchlocked());
}

// The closing wait also runs in real time: the pause popup closes at time scale 0.
TEST_P(PressDelay, CloseHidesThePanelAfterTheWaitNotBefore) {
    h.eng().time().scale = GetParam().scale;
    // The close takes the same lock as a press and frees it in the frame that hides the panel.
    scr->SetClosePopUp(0);
    h.frames(k_delay_frames - 1);
    EXPECT_TRUE(panel->active_self());
    EXPECT_TRUE(scr->touchlocked());
    h.frames(1);
    EXPECT_FALSE(panel->active_self());
    EXPECT_FALSE(scr->touchlocked());
}

INSTANTIATE_TEST_SUITE_P(TimeScales, PressDelay,
                         ::testing::Values(scale_case{"normal", 1.0f}, scale_case{"paused", 0.0f},
                                           scale_case{"slow_motion", 0.05f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScreenBase, PressWithoutAnimationArrivesOnTheNextFrameNotTheSameOne) {
    // Pressed and released by hand instead of through tap(), so that the frame of the click is
    // explicit and the hook can be seen to be still waiting in it.
    h.pointer_down(centre_of(plain->owner()));
    h.frames(1);
    h.pointer_up(centre_of(plain->owner()));
    h.frames(1);  // the release is the click
    EXPECT_TRUE(scr->pressed.empty());
    EXPECT_TRUE(touch().is_playing());
    h.frames(1);
    EXPECT_EQ(scr->pressed, std::vector<std::string>{"plainbtn"});
}

TEST_F(ScreenBase, SecondPressWithinTheDelayIsDroppedButStillSounds) {
    // The first press holds the touch lock until its hook has run. The second finds it taken, so
    // its hook call is lost, not queued, though its sound still plays.
    tap(*ok);
    tap(*close);  // two frames later, well inside 0.1 s
    // The second press restarted the touch sound: it is one frame in, not three.
    EXPECT_NEAR(touch().time(), k_frame, 1e-4);
    // Well past the six-frame delay, so a press that had been queued instead of dropped would have
    // shown up by now.
    h.frames(20);
    EXPECT_EQ(scr->pressed, std::vector<std::string>{"okbtn"});
    tap(*close);  // the lock is free again
    h.frames(k_delay_frames);
    EXPECT_EQ(scr->pressed, (std::vector<std::string>{"okbtn", "closebtn"}));
}

TEST_F(ScreenBase, HookCanCloseItsOwnPopup) {
    // The hook runs after the press has given up its lock; otherwise SetClosePopUp would find the
    // lock taken and drop the close.
    scr->on_button = [](recording_screen& s, const std::string& name) {
        if (name == "closebtn") s.SetClosePopUp(0);
    };
    tap(*close);
    h.frames(k_delay_frames);
    ASSERT_EQ(scr->pressed, std::vector<std::string>{"closebtn"});
    EXPECT_TRUE(scr->touchlocked());  // now the close holds it
    EXPECT_TRUE(panel->active_self());
    // The closing wait starts from the hook's frame, so a full delay has to pass again before the
    // panel hides.
    h.frames(k_delay_frames);
    EXPECT_FALSE(panel->active_self());
    EXPECT_FALSE(scr->touchlocked());
}

// Start-up binds the slot once and CreateButtonInit binds it again, so a click runs two listeners.
// Both play the sound, but the lock lets one press through.
TEST_F(ScreenBase, ButtonBoundTwiceSoundsTwiceAndArrivesOnce) {
    pb::ui_button& slot = button("slotbtn", {640, 600}, false);
    bool first_played = false;
    recording_screen& roster = make_screen("rostermgr");
    roster.btns = {&slot};
    // Between the start-up's binding and CreateButtonInit's, a listener notes
    // the first touch sound and moves the audio clock on.
    roster.after_start = [&](recording_screen& s) {
        // Wraps the listener that start-up installed, moved into the closure so that it still runs
        // first. CreateButtonInit then adds its own binding after this one.
        slot.on_click = [previous = std::move(slot.on_click), &first_played, this](pb::ui_button& b) {
            previous(b);
            first_played = touch().is_playing();
            // Moves the audio clock between the two listeners. Without a restart by the second
            // one, the sound would be 0.05 s further on than the single frame checked below.
            pb::audio().update(0.05f);
        };
        s.CreateButtonInit(2);
    };
    h.frames(1);
    // CreateButtonInit(2) adds two empty entries behind the existing slot, giving a list of three,
    // while btncount is 1.
    EXPECT_EQ(roster.btncount, 1);
    ASSERT_EQ(roster.btns.size(), 3u);
    EXPECT_EQ(roster.btns[0], &slot);
    EXPECT_EQ(roster.btns[1], nullptr);
    EXPECT_EQ(roster.btns[2], nullptr);

    tap(slot);
    EXPECT_TRUE(first_played);
    EXPECT_NEAR(touch().time(), k_frame, 1e-4);  // restarted after the 0.05 s step
    h.frames(5);
    EXPECT_EQ(roster.pressed, std::vector<std::string>{"slotbtn"});
}

// ---------------------------------------------------------------------------
// popup panel
// ---------------------------------------------------------------------------

TEST_F(ScreenBase, PressDuringTheCloseIsNotDeliveredButSounds) {
    scr->SetClosePopUp(0);
    // The closing animation starts within the call, before a frame has passed, and the call makes
    // no sound of its own.
    EXPECT_TRUE(bg->get_component<pb::popup_animation>()->closing());
    EXPECT_FALSE(touch().is_playing());
    tap(*plain);
    EXPECT_TRUE(touch().is_playing());
    EXPECT_TRUE(panel->active_self());
    // The tap has used two frames of the wait already, so these six take it past its end. The
    // press is not kept for later either.
    h.frames(k_delay_frames);
    EXPECT_FALSE(panel->active_self());
    EXPECT_FALSE(scr->touchlocked());
    EXPECT_TRUE(scr->pressed.empty());
}

TEST_F(ScreenBase, CloseWhileAPressIsPendingIsDropped) {
    tap(*ok);
    // The pending press holds the lock, so the close is refused as a whole: neither the animation
    // nor the wait starts, and the press still arrives.
    scr->SetClosePopUp(0);
    EXPECT_FALSE(bg->get_component<pb::popup_animation>()->closing());
    h.frames(20);
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(scr->pressed, std::vector<std::string>{"okbtn"});
}

TEST_F(ScreenBase, ReopeningDuringTheCloseShowsItUntilThePendingCloseEnds) {
    scr->SetClosePopUp(0);
    h.frames(2);
    // Opening restarts the pop-in and disables the closing tween, but it does not cancel the
    // running wait. After two frames plus the four below, that wait still hides the panel.
    scr->SetOpenPopUp();
    EXPECT_TRUE(panel->active_self());
    EXPECT_TRUE(bg->get_component<pb::popup_animation>()->playing());
    EXPECT_FALSE(bg->get_component<pb::scale_tween>()->enabled());
    EXPECT_TRUE(scr->touchlocked());  // opening leaves the lock alone
    h.frames(k_delay_frames - 2);
    EXPECT_FALSE(panel->active_self());
    EXPECT_FALSE(scr->touchlocked());
}

TEST_F(ScreenBase, OpeningShowsThePanelScrollsToTheTopAndPopsIn) {
    pb::ui_scroll_view& list = pb::create_scroll_view(*bg, "list", at({500, 300}, {400, 200}), {400, 1000});
    scr->scrollcontent = list.content();
    // Scrolled down by 500 and then hidden, so the open call has both the position and the
    // visibility to restore.
    scr->scrollcontent->set_anchored_position({0, 500});
    panel->set_active(false);
    scr->SetOpenPopUp();
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(scr->scrollcontent->anchored_position().y, 0.0f);
    EXPECT_TRUE(bg->get_component<pb::popup_animation>()->playing());
    // Half a second, long enough for the pop-in to finish; it has to end at a scale of exactly 1
    // and not at an overshoot.
    h.frames(30);
    EXPECT_EQ(bg->local_scale().x, 1.0f);
}

TEST_F(ScreenBase, CloseWithoutBgHidesAfterOneFrame) {
    pb::game_object& bare = h.eng().create_object("bare", canvas);
    // With no "bg" child there is no closing animation to wait for, so the panel goes after one
    // frame instead of six. It still does not vanish within the call.
    scr->popuppanel = &bare;
    scr->SetClosePopUp(0);
    EXPECT_TRUE(bare.active_self());
    h.frames(1);
    EXPECT_FALSE(bare.active_self());
    EXPECT_FALSE(scr->touchlocked());
}

TEST_F(ScreenBase, SetActivePopUpPanelShowsAndLocksOrHidesAndFrees) {
    scr->SetActivePopUpPanel(false);
    EXPECT_FALSE(panel->active_self());
    EXPECT_FALSE(scr->touchlocked());
    // Showing the panel this way takes the lock with no wait that would free it, so presses stay
    // blocked until the panel is hidden with false or the screen is deactivated.
    scr->SetActivePopUpPanel(true);
    EXPECT_TRUE(panel->active_self());
    EXPECT_TRUE(scr->touchlocked());
    tap(*plain);
    // plainbtn would arrive one frame after its click, so three frames are enough to show that it
    // was blocked.
    h.frames(3);
    EXPECT_TRUE(scr->pressed.empty());
}

TEST_F(ScreenBase, DeactivatedScreenDoesNotKeepItsLock) {
    tap(*ok);
    ASSERT_TRUE(scr->touchlocked());
    // The pending press is the one that would free the lock. Since deactivation drops it, the lock
    // has to be freed as well, or the screen would stay deaf after coming back.
    scr->owner().set_active(false);  // drops the pending press
    scr->owner().set_active(true);
    EXPECT_FALSE(scr->touchlocked());
    tap(*plain);
    h.frames(1);
    EXPECT_EQ(scr->pressed, std::vector<std::string>{"plainbtn"});
}

// ---------------------------------------------------------------------------
// toggles and sliders
// ---------------------------------------------------------------------------

TEST_F(ScreenBase, ToggleArrivesInTheSameFrameAndDrivesCheckpicSliderAtOnce) {
    pb::ui_toggle& t = pb::create_toggle(*canvas, "Toggle1", at({200, 600}, {200, 60}));
    // The picture sits below the toggle's check mark, and the screen must switch it along with the
    // toggle's state.
    pb::game_object& pic = h.eng().create_object("checkpic", t.owner().find_child("Background/Checkmark"));
    pb::ui_slider& sl = pb::create_slider(*canvas, "Slider1", at({1000, 600}, {300, 40}));
    recording_screen& options = make_screen("optionpopupmgr");
    options.toggles = {&t};
    options.sliders = {&sl};
    h.frames(1);

    // A value set from code reaches the slider hook as a drag would, within the call and without a
    // frame.
    sl.set_value(0.5f);
    EXPECT_EQ(options.slid, std::vector<std::string>{"Slider1"});
    EXPECT_FALSE(touch().is_playing());  // sliders make no sound

    // The toggle starts on, so the first tap reports false and the second true. No frame is
    // stepped in between, as toggles have no press delay.
    for (bool expected : {false, true}) {
        h.tap(centre_of(*t.background()));  // the toggle starts on
        ASSERT_FALSE(options.toggled.empty());
        EXPECT_EQ(options.toggled.back().name, "Toggle1");
        EXPECT_EQ(options.toggled.back().ison, expected);
        EXPECT_EQ(options.toggled.back().frame, h.eng().time().frame);  // the release's own frame
        EXPECT_EQ(pic.active_self(), expected);
        EXPECT_TRUE(touch().is_playing());
    }
    EXPECT_EQ(options.toggled.size(), 2u);
    EXPECT_FALSE(options.touchlocked());  // toggles take no lock
}

// ---------------------------------------------------------------------------
// scroll content, part lists
// ---------------------------------------------------------------------------

struct scroll_case {
    const char* name;
    int count, minscrollcount, xgapcount;
    float height;  // content height after the call (the list starts at 300)
};
void PrintTo(const scroll_case& c, std::ostream* os) { *os << c.name; }

class ScrollSize : public ScreenBase, public ::testing::WithParamInterface<scroll_case> {};

TEST_P(ScrollSize, ContentHeightFollowsTheRows) {
    pb::ui_scroll_view& list = pb::create_scroll_view(*bg, "list", at({500, 300}, {400, 200}), {400, 300});
    scr->scrollcontent = list.content();
    const scroll_case& c = GetParam();
    // The height is the number of rows, rounded up, times the last argument of 120. The 55 leaves
    // no trace in the result, as the width stays at 400.
    scr->ResetScrollViewXGap(c.count, c.minscrollcount, c.xgapcount, 55.0f, 120.0f);
    EXPECT_FLOAT_EQ(scr->scrollcontent->layout_rect().h, c.height);
    EXPECT_FLOAT_EQ(scr->scrollcontent->layout_rect().w, 400.0f);  // the width does not change
}

// Nine entries in rows of four need three rows, 3 x 120 = 360, and eight fill two, 240. A count of
// 3 under the minimum of 5, or zero columns, leaves the 300 as it was; zero columns must not lead
// to a division.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollSize,
                         ::testing::Values(scroll_case{"nine_in_rows_of_four", 9, 1, 4, 360.0f},
                                           scroll_case{"eight_in_rows_of_four", 8, 1, 4, 240.0f},
                                           scroll_case{"one", 1, 1, 4, 120.0f},
                                           scroll_case{"below_the_minimum", 3, 5, 4, 300.0f},
                                           scroll_case{"no_columns", 9, 1, 0, 300.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScreenBase, ResetScrollViewIsCountTimesGap) {
    pb::ui_scroll_view& list = pb::create_scroll_view(*bg, "list", at({500, 300}, {400, 200}), {400, 300});
    scr->scrollcontent = list.content();
    scr->ResetScrollView(5, 100.0f);
    EXPECT_FLOAT_EQ(scr->scrollcontent->layout_rect().h, 500.0f);
}

TEST_F(ScreenBase, PartListsTakeNumbersZeroToSevenOnly) {
    // Numbers just outside 0 to 7 are ignored and do not even create a list.
    scr->AddTrimPartButton(ok, 8);
    scr->AddTrimPartButton(ok, -1);
    EXPECT_FALSE(scr->partlist1.has_value());
    EXPECT_FALSE(scr->partlist8.has_value());
    // partlist1 exists before its first button and partlist8 does not: adding has to work in both
    // cases and create the list when it is absent.
    scr->partlist1.emplace();
    scr->AddTrimPartButton(ok, 0);
    scr->AddTrimPartButton(close, 7);
    EXPECT_EQ(*scr->partlist1, std::vector<pb::ui_button*>{ok});
    EXPECT_EQ(*scr->partlist8, std::vector<pb::ui_button*>{close});

    ok->owner().set_tag("slot");
    plain->owner().set_tag("slot");
    scr->btns.push_back(nullptr);  // an empty entry is skipped
    // Number 2 fills partlist3, as the numbers start at 0. Buttons with the tag are taken in the
    // order of btns, so closebtn, which has no tag, is left out between the two.
    scr->CreateTrimPartButton(2, "slot");
    EXPECT_EQ(*scr->partlist3, (std::vector<pb::ui_button*>{ok, plain}));
    // Number 8 is out of range here too, so the existing partlist8 keeps its single button.
    scr->CreateTrimPartButton(8, "slot");
    EXPECT_EQ(*scr->partlist8, std::vector<pb::ui_button*>{close});
}

// ---------------------------------------------------------------------------
// language font
// ---------------------------------------------------------------------------

struct font_case {
    const char* name;
    // A plain integer, not the enum, so that values outside the four languages, such as a stored 7
    // or -1, can be tried; those fall back to the English font.
    int32_t ltype;
    const char* font;
};
void PrintTo(const font_case& c, std::ostream* os) { *os << c.name; }

class LanguageFont : public ui_test::screen_fixture, public ::testing::WithParamInterface<font_case> {};

TEST_P(LanguageFont, EveryTextTakesTheLanguageFontAndLetsTouchesThrough) {
    globalsingleton::Instance().ltype = static_cast<globalsingleton::LANGUAGETYPE>(GetParam().ltype);
    pb::game_object& label = h.eng().create_object("title", canvas);
    label.add_component<pb::ui_rect>(at({640, 360}, {400, 80}));
    // The text starts as a touch target, so the false checked below shows that start-up cleared it
    // and touches reach the control behind.
    auto& text = label.add_component<pb::ui_text>(pb::ui_text_def{.text = "Pellbrook", .raycast_target = true});
    recording_screen& s = make_screen();
    // The null entry has to be skipped when the font is handed out at start-up.
    s.texts = {&text, nullptr};
    h.frames(1);
    EXPECT_EQ(text.font(), GetParam().font);
    EXPECT_EQ(s.languagefont(), GetParam().font);
    EXPECT_FALSE(text.raycast_target);
    EXPECT_EQ(s.languagecalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFont,
                         ::testing::Values(font_case{"en", 0, "font/RacingSansOne-Regular"},
                                           font_case{"kr", 1, "font/BlackHanSans-Regular"},
                                           font_case{"jp", 2, "font/nishiki-teki"},
                                           font_case{"cn", 3, "font/ZCOOLQingKeHuangYou-Regular"},
                                           font_case{"stored_seven", 7, "font/RacingSansOne-Regular"},
                                           font_case{"negative", -1, "font/RacingSansOne-Regular"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// sound wrappers
// ---------------------------------------------------------------------------

TEST_F(ScreenBase, EffectsOffSilencesPlaySFXButPauseResumeStopStillAct) {
    globalsingleton::Instance().issfx = false;
    scr->PlaySFX(sfxmgr::touch);
    EXPECT_FALSE(touch().is_playing());
    tap(*plain);  // presses are silent too
    EXPECT_FALSE(touch().is_playing());

    // Goes to sfxmgr directly because the screen's own PlaySFX is silent with effects off; pause,
    // resume and stop then have a running sound to act on.
    sfxmgr::PlaySound(sound, sfxmgr::touch, true);
    scr->PauseSFX(sfxmgr::touch);
    EXPECT_TRUE(touch().is_paused());
    scr->UnPauseSFX(sfxmgr::touch);
    EXPECT_TRUE(touch().is_playing());
    scr->StopSFX(sfxmgr::touch);
    EXPECT_FALSE(touch().is_playing());
    EXPECT_FALSE(touch().is_paused());

    // The index counts from 0 and the sound folders from 1, so 4 loads from folder 5. Loading
    // works with effects off as well.
    scr->LoadSFX(sfxmgr::attack, 4);
    ASSERT_NE(channel("attack").clip(), nullptr);
    EXPECT_EQ(channel("attack").clip()->path(), "sound/unit/5/attack");
}

TEST_F(ScreenBase, MusicOnPlaysWithoutRestartMusicOffStops) {
    pb::audio_source& music = channel("titlebgm");
    scr->PlayBGM(sfxmgr::titlebgm);
    ASSERT_TRUE(music.is_playing());
    h.frames(30);
    scr->PlayBGM(sfxmgr::titlebgm);  // returning to the title screen
    // A restart would put the time back to 0; 30 frames on, it has to be about 0.5 s.
    EXPECT_NEAR(music.time(), 30 * k_frame, 1e-3);

    globalsingleton::Instance().isbgm = false;
    scr->PlayBGM(sfxmgr::titlebgm);
    EXPECT_FALSE(music.is_playing());
    // A second call with the music already stopped must not start it again.
    scr->PlayBGM(sfxmgr::titlebgm);
    EXPECT_FALSE(music.is_playing());
}

TEST_F(ScreenBase, WrappersWithoutTheSoundObjectDoNothing) {
    // After this, neither sound nor channel() may be used in the test, since both lead to the
    // destroyed object. The frame below lets the removal take effect.
    h.eng().destroy(*sound);
    h.frames(1);
    scr->PlaySFX(sfxmgr::touch);
    scr->PlayBGM(sfxmgr::titlebgm);
    scr->LoadSFX(sfxmgr::gamebgm, 1);
    scr->PauseSFX(sfxmgr::gamebgm);
    scr->UnPauseSFX(sfxmgr::gamebgm);
    scr->StopSFX(sfxmgr::gamebgm);
    // A click plays the touch sound before its hook, so this shows that the press still arrives
    // when there is no sound object.
    tap(*plain);
    h.frames(1);
    EXPECT_EQ(scr->pressed, std::vector<std::string>{"plainbtn"});
    EXPECT_EQ(pb::audio().active_voice_count(), 0);
}

}  // namespace
