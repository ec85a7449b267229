/*
 * Reads the game's data files below an asset root, passes their text to the rules in data_rules
 * and gathers the problems in one list instead of stopping at the first. The text lists go first
 * because their sizes lower the name counts passed to the unit and monster checks. Monsters come
 * before stages because the stage check takes the monster rows. A file that cannot be read adds a
 * problem of its own and only its own rules are skipped.
 */
#include "datacheck.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace pb::datacheck {

namespace {

// A whole file as bytes; nullopt (and a problem) when it cannot be read. Only
// regular files are read, so a folder or a device in a file's place is a problem
// and not a hang.
std::optional<std::string> read_file(const std::filesystem::path& root, const std::string& file,
                                     data_rules::report& out) {
    std::error_code ec;
    const auto path = root / file;
    // The error_code overloads keep a failing lookup from throwing; it counts as not being a
    // regular file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        out.push_back({file, -1, "", std::filesystem::exists(path, ec) ? "not a regular file" : "missing"});
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.push_back({file, -1, "", "unreadable"});
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::vector<problem> check_assets(const std::filesystem::path& asset_root) {
    data_rules::report out;
    // The tables are checked against the names every language can give.
    int unit_names = data_rules::total_units, monster_names = data_rules::total_monsters;
    for (const data_rules::text_list& list : data_rules::text_lists) {
        for (const char* lng : data_rules::languages) {
            const std::string file = std::string("data/") + lng + "/" + list.name + ".txt";
            const auto text = read_file(asset_root, file, out);
            // An unreadable list leaves the name counts as they were, so it does not cause further
            // complaints about the tables.
            if (!text) continue;
            const auto entries = data_rules::check_text_list(file, list, *text, out);
            const int count = static_cast<int>(entries.size());
            const std::string_view name = list.name;
            // Unit and skill lists share one minimum: 8 unit names and 7 skill names give 7.
            if (name == "unit" || name == "skill") unit_names = std::min(unit_names, count);
            if (name == "monster") monster_names = std::min(monster_names, count);
        }
    }

    const char* units_file = "data/common/units.json";
    const char* monsters_file = "data/common/monsters.json";
    const char* stages_file = "data/common/stages.json";
    if (const auto text = read_file(asset_root, units_file, out))
        data_rules::check_units(units_file, *text, unit_names, out);
    // Stays empty if the monster table cannot be read; the stages are checked all the same.
    std::vector<data_rules::monster_row> monsters;
    if (const auto text = read_file(asset_root, monsters_file, out))
        monsters = data_rules::check_monsters(monsters_file, *text, monster_names, out);
    if (const auto text = read_file(asset_root, stages_file, out))
        data_rules::check_stages(stages_file, *text, monsters, out);
    return out;
}

std::string format_problem(const problem& p) {
    std::string line = p.file;
    // A negative row marks a problem of the file as a whole, so no position is printed.
    if (p.row >= 0) {
        const bool table = p.file.ends_with(".json");
        line += table ? ": row " + std::to_string(p.row) : ": entry " + std::to_string(p.row);
        // Rows count from 0, stages and lines from 1: row 4 of the stage table is stage 5.
        if (p.file.ends_with("stages.json")) line += " (stage " + std::to_string(p.row + 1) + ")";
        if (!table) line += " (line " + std::to_string(p.row + 1) + ")";
    }
    if (!p.key.empty()) line += ": " + p.key;
    return line + ": " + p.message;
}

}  // namespace pb::datacheck
