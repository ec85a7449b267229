#pragma once
// The sections of the state dump that each part of the game and the engine
// fills (audio, window, services, the battle …). The rooms below automation
// register here; automation/state_dump.h writes the dump around them.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace pb {

// Adds (or replaces) a section "name" filled by `fill` at dump time.
void register_dump_section(std::string name, std::function<nlohmann::ordered_json()> fill);
void clear_dump_sections();
// Fills every registered section into `dump`, in registration order.
void fill_dump_sections(nlohmann::ordered_json& dump);

// Rounds to 4 decimals, so dumps read well and tiny float noise stays out of diffs.
double dump_number(double v);

}  // namespace pb
