#pragma once
// The state dump: JSON of the running game for tests and replays. The engine
// part (frame, time, scene, objects) is always there; game code adds its own
// sections by name. Same seed and same script give the same bytes.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/dump_sections.h"
#include "platform/base/result.h"

namespace pb {

class engine;

constexpr int k_dump_format_version = 7;

// Roots of the game services' screens: their objects carry "service": true.
inline constexpr std::string_view k_service_screens[] = {"leaderboardscreen", "achievementscreen"};

nlohmann::ordered_json make_state_dump(const engine& e);
// Writes the dump to a file (pretty-printed, final newline).
status write_state_dump(const engine& e, const std::string& file);

}  // namespace pb
