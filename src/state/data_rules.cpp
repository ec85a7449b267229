#include "state/data_rules.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/base/json_number.h"

namespace data_rules {

namespace {

using json = nlohmann::json;

// ---------------------------------------------------------------- Internal

// Highest hit points, attack, score, force or spin a row may hold: a boss
// doubles its hit points, a combo doubles the attack, and scores and stats add
// up over a battle, so a row keeps well inside the 32-bit range.
constexpr int stat_high = 1'000'000'000;

void add(report& out, const std::string& file, int row, std::string key, std::string message) {
    out.push_back({file, row, std::move(key), std::move(message)});
}

bool blank(std::string_view entry) {
    return std::all_of(entry.begin(), entry.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool has(std::string_view entry, char c) { return entry.find(c) != std::string_view::npos; }

// Placeholders that the game replaces: "#" in the share texts and in every
// quest template, "@" in the templates of quests about a unit or a monster.
void check_placeholders(const std::string& file, std::string_view list, const std::vector<std::string>& entries,
                        report& out) {
    if (list == "message") {
        for (int i : {5, 6})
            if (i < static_cast<int>(entries.size()) && !has(entries[i], '#'))
                add(out, file, i, "", "share text has no \"#\" for the number");
    } else if (list == "questmessage") {
        for (int i = 0; i < k_questkinds && i < static_cast<int>(entries.size()); ++i) {
            const bool named = quest_names_unit(i) || quest_names_monster(i);
            if (!has(entries[i], '#')) add(out, file, i, "", "quest text has no \"#\" for the target");
            if (named && !has(entries[i], '@'))
                add(out, file, i, "", "quest text has no \"@\" for the unit or monster name");
            if (!named && has(entries[i], '@'))
                add(out, file, i, "", "\"@\" is not replaced in this quest kind and would show as is");
        }
    }
}

// Deepest nesting of arrays and objects, counted without parsing, so text
// nested too deep for the reader is refused before it reaches it.
int json_depth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// A value for a message: scalars as written (long strings cut), containers by kind.
std::string shown(const json& value) {
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// The rows of one table: the array under `key` of the text's top-level object.
// Problems with the resource as a whole are reported here; nullopt then.
std::optional<json> open_rows(const std::string& file, std::string_view text, const char* key, report& out) {
    if (text.size() > max_table_bytes) {
        add(out, file, -1, "", "larger than " + std::to_string(max_table_bytes) + " bytes");
        return std::nullopt;
    }
    if (json_depth(text) > max_json_depth) {
        add(out, file, -1, "", "nested deeper than " + std::to_string(max_json_depth) + " levels");
        return std::nullopt;
    }
    json doc;
    // A key given twice in one object would silently keep its last value;
    // each is reported with its row (objects directly in the rows array).
    std::vector<std::set<std::string>> open_objects;
    int rows_seen = 0;
    bool duplicated = false;
    const json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            open_objects.emplace_back();
            if (depth == 2) ++rows_seen;
        } else if (event == json::parse_event_t::object_end) {
            if (!open_objects.empty()) open_objects.pop_back();
        } else if (event == json::parse_event_t::key && !open_objects.empty() && parsed.is_string()) {
            const std::string& name = parsed.get_ref<const std::string&>();
            if (!open_objects.back().insert(name).second) {
                add(out, file, depth == 3 ? rows_seen - 1 : -1, name, "given twice");
                duplicated = true;
            }
        }
        return true;
    };
    try {
        // A UTF-8 byte-order mark at the start is skipped by the reader.
        doc = json::parse(text, watch);
    } catch (const json::exception& e) {
        // parse_error for bad syntax, out_of_range for a number such as 1e999
        add(out, file, -1, "", std::string("not valid JSON: ") + e.what());
        return std::nullopt;
    }
    if (duplicated) return std::nullopt;
    if (!doc.is_object()) {
        add(out, file, -1, "", "the top level is not a JSON object");
        return std::nullopt;
    }
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) {
        add(out, file, -1, key, it == doc.end() ? "missing" : "not an array of rows");
        return std::nullopt;
    }
    return std::move(*it);
}

// A numeric key of one row that must lie in [min, max]. Every key is needed:
// reading a missing one as 0 would hide a typo in the data.
std::optional<int32_t> number(const json& row, const std::string& file, int index, const std::string& key, int min,
                              int max, report& out) {
    auto it = row.find(key);
    if (it == row.end()) {
        add(out, file, index, key, "missing");
        return std::nullopt;
    }
    const auto n = pb::whole_number(*it);
    if (!n) {
        add(out, file, index, key, "not a whole number in 32-bit range: " + shown(*it));
        return std::nullopt;
    }
    if (*n < min || *n > max) {
        add(out, file, index, key,
            std::to_string(*n) + " is outside " + std::to_string(min) + ".." + std::to_string(max));
        return std::nullopt;
    }
    return *n;
}

// Rows are needed for every index the game addresses, and every row needs a name.
void check_row_count(const std::string& file, int rows, int needed, bool exact, int names, const char* name_list,
                     report& out) {
    if (exact ? rows != needed : rows < needed)
        add(out, file, -1, "",
            "has " + std::to_string(rows) + " rows, needs " + (exact ? "exactly " : "at least ") +
                std::to_string(needed));
    if (name_list && rows > names)
        add(out, file, names, "",
            std::string("no name for this row: the ") + name_list + " lists have " + std::to_string(names) +
                " entries");
}

// A wave string: two decimal integers separated by one comma, nothing else.
std::optional<std::pair<int32_t, int32_t>> parse_wave(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return std::nullopt;
    auto part = [&](std::size_t from, std::size_t to) -> std::optional<int32_t> {
        if (from == to) return std::nullopt;
        for (std::size_t i = from; i < to; ++i)
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
        int32_t value = 0;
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

std::vector<std::string> split_lines(std::string_view text) {
    // A UTF-8 byte-order mark (some editors write one) is not part of the first entry.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
        entries.emplace_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    entries.emplace_back(text.substr(start));
    return entries;
}

bool valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        int extra = 0;
        unsigned min = 0, cp = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

std::vector<std::string> check_text_list(const std::string& file, const text_list& list, std::string_view text,
                                         report& out) {
    if (text.size() > max_list_bytes) {
        add(out, file, -1, "", "larger than " + std::to_string(max_list_bytes) + " bytes");
        return {};
    }
    std::vector<std::string> entries = split_lines(text);
    const int count = static_cast<int>(entries.size());
    if (count == list.entries + 1 && entries.back().empty()) {
        add(out, file, count - 1, "", "the file ends in a line feed, which adds an empty entry");
    } else if (count != list.entries) {
        add(out, file, -1, "",
            "has " + std::to_string(count) + " entries, needs exactly " + std::to_string(list.entries) +
                " (a line lost or added)");
    }
    for (int i = 0; i < count && i < list.entries; ++i) {
        const std::string& entry = entries[i];
        if (has(entry, '\0')) add(out, file, i, "", "NUL byte in the entry");
        if (!valid_utf8(entry)) add(out, file, i, "", "not valid UTF-8");
        if (has(entry, '\r')) add(out, file, i, "", "carriage return in the entry (Windows line ends)");
        if (blank(entry)) add(out, file, i, "", "empty entry where the game shows one");
        if (entry.size() > max_entry_bytes)
            add(out, file, i, "",
                "entry of " + std::to_string(entry.size()) + " bytes, longer than " +
                    std::to_string(max_entry_bytes));
    }
    check_placeholders(file, list.name, entries, out);
    return entries;
}

std::vector<unit_row> check_units(const std::string& file, std::string_view text, int names, report& out) {
    const auto rows = open_rows(file, text, "units", out);
    if (!rows) return {};
    check_row_count(file, static_cast<int>(rows->size()), total_units, false, names, "unit and skill name", out);
    std::vector<unit_row> units;
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const json& row = (*rows)[i];
        if (!row.is_object()) {
            add(out, file, i, "", "not a JSON object");
            continue;
        }
        // a unit needs hit points to stand, attack to hurt and force to fly; the
        // spin is stored negated, and the lowest int has no negation
        const auto hp = number(row, file, i, "defaulthp", 1, stat_high, out);
        const auto atk = number(row, file, i, "defaultatk", 1, stat_high, out);
        const auto rot = number(row, file, i, "defaultrot", -stat_high, stat_high, out);
        const auto focus = number(row, file, i, "defaultforcus", 1, stat_high, out);
        units.push_back({hp.value_or(0), atk.value_or(0), rot.value_or(0), focus.value_or(0)});
    }
    return units;
}

std::vector<monster_row> check_monsters(const std::string& file, std::string_view text, int names, report& out) {
    const auto rows = open_rows(file, text, "monsters", out);
    if (!rows) return {};
    check_row_count(file, static_cast<int>(rows->size()), total_monsters, false, names, "monster name", out);

    std::vector<monster_row> monsters;
    std::array<int, highest_tier + 1> kinds{};
    std::array<double, highest_tier + 1> strength{};
    std::array<std::set<int>, highest_tier + 1> types;
    bool complete = true;
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const json& row = (*rows)[i];
        if (!row.is_object()) {
            add(out, file, i, "", "not a JSON object");
            complete = false;
            monsters.push_back({});
            continue;
        }
        const auto hp = number(row, file, i, "defaulthp", 1, stat_high, out);
        const auto atk = number(row, file, i, "defaultatk", 0, stat_high, out);
        // a countdown below 1 attacks every turn just like 1; keep the data honest
        const auto cool = number(row, file, i, "defaultcool", 1, stat_high, out);
        const auto tier = number(row, file, i, "tear", 0, highest_tier, out);
        // a kill is worth something, or the score counter stands still
        const auto score = number(row, file, i, "score", 1, stat_high, out);
        // any other attack type never ends its attack and stalls the turn
        const auto type = number(row, file, i, "atktype", 0, 2, out);
        const auto xpower = number(row, file, i, "xpower", 0, stat_high, out);
        const auto ypower = number(row, file, i, "ypower", 0, stat_high, out);
        monster_row m{hp.value_or(0), atk.value_or(0), cool.value_or(0), tier.value_or(0), score.value_or(0),
                      type.value_or(0), xpower.value_or(0), ypower.value_or(0), false};
        m.ok = hp && atk && cool && tier && score && type && xpower && ypower;
        monsters.push_back(m);
        if (!hp || !atk || !cool || !tier || !type) {
            complete = false;
            continue;
        }
        kinds[*tier] += 1;
        strength[*tier] += static_cast<double>(*hp) * *atk / *cool;
        types[*tier].insert(*type);
    }

    for (int t = 0; t <= highest_tier; ++t) {
        if (kinds[t] > kinds_per_tier)
            add(out, file, -1, "tear",
                "tier " + std::to_string(t) + " has " + std::to_string(kinds[t]) +
                    " kinds; the endless picker holds at most " + std::to_string(kinds_per_tier));
        if (complete && kinds[t] == 0) add(out, file, -1, "tear", "no monster of tier " + std::to_string(t));
    }
    if (!complete) return monsters;

    // Strength (hit points times attack per countdown turn, averaged over the
    // tier) rises with the tier, and any two neighbouring tiers together show
    // all three attack types, so every stretch of the game mixes them.
    for (int t = 1; t <= highest_tier; ++t) {
        if (kinds[t] == 0 || kinds[t - 1] == 0) continue;
        const double now = strength[t] / kinds[t];
        const double before = strength[t - 1] / kinds[t - 1];
        if (now <= before)
            add(out, file, -1, "tear",
                "tier " + std::to_string(t) + " is not stronger than tier " + std::to_string(t - 1) +
                    " (mean hp x atk / cool " + std::to_string(static_cast<long long>(now)) + " vs " +
                    std::to_string(static_cast<long long>(before)) + ")");
        std::set<int> both = types[t];
        both.insert(types[t - 1].begin(), types[t - 1].end());
        if (both.size() < 3)
            add(out, file, -1, "atktype",
                "tiers " + std::to_string(t - 1) + " and " + std::to_string(t) +
                    " together lack one of the three attack types");
    }
    return monsters;
}

std::vector<stage_row> check_stages(const std::string& file, std::string_view text,
                                    std::span<const monster_row> monsters, report& out) {
    const auto rows = open_rows(file, text, "stages", out);
    if (!rows) return {};
    check_row_count(file, static_cast<int>(rows->size()), total_stages, true, 0, nullptr, out);

    const int kinds = monsters.empty() ? total_monsters : static_cast<int>(monsters.size());
    const bool types_known = !monsters.empty() && std::all_of(monsters.begin(), monsters.end(),
                                                               [](const monster_row& m) { return m.ok; });
    std::vector<stage_row> stages;
    std::set<int> block_types;  // attack types met in the current block of ten stages
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const json& row = (*rows)[i];
        stage_row stage;
        if (!row.is_object()) {
            add(out, file, i, "", "not a JSON object");
            stages.push_back(stage);
            continue;
        }
        const auto bg = number(row, file, i, "bg", 1, map_count, out);
        const auto tile = number(row, file, i, "worldbg", 1, map_count * tiles_per_map, out);
        if (bg && tile && (*tile - 1) / tiles_per_map != *bg - 1)
            add(out, file, i, "worldbg",
                "tile " + std::to_string(*tile) + " is not one of map " + std::to_string(*bg) + "'s tiles " +
                    std::to_string((*bg - 1) * tiles_per_map + 1) + ".." + std::to_string(*bg * tiles_per_map));
        const auto weather = number(row, file, i, "weather", 0, highest_weather, out);
        stage.bg = bg.value_or(0);
        stage.worldbg = tile.value_or(0);
        stage.weather = weather.value_or(0);

        // Allowed units: listed from unit1 on without gaps, no repeats, and
        // always with unit 1, the one unit every player owns.
        bool units_ok = true;
        for (int k = 0; k < max_allowed_units; ++k) {
            const auto u = number(row, file, i, "unit" + std::to_string(k + 1), 0, total_units, out);
            if (!u) units_ok = false;
            stage.units[k] = u.value_or(0);
        }
        if (units_ok) {
            const auto& units = stage.units;
            for (int k = 1; k < max_allowed_units; ++k) {
                if (units[k] != 0 && units[k - 1] == 0)
                    add(out, file, i, "unit" + std::to_string(k + 1),
                        "allowed unit listed after an empty unit" + std::to_string(k));
                for (int j = 0; j < k; ++j)
                    if (units[k] != 0 && units[k] == units[j])
                        add(out, file, i, "unit" + std::to_string(k + 1), "unit listed twice");
            }
            if (units[0] != 0 && units[0] != 1 && units[1] != 1 && units[2] != 1)
                add(out, file, i, "unit1",
                    "a restricted stage must allow unit 1, or a player who owns only unit 1 cannot go on");
        }

        // Waves: mob1 .. mob<mobcount>, turns rising from 1, kinds in the table.
        const auto count = number(row, file, i, "mobcount", 1, max_waves, out);
        stages.push_back(stage);
        if (!count) continue;
        stages.back().mobcount = *count;
        int previous = 0;
        for (int w = 1; w <= *count; ++w) {
            const std::string key = "mob" + std::to_string(w);
            auto it = row.find(key);
            if (it == row.end()) {
                add(out, file, i, key, "missing wave");
                continue;
            }
            const auto wave = it->is_string() ? parse_wave(it->get_ref<const std::string&>()) : std::nullopt;
            if (!wave) {
                add(out, file, i, key, "not a wave \"turn,kind\" of two decimal integers: " + shown(*it));
                continue;
            }
            const auto [turn, kind] = *wave;
            stages.back().turns[w - 1] = turn;
            stages.back().kinds[w - 1] = kind;
            // every fifth stage opens with its boss, which is the wave of turn 1
            if (w == 1 && turn != 1)
                add(out, file, i, key,
                    "the first wave comes at turn " + std::to_string(turn) + ", not 1" +
                        ((i + 1) % 5 == 0 ? ": this boss stage would have no boss" : ""));
            if (turn < 1 || turn <= previous)
                add(out, file, i, key,
                    "turn " + std::to_string(turn) + " does not come after the previous wave's turn " +
                        std::to_string(previous) + "; its portal would never open");
            previous = std::max(previous, turn);
            if (kind < 1 || kind > kinds)
                add(out, file, i, key,
                    "monster kind " + std::to_string(kind) + " is outside 1.." + std::to_string(kinds));
            else if (types_known)
                block_types.insert(monsters[kind - 1].atktype);
        }
        // a wave key past mobcount is never read: usually a wave that was meant
        // to be counted
        for (const auto& [key, value] : row.items()) {
            if (key.size() <= 3 || key.compare(0, 3, "mob") != 0) continue;
            int w = 0;
            const auto [end, ec] = std::from_chars(key.data() + 3, key.data() + key.size(), w);
            if (ec == std::errc{} && end == key.data() + key.size() && w > *count)
                add(out, file, i, key, "wave beyond mobcount " + std::to_string(*count) + " is never read");
        }
        if ((i + 1) % 10 == 0 || i + 1 == static_cast<int>(rows->size())) {
            if (types_known && block_types.size() < 3)
                add(out, file, i, "",
                    "stages " + std::to_string(i / 10 * 10 + 1) + ".." + std::to_string(i + 1) +
                        " do not use all three attack types");
            block_types.clear();
        }
    }
    return stages;
}

}  // namespace data_rules
