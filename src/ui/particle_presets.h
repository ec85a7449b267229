#pragma once
// The game's particle effects: one table of emitter settings, each named by
// its use, that scenes hand to pb::particle_emitter.
#include <cstdint>

#include "platform/render/fx/particles.h"

namespace pb {

enum class particle_preset : uint8_t {
    burst,         // round confetti thrown outwards
    sparkle,       // twinkling stars around the spot
    smoke_puff,    // soft grey puff that rises and fades (landing dust)
    portal_swirl,  // looping violet vortex (the monsters' portal)
    rain_drops,    // looping falling streaks over an area
    snow_flakes,   // looping drifting flakes over an area
    hit_spark,     // sharp yellow sparks (a hit, wall sparks)
    heal,          // green rising motes
    explosion,     // fiery burst with smoke
    guard_block,   // cyan shield ring with sparks
    combo,         // big gold star burst
    revive,        // golden rising halo
    pickup,        // small ring and sparkles (items)
};

// A complete definition of the effect, which callers may adjust.
particle_def preset(particle_preset p);

}  // namespace pb
