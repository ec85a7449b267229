// The option table: the help and the parser read the same rows, the game's
// included (they register themselves at start-up, in every program).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/app/app.h"

namespace {

// Checks the table against both of its readers: each row's head is looked up in the help text,
// then its name alone is parsed. A row without an argument must parse, and one with an argument
// must fail with its own "needs" text.
TEST(AppOptions, EveryRowIsInTheHelpOnceAndParsedByItsName) {
    const std::string help = pb::app_usage();
    const auto rows = pb::all_app_options();
    int game_rows = 0;
    for (const pb::app_option* row : rows) {
        const std::string name(row->name);
        SCOPED_TRACE(name);
        // The line break and indent tie the match to the start of a help line, and the closing
        // space ends the name, so a longer option with the same beginning can't match.
        std::string head = "\n  " + name + (row->arg.empty() ? "" : " " + std::string(row->arg)) + " ";
        const size_t at = help.find(head);
        EXPECT_NE(at, std::string::npos) << help;
        EXPECT_EQ(help.find(head, at + 1), std::string::npos) << "listed twice";
        auto parsed = pb::parse_app_options({name});
        if (row->arg.empty()) {
            EXPECT_TRUE(parsed) << parsed.message();
        } else {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.message(), name + " needs " + std::string(row->needs));
        }
    }
    for (const pb::app_option* row : pb::game_app_options()) {
        ++game_rows;
        // Pointers are compared, so the game's rows must be the very objects in the full table,
        // not equal copies.
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row->name;
    }
    EXPECT_GE(game_rows, 4) << "the game's options are not registered in this program";
}

TEST(AppOptions, AGameRowIsListedBeforeItsAnchor) {
    const std::string help = pb::app_usage();
    const size_t stage = help.find("\n  --stage N"), size = help.find("\n  --size WxH"), bot = help.find("\n  --bot ");
    ASSERT_NE(stage, std::string::npos);
    ASSERT_NE(bot, std::string::npos);
    EXPECT_LT(stage, size);
    EXPECT_GT(bot, help.find("\n  --export-key")) << "a group without an anchor comes after every other option";
}

}  // namespace
