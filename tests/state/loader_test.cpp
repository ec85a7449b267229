// Text lists and data tables read from small fixture resources, and the one
// clear message that bad data gives.
#include <gtest/gtest.h>

#include "fixture.h"

using fixture::json;

namespace {

struct loaded {
    fixture::data_root root;
    globalsingleton state;
    dataloader loader{state};

    pb::status load() { return loader.LoadAll(); }
};

}  // namespace

TEST(TextLists, SplitAtLineFeedsKeepingEmptyEntriesAndCarriageReturns) {
    struct split_case {
        const char* text;
        std::vector<std::string> entries;
    };
    const split_case cases[] = {
        {"a\nb\n", {"a", "b", ""}},
        {"a\r\nb\r\n", {"a\r", "b\r", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"only", {"only"}},
    };
    // Seven leading entries satisfy the message list's minimum.
    const std::string padding = "0\n1\n2\n3\n4\n5\n6\n";
    for (const split_case& c : cases) {
        loaded l;
        l.root.write("data/en/message.txt", padding + c.text);
        l.loader.setfisrtlanguage();
        ASSERT_TRUE(l.loader.LoadUIMessage().ok()) << c.text;
        std::vector<std::string> expected = {"0", "1", "2", "3", "4", "5", "6"};
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(l.state.messages, expected) << c.text;
    }
}

TEST(TextLists, LanguageFolderFollowsLtypeAndUnknownValuesReadEnglish) {
    struct lang_case {
        int32_t ltype;
        const char* folder;
    };
    const lang_case cases[] = {{0, "data/en/"}, {1, "data/kr/"}, {2, "data/jp/"}, {3, "data/cn/"},
                               {7, "data/en/"}, {-1, "data/en/"}};
    fixture::data_root root;
    for (const char* lng : {"kr", "jp", "cn"}) fixture::write_data(root.dir.path(), lng);
    for (const lang_case& c : cases) {
        globalsingleton state;
        state.ltype = static_cast<globalsingleton::LANGUAGETYPE>(c.ltype);
        dataloader loader(state);
        ASSERT_TRUE(loader.LoadAll().ok()) << c.ltype;
        EXPECT_EQ(loader.lng, c.folder);
        const std::string lng = std::string(c.folder).substr(5, 2);
        EXPECT_EQ(state.unitnames[3], lng + "-unit3");
        EXPECT_EQ(state.defaultunit[3].name, lng + "-unit3");
        EXPECT_EQ(state.defaultunit[3].atktype, lng + "-skill3");
        EXPECT_EQ(state.defaultmonster[31].name, lng + "-monster31");
    }
}

TEST(TextLists, SecondPassReplacesEveryList) {
    loaded l;
    ASSERT_TRUE(l.load().ok());
    l.root.write("data/en/words.txt", fixture::lines("new-word", 40));
    ASSERT_TRUE(l.load().ok());
    EXPECT_EQ(l.state.words.size(), 40u);
    EXPECT_EQ(l.state.words[0], "new-word0");
    EXPECT_EQ(l.state.defaultunit.size(), 9u);
    EXPECT_EQ(l.state.defaultmonster.size(), 32u);
    EXPECT_EQ(l.state.defaultstage.size(), 200u);
}

TEST(UnitTable, RowsBecomeLevelZeroUnitsWithTheSpinInvertedAndOnlyUnitZeroOwned) {
    loaded l;
    json table = fixture::units_table();
    table["units"][1]["defaultrot"] = -300;
    table["units"][2].erase("defaultforcus");
    table["units"][3]["ignored"] = "anything";
    l.root.write("data/common/units.json", table.dump());
    ASSERT_TRUE(l.load().ok());

    const auto& units = l.state.defaultunit;
    ASSERT_EQ(units.size(), 9u);
    EXPECT_EQ(units[0].defaultlot, -720);
    EXPECT_EQ(units[1].defaultlot, 300);
    EXPECT_EQ(units[2].defaultforcus, 0);  // a missing number reads 0
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(units[i].index, i);
        EXPECT_EQ(units[i].isopen, i == 0) << i;
        EXPECT_EQ(units[i].maxhp, 100 + i);
        EXPECT_EQ(units[i].nowhp, 100 + i);
        EXPECT_EQ(units[i].nowatk, 10 + i);
        EXPECT_EQ(units[i].maxexp, 1);
        EXPECT_EQ(units[i].expvalue, 0.0f);
    }
}

