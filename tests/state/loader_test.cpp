// Text lists and data tables read from small fixture resources, and the one
// clear message that bad data gives.
#include <gtest/gtest.h>

#include "fixture.h"
#include "state/data_rules.h"

using fixture::json;

namespace {

// Declaration order matters: root comes first, so the fixture's asset root is current before
// anything loads, and it is destroyed last, which puts the previous root back. loader is built on
// state and so must follow it. load() can be called again after root.write() to read changed
// resources into the same state.
struct loaded {
    fixture::data_root root;
    globalsingleton state;
    dataloader loader{state};

    pb::status load() { return loader.LoadAll(); }
};

}  // namespace

// Calls the splitter directly, without files or a loader. A carriage return stays in its entry
// here; refusing it is left to the loader, which BadData shows with a Windows line end in
// words.txt.
TEST(TextLists, SplitAtLineFeedsKeepingEmptyEntriesAndCarriageReturns) {
    struct split_case {
        const char* text;
        std::vector<std::string> entries;
    };
    // A line feed separates entries and does not end them, so text ending in one yields an extra
    // empty entry: "a\nb\n" gives three. The byte-order mark case uses two adjacent literals
    // because a single one would take the following a as a further digit of the hex escape.
    const split_case cases[] = {
        {"a\nb\n", {"a", "b", ""}},
        {"a\r\nb\r\n", {"a\r", "b\r", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"only", {"only"}},
        // a byte-order mark is not part of the first entry
        {"\xEF\xBB\xBF" "a\nb", {"a", "b"}},
    };
    for (const split_case& c : cases) EXPECT_EQ(data_rules::split_lines(c.text), c.entries) << c.text;
}

TEST(TextLists, LanguageFolderFollowsLtypeAndUnknownValuesReadEnglish) {
    struct lang_case {
        int32_t ltype;
        const char* folder;
    };
    // 7 and -1 lie outside the four known values; both must load the English folder and not fail.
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
        // Takes the two letters after "data/": "data/kr/" gives "kr". The fixture puts them in
        // front of the names checked here, so a list read from the wrong folder would show up.
        const std::string lng = std::string(c.folder).substr(5, 2);
        EXPECT_EQ(state.unitnames[3], lng + "-unit3");
        // A unit row has no name of its own: row 3 takes its name from entry 3 of the unit list
        // and its attack text from entry 3 of the skill list.
        EXPECT_EQ(state.defaultunit[3].name, lng + "-unit3");
        EXPECT_EQ(state.defaultunit[3].atktype, lng + "-skill3");
        EXPECT_EQ(state.defaultmonster[31].name, lng + "-monster31");
    }
}

// Two loads into one state. The counts below tell replacing from appending, since a list that only
// grew would hold 66 words or 400 stages.
TEST(TextLists, SecondPassReplacesEveryList) {
    loaded l;
    ASSERT_TRUE(l.load().ok());
    // write() also drops the cached texts; without that the second load could still see the old
    // words.
    l.root.write("data/en/words.txt", fixture::lines("new-word", 33));
    ASSERT_TRUE(l.load().ok());
    EXPECT_EQ(l.state.words.size(), 33u);
    EXPECT_EQ(l.state.words[0], "new-word0");
    EXPECT_EQ(l.state.defaultunit.size(), 9u);
    EXPECT_EQ(l.state.defaultmonster.size(), 32u);
    EXPECT_EQ(l.state.defaultstage.size(), 200u);
}

