#include "battle/battlerules.h"

#include <cmath>

#include "platform/base/random.h"
#include "scenes/game_values.h"
#include "state/saturate.h"

namespace battlerules {

bool IsLanding(const pb::contact_info& c, pb::vec2 me) {
    return c.other_tag == "bottom" && std::fabs(c.other_position.x - me.x) < gamevalues::landing_reach &&
           c.other_position.y < me.y;
}

float UnitStandY(float cell_y) { return cell_y + gamevalues::unit_stand_height; }

int32_t DamageRoll(int32_t value) {
    // volatile: the product is rounded to float before the truncation on
    // every compiler and flag set, so a replay deals the same damage.
    volatile float d = pb::rng().range(gamevalues::damage_roll_min, gamevalues::damage_roll_max) * static_cast<float>(value);
    return sat_trunc(d);
}

}  // namespace battlerules
