#pragma once
// Offline checks of the shipped game data: the unit, monster and stage tables
// under data/common/ and the six text lists of every language. The rules are
// the game's own (src/state/data_rules.h): the game refuses to start on data
// that this tool reports; the tool finds every problem at once, in every
// language, without starting the game.
#include <filesystem>
#include <string>
#include <vector>

#include "state/data_rules.h"

namespace pb::datacheck {

// One broken rule. `file` is relative to the asset root ("data/common/stages.json").
using problem = data_rules::problem;

// Runs every check on the data under `asset_root` (the folder holding
// "data/"). An empty result means the data is sound.
std::vector<problem> check_assets(const std::filesystem::path& asset_root);

// "data/common/stages.json: row 4 (stage 5): mob2: ..." — one line, no line feed.
std::string format_problem(const problem& p);

}  // namespace pb::datacheck
