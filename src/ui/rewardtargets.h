#pragma once
// The roster's screen base: a screen that also takes the free-draw reward
// (state/reward_targets.h), found by the reward on "unitpopupmgr".
#include "state/reward_targets.h"
#include "ui/baseui.h"

// The unit roster: a unit draw without cost, which also saves and refreshes the title.
class unitdrawbase : public baseui, public reward_free_draw {};
