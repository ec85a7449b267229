#pragma once
// Internal to the data checker: the pieces check_assets() runs in turn.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "datacheck.h"

namespace pb::datacheck {

// Collects the problems of one run.
class report {
public:
    void add(std::string file, int row, std::string key, std::string message) {
        problems_.push_back({std::move(file), row, std::move(key), std::move(message)});
    }
    std::vector<problem>& problems() { return problems_; }

private:
    std::vector<problem> problems_;
};

// Entry counts of the name lists, taken from the smallest language, so the
// tables can be checked against what every language can name.
struct name_counts {
    int units = 0;
    int skills = 0;
    int monsters = 0;
};

// What the stage checks need to know about one monster row.
struct monster_info {
    int tier = 0;
    int attack_type = -1;  // -1 when the row is broken
};

// A whole file as bytes; nullopt (and a problem) when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& root, const std::string& file,
                                     report& out);

name_counts check_texts(const std::filesystem::path& root, report& out);
void check_units(const std::filesystem::path& root, const name_counts& names, report& out);
// Returns the monster rows that parsed (empty when the table is unusable).
std::vector<monster_info> check_monsters(const std::filesystem::path& root,
                                         const name_counts& names, report& out);
void check_stages(const std::filesystem::path& root, const std::vector<monster_info>& monsters,
                  report& out);

}  // namespace pb::datacheck