TEST(MonsterTable, RowsFillEveryKeyAndOnlyKindZeroCountsAsKilled) {
    loaded l;
    json table = fixture::monsters_table();
    table["monsters"][4].erase("xpower");
    table["monsters"][5]["defaulthp"] = 40.0;  // a whole number written as a float
    l.root.write("data/common/monsters.json", table.dump());
    ASSERT_TRUE(l.load().ok());

    const auto& monsters = l.state.defaultmonster;
    ASSERT_EQ(monsters.size(), 32u);
    EXPECT_EQ(monsters[7].index, 7);
    EXPECT_EQ(monsters[7].defaulthp, 27);
    EXPECT_EQ(monsters[7].defaulttear, 3);
    EXPECT_EQ(monsters[7].attacktype, 1);
    EXPECT_EQ(monsters[7].defaultcool, 3);
    EXPECT_EQ(monsters[7].defaultscore, 10);
    EXPECT_EQ(monsters[7].xpower, 250.0f);
    EXPECT_EQ(monsters[7].ypower, 350.0f);
    EXPECT_EQ(monsters[4].xpower, 0.0f);  // a missing number reads 0, not the default
    EXPECT_EQ(monsters[5].defaulthp, 40);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(monsters[i].isdead, i == 0) << i;
}

TEST(StageTable, AllowedUnitsAndWavesAreReadAsListed) {
    struct stage_case {
        const char* name;
        json row;
        int32_t useunitcount;
        std::array<int32_t, 3> useunits;
        int32_t mobcount;
        std::array<int32_t, 3> turns;  // first three waves
        std::array<int32_t, 3> kinds;
    };
    const stage_case cases[] = {
        {"unit1 empty allows every unit whatever unit2 holds",
         {{"unit1", 0}, {"unit2", 4}, {"mobcount", 1}, {"mob1", "1,1"}}, 0, {0, 4, 0}, 1, {1, 0, 0}, {1, 0, 0}},
        {"two listed units", {{"unit1", 3}, {"unit2", 5}, {"unit3", 0}, {"mobcount", 1}, {"mob1", "1,1"}}, 2,
         {3, 5, 0}, 1, {1, 0, 0}, {1, 0, 0}},
        {"three listed units", {{"unit1", 9}, {"unit2", 1}, {"unit3", 2}}, 3, {9, 1, 2}, 0, {0, 0, 0}, {0, 0, 0}},
        {"wave keys beyond mobcount are ignored",
         {{"mobcount", 2}, {"mob1", "1,5"}, {"mob2", "6,12"}, {"mob3", "not read"}}, 0, {0, 0, 0}, 2, {1, 6, 0},
         {5, 12, 0}},
        {"extra comma parts and blanks", {{"mobcount", 1}, {"mob1", " 3 , 7 ,99"}}, 0, {0, 0, 0}, 1, {3, 0, 0},
         {7, 0, 0}},
    };
    for (const stage_case& c : cases) {
        loaded l;
        json table = fixture::stages_table();
        table["stages"][17] = c.row;
        l.root.write("data/common/stages.json", table.dump());
        const pb::status s = l.load();
        ASSERT_TRUE(s.ok()) << c.name << ": " << s.message();
        const stagedata& stage = l.state.defaultstage[17];
        EXPECT_EQ(stage.index, 17) << c.name;
        EXPECT_EQ(stage.useunitcount, c.useunitcount) << c.name;
        EXPECT_EQ((std::array<int32_t, 3>{stage.useunits[0], stage.useunits[1], stage.useunits[2]}), c.useunits)
            << c.name;
        EXPECT_EQ(stage.mobcount, c.mobcount) << c.name;
        for (int w = 0; w < 3; ++w) {
            EXPECT_EQ(stage.mobturns[w], c.turns[w]) << c.name << " wave " << w;
            EXPECT_EQ(stage.mobkinds[w], c.kinds[w]) << c.name << " wave " << w;
        }
        for (int w = 3; w < 10; ++w) EXPECT_EQ(stage.mobturns[w] + stage.mobkinds[w], 0) << c.name;
    }
}

