// Checks of the three JSON tables under data/common/.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "checks.h"
#include "platform/json_number.h"

namespace pb::datacheck {

namespace {

using json = nlohmann::json;

constexpr const char* units_file = "data/common/units.json";
constexpr const char* monsters_file = "data/common/monsters.json";
constexpr const char* stages_file = "data/common/stages.json";

// ---------------------------------------------------------------- Internal

using pb::whole_number;

// The rows of one table: the array under `key` of the file's top-level object.
// Problems with the file as a whole are reported here; nullopt then.
std::optional<json> open_rows(const std::filesystem::path& root, const char* file, const char* key,
                              report& out) {
    // read_file() has already reported the failure, so nothing is added here.
    const auto text = read_file(root, file, out);
    if (!text) return std::nullopt;
    json doc;
    // The parser throws on malformed text; catching it turns the error into a problem of this
    // file, and the other tables can still be checked.
    try {
        doc = json::parse(*text);
    } catch (const json::parse_error& e) {
        out.add(file, -1, "", std::string("not valid JSON: ") + e.what());
        return std::nullopt;
    }
    if (!doc.is_object()) {
        out.add(file, -1, "", "the top level is not a JSON object");
        return std::nullopt;
    }
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) {
        out.add(file, -1, key, it == doc.end() ? "missing" : "not an array of rows");
        return std::nullopt;
    }
    // The document is local and about to be destroyed, so its array is moved out instead of
    // copied.
    return std::move(*it);
}

// A numeric key of one row that must lie in [min, max]. The game reads a
// missing key as 0, which in this data is always a mistake.
std::optional<int> number(const json& row, const char* file, int index, const char* key, int min,
                          int max, report& out) {
    // Each way to fail adds one problem and gives nullopt. Callers that only want the range check
    // ignore the result; those that calculate with the value must test it first.
    auto it = row.find(key);
    if (it == row.end()) {
        out.add(file, index, key, "missing");
        return std::nullopt;
    }
    const auto n = whole_number(*it);
    if (!n) {
        out.add(file, index, key, "not a whole number in 32-bit range: " + it->dump());
        return std::nullopt;
    }
    if (*n < min || *n > max) {
        out.add(file, index, key,
                std::to_string(*n) + " is outside " + std::to_string(min) + ".." + std::to_string(max));
        return std::nullopt;
    }
    return *n;
}

// Bounds for keys that are limited on one side only, or hardly at all.
constexpr int any_high = std::numeric_limits<int32_t>::max();
constexpr int any_low = std::numeric_limits<int32_t>::min();

// Rows are needed for every index the game addresses, and every row needs a name.
void check_row_count(const char* file, int rows, int needed, bool exact, int names,
                     const char* name_list, report& out) {
    // With exact set, surplus rows are a problem too; otherwise only a shortage is.
    if (exact ? rows != needed : rows < needed) {
        out.add(file, -1, "",
                "has " + std::to_string(rows) + " rows, needs " + (exact ? "exactly " : "at least ") +
                    std::to_string(needed));
    }
    // Reported once, at the first row without a name: with 7 names and 9 rows that is row 7, since
    // rows count from 0. A null name_list turns this check off, as the stage table does.
    if (name_list && rows > names) {
        out.add(file, names, "",
                std::string("no name for this row: the ") + name_list + " lists have " +
                    std::to_string(names) + " entries");
    }
}

// A wave string: two decimal integers separated by one comma, nothing else.
std::optional<std::pair<int, int>> parse_wave(const std::string& text) {
    // For "3,12" the comma is at 1, so the parts are [0, 1) and [2, 4), giving 3 and 12. A second
    // comma makes the text invalid.
    const auto comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        return std::nullopt;
    auto part = [&](std::size_t from, std::size_t to) -> std::optional<int> {
        // Rejects an empty side, as in ",5" or "3,".
        if (from == to) return std::nullopt;
        // std::from_chars would accept a minus sign, so characters other than digits are refused
        // first. What it can still fail on is a number too large for int.
        for (std::size_t i = from; i < to; ++i)
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data() + from, text.data() + to, value);
        if (ec != std::errc{} || end != text.data() + to) return std::nullopt;
        return value;
    };
    const auto turn = part(0, comma);
    const auto kind = part(comma + 1, text.size());
    if (!turn || !kind) return std::nullopt;
    return std::pair{*turn, *kind};
}

}  // namespace

