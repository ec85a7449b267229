// Buttons, toggles, sliders and scroll views driven through the harness's
// pointer, as a player's finger reaches them.
#include <ostream>
#include <string>

#include "widget_fixture.h"

namespace {

using ui_test::at;
using ui_test::screen_point;
using ui_test::widgets;

// Table cases print as their names.
template <class T>
    requires requires(const T& t) { t.name; }
// The constraint limits this to types with a name member, so other parameters, such as the bool of
// ScrollClamp, keep gtest's own printing.
void PrintTo(const T& c, std::ostream* os) {
    *os << c.name;
}

// Presses at `down`, holds for `hold` frames, releases at `up`.
void press_release(pb::harness& h, pb::vec2 down, pb::vec2 up, int hold = 5) {
    h.pointer_down(down);
    h.frames(hold);
    // The move gets a frame of its own, so the finger is already at its last place when the
    // release comes. With equal points this is a tap held for a few frames.
    h.pointer_move(up);
    h.frames(1);
    h.pointer_up(up);
    h.frames(1);
}

// gtest wants a std::string from its name generators, and the names must be unique in a suite and
// made of letters, digits and underscores.
std::string case_name(const char* n) { return n; }

// ---------------------------------------------------------------------------
// buttons
// ---------------------------------------------------------------------------

struct counted_button {
    // Borrowed: the button belongs to the object tree under the parent passed to make_button.
    pb::ui_button* button = nullptr;
    int clicks = 0;
};

// Leaves on_click to the caller on purpose of lifetime: a handler set here would hold a reference
// to the local struct, which is returned by value. Tests attach it to their own copy, which must
// outlive the frames they run.
counted_button make_button(pb::game_object& parent, const char* name, pb::ui_button_def def = {}) {
    counted_button b;
    b.button = &pb::create_button(parent, name, at({640, 360}, {200, 100}), {}, def);
    return b;
}

struct tap_case {
    const char* name;
    float fx, fy;  // where the tap lands, as fractions of the button's rectangle
    int clicks;
};

class ButtonTaps : public widgets, public ::testing::WithParamInterface<tap_case> {};

TEST_P(ButtonTaps, ReachTheButtonOnlyInsideIt) {
    counted_button b = make_button(*root, "okbtn");
    b.button->on_click = [&](pb::ui_button&) { ++b.clicks; };
    h.frames(1);
    // The point is worked out before the press, while the button still has its full size. At 0.985
    // of 200 it lies at 197; shrunk to 0.9 the button covers just 10 .. 190, yet the tap has to
    // count.
    const pb::vec2 p = screen_point(b.button->owner(), GetParam().fx, GetParam().fy);
    press_release(h, p, p);
    EXPECT_EQ(b.clicks, GetParam().clicks);
}

// "near the edge" lands outside the rectangle the press animation has shrunk.
INSTANTIATE_TEST_SUITE_P(Points, ButtonTaps,
                         ::testing::Values(tap_case{"centre", 0.5f, 0.5f, 1}, tap_case{"near_the_edge", 0.985f, 0.5f, 1},
                                           tap_case{"just_outside", 1.03f, 0.5f, 0}, tap_case{"far_away", -2.0f, 3.0f, 0}),
                         [](const auto& p) { return case_name(p.param.name); });

// The expected count is 1 where the overlay lets the tap through to the button and 0 where it
// takes the tap itself.
struct overlay_case {
    const char* name;
    bool text;            // a text; otherwise an image
    bool raycast_target;  // only for the image
    int clicks;
};

class ButtonUnderOverlay : public widgets, public ::testing::WithParamInterface<overlay_case> {};

TEST_P(ButtonUnderOverlay, OnlyRaycastTargetsBlockIt) {
    counted_button b = make_button(*root, "okbtn");
    b.button->on_click = [&](pb::ui_button&) { ++b.clicks; };
    // Drawn after the button, so it lies on top of it.
    pb::game_object& over = h.eng().create_object("over", root);
    // Twice the button's size around the same centre, so the tap in the button's middle is certain
    // to meet the overlay first.
    over.add_component<pb::ui_rect>(at({640, 360}, {400, 200}));
    if (GetParam().text)
        over.add_component<pb::ui_text>(pb::ui_text_def{.text = "OK"});
    else
        over.add_component<pb::ui_image>(pb::ui_image_def{.picture = {}, .raycast_target = GetParam().raycast_target});
    h.frames(1);
    h.tap(screen_point(b.button->owner()));
    EXPECT_EQ(b.clicks, GetParam().clicks);
}

// The text has no raycast setting of its own in this table: with its default definition it must
// let touches pass.
INSTANTIATE_TEST_SUITE_P(Overlays, ButtonUnderOverlay,
                         ::testing::Values(overlay_case{"text", true, false, 1}, overlay_case{"image_ignoring_touches", false, false, 1},
                                           overlay_case{"image", false, true, 0}),
                         [](const auto& p) { return case_name(p.param.name); });

TEST_F(widgets, NonInteractableButtonTakesTheTouchButDoesNothing) {
    counted_button below = make_button(*root, "below");
    // Same rectangle as the first button and created later, so it lies on top and is the first to
    // meet the tap.
    counted_button top = make_button(*root, "top", {.interactable = false});
    below.button->on_click = [&](pb::ui_button&) { ++below.clicks; };
    top.button->on_click = [&](pb::ui_button&) { ++top.clicks; };
    h.frames(1);
    auto* img = top.button->owner().get_component<pb::ui_image>();
    EXPECT_LT(img->tint.a, 1.0f) << "disabled tint";

    h.tap(screen_point(top.button->owner()));
    EXPECT_EQ(top.clicks, 0);
    EXPECT_EQ(below.clicks, 0) << "the touch must not fall through to the button below";
    EXPECT_EQ(top.button->owner().local_scale(), (pb::vec2{1, 1})) << "no press animation either";

    // No frame runs between this call and the tint check, so the tint has to change within the
    // call.
    top.button->set_interactable(true);
    EXPECT_EQ(img->tint, pb::color::white()) << "own tint restored";
    h.tap(screen_point(top.button->owner()));
    EXPECT_EQ(top.clicks, 1);
    EXPECT_EQ(below.clicks, 0);
}

struct release_case {
    const char* name;
    bool back_inside;  // dragged out, then back in before the release
    int clicks;
};

class ButtonRelease : public widgets, public ::testing::WithParamInterface<release_case> {};

// A click is decided by where the finger is at the release, not by whether it stayed on the button
// the whole time.
TEST_P(ButtonRelease, ClicksOnlyWhenReleasedOverIt) {
    counted_button b = make_button(*root, "okbtn");
    b.button->on_click = [&](pb::ui_button&) { ++b.clicks; };
    h.frames(1);
    const pb::vec2 inside = screen_point(b.button->owner());
    // Twice the height down from the top edge, which is 100 units below the bottom of this 100
    // high button.
    const pb::vec2 outside = screen_point(b.button->owner(), 0.5f, 2.0f);
    h.pointer_down(inside);
    h.frames(3);
    h.pointer_move(outside);
    h.frames(3);
    // Without the way back the finger simply stays outside, so both cases run through the same
    // number of moves and frames.
    const pb::vec2 last = GetParam().back_inside ? inside : outside;
    h.pointer_move(last);
    h.frames(3);
    h.pointer_up(last);
    h.frames(1);
    EXPECT_EQ(b.clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(Paths, ButtonRelease,
                         ::testing::Values(release_case{"released_outside", false, 0}, release_case{"back_inside", true, 1}),
                         [](const auto& p) { return case_name(p.param.name); });

TEST_F(widgets, PressAnimationRunsWhileTheGameIsPaused) {
    counted_button b = make_button(*root, "okbtn");
    b.button->on_click = [&](pb::ui_button&) { ++b.clicks; };
    // A scale other than 1 shows that the press shrinks the button relative to its own scale: 2 *
    // 0.9 = 1.8, not 0.9.
    b.button->owner().set_local_scale({2, 2});
    // Game time stands still from here on, so both the animation and the click have to run on real
    // time.
    h.eng().time().scale = 0.0f;
    h.frames(1);
    const pb::vec2 p = screen_point(b.button->owner());
    h.pointer_down(p);
    h.frames(10);
    EXPECT_TRUE(b.button->held());
    EXPECT_NEAR(b.button->owner().local_scale().x, 2 * 0.9f, 1e-4f);
    h.pointer_up(p);
    // Leaves time for the animation back; the scale is then compared exactly, so it must end on
    // the stored value and not merely near it.
    h.frames(30);
    EXPECT_EQ(b.clicks, 1);
    EXPECT_EQ(b.button->owner().local_scale(), (pb::vec2{2, 2})) << "back at its own scale";
}

TEST_F(widgets, DeactivatedMidPressButtonGetsItsScaleBack) {
    counted_button b = make_button(*root, "okbtn");
    b.button->on_click = [&](pb::ui_button&) { ++b.clicks; };
    h.frames(1);
    const pb::vec2 p = screen_point(b.button->owner());
    h.pointer_down(p);
    h.frames(10);
    // The scale is checked with no frame in between, because an inactive button gets no further
    // updates in which to undo the press.
    b.button->owner().set_active(false);
    EXPECT_EQ(b.button->owner().local_scale(), (pb::vec2{1, 1}));
    // The release comes while the button is inactive. That press must be forgotten, so waking the
    // button yields neither a late click nor a held state.
    h.pointer_up(p);
    h.frames(1);
    b.button->owner().set_active(true);
    h.frames(1);
    EXPECT_EQ(b.clicks, 0);
    EXPECT_FALSE(b.button->held());
}

TEST_F(widgets, PressOnAButtonInAListThatTravelsScrollsInsteadOfClicking) {
    // The view shows 400 of 1000, and without inertia the list moves exactly as far as the finger,
    // which makes the 150 below exact apart from rounding.
    pb::ui_scroll_view& view =
        pb::create_scroll_view(*root, "list", at({640, 360}, {300, 400}), {300, 1000}, {.inertia = false});
    pb::ui_rect* content = view.content();
    // Hung from the top centre of the content, 300 down, so it starts inside the 400 that the view
    // shows.
    pb::ui_button& slot = pb::create_button(content->owner(), "0", {.anchor_min = {0.5f, 1}, .anchor_max = {0.5f, 1}, .position = {0, -300}, .size = {200, 100}});
    int clicks = 0;
    slot.on_click = [&](pb::ui_button&) { ++clicks; };
    h.frames(1);
    const pb::vec2 p = screen_point(slot.owner());
    // The press begins on the button, but the travel hands it over to the list: the click is
    // dropped and the button returns to full size.
    h.drag(p, p - pb::vec2{0, 150}, 10);  // finger up: the list moves up
    h.frames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(content->anchored_position().y, 150.0f, 0.5f);
    EXPECT_EQ(slot.owner().local_scale(), (pb::vec2{1, 1}));

    // A tap that stays put is still a click.
    h.tap(screen_point(slot.owner()));
    EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------------------
// toggles
// ---------------------------------------------------------------------------

struct counted_toggle {
    // Borrowed from the object tree, like the button in counted_button.
    pb::ui_toggle* toggle = nullptr;
    int changes = 0;
    bool last = false;
    // Engine frame number at the last change, used to tell on which frame the handler ran.
    uint64_t frame = 0;
};

TEST_F(widgets, ToggleTapDeliversInTheFrameOfTheReleaseAndShowsTheCheckmark) {
    counted_toggle t;
    t.toggle = &pb::create_toggle(*root, "Toggle1", at({640, 360}, {200, 60}), {}, {.is_on = true});
    // The handler holds a reference to the local counters, so they must stay in scope while frames
    // run.
    t.toggle->on_value_changed = [&](pb::ui_toggle& tg) {
        ++t.changes;
        t.last = tg.is_on();
        t.frame = h.eng().time().frame;
    };
    h.frames(1);
    pb::ui_graphic* check = t.toggle->checkmark()->get_component<pb::ui_graphic>();
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->visible);

    const pb::vec2 box = screen_point(*t.toggle->background());
    // The toggle starts on, so the first tap turns it off and the second turns it on again.
    for (bool expected : {false, true}) {
        h.pointer_down(box);
        h.frames(2);
        h.pointer_up(box);
        h.frames(1);
        // One frame has run since the release; a handler called a frame late would leave an older
        // number here.
        EXPECT_EQ(t.frame, h.eng().time().frame) << "delivered in the release's frame";
        EXPECT_EQ(t.last, expected);
        EXPECT_EQ(t.toggle->is_on(), expected);
        EXPECT_EQ(check->visible, expected);
    }
    EXPECT_EQ(t.changes, 2);
}

struct set_case {
    const char* name;
    bool start, set, notify;
    int changes;
};

class ToggleSet : public widgets, public ::testing::WithParamInterface<set_case> {};

// The handler runs when the state really changes and notify is set; the state and the checkmark
// follow the call in either case.
TEST_P(ToggleSet, ReportsOnlyRealChangesAndAlwaysShowsTheState) {
    const set_case c = GetParam();
    counted_toggle t;
    t.toggle = &pb::create_toggle(*root, "Toggle2", at({640, 360}, {200, 60}), {}, {.is_on = c.start});
    t.toggle->on_value_changed = [&](pb::ui_toggle&) { ++t.changes; };
    h.frames(1);
    // No frame runs after this, so the checkmark must be right as soon as the call returns.
    t.toggle->set_is_on(c.set, c.notify);
    EXPECT_EQ(t.changes, c.changes);
    EXPECT_EQ(t.toggle->is_on(), c.set);
    EXPECT_EQ(t.toggle->checkmark()->get_component<pb::ui_graphic>()->visible, c.set);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToggleSet,
                         ::testing::Values(set_case{"same_state", true, true, true, 0}, set_case{"change", true, false, true, 1},
                                           set_case{"silent_change", false, true, false, 0}),
                         [](const auto& p) { return case_name(p.param.name); });

TEST_F(widgets, ToggleFindsItsCheckpicAndLeavesItToTheScreen) {
    pb::ui_toggle& t = pb::create_toggle(*root, "Toggle3", at({640, 360}, {200, 60}), {}, {.is_on = true});
    // Asked for before the object exists: a toggle without one gives null.
    EXPECT_EQ(t.checkpic(), nullptr) << "optional";
    pb::game_object& pic = h.eng().create_object("checkpic", t.checkmark());
    pic.add_component<pb::ui_rect>();
    auto& img = pic.add_component<pb::ui_image>();
    h.frames(1);
    EXPECT_EQ(t.checkpic(), &pic);
    EXPECT_EQ(t.background()->find_child("Checkmark/checkpic"), &pic);
    // The toggle hides its own checkmark when turned off, but must leave this picture's visible
    // flag alone.
    t.set_is_on(false);
    EXPECT_TRUE(img.visible) << "the screen shows and hides the checkpic";
}

// ---------------------------------------------------------------------------
// sliders
// ---------------------------------------------------------------------------

struct direction_case {
    const char* name;
    pb::slider_direction direction;
    float fx, fy;  // tap point in the slider's rectangle (screen fractions, y down)
    float value;
};

class SliderTap : public widgets, public ::testing::WithParamInterface<direction_case> {};

TEST_P(SliderTap, JumpsToThePressAlongItsDirection) {
    const direction_case c = GetParam();
    const bool vertical = c.direction == pb::slider_direction::bottom_to_top || c.direction == pb::slider_direction::top_to_bottom;
    // The long side, 400, lies along the direction in which the value grows.
    pb::ui_slider& s = pb::create_slider(*root, "bar", at({640, 360}, vertical ? pb::vec2{40, 400} : pb::vec2{400, 40}),
                                         {.handle = "ui/handle"}, {.direction = c.direction});
    int changes = 0;
    s.on_value_changed = [&](pb::ui_slider&) { ++changes; };
    h.frames(1);
    h.tap(screen_point(s.owner(), c.fx, c.fy));
    EXPECT_NEAR(s.value(), c.value, 0.01f);
    // A tap is a press and a release, yet the value changes once, so the release must not report
    // it again.
    EXPECT_EQ(changes, 1);
    // The handle sits where the finger was.
    const pb::vec2 handle = screen_point(*s.handle());
    const pb::vec2 finger = screen_point(s.owner(), c.fx, c.fy);
    EXPECT_NEAR(vertical ? handle.y : handle.x, vertical ? finger.y : finger.x, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Directions, SliderTap,
                         ::testing::Values(direction_case{"left_to_right", pb::slider_direction::left_to_right, 0.25f, 0.5f, 0.25f},
                                           direction_case{"right_to_left", pb::slider_direction::right_to_left, 0.25f, 0.5f, 0.75f},
                                           direction_case{"bottom_to_top", pb::slider_direction::bottom_to_top, 0.5f, 0.75f, 0.25f},
                                           direction_case{"top_to_bottom", pb::slider_direction::top_to_bottom, 0.5f, 0.75f, 0.75f}),
                         [](const auto& p) { return case_name(p.param.name); });

TEST_F(widgets, SliderDragSetsTheValueInItsRangeAndLaysOutTheFill) {
    pb::ui_slider& s = pb::create_slider(*root, "volume", at({640, 360}, {400, 40}), {}, {.min_value = 0, .max_value = 100});
    float reported = -1;
    // Starts at -1, outside the range 0 .. 100, so a handler that never ran cannot pass for a real
    // value.
    s.on_value_changed = [&](pb::ui_slider& sl) { reported = sl.value(); };
    h.frames(1);
    h.drag(screen_point(s.owner(), 0.1f, 0.5f), screen_point(s.owner(), 0.8f, 0.5f), 8);
    // The end of the drag decides: 0.8 of the way along a range of 0 .. 100 is 80, wherever the
    // press began.
    EXPECT_NEAR(s.value(), 80.0f, 0.5f);
    EXPECT_FLOAT_EQ(reported, s.value());
    const pb::ui_rect* fill = s.fill()->get_component<pb::ui_rect>();
    // The fill is sized through its right anchor, so 0.8 of the 400 wide bar makes it 320 wide.
    EXPECT_NEAR(fill->def().anchor_max.x, 0.8f, 0.005f);
    EXPECT_NEAR(fill->screen_rect().w, 400 * 0.8f, 2.0f);

    // Past the end it stops at the maximum.
    h.drag(screen_point(s.owner(), 0.5f, 0.5f), screen_point(s.owner(), 3.0f, 0.5f), 4);
    EXPECT_FLOAT_EQ(s.value(), 100.0f);
    // The limits hold for values set from code as well as for the finger.
    s.set_value(250.0f);
    EXPECT_FLOAT_EQ(s.value(), 100.0f);
}

TEST_F(widgets, SliderWithAPictureFillCropsItByFillAmount) {
    pb::ui_slider& s = pb::create_slider(*root, "myhpbar", at({640, 360}, {400, 40}), {}, {.value = 1, .interactable = false});
    // Chosen before set_value, because with a fill method the value goes to fill_amount and crops
    // the picture.
    s.fill()->get_component<pb::ui_image>()->fill = pb::fill_method::horizontal;
    s.set_value(0.3f);
    EXPECT_FLOAT_EQ(s.fill()->get_component<pb::ui_image>()->fill_amount, 0.3f);
    // A bar the player only reads ignores the finger.
    h.frames(1);
    // On an interactable bar this tap would set about 0.9; here the value set from code has to
    // stay.
    h.tap(screen_point(s.owner(), 0.9f, 0.5f));
    EXPECT_FLOAT_EQ(s.value(), 0.3f);
}

// ---------------------------------------------------------------------------
// scroll views
// ---------------------------------------------------------------------------

class ScrollClamp : public widgets, public ::testing::WithParamInterface<bool> {};

TEST_P(ScrollClamp, StopsAtBothEnds) {
    const bool horizontal = GetParam();
    // Content 1000 long in a 400 long view: 600 of travel.
    pb::ui_scroll_view& view = pb::create_scroll_view(*root, "list", at({640, 360}, {400, 400}),
                                                      horizontal ? pb::vec2{1000, 400} : pb::vec2{400, 1000},
                                                      {.horizontal = horizontal, .vertical = !horizontal, .inertia = false});
    h.frames(1);
    pb::vec2 lo, hi;
    view.scroll_range(lo, hi);
    // Offsets run from 0 to 600 upwards for a vertical list but from -600 to 0 for a horizontal
    // one, whose content moves left to show its rest.
    EXPECT_EQ(horizontal ? lo.x : lo.y, horizontal ? -600.0f : 0.0f);
    EXPECT_EQ(horizontal ? hi.x : hi.y, horizontal ? 0.0f : 600.0f);

    // Finger moves: up / left show the rest of the list (content y up, x left).
    const struct { float move; float at; } steps[] = {{-250, 250}, {-2000, 600}, {+2000, 0}, {+50, 0}, {-2000, 600}};
    const pb::vec2 c = screen_point(view.owner());
    // The steps build on each other: 250, then stopped at 600, back to 0, held at 0 against a
    // further pull, and to 600 again. The long moves leave the view, so the drag must go on
    // outside it.
    for (const auto& s : steps) {
        h.drag(c, c + (horizontal ? pb::vec2{s.move, 0} : pb::vec2{0, s.move}), 6);
        h.frames(1);
        const pb::vec2 p = view.content()->anchored_position();
        // The sign is turned for the horizontal list so that one table serves both axes.
        EXPECT_NEAR(horizontal ? -p.x : p.y, s.at, 0.01f) << "after a move of " << s.move;
        EXPECT_EQ(horizontal ? p.y : p.x, 0.0f) << "the other axis stays";
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, ScrollClamp, ::testing::Bool(),
                         [](const auto& p) { return p.param ? std::string("horizontal") : std::string("vertical"); });

TEST_F(widgets, ItemsScrolledOutOfTheViewTakeNoTouches) {
    pb::ui_scroll_view& view = pb::create_scroll_view(*root, "list", at({640, 360}, {400, 400}), {400, 1000}, {.inertia = false});
    // Below the view's bottom edge until the list moves up by 300.
    pb::ui_button& item = pb::create_button(view.content()->owner(), "8",
                                            {.anchor_min = {0.5f, 1}, .anchor_max = {0.5f, 1}, .position = {0, -550}, .size = {300, 100}});
    int clicks = 0;
    item.on_click = [&](pb::ui_button&) { ++clicks; };
    h.frames(1);
    // The item's point is still on the screen, since the view's top is at 160 and 160 + 550 = 710
    // of 720. It is the view's edge that has to refuse the touch.
    h.tap(screen_point(item.owner()));
    EXPECT_EQ(clicks, 0);
    const pb::vec2 c = screen_point(view.owner());
    h.drag(c, c - pb::vec2{0, 300}, 6);
    // Its position is read again, because the item has moved with the list; it now lies 250 below
    // the view's top.
    h.tap(screen_point(item.owner()));
    EXPECT_EQ(clicks, 1);
}

// Content of 100 in a view of 400 leaves nothing to scroll, so the list must not follow the finger
// either way.
TEST_F(widgets, ShortListRestsAtTheTop) {
    pb::ui_scroll_view& view = pb::create_scroll_view(*root, "list", at({640, 360}, {400, 400}), {400, 100}, {.inertia = false});
    h.frames(1);
    const pb::vec2 c = screen_point(view.owner());
    for (float move : {-300.0f, 300.0f}) {
        h.drag(c, c + pb::vec2{0, move}, 4);
        EXPECT_EQ(view.content()->anchored_position(), (pb::vec2{0, 0}));
    }
}

TEST_F(widgets, ContentHeightFromItemCountIsKeptInRange) {
    pb::ui_scroll_view& view = pb::create_scroll_view(*root, "list", at({640, 360}, {400, 400}), {400, 2000}, {.inertia = false});
    // Within the old travel of 2000 - 400 = 1600, so the offset is valid until the list gets
    // shorter.
    view.content()->set_anchored_position({0, 1500});
    h.frames(1);
    // Three items of 120 make 360, less than the view's 400. The travel drops to nothing and the
    // old offset must be pulled back to 0 within the call.
    view.set_content_height(3 * 120.0f);
    const pb::rect r = view.content()->layout_rect();
    EXPECT_FLOAT_EQ(r.h, 360.0f);
    EXPECT_FLOAT_EQ(r.w, 400.0f) << "the width follows the view";
    EXPECT_EQ(view.content()->anchored_position(), (pb::vec2{0, 0})) << "a shorter list comes back into view";
}

TEST_F(widgets, FlungListCoastsInRealTimeAndStopsAtTheEnd) {
    // No definition is passed, so inertia keeps its default, which this test needs to be on.
    pb::ui_scroll_view& view = pb::create_scroll_view(*root, "list", at({640, 360}, {400, 400}), {400, 3000});
    h.eng().time().scale = 0.0f;  // a list on the pause screen still coasts
    h.frames(1);
    const pb::vec2 c = screen_point(view.owner());
    h.drag(c, c - pb::vec2{0, 200}, 4);
    // Taken right after the release, to tell the coasting from the 200 moved by the finger.
    const float released = view.content()->anchored_position().y;
    h.frames(5);
    EXPECT_GT(view.content()->anchored_position().y, released + 20.0f) << "keeps moving after the release";
    h.frames(600);
    // The speed must reach exactly zero, not just become small, or the list would never count as
    // at rest.
    EXPECT_EQ(view.velocity(), (pb::vec2{0, 0}));
    const float y = view.content()->anchored_position().y;
    EXPECT_GE(y, 0.0f);
    // 3000 of content less the 400 shown leaves 2600 of travel.
    EXPECT_LE(y, 2600.0f);

    // A hard fling towards the end stops exactly there.
    for (int i = 0; i < 4; ++i) h.drag(c, c - pb::vec2{0, 300}, 2);
    // Enough frames for the coasting to run out, so the exact comparison below sees the resting
    // place and not a point on the way.
    h.frames(600);
    EXPECT_FLOAT_EQ(view.content()->anchored_position().y, 2600.0f);
}

}  // namespace
