#pragma once
// The weather of a stage row as the battle and the campaign map show it.
#include <cstdint>

namespace pb {
class camera_effects;
}

// Switches on the screen effect of `weatherkind`: 1 rain, 2 snow, 3 blizzard,
// 4 the moonlit colour grading (preset 2), 5 the lagoon grading (preset 1);
// any other value switches on nothing. Effects are expected to start off.
void SwitchOnWeather(pb::camera_effects& fx, int32_t weatherkind);
