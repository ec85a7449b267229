// The data checker on the shipped data and on copies of it broken one way at a time.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "datacheck.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using pb::datacheck::problem;

// The shipped data is checked in place here, while every test that breaks something does so in a
// fixture_copy.
const fs::path shipped = fs::path(PB_TEST_SOURCE_DIR) / "assets";

// Binary mode matters because carriage returns, NUL bytes and a final line feed are what some
// cases are about. A file that cannot be opened gives an empty string, not an error.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file. The temporary stream is closed when the statement ends, so the checker
// sees the complete text straight afterwards.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Builds the text shown when an expectation fails. An empty list is spelled out as "(none)", so
// that a breakage nobody noticed can be told from a lost message.
std::string describe(const std::vector<problem>& problems) {
    std::string all;
    for (const auto& p : problems) all += "  " + pb::datacheck::format_problem(p) + "\n";
    return all.empty() ? "  (none)\n" : all;
}

// A fresh path under the temp folder; tests of several build trees may run at once.
fs::path unique_temp(const std::string& prefix) {
    // Static, so that all calls draw from one source; the loop below still tests each name, since
    // a random number can repeat.
    static std::random_device seed;
    fs::path path;
    do {
        path = fs::temp_directory_path() / (prefix + std::to_string(seed()));
    } while (fs::exists(path));
    // Nothing is created yet: the caller gets a free name and makes a folder or a file of it.
    return path;
}

// A private copy of the shipped data/ folder that a test may break.
class fixture_copy {
public:
    fixture_copy() {
        root_ = unique_temp("pb_datacheck_");
        // fs::copy makes the last folder of its target but not the parents, so the root comes
        // first.
        fs::create_directories(root_);
        fs::copy(shipped / "data", root_ / "data", fs::copy_options::recursive);
    }
    // The copy lives exactly as long as the object, also when an expectation in the test fails.
    ~fixture_copy() { fs::remove_all(root_); }
    // Two objects sharing one root would each delete it, the first of them under the other's feet.
    fixture_copy(const fixture_copy&) = delete;
    fixture_copy& operator=(const fixture_copy&) = delete;

    // This is the asset root that check_assets and the tool expect, one level above data/.
    const fs::path& root() const { return root_; }
    fs::path path(const std::string& file) const { return root_ / file; }

    // Edits one table in place.
    void edit_json(const std::string& file, const std::function<void(json&)>& change) const {
        // Parsing throws if the file is not JSON, and dump always writes valid JSON. This
        // therefore suits wrong values, keys and row counts; cases about broken syntax use read
        // and write directly.
        json doc = json::parse(read(path(file)));
        change(doc);
        write(path(file), doc.dump(1));
    }
    // Edits the entries of one text list (joined again with line feeds, no final one).
    void edit_list(const std::string& file, const std::function<void(std::vector<std::string>&)>& change) const {
        std::vector<std::string> entries;
        std::string text = read(path(file));
        std::size_t start = 0;
        // Each pass takes the text between start and the next line feed, then moves start just
        // past it. For "a\nb" the loop stores "a" and leaves start at "b".
        for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
            entries.push_back(text.substr(start, lf - start));
        // What follows the last line feed is an entry too, even when it is empty. Splitting and
        // joining are thus exact opposites, and entries that a case leaves alone keep their bytes.
        entries.push_back(text.substr(start));
        change(entries);
        std::string joined;
        // The line feed goes in front of every entry but the first, so n entries get n - 1 of
        // them. A case that adds or drops an entry therefore does not also cause a final line
        // feed.
        for (std::size_t i = 0; i < entries.size(); ++i) joined += (i ? "\n" : "") + entries[i];
        write(path(file), joined);
    }

private:
    fs::path root_;
};

