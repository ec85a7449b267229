#pragma once
// Helpers for the game-state tests: a temporary folder, small data resources of
// our own under a temporary asset root, and a progress store on a temp file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/io/key_value_store.h"
#include "platform/io/resources.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
#include "state/savestore.h"

namespace fixture {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A fresh folder under the system temp folder, removed on destruction.
class temp_dir {
public:
    temp_dir() {
        std::string pattern = (fs::temp_directory_path() / "pb-state-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~temp_dir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline void write_file(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// n lines "<prefix>0" .. "<prefix>n-1" joined by line feeds, no final line feed.
inline std::string lines(const std::string& prefix, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? "\n" : "") + prefix + std::to_string(i);
    return text;
}

// Nine units whose strengths name their row: hp 100 + i, atk 10 + i, rot 720, focus 5.
inline json units_table() {
    json rows = json::array();
    for (int i = 0; i < 9; ++i)
        rows.push_back({{"defaulthp", 100 + i}, {"defaultatk", 10 + i}, {"defaultrot", 720}, {"defaultforcus", 5}});
    return {{"units", rows}};
}

// 32 monsters, tier = row / 2 (tiers 0..15, two kinds each).
inline json monsters_table() {
    json rows = json::array();
    for (int i = 0; i < 32; ++i)
        rows.push_back({{"defaulthp", 20 + i}, {"defaultatk", 2}, {"defaultcool", 3}, {"tear", i / 2},
                        {"score", 10}, {"atktype", i % 3}, {"xpower", 250}, {"ypower", 350}});
    return {{"monsters", rows}};
}

// 200 stages with one wave each at turn 1, every key present: map 1..4 in turn
// with its first tile, the wave's kind cycling through 1..3 so every block of
// ten stages meets all three attack types.
inline json stages_table() {
    json rows = json::array();
    for (int i = 0; i < 200; ++i) {
        const int map = 1 + i % 4;
        rows.push_back({{"bg", map}, {"worldbg", (map - 1) * 4 + 1}, {"weather", 0}, {"mobcount", 1},
                        {"unit1", 0}, {"unit2", 0}, {"unit3", 0}, {"mob1", "1," + std::to_string(1 + i % 3)}});
    }
    return {{"stages", rows}};
}

// The quest templates with their placeholders: "#" in each, "@" in kinds 7..12.
inline std::string quest_texts(const std::string& lng) {
    std::string text;
    for (int i = 0; i < 13; ++i)
        text += (i ? "\n" : "") + lng + "-quest" + std::to_string(i) + " #" + (i >= 7 ? " @" : "");
    return text;
}

// A complete, valid data set in language folder lng ("en", "kr", ...).
inline void write_data(const fs::path& root, const std::string& lng = "en") {
    const fs::path dir = root / "data" / lng;
    write_file(dir / "unit.txt", lines(lng + "-unit", 9));
    write_file(dir / "skill.txt", lines(lng + "-skill", 9));
    write_file(dir / "monster.txt", lines(lng + "-monster", 32));
    write_file(dir / "words.txt", lines(lng + "-word", 33));
    // the two share texts (5 and 6) carry "#" for the number
    write_file(dir / "message.txt", lines(lng + "-message", 5) + "\nshare #\nshare # too");
    write_file(dir / "questmessage.txt", quest_texts(lng));
    write_file(dir / "settings.txt", lines(lng + "-setting", 9));
    write_file(dir / "battle.txt", lines(lng + "-battle", 5));
    write_file(dir / "screens.txt", lines(lng + "-screen", 51));
    write_file(dir / "online.txt", lines(lng + "-online", 13));
    write_file(root / "data/common/units.json", units_table().dump());
    write_file(root / "data/common/monsters.json", monsters_table().dump());
    write_file(root / "data/common/stages.json", stages_table().dump());
}

// A temporary asset root holding the fixture data, made current; restores the
// previous root on destruction.
class data_root {
public:
    data_root() : previous_(pb::asset_root()) {
        write_data(dir.path());
        pb::set_asset_root(dir.path());
    }
    ~data_root() { pb::set_asset_root(previous_); }

    // Replaces one resource file (relative to the root) and drops cached texts.
    void write(const std::string& relative, const std::string& text) {
        write_file(dir / relative, text);
        pb::clear_text_cache();
    }

    temp_dir dir;

private:
    fs::path previous_;
};

// The process-wide progress store on a temp file for the test's lifetime.
class store_file {
public:
    store_file() : file(dir / "progress.db") { reopen(); }
    ~store_file() { pb::progress_store().close(); }

    void reopen() {
        pb::progress_store().close();
        ASSERT_TRUE(OpenSaveStore(file).ok());
    }
    pb::key_value_store& store() { return pb::progress_store(); }

    temp_dir dir;
    fs::path file;
};

// A game state with the fixture tables and texts loaded.
inline void load_fixture(globalsingleton& state) {
    dataloader loader(state);
    const pb::status s = loader.LoadAll();
    ASSERT_TRUE(s.ok()) << s.message();
}

}  // namespace fixture
