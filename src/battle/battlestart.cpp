/*
 * Restores progress into the shared globalsingleton first, then overwrites single fields, so an
 * empty mode or a zero stage leaves its field as LoadData left it. A failed check returns at once,
 * with the fields set before it already changed.
 */
#include "battle/battlestart.h"

#include "platform/base/log.h"
#include "state/globalsingleton.h"

pb::status ApplyBattleStart(const std::string& mode, int stage, int unit) {
    globalsingleton& g = globalsingleton::Instance();
    g.LoadData();
    if (mode == "endless") g.gmode = globalsingleton::infinity_mode;
    if (mode == "campaign") g.gmode = globalsingleton::campain_mode;
    if (stage > 0) {
        if (stage > static_cast<int>(g.defaultstage.size()))
            return pb::error{"--stage " + std::to_string(stage) + ": the stage table has " +
                             std::to_string(g.defaultstage.size()) + " stages"};
        // With 200 stages loaded, --stage 200 passes the check and becomes index 199.
        g.nowstage = stage - 1;
    }
    if (unit > 0) {
        if (unit > static_cast<int>(g.defaultunit.size()))
            return pb::error{"--unit " + std::to_string(unit) + ": the unit table has " + std::to_string(g.defaultunit.size()) + " units"};
        // A unit named for the run is checked against the table's size only, not for ownership.
        g.nowunit = unit - 1;
    } else if (g.nowunit < 0 || g.nowunit >= static_cast<int>(g.defaultunit.size()) ||
               !g.defaultunit[static_cast<size_t>(g.nowunit)].isopen) {
        // A stored choice of a unit the player does not own falls back to the first.
        if (g.nowunit != 0) PB_LOG_WARN("stored unit %d is not owned; playing unit 1", g.nowunit + 1);
        g.nowunit = 0;
    }
    return {};
}