// The baseline for the cases below: if the untouched data had problems, a match there could come
// from the data and not from the breakage.
TEST(DataCheck, ShippedDataIsSound) {
    const auto problems = pb::datacheck::check_assets(shipped);
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

// One way of breaking the data and the problem it must produce.
struct broken_case {
    const char* what;
    // Receives the copy as const because the object itself stays the same; what changes is the
    // files on disk.
    std::function<void(const fixture_copy&)> breakit;
    std::string file;
    // Counts from 0 for table rows and list entries alike; -1 stands for a problem of the file as
    // a whole or of several rows together, such as a tier.
    int row;
    // Empty for text lists, which have no keys, and for problems with a whole table.
    std::string key;
    // A piece of the message that tells this problem from others at the same place, so that the
    // rest of the wording may change.
    std::string message_part;
};

// At namespace scope these can be used in the lambdas below without a capture, so the cases can
// safely be returned from the function that builds them.
const char* stages = "data/common/stages.json";
const char* monsters = "data/common/monsters.json";
const char* units = "data/common/units.json";

// Returns a reference into doc, so an assignment changes the document itself. The row must exist:
// the library extends an array with nulls when a non-const index lies past its end.
json& stage(json& doc, int row) { return doc["stages"][row]; }

// Each case makes one change and names the place where it must be reported. Rows are stage numbers
// minus 1, so row 4 is stage 5. That stage and row 0 get the same wave "2,1" but need different
// messages, one about the boss and one about the first turn. Limits are tested just outside the
// range: kind 33 for 1..32, map 5 for 1..4, 11 waves for 1..10, and both 199 and 201 stages for
// 200.
std::vector<broken_case> broken_cases() {
    return {
        {"boss stage without a turn-1 wave",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 4)["mob1"] = "2,1"; }); },
         stages, 4, "mob1", "boss"},
        {"first wave after turn 1",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 0)["mob1"] = "2,1"; }); },
         stages, 0, "mob1", "not 1"},
        {"wave turn equal to the one before",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 10)["mob2"] = "1,2"; }); },
         stages, 10, "mob2", "does not come after"},
        {"wave string with a semicolon",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 20)["mob2"] = "4;2"; }); },
         stages, 20, "mob2", "two decimal integers"},
        {"wave string with a third part",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 20)["mob2"] = "4,2,9"; }); },
         stages, 20, "mob2", "two decimal integers"},
        {"wave as a number",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 20)["mob2"] = 4; }); },
         stages, 20, "mob2", "two decimal integers"},
        {"wave kind past the table",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 30)["mob2"] = "5,33"; }); },
         stages, 30, "mob2", "outside 1..32"},
        {"missing wave string",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 40).erase("mob2"); }); },
         stages, 40, "mob2", "missing"},
        {"more than ten waves",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 50)["mobcount"] = 11; }); },
         stages, 50, "mobcount", "outside 1..10"},
        {"campaign stage without waves",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 51)["mobcount"] = 0; }); },
         stages, 51, "mobcount", "outside 1..10"},
        {"wave key beyond mobcount",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 0)["mob23"] = "30,1"; }); },
         stages, 0, "mob23", "never read"},
        {"gap among the allowed units",
         [](auto& f) {
             f.edit_json(stages, [](json& d) {
                 // Both slots are set, so the gap does not depend on what the row held before. The
                 // problem belongs to unit2, the filled slot behind the empty one.
                 stage(d, 6)["unit1"] = 0;
                 stage(d, 6)["unit2"] = 4;
             });
         },
         stages, 6, "unit2", "after an empty"},
        {"allowed unit past the roster",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 16)["unit2"] = 10; }); },
         stages, 16, "unit2", "outside 0..9"},
        {"restricted stage without unit 1",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 16)["unit2"] = 5; }); },
         stages, 16, "unit1", "must allow unit 1"},
        {"map 5", [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 60)["bg"] = 5; }); },
         stages, 60, "bg", "outside 1..4"},
        {"tile of another map",
         [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 60)["worldbg"] = 1; }); },
         stages, 60, "worldbg", "not one of map 2"},
        {"weather 6", [](auto& f) { f.edit_json(stages, [](json& d) { stage(d, 70)["weather"] = 6; }); },
         stages, 70, "weather", "outside 0..5"},
        {"199 stages", [](auto& f) { f.edit_json(stages, [](json& d) { d["stages"].erase(199); }); },
         stages, -1, "", "exactly 200"},
        {"eleven kinds in one tier",
         [](auto& f) {
             f.edit_json(monsters, [](json& d) {
                 // Nine copies of row 6 are added to its tier. The expected count of 11 is those 9
                 // plus the 2 kinds the tier already has, so adding or removing a shipped monster
                 // of that tier changes the number in the message.
                 for (int i = 0; i < 9; ++i) d["monsters"].push_back(d["monsters"][6]);
             });
         },
         monsters, -1, "tear", "tier 3 has 11 kinds"},
        {"a tier without monsters",
         [](auto& f) {
             f.edit_json(monsters, [](json& d) {
                 // Both rows have to move down to tier 14, because a single one left behind would
                 // still fill tier 15. The problem has no row of its own, hence -1 with the key
                 // "tear".
                 d["monsters"][30]["tear"] = 14;
                 d["monsters"][31]["tear"] = 14;
             });
         },
         monsters, -1, "tear", "no monster of tier 15"},
        {"a tier weaker than the one below",
         [](auto& f) { f.edit_json(monsters, [](json& d) { d["monsters"][20]["defaulthp"] = 1; }); },
         monsters, -1, "tear", "tier 10 is not stronger"},
        {"unknown attack type",
         [](auto& f) { f.edit_json(monsters, [](json& d) { d["monsters"][5]["atktype"] = 3; }); },
         monsters, 5, "atktype", "outside 0..2"},
        {"fractional hit points",
         [](auto& f) { f.edit_json(monsters, [](json& d) { d["monsters"][2]["defaulthp"] = 12.5; }); },
         monsters, 2, "defaulthp", "whole number"},
        {"missing launch force",
         [](auto& f) { f.edit_json(units, [](json& d) { d["units"][3].erase("defaultforcus"); }); },
         units, 3, "defaultforcus", "missing"},
        {"eight units", [](auto& f) { f.edit_json(units, [](json& d) { d["units"].erase(8); }); },
         units, -1, "", "at least 9"},
        {"truncated JSON",
         [](auto& f) {
             const std::string text = read(f.path(units));
             // Half of the text leaves the outermost bracket open, so it cannot be parsed wherever
             // the cut falls.
             write(f.path(units), text.substr(0, text.size() / 2));
         },
         units, -1, "", "not valid JSON"},
        {"final line feed",
         [](auto& f) { write(f.path("data/kr/words.txt"), read(f.path("data/kr/words.txt")) + "\n"); },
         "data/kr/words.txt", 33, "", "ends in a line feed"},
        {"one language with an extra entry",
         [](auto& f) { f.edit_list("data/jp/monster.txt", [](auto& e) { e.push_back("Extra"); }); },
         "data/jp/monster.txt", -1, "", "has 33 entries, needs exactly 32"},
        {"Windows line ends",
         [](auto& f) {
             f.edit_list("data/en/unit.txt", [](auto& e) {
                 // The last entry is left out because no line feed follows it. After joining,
                 // every line feed has a carriage return before it, as in a file saved with
                 // Windows line ends, and the first report is for entry 0.
                 for (std::size_t i = 0; i + 1 < e.size(); ++i) e[i] += "\r";
             });
         },
         "data/en/unit.txt", 0, "", "carriage return"},
        {"empty word",
         [](auto& f) { f.edit_list("data/cn/words.txt", [](auto& e) { e[18] = ""; }); },
         "data/cn/words.txt", 18, "", "empty entry"},
        {"too few monster names",
         [](auto& f) { f.edit_list("data/en/monster.txt", [](auto& e) { e.pop_back(); }); },
         "data/en/monster.txt", -1, "", "needs exactly 32"},
        {"share text without #",
         [](auto& f) { f.edit_list("data/en/message.txt", [](auto& e) { e[6] = "I cleared a stage! "; }); },
         "data/en/message.txt", 6, "", "\"#\""},
        {"unit quest without @",
         [](auto& f) { f.edit_list("data/jp/questmessage.txt", [](auto& e) { e[9] = "バトルを#回終える"; }); },
         "data/jp/questmessage.txt", 9, "", "\"@\""},
        {"@ in a quest that names nobody",
         [](auto& f) { f.edit_list("data/kr/questmessage.txt", [](auto& e) { e[0] = "@ #마리 처치"; }); },
         "data/kr/questmessage.txt", 0, "", "not replaced"},
        {"quest without #",
         [](auto& f) { f.edit_list("data/cn/questmessage.txt", [](auto& e) { e[12] = "击败@"; }); },
         "data/cn/questmessage.txt", 12, "", "\"#\""},
        {"invalid UTF-8",
         [](auto& f) { write(f.path("data/en/skill.txt"), read(f.path("data/en/skill.txt")) + "\xC3"); },
         "data/en/skill.txt", 8, "", "UTF-8"},
        {"NUL byte",
         [](auto& f) { f.edit_list("data/kr/unit.txt", [](auto& e) { e[2] += std::string(1, '\0'); }); },
         "data/kr/unit.txt", 2, "", "NUL"},
        {"an entry of 10 MB",
         [](auto& f) { f.edit_list("data/en/words.txt", [](auto& e) { e[3] = std::string(10 << 20, 'w'); }); },
         "data/en/words.txt", -1, "", "larger than"},
        {"zero score",
         [](auto& f) { f.edit_json(monsters, [](json& d) { d["monsters"][3]["score"] = 0; }); },
         monsters, 3, "score", "outside 1.."},
        {"201 stages", [](auto& f) { f.edit_json(stages, [](json& d) { d["stages"].push_back(d["stages"][0]); }); },
         stages, -1, "", "exactly 200"},
        {"a number too large for any float",
         [](auto& f) {
             // Worked on as text, since a parsed document cannot hold this number: 1e999 is beyond
             // the largest double, about 1.8e308, and the parser refuses it.
             const std::string text = read(f.path(units));
             const auto at = text.find("1200");
             // The 4 is the length of "1200", so the number is swapped and the text around it is
             // kept. Just the first occurrence changes.
             write(f.path(units), text.substr(0, at) + "1e999" + text.substr(at + 4));
         },
         units, -1, "", "not valid JSON"},
        {"arrays nested 100,000 deep",
         [](auto& f) { write(f.path(stages), std::string(100000, '[') + std::string(100000, ']')); },
         stages, -1, "", "nested deeper"},
        {"a folder in a table's place",
         [](auto& f) {
             // The file has to go first, because a folder cannot be created under a name that is
             // taken.
             fs::remove(f.path(monsters));
             fs::create_directory(f.path(monsters));
         },
         monsters, -1, "", "not a regular file"},
        {"missing list",
         [](auto& f) { fs::remove(f.path("data/cn/skill.txt")); },
         "data/cn/skill.txt", -1, "", "missing"},
    };
}

