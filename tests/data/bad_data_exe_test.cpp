// Bad data never starts the game: the real executable on a copy of the shipped
// data broken one way at a time exits 2 with one line naming resource, row and
// key, and the data checker reports the same copy without crashing.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <nlohmann/json.hpp>

#include "datacheck.h"
#include "state/run_exe.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Tests read from this folder and never write to it; each breakage goes into a copy.
const fs::path shipped = fs::path(PB_TEST_SOURCE_DIR) / "assets";

// Binary mode keeps "\r\n" and other bytes exactly as given. The unnamed stream closes at the end
// of the statement, so the text is on disk before a program is started on it.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// An asset root holding a copy of the shipped data/ folder only: the data is
// loaded before anything else, so nothing more is needed to judge it.
class data_copy {
public:
    data_copy() {
        std::random_device seed;
        do root_ = fs::temp_directory_path() / ("pb_bad_data_" + std::to_string(seed()));
        while (fs::exists(root_));
        // The root has to exist first, because fs::copy creates the data folder itself but not its
        // parent.
        fs::create_directories(root_);
        fs::copy(shipped / "data", root_ / "data", fs::copy_options::recursive);
    }
    // This also takes away the save folder and stderr.txt, which the test places under the same
    // root.
    ~data_copy() { fs::remove_all(root_); }
    // A second object with the same root would delete the folder while the first still uses it.
    data_copy(const data_copy&) = delete;
    data_copy& operator=(const data_copy&) = delete;

    const fs::path& root() const { return root_; }
    fs::path path(const std::string& file) const { return root_ / file; }

    // The table is parsed, changed in memory and written back whole, so the result is always
    // well-formed JSON. Breakages of the syntax itself must go through replace or write instead.
    void edit_json(const std::string& file, const std::function<void(json&)>& change) const {
        json doc = json::parse(run_exe::read(path(file)));
        change(doc);
        write(path(file), doc.dump(1));
    }
    // Changes the first occurrence alone. If the text is not found, std::string::replace throws
    // for the position npos, so an outdated case fails loudly instead of running on unbroken data.
    void replace(const std::string& file, const std::string& from, const std::string& to) const {
        std::string text = run_exe::read(path(file));
        text.replace(text.find(from), from.size(), to);
        write(path(file), text);
    }

private:
    fs::path root_;
};

int datacheck_exit(const fs::path& root) {
    const int status = std::system((std::string(PB_DATACHECK_EXE) + " " + root.string() + " >/dev/null 2>&1").c_str());
    // A crash must not look like an ordinary exit: a tool killed by signal 11 gives 139, well away
    // from the 1 that the test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(BadDataNeverStarts, TheGameExits2NamingTheProblemAndTheCheckerReportsIt) {
    const char* units = "data/common/units.json";
    const char* monsters = "data/common/monsters.json";
    const char* stages = "data/common/stages.json";
    struct bad_case {
        const char* what;
        std::function<void(const data_copy&)> breakit;
        std::string line;  // the start of the game's one line
    };
    // The lambdas capture the path variables above by reference, which holds because the cases are
    // used within this test alone. Row numbers in the expected lines count from 0, like the index
    // edited: units[4] is row 4. The value 1e999 is put in as text because it exceeds a double and
    // the library could not write it back. Replacing the first line feed by "\nExtra\n" turns 32
    // entries into 33.
    const std::vector<bad_case> cases = {
        {"a missing key", [&](auto& c) { c.edit_json(units, [](json& d) { d["units"][0].erase("defaulthp"); }); },
         "data/common/units: row 0: key \"defaulthp\": missing"},
        {"negative force",
         [&](auto& c) { c.edit_json(units, [](json& d) { d["units"][4]["defaultforcus"] = -1; }); },
         "data/common/units: row 4: key \"defaultforcus\": -1 is outside 1..1000000000"},
        {"tier 16", [&](auto& c) { c.edit_json(monsters, [](json& d) { d["monsters"][7]["tear"] = 16; }); },
         "data/common/monsters: row 7: key \"tear\": 16 is outside 0..15"},
        {"attack type 7",
         [&](auto& c) { c.edit_json(monsters, [](json& d) { d["monsters"][7]["atktype"] = 7; }); },
         "data/common/monsters: row 7: key \"atktype\": 7 is outside 0..2"},
        {"map 99", [&](auto& c) { c.edit_json(stages, [](json& d) { d["stages"][3]["bg"] = 99; }); },
         "data/common/stages: row 3: key \"bg\": 99 is outside 1..4"},
        {"a wave \"1,1,zzz\"",
         [&](auto& c) { c.edit_json(stages, [](json& d) { d["stages"][3]["mob1"] = "1,1,zzz"; }); },
         "data/common/stages: row 3: key \"mob1\": not a wave \"turn,kind\" of two decimal integers: \"1,1,zzz\""},
        {"1e999", [&](auto& c) { c.replace(units, "1200", "1e999"); },
         "data/common/units: not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
        {"arrays nested 100,000 deep",
         [&](auto& c) { write(c.path(stages), std::string(100000, '[') + std::string(100000, ']')); },
         "data/common/stages: nested deeper than 16 levels"},
        {"Windows line ends", [&](auto& c) { c.replace("data/en/words.txt", "\n", "\r\n"); },
         "data/en/words: row 0: carriage return in the entry (Windows line ends)"},
        {"an extra line", [&](auto& c) { c.replace("data/en/monster.txt", "\n", "\nExtra\n"); },
         "data/en/monster: has 33 entries, needs exactly 32 (a line lost or added)"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own copy, removed at the end of the pass, so breakages never add up.
        data_copy copy;
        c.breakit(copy);
        const run_exe::outcome r = run_exe::run(
            {"--headless", "--frames", "1", "--assets", copy.root().string(), "--data-dir", (copy.root() / "save").string()},
            copy.root() / "stderr.txt");
        EXPECT_EQ(r.code, 2);
        // A prefix is compared because the line may go on, for instance with the JSON parser's own
        // wording.
        EXPECT_TRUE(r.err.starts_with("pellbrook: " + c.line)) << r.err;
        // The prefix check alone would accept further lines after the first; exactly one line feed
        // rules them out.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Here 1 means problems were reported, 0 would mean the broken copy was accepted, and a
        // crash gives more than 128.
        EXPECT_EQ(datacheck_exit(copy.root()), 1) << "the checker reports it and does not crash";
    }
}
