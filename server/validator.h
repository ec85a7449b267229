#pragma once
// Validator workers: each takes one queued report at a time (FOR UPDATE SKIP
// LOCKED, so any number of them on any machines share one queue), plays its
// replay with the game headless in a sandbox, and in the same transaction
// either ranks the scores (the replay's own result equals the claim) or
// refuses the report with its reason. A validator that dies mid-replay ends
// its transaction with it: the report goes back to the queue, nothing counted.
#include <atomic>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "platform/services/online_protocol.h"
#include "sandbox.h"

namespace pbs {

struct validator_def {
    std::string database;
    std::filesystem::path game;  // the pellbrook executable of this version
    sandbox_limits limits;
};

// What the game's replay came to: its exit and the state dump's battle section.
struct verdict {
    bool accepted = false;
    std::string reason;  // the refusal, one line, for the player
};

// Judges a finished sandbox run of `--replay` against the claim. Pure, for tests.
verdict judge_replay(const sandbox_run& run, const nlohmann::json& dump, const pb::online::claim& said,
                     const sandbox_limits& limits);

// Plays one report's replay and judges it.
verdict validate_replay(const validator_def& def, const std::string& replay_text, const pb::online::claim& said);

// Takes and settles one queued report; false when the queue was empty.
bool validate_one(pqxx::connection& c, const validator_def& def);

// Runs until `stop` is set; reconnects after database failures.
int run_validator(const validator_def& def, const std::atomic<bool>& stop);

}  // namespace pbs