TEST(DataCheck, EachBreakageIsReportedWithFileRowAndKey) {
    for (const broken_case& c : broken_cases()) {
        SCOPED_TRACE(c.what);
        // A new copy for every case, so that a problem found can come from this breakage alone.
        fixture_copy copy;
        c.breakit(copy);
        const auto problems = pb::datacheck::check_assets(copy.root());
        // One breakage may cause several problems, for instance when a changed row also upsets a
        // check across rows. The test asks that the expected one is among them, not that it stands
        // alone.
        bool found = false;
        for (const problem& p : problems) {
            // File, row, key and message must all fit the same problem; matches spread over
            // several problems do not count.
            found = found || (p.file == c.file && p.row == c.row && p.key == c.key &&
                              p.message.find(c.message_part) != std::string::npos);
        }
        EXPECT_TRUE(found) << "expected " << c.file << " row " << c.row << " key '" << c.key << "' ("
                           << c.message_part << "), got:\n"
                           << describe(problems);
    }
}

TEST(DataCheck, ProblemLinesNameFileRowAndKey) {
    EXPECT_EQ(pb::datacheck::format_problem({stages, 4, "mob1", "no boss"}),
              "data/common/stages.json: row 4 (stage 5): mob1: no boss");
    EXPECT_EQ(pb::datacheck::format_problem({"data/kr/words.txt", 33, "", "empty"}),
              "data/kr/words.txt: entry 33 (line 34): empty");
    EXPECT_EQ(pb::datacheck::format_problem({units, -1, "", "not valid JSON"}),
              "data/common/units.json: not valid JSON");
}

