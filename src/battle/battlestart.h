#pragma once
// Starting a battle straight from the command line: the stored progress is
// restored, then the run's own choices (mode, stage, unit) replace it for
// this run only.
#include <string>

#include "platform/base/result.h"

// mode: "endless", "campaign" or empty; stage 1..200 and unit 1..9, or 0.
// Fails (exit 2) when the stage or unit is outside the loaded tables.
pb::status ApplyBattleStart(const std::string& mode, int stage, int unit);