TEST(UnitTable, RowsBecomeLevelZeroUnitsWithTheSpinInvertedAndOnlyUnitZeroOwned) {
    loaded l;
    json table = fixture::units_table();
    // Row 1 gets a negative spin, so the sign change is checked both ways: 720 loads as -720 and
    // -300 as 300.
    table["units"][1]["defaultrot"] = -300;
    // A key the loader does not know must not fail the load, even when its value has a type no
    // number key would accept.
    table["units"][3]["ignored"] = "anything";
    l.root.write("data/common/units.json", table.dump());
    ASSERT_TRUE(l.load().ok());

    const auto& units = l.state.defaultunit;
    ASSERT_EQ(units.size(), 9u);
    EXPECT_EQ(units[0].defaultlot, -720);
    EXPECT_EQ(units[1].defaultlot, 300);
    EXPECT_EQ(units[2].defaultforcus, 5);
    // The fixture's numbers name their row, 100 + i and 10 + i, so a value taken from a
    // neighbouring row would be noticed. maxhp and nowhp start equal: a unit begins at full
    // health.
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
    // Must load as 25; BadData shows the other side, where 1.5 is refused as not whole.
    table["monsters"][5]["defaulthp"] = 25.0;  // a whole number written as a float
    l.root.write("data/common/monsters.json", table.dump());
    ASSERT_TRUE(l.load().ok());

    const auto& monsters = l.state.defaultmonster;
    ASSERT_EQ(monsters.size(), 32u);
    // Row 7 of the fixture works out as hp 20 + 7 = 27, tier 7 / 2 = 3 by integer division and
    // attack type 7 % 3 = 1.
    EXPECT_EQ(monsters[7].index, 7);
    EXPECT_EQ(monsters[7].defaulthp, 27);
    EXPECT_EQ(monsters[7].defaulttear, 3);
    EXPECT_EQ(monsters[7].attacktype, 1);
    EXPECT_EQ(monsters[7].defaultcool, 3);
    EXPECT_EQ(monsters[7].defaultscore, 10);
    EXPECT_EQ(monsters[7].xpower, 250.0f);
    EXPECT_EQ(monsters[7].ypower, 350.0f);
    EXPECT_EQ(monsters[5].defaulthp, 25);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(monsters[i].isdead, i == 0) << i;
}

TEST(StageTable, AllowedUnitsAndWavesAreReadAsListed) {
    struct stage_case {
        const char* name;
        json changes;
        int32_t useunitcount;
        std::array<int32_t, 3> useunits;
        int32_t mobcount;
        std::array<int32_t, 3> turns;  // first three waves
        std::array<int32_t, 3> kinds;
    };
    // Keys a case does not name keep the fixture's values. Row 17 has one wave at turn 1 of kind 1
    // + 17 % 3 = 3, which is why {1, 0, 0} and {3, 0, 0} come back wherever waves are untouched.
    // Unit numbers are expected as written, counted from 1, with 0 for an empty slot. The
    // three-unit case leaves no empty slot and includes the highest number, 9.
    const stage_case cases[] = {
        {"no listed unit allows every owned unit", json::object(), 0, {0, 0, 0}, 1, {1, 0, 0}, {3, 0, 0}},
        {"two listed units", {{"unit1", 3}, {"unit2", 1}, {"unit3", 0}}, 2, {3, 1, 0}, 1, {1, 0, 0}, {3, 0, 0}},
        {"three listed units", {{"unit1", 9}, {"unit2", 1}, {"unit3", 2}}, 3, {9, 1, 2}, 1, {1, 0, 0}, {3, 0, 0}},
        {"two waves", {{"mobcount", 2}, {"mob1", "1,5"}, {"mob2", "6,12"}}, 0, {0, 0, 0}, 2, {1, 6, 0}, {5, 12, 0}},
    };
    for (const stage_case& c : cases) {
        loaded l;
        json table = fixture::stages_table();
        // update() overwrites the named keys and adds new ones such as mob2, which the fixture row
        // lacks.
        table["stages"][17].update(c.changes);
        l.root.write("data/common/stages.json", table.dump());
        const pb::status s = l.load();
        ASSERT_TRUE(s.ok()) << c.name << ": " << s.message();
        const stagedata& stage = l.state.defaultstage[17];
        EXPECT_EQ(stage.index, 17) << c.name;
        EXPECT_EQ(stage.useunitcount, c.useunitcount) << c.name;
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array<int32_t, 3>{stage.useunits[0], stage.useunits[1], stage.useunits[2]}), c.useunits)
            << c.name;
        EXPECT_EQ(stage.mobcount, c.mobcount) << c.name;
        for (int w = 0; w < 3; ++w) {
            EXPECT_EQ(stage.mobturns[w], c.turns[w]) << c.name << " wave " << w;
            EXPECT_EQ(stage.mobkinds[w], c.kinds[w]) << c.name << " wave " << w;
        }
        // No case has more than two waves, so the slots from the fourth on must be zero and not
        // left unset.
        for (int w = 3; w < 10; ++w) EXPECT_EQ(stage.mobturns[w] + stage.mobkinds[w], 0) << c.name;
    }
}