// The command-line tool: exit status and one line per problem on its output.
TEST(DataCheck, ToolExitStatus) {
    const std::string tool = PB_DATACHECK_EXE;
    // Runs the tool through the shell and returns its exit status. Standard output goes to a file
    // that is read back if the caller passes a string; standard error is dropped and so never
    // appears in the comparison below.
    const auto run = [&](const std::string& args, std::string* output) {
        const std::string out_file = unique_temp("pb_datacheck_out_").string();
        const int status = std::system((tool + " " + args + " >" + out_file + " 2>/dev/null").c_str());
        // Read before the file is removed on the next line.
        if (output) *output = read(out_file);
        fs::remove(out_file);
        // An end by signal becomes -1, which equals none of the statuses 0, 1 and 2 expected
        // below.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Status 2 means the tool could not do its check, here for want of a folder and then for one
    // that does not exist; 0 means no problems and 1 means problems were found.
    EXPECT_EQ(run("", nullptr), 2);
    EXPECT_EQ(run("/nonexistent-pellbrook-assets", nullptr), 2);
    EXPECT_EQ(run(shipped.string(), nullptr), 0);

    fixture_copy copy;
    copy.edit_json(stages, [](json& d) { stage(d, 9)["weather"] = 9; });
    std::string output;
    EXPECT_EQ(run(copy.root().string(), &output), 1);
    // The whole output is compared, so a second problem or any extra text fails the test. Row 9
    // counts from 0 and is shown as stage 10.
    EXPECT_EQ(output, "data/common/stages.json: row 9 (stage 10): weather: 9 is outside 0..5\n");
}

}  // namespace
