#include "datacheck.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "checks.h"

namespace pb::datacheck {

namespace {

// ---------------------------------------------------------------- Types

struct list_spec {
    const char* name;
    int entries;  // the game addresses entries 0 .. entries - 1
};

// The six lists, with the number of entries the screens address.
constexpr std::array<list_spec, 6> lists = {{
    {"unit", total_units},
    {"skill", total_units},
    {"monster", total_monsters},
    {"words", 33},
    {"message", 7},
    {"questmessage", 13},
}};

constexpr std::array<const char*, 4> languages = {"en", "kr", "jp", "cn"};

// ---------------------------------------------------------------- Internal

// True when `text` is well-formed UTF-8 (no overlong forms or surrogates).
bool valid_utf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        int extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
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

// The game's split: every line feed ends an entry, nothing else is touched.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            entries.push_back(text.substr(start));
            return entries;
        }
        entries.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

bool blank(const std::string& entry) {
    return std::all_of(entry.begin(), entry.end(),
                       [](char c) { return c == ' ' || c == '\t'; });
}

bool has(const std::string& entry, char c) { return entry.find(c) != std::string::npos; }

// Placeholders that the game replaces: "#" in the share texts and in every
// quest template, "@" in the templates of quests about a unit or a monster.
void check_placeholders(const std::string& file, const std::string& list,
                        const std::vector<std::string>& entries, report& out) {
    if (list == "message") {
        for (int i : {5, 6}) {
            if (i < static_cast<int>(entries.size()) && !has(entries[i], '#'))
                out.add(file, i, "", "share text has no \"#\" for the number");
        }
    } else if (list == "questmessage") {
        for (int i = 0; i < 13 && i < static_cast<int>(entries.size()); ++i) {
            if (!has(entries[i], '#')) out.add(file, i, "", "quest text has no \"#\" for the target");
            if (i >= 7 && !has(entries[i], '@'))
                out.add(file, i, "", "quest text has no \"@\" for the unit or monster name");
            if (i < 7 && has(entries[i], '@'))
                out.add(file, i, "", "\"@\" is not replaced in this quest kind and would show as is");
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- API

std::optional<std::string> read_file(const std::filesystem::path& root, const std::string& file,
                                     report& out) {
    std::ifstream in(root / file, std::ios::binary);
    if (!in) {
        out.add(file, -1, "", "missing or unreadable");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

name_counts check_texts(const std::filesystem::path& root, report& out) {
    name_counts names{1 << 30, 1 << 30, 1 << 30};
    for (const list_spec& spec : lists) {
        // entry count per language, to compare them once all are read
        std::vector<std::pair<std::string, int>> counts;
        for (const char* lng : languages) {
            const std::string file = std::string("data/") + lng + "/" + spec.name + ".txt";
            const auto text = read_file(root, file, out);
            if (!text) continue;
            if (!valid_utf8(*text)) {
                out.add(file, -1, "", "not valid UTF-8");
                continue;
            }
            const std::vector<std::string> entries = split_lines(*text);
            const int count = static_cast<int>(entries.size());
            counts.emplace_back(file, count);
            if (count < spec.entries) {
                out.add(file, -1, "",
                        "has " + std::to_string(count) + " entries, needs at least " +
                            std::to_string(spec.entries));
            }
            for (int i = 0; i < count; ++i) {
                if (has(entries[i], '\r'))
                    out.add(file, i, "", "carriage return in the entry (Windows line ends)");
                if (i < spec.entries && blank(entries[i]))
                    out.add(file, i, "", "empty entry where the game shows one");
            }
            if (count > spec.entries && blank(entries.back()))
                out.add(file, count - 1, "", "the file ends in a line feed, which adds an empty entry");
            check_placeholders(file, spec.name, entries, out);

            const std::string list = spec.name;
            if (list == "unit") names.units = std::min(names.units, count);
            if (list == "skill") names.skills = std::min(names.skills, count);
            if (list == "monster") names.monsters = std::min(names.monsters, count);
        }
        for (std::size_t i = 1; i < counts.size(); ++i) {
            if (counts[i].second != counts[0].second) {
                out.add(counts[i].first, -1, "",
                        "has " + std::to_string(counts[i].second) + " entries, " + counts[0].first +
                            " has " + std::to_string(counts[0].second));
            }
        }
    }
    return names;
}

std::vector<problem> check_assets(const std::filesystem::path& asset_root) {
    report out;
    const name_counts names = check_texts(asset_root, out);
    check_units(asset_root, names, out);
    const std::vector<monster_info> monsters = check_monsters(asset_root, names, out);
    check_stages(asset_root, monsters, out);
    return std::move(out.problems());
}

std::string format_problem(const problem& p) {
    std::string line = p.file;
    if (p.row >= 0) {
        const bool table = p.file.ends_with(".json");
        line += table ? ": row " + std::to_string(p.row) : ": entry " + std::to_string(p.row);
        if (p.file.ends_with("stages.json")) line += " (stage " + std::to_string(p.row + 1) + ")";
        if (!table) line += " (line " + std::to_string(p.row + 1) + ")";
    }
    if (!p.key.empty()) line += ": " + p.key;
    return line + ": " + p.message;
}

}  // namespace pb::datacheck