TEST(StageTable, MapWeatherAndTileAreRead) {
    loaded l;
    json table = fixture::stages_table();
    // Row 4 starts with map 1, tile 1 and weather 0, so all three new values differ from what was
    // there. Tile 10 follows map 3's first tile, (3 - 1) * 4 + 1 = 9.
    table["stages"][4].update({{"bg", 3}, {"worldbg", 10}, {"weather", 5}});
    l.root.write("data/common/stages.json", table.dump());
    ASSERT_TRUE(l.load().ok());
    EXPECT_EQ(l.state.defaultstage[4].bgkind, 3);
    EXPECT_EQ(l.state.defaultstage[4].worldbgkind, 10);
    EXPECT_EQ(l.state.defaultstage[4].weatherkind, 5);
}

// Every broken resource stops loading with one line naming resource, row and
// key; these are the data checker's rules, so each case is also a problem there.
TEST(BadData, EachBrokenResourceGivesOneMessageNamingResourceRowAndKey) {
    // The three helpers build a valid table, let edit change its array of rows in place and return
    // the text. dump() writes no spaces and sorts each row's keys, so defaultatk comes first in a
    // unit row; the duplicate-key case below relies on that when it searches for the opening brace
    // followed by that name.
    auto units = [](auto edit) { json t = fixture::units_table(); edit(t["units"]); return t.dump(); };
    auto monsters = [](auto edit) { json t = fixture::monsters_table(); edit(t["monsters"]); return t.dump(); };
    auto stages = [](auto edit) { json t = fixture::stages_table(); edit(t["stages"]); return t.dump(); };
    // Changes the first match only, and from must occur in text: on no match find() returns npos
    // and replace() throws. One match is what the cases need; turning the first line feed into a
    // Windows line end spoils entry 0 alone, so the message names row 0.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // Entries w0 to w32, the exact count words.txt needs, so a case that edits one entry fails for
    // that entry and not for the count.
    const std::string words = fixture::lines("w", 33);
    struct bad_case {
        const char* file;  // relative to the asset root; empty text removes it
        std::string text;
        std::string message;  // the whole message, or its start when it ends in "..."
    };
    // Two different refusals apply to numbers. 2147483648, 1.5, "12" and true are not whole 32-bit
    // numbers; 2147483647 and -2147483648 are, and fail later on the allowed range. 1e999 fails
    // sooner still, in the JSON parser, since no double can hold it. In the text cases the NUL
    // entry is built with an explicit length, as a plain literal would end at the NUL, and 0xC3
    // opens a two-byte UTF-8 character which the following parenthesis cannot complete.
    const bad_case cases[] = {
        // the file as a whole
        {"data/common/units.json", "", "missing text resource \"data/common/units\"..."},
        {"data/common/units.json", "{\"units\": [", "data/common/units: not valid JSON: ..."},
        {"data/common/units.json", "[1, 2]", "data/common/units: the top level is not a JSON object"},
        {"data/common/units.json", "{\"unit\": []}", "data/common/units: key \"units\": missing"},
        {"data/common/units.json", "{\"units\": {}}", "data/common/units: key \"units\": not an array of rows"},
        {"data/common/units.json", replaced(units([](json&) {}), "720", "1e999"),
         "data/common/units: not valid JSON: ...1e999..."},
        {"data/common/monsters.json", replaced(monsters([](json&) {}), "250", "-1e999"),
         "data/common/monsters: not valid JSON: ...-1e999..."},
        {"data/common/stages.json", std::string(100000, '[') + std::string(100000, ']'),
         "data/common/stages: nested deeper than 16 levels"},
        {"data/common/stages.json", stages([](json& r) { r.push_back(r[0]); }),
         "data/common/stages: has 201 rows, needs exactly 200..."},
        {"data/common/stages.json", "{\"stages\": []}", "data/common/stages: has 0 rows, needs exactly 200"},
        // a key given twice would keep only its last value
        {"data/common/units.json", replaced(units([](json&) {}), "{\"defaultatk\":", "{\"defaultatk\":1,\"defaultatk\":"),
         "data/common/units: row 0: key \"defaultatk\": given twice"},
        {"data/common/units.json", "{\"units\": [], \"units\": []}", "data/common/units: key \"units\": given twice"},
        {"data/common/units.json", units([](json& r) { r.erase(8); }),
         "data/common/units: has 8 rows, needs at least 9"},
        {"data/common/units.json", units([](json& r) { r.push_back(r[0]); }),
         "data/common/units: row 9: no name for this row: the unit and skill name lists have 9 entries"},
        {"data/common/monsters.json", monsters([](json& r) { r.erase(31); }),
         "data/common/monsters: has 31 rows, needs at least 32..."},
        // one key of one row
        {"data/common/units.json", units([](json& r) { r[4] = 7; }), "data/common/units: row 4: not a JSON object"},
        {"data/common/units.json", units([](json& r) { r[2].erase("defaulthp"); }),
         "data/common/units: row 2: key \"defaulthp\": missing"},
        {"data/common/units.json", units([](json& r) { r[2]["defaulthp"] = 0; }),
         "data/common/units: row 2: key \"defaulthp\": 0 is outside 1..1000000000"},
        {"data/common/units.json", units([](json& r) { r[2]["defaultforcus"] = -5; }),
         "data/common/units: row 2: key \"defaultforcus\": -5 is outside 1..1000000000"},
        {"data/common/units.json", units([](json& r) { r[2]["defaulthp"] = 1.5; }),
         "data/common/units: row 2: key \"defaulthp\": not a whole number in 32-bit range: 1.5"},
        {"data/common/units.json", units([](json& r) { r[3]["defaultatk"] = 2147483648LL; }),
         "data/common/units: row 3: key \"defaultatk\": not a whole number in 32-bit range: 2147483648"},
        {"data/common/units.json", units([](json& r) { r[3]["defaultatk"] = "12"; }),
         "data/common/units: row 3: key \"defaultatk\": not a whole number in 32-bit range: \"12\""},
        {"data/common/units.json", units([](json& r) { r[1]["defaultrot"] = -2147483648LL; }),
         "data/common/units: row 1: key \"defaultrot\": -2147483648 is outside -1000000000..1000000000"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["defaultcool"] = 0; }),
         "data/common/monsters: row 6: key \"defaultcool\": 0 is outside 1..1000000000"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["score"] = 0; }),
         "data/common/monsters: row 6: key \"score\": 0 is outside 1..1000000000"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["defaulthp"] = -3; }),
         "data/common/monsters: row 6: key \"defaulthp\": -3 is outside 1..1000000000"},
        // numbers the game cannot grow without leaving the 32-bit range
        {"data/common/units.json", units([](json& r) { r[2]["defaulthp"] = 2147483647; }),
         "data/common/units: row 2: key \"defaulthp\": 2147483647 is outside 1..1000000000"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["score"] = 2147483647; }),
         "data/common/monsters: row 6: key \"score\": 2147483647 is outside 1..1000000000"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["defaulthp"] = 1000000001; }),
         "data/common/monsters: row 6: key \"defaulthp\": 1000000001 is outside 1..1000000000"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["tear"] = 16; }),
         "data/common/monsters: row 6: key \"tear\": 16 is outside 0..15"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["tear"] = -1; }),
         "data/common/monsters: row 6: key \"tear\": -1 is outside 0..15"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["atktype"] = 7; }),
         "data/common/monsters: row 6: key \"atktype\": 7 is outside 0..2"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["atktype"] = -1; }),
         "data/common/monsters: row 6: key \"atktype\": -1 is outside 0..2"},
        {"data/common/monsters.json", monsters([](json& r) { r[6]["tear"] = true; }),
         "data/common/monsters: row 6: key \"tear\": not a whole number in 32-bit range: true"},
        {"data/common/monsters.json", monsters([](json& r) { r[6].erase("ypower"); }),
         "data/common/monsters: row 6: key \"ypower\": missing"},
        {"data/common/monsters.json",
         monsters([](json& r) {
             // In the fixture tier 4 already holds rows 8 and 9, as both halve to 4. Moving rows
             // 10 to 18 there adds nine, which makes 11, one more than the limit of 10.
             for (int i = 10; i < 19; ++i) r[i]["tear"] = 4;
         }),
         "data/common/monsters: key \"tear\": tier 4 has 11 kinds; the endless picker holds at most 10..."},
        {"data/common/stages.json", stages([](json& r) { r[17]["bg"] = 99; }),
         "data/common/stages: row 17: key \"bg\": 99 is outside 1..4"},
        {"data/common/stages.json", stages([](json& r) { r[17]["weather"] = 99; }),
         "data/common/stages: row 17: key \"weather\": 99 is outside 0..5"},
        {"data/common/stages.json", stages([](json& r) { r[17]["worldbg"] = -1; }),
         "data/common/stages: row 17: key \"worldbg\": -1 is outside 1..16"},
        {"data/common/stages.json", stages([](json& r) { r[17]["mobcount"] = 0; }),
         "data/common/stages: row 17: key \"mobcount\": 0 is outside 1..10..."},
        {"data/common/stages.json", stages([](json& r) { r[17]["mobcount"] = 11; }),
         "data/common/stages: row 17: key \"mobcount\": 11 is outside 1..10"},
        {"data/common/stages.json", stages([](json& r) { r[17]["mobcount"] = 3; r[17]["mob2"] = "2,1"; }),
         "data/common/stages: row 17: key \"mob3\": missing wave"},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "-5,1"; }),
         "data/common/stages: row 17: key \"mob1\": not a wave \"turn,kind\" of two decimal integers: \"-5,1\""},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "1,1,zzz"; }),
         "data/common/stages: row 17: key \"mob1\": not a wave \"turn,kind\" of two decimal integers: "
         "\"1,1,zzz\""},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = " 1,1"; }),
         "data/common/stages: row 17: key \"mob1\": not a wave \"turn,kind\" of two decimal integers: \" 1,1\""},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "99999999999,1"; }),
         "data/common/stages: row 17: key \"mob1\": not a wave..."},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = 31; }),
         "data/common/stages: row 17: key \"mob1\": not a wave \"turn,kind\" of two decimal integers: 31"},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "1,33"; }),
         "data/common/stages: row 17: key \"mob1\": monster kind 33 is outside 1..32"},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob1"] = "1,0"; }),
         "data/common/stages: row 17: key \"mob1\": monster kind 0 is outside 1..32"},
        {"data/common/stages.json", stages([](json& r) { r[17]["mob2"] = "5,1"; }),
         "data/common/stages: row 17: key \"mob2\": wave beyond mobcount 1 is never read"},
        {"data/common/stages.json", stages([](json& r) { r[5]["unit2"] = 10; }),
         "data/common/stages: row 5: key \"unit2\": 10 is outside 0..9"},
        {"data/common/stages.json", stages([](json& r) { r[5]["unit1"] = 2; r[5]["unit2"] = 4; }),
         "data/common/stages: row 5: key \"unit1\": a restricted stage must allow unit 1..."},
        {"data/common/stages.json", stages([](json& r) { r[5]["unit1"] = 1; r[5]["unit3"] = 4; }),
         "data/common/stages: row 5: key \"unit3\": allowed unit listed after an empty unit2"},
        {"data/common/stages.json", stages([](json& r) { r[5]["unit2"] = 4; }),
         "data/common/stages: row 5: key \"unit2\": allowed unit listed after an empty unit1"},
        // text lists
        {"data/en/unit.txt", fixture::lines("u", 8), "data/en/unit: has 8 entries, needs exactly 9 (a line lost or added)"},
        {"data/en/monster.txt", fixture::lines("m", 33),
         "data/en/monster: has 33 entries, needs exactly 32 (a line lost or added)"},
        {"data/en/words.txt", words + "\n", "data/en/words: row 33: the file ends in a line feed, which adds an empty entry"},
        {"data/en/words.txt", replaced(words, "\n", "\r\n"),
         "data/en/words: row 0: carriage return in the entry (Windows line ends)"},
        {"data/en/words.txt", replaced(words, "w4", "w\xC3(4"), "data/en/words: row 4: not valid UTF-8"},
        {"data/en/words.txt", replaced(words, "w4", std::string("w\0", 2) + "4"), "data/en/words: row 4: NUL byte in the entry"},
        {"data/en/words.txt", replaced(words, "w5", " \t"), "data/en/words: row 5: empty entry where the game shows one"},
        {"data/en/words.txt", replaced(words, "w6", std::string(2000, 'x')),
         "data/en/words: row 6: entry of 2000 bytes, longer than 1024"},
        {"data/en/words.txt", replaced(words, "w6", std::string(10 << 20, 'x')),
         "data/en/words: larger than 262144 bytes"},
        {"data/en/message.txt", fixture::lines("m", 7), "data/en/message: row 5: share text has no \"#\" for the number..."},
        {"data/en/questmessage.txt", fixture::lines("q", 13), "data/en/questmessage: row 0: quest text has no \"#\"..."},
        {"data/en/questmessage.txt", "", "missing text resource \"data/en/questmessage\"..."},
    };
    // A fresh root and state per case, so exactly one resource is broken each time.
    for (const bad_case& c : cases) {
        loaded l;
        if (c.text.empty()) {
            // An empty text stands for a missing file, so no case can test a file that exists but
            // is empty. Removing it bypasses write(), so the text cache has to be dropped by hand.
            std::filesystem::remove(l.root.dir / c.file);
            pb::clear_text_cache();
        } else {
            l.root.write(c.file, c.text);
        }
        const pb::status s = l.load();
        ASSERT_FALSE(s.ok()) << c.message;
        if (c.message.ends_with("...")) {
            // "a...b..." : the message starts with a and holds b
            const std::string expected = c.message.substr(0, c.message.size() - 3);
            const size_t dots = expected.find("...");
            // Without inner dots, dots is npos and substr() returns the whole expected text, so
            // only the start is compared.
            EXPECT_TRUE(s.message().starts_with(expected.substr(0, dots))) << s.message();
            if (dots != std::string::npos) {
                EXPECT_NE(s.message().find(expected.substr(dots + 3)), std::string::npos) << s.message();
            }
        } else {
            EXPECT_EQ(s.message(), c.message);
        }
        EXPECT_EQ(s.message().find('\n'), std::string::npos) << "one line: " << s.message();
    }
}

TEST(BadData, AFailedTableLoadLeavesItsTableEmpty) {
    loaded l;
    // A good load first, so the table holds 200 stages before the failing one; without it an empty
    // table would prove nothing.
    ASSERT_TRUE(l.load().ok());
    json table = fixture::stages_table();
    // The last row is broken, so 199 valid rows come before it and none of them may remain.
    table["stages"][199]["mob1"] = "broken";
    l.root.write("data/common/stages.json", table.dump());
    EXPECT_FALSE(l.loader.LoadDefaultStageData().ok());
    EXPECT_TRUE(l.state.defaultstage.empty());
}