// ---------------------------------------------------------------- API

void check_units(const std::filesystem::path& root, const name_counts& names, report& out) {
    const auto rows = open_rows(root, units_file, "units", out);
    if (!rows) return;
    // A unit needs a name from both lists, so the shorter one sets the limit.
    check_row_count(units_file, static_cast<int>(rows->size()), total_units, false,
                    std::min(names.units, names.skills), "unit and skill name", out);
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const json& row = (*rows)[i];
        if (!row.is_object()) {
            out.add(units_file, i, "", "not a JSON object");
            continue;
        }
        // a unit needs hit points to stand, attack to hurt and force to fly
        number(row, units_file, i, "defaulthp", 1, any_high, out);
        number(row, units_file, i, "defaultatk", 1, any_high, out);
        // The lower bound leaves out the smallest int, the one value whose negation does not fit
        // in an int.
        number(row, units_file, i, "defaultrot", any_low + 1, any_high, out);
        number(row, units_file, i, "defaultforcus", 1, any_high, out);
    }
}

// Works in two passes: the first checks rows one by one and adds up totals per tier, the second
// compares the tiers. The result goes to check_stages(), which needs the number of kinds and their
// attack types.
std::vector<monster_info> check_monsters(const std::filesystem::path& root, const name_counts& names,
                                         report& out) {
    const auto rows = open_rows(root, monsters_file, "monsters", out);
    if (!rows) return {};
    check_row_count(monsters_file, static_cast<int>(rows->size()), total_monsters, false,
                    names.monsters, "monster name", out);

    std::vector<monster_info> monsters;
    // These three arrays are indexed by tier. The range check on "tear" keeps the index within
    // them.
    std::array<int, highest_tier + 1> kinds{};
    std::array<double, highest_tier + 1> strength{};
    std::array<std::set<int>, highest_tier + 1> types;
    // Cleared by a broken row. Checks that would mislead when a row is left out of the totals
    // depend on it.
    bool complete = true;
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const json& row = (*rows)[i];
        if (!row.is_object()) {
            out.add(monsters_file, i, "", "not a JSON object");
            complete = false;
            continue;
        }
        const auto hp = number(row, monsters_file, i, "defaulthp", 1, any_high, out);
        const auto atk = number(row, monsters_file, i, "defaultatk", 0, any_high, out);
        // a countdown below 1 attacks every turn just like 1; keep the data honest
        const auto cool = number(row, monsters_file, i, "defaultcool", 1, any_high, out);
        const auto tier = number(row, monsters_file, i, "tear", 0, highest_tier, out);
        number(row, monsters_file, i, "score", 0, any_high, out);
        // any other attack type never ends its attack and stalls the turn
        const auto type = number(row, monsters_file, i, "atktype", 0, 2, out);
        number(row, monsters_file, i, "xpower", 0, any_high, out);
        number(row, monsters_file, i, "ypower", 0, any_high, out);
        // "score", "xpower" and "ypower" are not part of this test: a bad value there is reported,
        // but the tier comparison does not use it.
        if (!hp || !atk || !cool || !tier || !type) {
            complete = false;
            // The entry holds a place for the broken row. Its attack type -1 makes check_stages()
            // give up judging the mix of types.
            monsters.push_back({0, -1});
            continue;
        }
        monsters.push_back({*tier, *type});
        kinds[*tier] += 1;
        // Hit points 100, attack 20 and countdown 4 add 100 * 20 / 4 = 500. The cast comes first
        // so that the product is formed in double and cannot overflow an int, and the countdown is
        // at least 1, so the division is defined.
        strength[*tier] += static_cast<double>(*hp) * *atk / *cool;
        types[*tier].insert(*type);
    }

    for (int t = 0; t <= highest_tier; ++t) {
        // Checked even when rows are broken, because leaving rows out can only make the count
        // smaller.
        if (kinds[t] > kinds_per_tier) {
            out.add(monsters_file, -1, "tear",
                    "tier " + std::to_string(t) + " has " + std::to_string(kinds[t]) +
                        " kinds; the endless picker holds at most " + std::to_string(kinds_per_tier));
        }
        // A tier that looks empty may belong to a broken row, so this is reported only when all
        // rows were usable.
        if (complete && kinds[t] == 0)
            out.add(monsters_file, -1, "tear", "no monster of tier " + std::to_string(t));
    }
    // Means and type sets that lack a row would give false alarms, so the comparison of tiers is
    // skipped, but the rows are still returned.
    if (!complete) return monsters;

    // Strength (hit points times attack per countdown turn, averaged over the
    // tier) rises with the tier, and any two neighbouring tiers together show
    // all three attack types, so every stretch of the game mixes them.
    for (int t = 1; t <= highest_tier; ++t) {
        // An empty tier was reported above and would mean a division by zero here.
        if (kinds[t] == 0 || kinds[t - 1] == 0) continue;
        const double now = strength[t] / kinds[t];
        const double before = strength[t - 1] / kinds[t - 1];
        // Equal means are a problem too. The message cuts both to whole numbers, so two means that
        // differ by a fraction can print alike.
        if (now <= before) {
            out.add(monsters_file, -1, "tear",
                    "tier " + std::to_string(t) + " is not stronger than tier " + std::to_string(t - 1) +
                        " (mean hp x atk / cool " + std::to_string(static_cast<int>(now)) + " vs " +
                        std::to_string(static_cast<int>(before)) + ")");
        }
        // Attack types are 0 to 2, so a union of three values has them all. Types {0, 1} next to
        // {1} give only two and are reported.
        std::set<int> both = types[t];
        both.insert(types[t - 1].begin(), types[t - 1].end());
        if (both.size() < 3) {
            out.add(monsters_file, -1, "atktype",
                    "tiers " + std::to_string(t - 1) + " and " + std::to_string(t) +
                        " together lack one of the three attack types");
        }
    }
    return monsters;
}

