#pragma once
// What a finished rewarded video calls on the screens that asked for it. The
// reward finds them by scene-object name ("unitpopupmgr" for a free draw,
// "campainmgr" for energy, whose OnReset(2) is the screen base's own hook)
// and skips a reward whose screen is not loaded.
#include "ui/baseui.h"

// The unit roster: a unit draw without cost, which also saves and refreshes the title.
class unitdrawbase : public baseui {
public:
    virtual void GetUnit() = 0;
};
