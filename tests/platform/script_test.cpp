// The automation script parser and the random source.
#include <gtest/gtest.h>

#include "platform/automation/script.h"
#include "platform/base/random.h"

namespace {

// Feeds script text to the parser and checks the resulting command list or the error message, then
// checks the random source. Each command line becomes one entry holding its operation, its
// arguments and its source line, while a bad line makes the whole parse fail with a message that
// starts with the file name and line number.
TEST(Script, ParsesEveryCommand) {
    auto r = pb::parse_script(
        "wait 3\n"
        "down 1 2\r\n"
        "  move 3.5 4   # trailing comment\n"
        "\n"
        "up 5 6\n"
        "tap 7 8\n"
        "drag 0 0 10 10 4\n"
        "world tap -1.5 2\n"
        "back\npause\nresume\ntimescale 0.05\nscene title\ndump out.json\nscreenshot s.png\nquit",
        "s.txt");
    ASSERT_TRUE(r.ok()) << r.message();
    const auto& c = *r;
    // The blank line adds no entry, and "world tap" is a single command with a flag, not two.
    ASSERT_EQ(c.size(), 15u);
    EXPECT_EQ(c[0].op, pb::script_op::wait);
    EXPECT_EQ(c[0].frames, 3);
    EXPECT_EQ(c[2].a, (pb::vec2{3.5f, 4.0f}));
    EXPECT_EQ(c[2].line, 3);
    EXPECT_EQ(c[5].op, pb::script_op::drag);
    EXPECT_EQ(c[5].frames, 4);
    EXPECT_TRUE(c[6].world);
    EXPECT_FLOAT_EQ(c[10].value, 0.05f);
    EXPECT_EQ(c[11].text, "title");
    EXPECT_EQ(c[14].op, pb::script_op::quit);
}

TEST(Script, BadLinesNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait x", "s.txt:1: FRAMES must be a whole number >= 0"},
        {"wait 1\nfly 1 2", "s.txt:2: unknown command \"fly\""},
        {"drag 1 2 3 4 0", "s.txt:1: FRAMES must be a whole number >= 1"},
        {"world back", "s.txt:1: \"world\" only goes before down, move, up, tap or drag"},
        {"tap 1 nan", "s.txt:1: X and Y must be numbers"},
        {"\n\ndump", "s.txt:3: usage: dump FILE"},
    };
    for (const auto& [text, message] : cases) {
        auto r = pb::parse_script(text, "s.txt");
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.message(), message);
    }
}

TEST(Random, RangesAndSeeding) {
    pb::random_source a(42), b(42);
    bool saw_min = false, saw_max_minus_one = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.range(3, 7);
        EXPECT_EQ(v, b.range(3, 7));
        ASSERT_GE(v, 3);
        // The integer range leaves out its upper bound, so 3 to 7 yields 3, 4, 5 or 6. The float
        // range below may return its upper bound.
        ASSERT_LT(v, 7);
        saw_min |= v == 3;
        saw_max_minus_one |= v == 6;
        const float f = a.range(0.6f, 1.0f);
        // The result is dropped on purpose: both sources must make the same draws in the same
        // order, or the integer comparison would fail on the next pass.
        b.range(0.6f, 1.0f);
        ASSERT_GE(f, 0.6f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(saw_min && saw_max_minus_one);
    // Equal bounds return that bound, even for the integer form, where the half-open range would
    // be empty.
    EXPECT_EQ(a.range(5, 5), 5);
    EXPECT_EQ(a.range(2.0f, 2.0f), 2.0f);
}

}  // namespace

namespace {

TEST(Script, AwaitTakesANameWhereTheConditionHasOne) {
    struct form {
        const char* line;
        const char* condition;
        const char* arg;
        int frames;
    };
    // Whether the second word is a name depends on the condition: 40 after player_turn is a frame
    // limit, but 103 after active is the name, and the limit stays at its default.
    for (const form f : {form{"await player_turn", "player_turn", "", pb::k_await_default_frames},
                         form{"await player_turn 40", "player_turn", "", 40},
                         form{"await popup questCanvas", "popup", "questCanvas", pb::k_await_default_frames},
                         form{"await popup questCanvas 9", "popup", "questCanvas", 9},
                         form{"await active 103", "active", "103", pb::k_await_default_frames},
                         form{"await scene title 5", "scene", "title", 5}}) {
        SCOPED_TRACE(f.line);
        auto r = pb::parse_script(f.line, "s.txt");
        ASSERT_TRUE(r.ok()) << r.message();
        EXPECT_EQ((*r)[0].op, pb::script_op::await_);
        EXPECT_EQ((*r)[0].text, f.condition);
        EXPECT_EQ((*r)[0].arg, f.arg);
        EXPECT_EQ((*r)[0].frames, f.frames);
    }
    // In order: no condition, a missing name, one word too many, and a negative frame limit.
    for (const char* bad : {"await", "await scene", "await popup a 1 2", "await player_turn -1"})
        EXPECT_FALSE(pb::parse_script(bad, "s.txt").ok()) << bad;
}

}  // namespace
