#pragma once
// Offline checks of the shipped game data: the unit, monster and stage
// tables under data/common/ and the six text lists of every language. The
// game itself trusts this data; this tool is where a broken row is caught.
#include <filesystem>
#include <string>
#include <vector>

namespace pb::datacheck {

// One rule broken by the data. `file` is relative to the asset root
// ("data/common/stages.json"); `row` is the 0-based table row or text entry,
// -1 for the file as a whole; `key` names the JSON key, empty for none.
struct problem {
    std::string file;
    int row = -1;
    std::string key;
    std::string message;
};

// The fixed sizes the game addresses its data by.
inline constexpr int total_units = 9;
inline constexpr int total_monsters = 32;
inline constexpr int total_stages = 200;
inline constexpr int highest_tier = 15;
inline constexpr int kinds_per_tier = 10;
inline constexpr int max_waves = 10;
inline constexpr int map_count = 4;
inline constexpr int tiles_per_map = 4;
inline constexpr int highest_weather = 5;

// Runs every check on the data under `asset_root` (the folder holding
// "data/"). An empty result means the data is sound.
std::vector<problem> check_assets(const std::filesystem::path& asset_root);

// "data/common/stages.json: row 4 (stage 5): mob2: ..." — one line, no line feed.
std::string format_problem(const problem& p);

}  // namespace pb::datacheck
