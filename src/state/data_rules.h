#pragma once
// The rules the game's data follows, in one place: the game's loaders refuse
// data that breaks any of them, and the data checker (tools/datacheck) reports
// the same problems offline, so the two cannot drift apart.
//
// Each check reads the text of one resource, appends every broken rule to a
// report and returns what it read. What it returns is meaningful only when it
// reported nothing for that resource. Depends on the JSON reader and the quest
// kinds (a header of constants) only, so the checker can build it without the game.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/questdata.h"

namespace data_rules {

// One broken rule. `file` is the resource as the caller named it ("data/common/stages"
// in the game, "data/common/stages.json" in the checker); `row` is the 0-based
// table row or text entry, -1 for the resource as a whole; `key` the JSON key,
// empty for none.
struct problem {
    std::string file;
    int row = -1;
    std::string key;
    std::string message;
};
using report = std::vector<problem>;

// The fixed sizes the game addresses its data by.
inline constexpr int total_units = 9;
inline constexpr int total_monsters = 32;
inline constexpr int total_stages = 200;
inline constexpr int highest_tier = 15;
inline constexpr int kinds_per_tier = 10;  // the endless mode's picker holds this many per tier
inline constexpr int max_waves = 10;
inline constexpr int max_allowed_units = 3;
inline constexpr int map_count = 4;
inline constexpr int tiles_per_map = 4;
inline constexpr int highest_weather = 5;

// Size limits: far above the shipped data, low enough that a runaway file is
// refused before it is parsed or shown.
inline constexpr std::size_t max_list_bytes = 256 * 1024;      // one text list file
inline constexpr std::size_t max_entry_bytes = 1024;           // one entry of a text list
inline constexpr std::size_t max_table_bytes = 4 * 1024 * 1024;  // one table file
inline constexpr int max_json_depth = 16;  // the tables need 3: object, array of rows, row

// A text list and the number of entries it has: the screens address entries
// 0 .. entries - 1, and a list with more or fewer has lost or gained a line.
struct text_list {
    const char* name;  // resource name inside the language folder
    int entries;
};
inline constexpr std::array<text_list, 10> text_lists = {{
    {"unit", total_units},
    {"skill", total_units},
    {"monster", total_monsters},
    {"words", 33},
    {"message", 7},
    {"questmessage", k_questkinds},  // one text per quest kind
    {"settings", 9},
    {"battle", 5},
    {"screens", 51},
    {"online", 13},
}};

// The language codes, in the order of the game's language values (English 0,
// Korean 1, Japanese 2, Chinese 3): the folders under data/ and image/, and the
// options' quick buttons ("enbtn" ...).
inline constexpr std::array<const char*, 4> languages = {"en", "kr", "jp", "cn"};
inline constexpr int32_t language_count = static_cast<int32_t>(languages.size());

// Whether a language value names a language; a stored value outside is read as English.
constexpr bool known_language(int32_t ltype) { return ltype >= 0 && ltype < language_count; }
// The code of a language value; English for a value outside the list.
constexpr const char* language_code(int32_t ltype) { return languages[known_language(ltype) ? ltype : 0]; }
// The language value of a code, -1 for none.
constexpr int32_t language_of(std::string_view code) {
    for (int32_t l = 0; l < language_count; ++l)
        if (code == languages[static_cast<std::size_t>(l)]) return l;
    return -1;
}

// The game's split: every line feed ends an entry, nothing else is touched (a
// carriage return stays on its entry, a final line feed gives a last, empty entry).
std::vector<std::string> split_lines(std::string_view text);

// True when text is well-formed UTF-8 (no overlong forms, no surrogates).
bool valid_utf8(std::string_view text);

// Checks one text list; returns its entries.
std::vector<std::string> check_text_list(const std::string& file, const text_list& list, std::string_view text,
                                         report& out);

// The rows of the three tables as read, before the game builds its records.
struct unit_row {
    int32_t hp = 0, atk = 0, rot = 0, focus = 0;
};
struct monster_row {
    int32_t hp = 0, atk = 0, cool = 0, tier = 0, score = 0, atktype = 0, xpower = 0, ypower = 0;
    bool ok = false;  // false when the row broke a rule
};
struct stage_row {
    int32_t bg = 0, worldbg = 0, weather = 0, mobcount = 0;
    std::array<int32_t, max_allowed_units> units{};
    std::array<int32_t, max_waves> turns{};
    std::array<int32_t, max_waves> kinds{};
};

// `names`: how many rows the name lists can name (the fewest entries among them).
std::vector<unit_row> check_units(const std::string& file, std::string_view text, int names, report& out);
// One entry per row, broken rows marked.
std::vector<monster_row> check_monsters(const std::string& file, std::string_view text, int names, report& out);
// Wave kinds are checked against `monsters` (against total_monsters when it is
// empty); the attack-type mix only when every monster row is sound.
std::vector<stage_row> check_stages(const std::string& file, std::string_view text,
                                    std::span<const monster_row> monsters, report& out);

}  // namespace data_rules