TEST(StageTable, MapWeatherAndTileAreRead) {
    loaded l;
    json table = fixture::stages_table();
    table["stages"][4] = {{"bg", 3}, {"worldbg", 2}, {"weather", 5}};
    l.root.write("data/common/stages.json", table.dump());
    ASSERT_TRUE(l.load().ok());
    EXPECT_EQ(l.state.defaultstage[4].bgkind, 3);
    EXPECT_EQ(l.state.defaultstage[4].worldbgkind, 2);
    EXPECT_EQ(l.state.defaultstage[4].weatherkind, 5);
}

// Every broken resource stops loading with one message naming resource, row and key.
TEST(BadData, EachBrokenResourceGivesOneMessageNamingResourceRowAndKey) {
    auto units = [](auto edit) { json t = fixture::units_table(); edit(t["units"]); return t.dump(); };
    auto monsters = [](auto edit) { json t = fixture::monsters_table(); edit(t["monsters"]); return t.dump(); };
    auto stages = [](auto edit) { json t = fixture::stages_table(); edit(t["stages"]); return t.dump(); };
    struct bad_case {
        const char* file;  // relative to the asset root; empty text removes it
        std::string text;
        std::string message;  // the whole message, or its start when it ends in "..."
    };
    const bad_case cases[] = {
        {"data/common/units.json", "", "missing text resource \"data/common/units\"..."},
        {"data/common/units.json", "{\"units\": [", "data/common/units: not valid JSON (..."},
        {"data/common/units.json", "[1, 2]", "data/common/units: expected a JSON object"},
        {"data/common/units.json", "{\"unit\": []}", "data/common/units: key \"units\": missing"},
        {"data/common/units.json", "{\"units\": {}}", "data/common/units: key \"units\": expected an array of rows"},
        {"data/common/units.json", units([](json& r) { r[4] = 7; }), "data/common/units: row 4: expected an object"},
        {"data/common/units.json", units([](json& r) { r.erase(8); }),
         "data/common/units: expected at least 9 rows, found 8"},
        {"data/common/units.json", units([](json& r) { r.push_back(r[0]); }),
         "data/common/units: row 9: no name for it in data/en/unit (9 entries)"},
        {"data/common/units.json", units([](json& r) { r[2]["defaulthp"] = 1.5; }),
         "data/common/units: row 2: key \"defaulthp\": expected a whole number from -2147483648 to 2147483647"},
        {"data/common/units.json", units([](json& r) { r[3]["defaultatk"] = 2147483648LL; }),
         "data/common/units: row 3: key \"defaultatk\": expected a whole number from -2147483648 to 2147483647"},
        {"data/common/units.json", units([](json& r) { r[3]["defaultatk"] = "12"; }),
         "data/common/units: row 3: key \"defaultatk\": expected a whole number from -2147483648 to 2147483647"},
        {"data/common/units.json", units([](json& r) { r[1]["defaultrot"] = -2147483648LL; }),
         "data/common/units: row 1: key \"defaultrot\": expected a whole number from -2147483647 to 2147483647"},
        {"data/common/monsters.json", monsters([](json& r) { r.erase(31); }),
         "data/common/monsters: expected at least 32 rows, found 31"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["tear"] = true; }),
         "data/common/monsters: row 6: key \"tear\": expected a whole number from -2147483648 to 2147483647"},
        {"data/common/monsters.json", monsters([](json& r) { for (int i = 0; i < 11; ++i) r[i]["tear"] = 4; }),
         "data/common/monsters: row 10: key \"tear\": tier 4 has more than 10 kinds"},
        {"data/common/stages.json", "{\"stages\": []}", "data/common/stages: expected at least 200 rows, found 0"},
        {"data/common/stages.json", stages([](json& r) { r[17]["mobcount"] = 11; }),
         "data/common/stages: row 17: key \"mobcount\": expected 0 to 10 waves, found 11"},
        {"data/common/stages.json", stages([](json& r) { r[17]["mobcount"] = 3; r[17]["mob2"] = "2,1"; }),
         "data/common/stages: row 17: key \"mob3\": missing; the stage has 3 waves, expected \"turn,kind\""},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "3;7"; }),
         "data/common/stages: row 17: key \"mob1\": expected \"turn,kind\""},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "3,x"; }),
         "data/common/stages: row 17: key \"mob1\": expected \"turn,kind\""},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "3,"; }),
         "data/common/stages: row 17: key \"mob1\": expected \"turn,kind\""},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "99999999999,1"; }),
         "data/common/stages: row 17: key \"mob1\": expected \"turn,kind\""},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = 31; }),
         "data/common/stages: row 17: key \"mob1\": expected \"turn,kind\""},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "1,33"; }),
         "data/common/stages: row 17: key \"mob1\": monster kind 33 is not in 1 to 32"},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "1,0"; }),
         "data/common/stages: row 17: key \"mob1\": monster kind 0 is not in 1 to 32"},
        {"data/common/stages.json", stages([](json& r) { r[5]["unit2"] = 10; }),
         "data/common/stages: row 5: key \"unit2\": expected a unit number 1 to 9, or 0 for none, found 10"},
        {"data/common/stages.json", stages([](json& r) { r[5]["unit1"] = 2; r[5]["unit3"] = 4; }),
         "data/common/stages: row 5: key \"unit3\": allowed units must be listed from unit1 on without gaps"},
        {"data/en/unit.txt", fixture::lines("u", 8), "data/en/unit: expected at least 9 entries, found 8"},
        {"data/en/skill.txt", fixture::lines("s", 8), "data/en/skill: expected at least 9 entries, found 8"},
        {"data/en/monster.txt", fixture::lines("m", 31), "data/en/monster: expected at least 32 entries, found 31"},
        {"data/en/words.txt", fixture::lines("w", 32), "data/en/words: expected at least 33 entries, found 32"},
        {"data/en/message.txt", fixture::lines("m", 6), "data/en/message: expected at least 7 entries, found 6"},
        {"data/en/questmessage.txt", fixture::lines("q", 12),
         "data/en/questmessage: expected at least 13 entries, found 12"},
        {"data/en/questmessage.txt", "", "missing text resource \"data/en/questmessage\"..."},
    };
    for (const bad_case& c : cases) {
        loaded l;
        if (c.text.empty()) {
            std::filesystem::remove(l.root.dir / c.file);
            pb::clear_text_cache();
        } else {
            l.root.write(c.file, c.text);
        }
        const pb::status s = l.load();
        ASSERT_FALSE(s.ok()) << c.message;
        if (c.message.ends_with("...")) {
            EXPECT_TRUE(s.message().starts_with(c.message.substr(0, c.message.size() - 3))) << s.message();
        } else {
            EXPECT_EQ(s.message(), c.message);
        }
        EXPECT_EQ(s.message().find('\n'), std::string::npos) << "one line: " << s.message();
    }
}

TEST(BadData, AFailedTableLoadLeavesItsTableEmpty) {
    loaded l;
    ASSERT_TRUE(l.load().ok());
    json table = fixture::stages_table();
    table["stages"][199]["mob1"] = "broken";
    l.root.write("data/common/stages.json", table.dump());
    EXPECT_FALSE(l.loader.LoadDefaultStageData().ok());
    EXPECT_TRUE(l.state.defaultstage.empty());
}
