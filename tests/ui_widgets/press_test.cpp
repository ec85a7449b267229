// The script's `press` when several active controls share a name: the one drawn
// last (the top-most canvas) takes it, and PARENT/NAME picks by an ancestor.
#include <optional>
#include <string>

#include "platform/automation/script.h"
#include "widget_fixture.h"

namespace {

using ui_test::at;

// One script and what it must leave behind: the click count of each visible button and, for a
// script that fails, the exact text of the message.
struct press_case {
    const char* script;
    int pause_clicks, result_clicks;
    const char* failure;  // nullptr when the script plays through
};

// Three buttons share the name "titlebtn", each on its own canvas and with its own counter, so a
// press that reaches the wrong one shows in the counts. Their rectangles do not overlap (x 200 to
// 400, 540 to 740 and 800 to 1000), so no button covers another.
class PressByName : public ::testing::TestWithParam<press_case> {
protected:
    void SetUp() override {
        // The lower canvas is created first, so creation order would pick the wrong one.
        pause_btn = &button(canvas("questcanvas", 1), "pausepanel", {300, 360}, pause_clicks);
        result_btn = &button(canvas("resultcanvas", 5), "resultpanel", {900, 360}, result_clicks);
        // An inactive canvas above both never takes a press.
        pb::game_object& hidden = canvas("hiddencanvas", 9);
        button(hidden, "otherpanel", {640, 360}, hidden_clicks);
        // Only the canvas is switched off; its button counts as inactive through this ancestor.
        hidden.set_active(false);
        h.frames(1);
    }
    pb::game_object& canvas(const char* name, int order) {
        pb::game_object& c = h.eng().create_object(name);
        c.add_component<pb::canvas>(pb::canvas_def{.sort_order = order});
        return c;
    }
    // The panel is stretched over its whole canvas, so `centre` is in canvas coordinates whichever
    // panel holds the button. The handler keeps a reference to `clicks`, which must outlive the
    // button; the callers pass fixture members.
    pb::ui_button& button(pb::game_object& canvas, const char* panel_name, pb::vec2 centre, int& clicks) {
        pb::game_object& panel = h.eng().create_object(panel_name, &canvas);
        panel.add_component<pb::ui_rect>(pb::ui_rect_def{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}});
        pb::ui_button& b = pb::create_button(panel, "titlebtn", at(centre, {200, 100}), {}, {});
        b.on_click = [&clicks](pb::ui_button&) { ++clicks; };
        return b;
    }
    // Returns nothing when the script plays to its end, otherwise the message, whether parsing or
    // a command failed. Each command is issued before the frame that handles it, and a failure is
    // returned before that frame runs. The limit of 100 frames stops a script that never finishes.
    std::optional<std::string> play(const std::string& text) {
        auto cmds = pb::parse_script(text, "s.txt");
        if (!cmds) return cmds.message();
        pb::script_runner runner(std::move(*cmds), "s.txt");
        for (int guard = 0; guard < 100; ++guard) {
            runner.before_frame(h.eng());
            if (runner.failure()) return runner.failure()->message;
            h.frames(1);
            if (runner.finished()) return std::nullopt;
        }
        return "the script did not end";
    }

    pb::harness h;
    pb::ui_button* result_btn = nullptr;
    pb::ui_button* pause_btn = nullptr;
    int pause_clicks = 0, result_clicks = 0, hidden_clicks = 0;
};

TEST_P(PressByName, ReachesTheTopMostOrTheNamedParentsControl) {
    const press_case& c = GetParam();
    const auto failure = play(c.script);
    if (c.failure) {
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(*failure, c.failure);
    } else {
        // The streamed part is evaluated only when the check fails, which is when there is a
        // message to dereference.
        EXPECT_FALSE(failure.has_value()) << *failure;
    }
    EXPECT_EQ(pause_clicks, c.pause_clicks);
    EXPECT_EQ(result_clicks, c.result_clicks);
    EXPECT_EQ(hidden_clicks, 0);
}

// The scripts that succeed wait two frames so that the click arrives before the counts are
// compared. A path may skip levels: resultcanvas/titlebtn matches although resultpanel lies
// between the two.
INSTANTIATE_TEST_SUITE_P(
    Names, PressByName,
    ::testing::Values(
        press_case{"press titlebtn\nwait 2\n", 0, 1, nullptr},
        press_case{"press pausepanel/titlebtn\nwait 2\n", 1, 0, nullptr},
        press_case{"press questcanvas/pausepanel/titlebtn\nwait 2\n", 1, 0, nullptr},
        press_case{"press resultcanvas/titlebtn\nwait 2\n", 0, 1, nullptr},
        // Ancestors are read outward from the control: the wrong order matches nothing.
        press_case{"press pausepanel/questcanvas/titlebtn\n", 0, 0,
                   "s.txt:1: press pausepanel/questcanvas/titlebtn: no active control of that name"},
        press_case{"press otherpanel/titlebtn\n", 0, 0,
                   "s.txt:1: press otherpanel/titlebtn: no active control of that name"},
        press_case{"press /titlebtn\n", 0, 0, "s.txt:1: NAME must be a name or PARENT/NAME, not \"/titlebtn\""}));

}  // namespace
