#pragma once
// Rules the unit and the monsters share: where a body lands, and the roll
// that turns an attack value into the damage dealt.
#include <cstdint>

#include "platform/base/math.h"
#include "platform/core/behaviour.h"

namespace battlerules {

// A contact is a landing when the other body is ground (a "bottom" cell)
// whose origin lies below this body's centre and within
// gamevalues::landing_reach of it horizontally.
bool IsLanding(const pb::contact_info& c, pb::vec2 me);

// The unit's centre after a landing on the cell whose origin is at cell_y
// (the monsters stand at monsterobj::StandHeight() above it).
float UnitStandY(float cell_y);

// The damage an attack of `value` deals: value x r for r drawn in [0.8, 1],
// in single precision, truncated. Draws one number from the game's generator.
int32_t DamageRoll(int32_t value);

}  // namespace battlerules