// Checks each stage by itself, then the mix of attack types over blocks of ten stages. The monster
// rows must come from check_monsters(); an empty list is accepted and only makes the checks
// weaker.
void check_stages(const std::filesystem::path& root, const std::vector<monster_info>& monsters,
                  report& out) {
    const auto rows = open_rows(root, stages_file, "stages", out);
    if (!rows) return;
    // The number of stages must match exactly, and stages have no name list to compare with.
    check_row_count(stages_file, static_cast<int>(rows->size()), total_stages, true, 0, nullptr, out);

    // Without a monster table the expected total stands in, so wave kinds still get a range check.
    const int kinds = monsters.empty() ? total_monsters : static_cast<int>(monsters.size());
    // A single monster of unknown type turns the mix check off, since it might be the one that
    // supplies the missing type.
    const bool types_known =
        !monsters.empty() && std::all_of(monsters.begin(), monsters.end(),
                                         [](const monster_info& m) { return m.attack_type >= 0; });
    std::set<int> block_types;  // attack types met in the current block of ten stages
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const json& row = (*rows)[i];
        if (!row.is_object()) {
            out.add(stages_file, i, "", "not a JSON object");
            continue;
        }
        const auto bg = number(row, stages_file, i, "bg", 1, map_count, out);
        const auto tile = number(row, stages_file, i, "worldbg", 1, map_count * tiles_per_map, out);
        // Tiles are numbered through all maps from 1. If a map had 3 tiles, tile 7 would give (7 -
        // 1) / 3 = 2, which is map 3, whose tiles are 7..9. The check needs both values, so it is
        // skipped if either was bad.
        if (bg && tile && (*tile - 1) / tiles_per_map != *bg - 1) {
            out.add(stages_file, i, "worldbg",
                    "tile " + std::to_string(*tile) + " is not one of map " + std::to_string(*bg) +
                        "'s tiles " + std::to_string((*bg - 1) * tiles_per_map + 1) + ".." +
                        std::to_string(*bg * tiles_per_map));
        }
        number(row, stages_file, i, "weather", 0, highest_weather, out);

        // Allowed units: listed from unit1 on without gaps, no repeats, and
        // always with unit 1, the one unit every player owns.
        std::array<int, 3> units{};
        bool units_ok = true;
        for (int k = 0; k < 3; ++k) {
            const std::string key = "unit" + std::to_string(k + 1);
            const auto u = number(row, stages_file, i, key.c_str(), 0, total_units, out);
            if (!u) units_ok = false;
            // 0 stands for an empty slot. A bad value is stored as 0 too, which is why the checks
            // below run only if all three were good.
            units[k] = u.value_or(0);
        }
        if (units_ok) {
            for (int k = 1; k < 3; ++k) {
                // The slots 1, 0, 3 are reported at unit3, because unit2 before it is empty.
                if (units[k] != 0 && units[k - 1] == 0) {
                    out.add(stages_file, i, "unit" + std::to_string(k + 1),
                            "allowed unit listed after an empty unit" + std::to_string(k));
                }
                // Compares with every earlier slot, not just the neighbour, so 3, 1, 3 is found as
                // well. Empty slots may repeat.
                for (int j = 0; j < k; ++j) {
                    if (units[k] != 0 && units[k] == units[j])
                        out.add(stages_file, i, "unit" + std::to_string(k + 1), "unit listed twice");
                }
            }
            // An empty first slot counts as no restriction and passes. The slots 2, 3, 0 are
            // reported, while 2, 1, 0 pass because unit 1 may stand in any slot.
            if (units[0] != 0 && units[0] != 1 && units[1] != 1 && units[2] != 1) {
                out.add(stages_file, i, "unit1",
                        "a restricted stage must allow unit 1, or a player who owns only unit 1 "
                        "cannot go on");
            }
        }

        // Waves: mob1 .. mob<mobcount>, turns rising from 1, kinds in the table.
        const auto count = number(row, stages_file, i, "mobcount", 1, max_waves, out);
        if (!count) continue;
        // Turns must be greater than this, so starting at 0 lets the first wave come at turn 1.
        int previous = 0;
        for (int w = 1; w <= *count; ++w) {
            const std::string key = "mob" + std::to_string(w);
            auto it = row.find(key);
            if (it == row.end()) {
                out.add(stages_file, i, key, "missing wave");
                continue;
            }
            // The type is tested first because get<std::string>() throws on a value that is not a
            // string.
            const auto wave = it->is_string() ? parse_wave(it->get<std::string>()) : std::nullopt;
            if (!wave) {
                out.add(stages_file, i, key, "not a wave \"turn,kind\" of two decimal integers: " + it->dump());
                continue;
            }
            const auto [turn, kind] = *wave;
            // every fifth stage opens with its boss, which is the wave of turn 1
            if (w == 1 && turn != 1) {
                // Stages count from 1, so row 4 is stage 5 and gets the extra words about the
                // boss.
                out.add(stages_file, i, key,
                        "the first wave comes at turn " + std::to_string(turn) + ", not 1" +
                            ((i + 1) % 5 == 0 ? ": this boss stage would have no boss" : ""));
            }
            if (turn < 1 || turn <= previous) {
                out.add(stages_file, i, key,
                        "turn " + std::to_string(turn) + " does not come after the previous wave's turn " +
                            std::to_string(previous) + "; its portal would never open");
            }
            // The highest turn so far is kept even after a wave out of order: with turns 1, 9, 4,
            // 6 both 4 and 6 are reported, since both come after 9.
            previous = std::max(previous, turn);
            if (kind < 1 || kind > kinds) {
                out.add(stages_file, i, key,
                        "monster kind " + std::to_string(kind) + " is outside 1.." + std::to_string(kinds));
            } else if (types_known) {
                // Kinds count from 1, the vector from 0. Known types imply a list that is not
                // empty, so the range check above used its size and the index is valid.
                block_types.insert(monsters[kind - 1].attack_type);
            }
        }
        // a wave key past mobcount is silently skipped by the game: usually a
        // wave that was meant to be counted
        for (const auto& [key, value] : row.items()) {
            // Leaves the keys that start with "mob" and have something after it.
            if (key.size() <= 3 || key.compare(0, 3, "mob") != 0) continue;
            int w = 0;
            const auto [end, ec] = std::from_chars(key.data() + 3, key.data() + key.size(), w);
            // Only keys whose whole rest is a number count, so "mobcount" drops out by itself.
            // With a mobcount of 3, "mob4" is reported and "mob4x" is not.
            if (ec == std::errc{} && end == key.data() + key.size() && w > *count)
                out.add(stages_file, i, key, "wave beyond mobcount " + std::to_string(*count) + " is never read");
        }
        if ((i + 1) % 10 == 0 || i + 1 == static_cast<int>(rows->size())) {
            if (types_known && block_types.size() < 3) {
                // The integer division finds the first stage of the block: row 19 gives 11..20,
                // and a table that ends at row 23 gives 21..24 for its short last block.
                out.add(stages_file, i, "",
                        "stages " + std::to_string(i / 10 * 10 + 1) + ".." + std::to_string(i + 1) +
                            " do not use all three attack types");
            }
            block_types.clear();
        }
    }
}

}  // namespace pb::datacheck
