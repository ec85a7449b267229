#pragma once
// What a finished rewarded video calls on the screens that asked for it. The
// screens implement these; globalsingleton::SetAds finds each on its scene
// object by name ("unitpopupmgr", "gamemgr", "unit", "campainmgr") and skips a
// reward whose screen is not loaded. The state itself knows no screen.

// The unit roster: a unit draw without cost, which also saves and refreshes the title.
class reward_free_draw {
public:
    virtual ~reward_free_draw() = default;
    virtual void GetUnit() = 0;
};

// The battle's currency display, refreshed after the currency reward is added.
class reward_cash_view {
public:
    virtual ~reward_cash_view() = default;
    virtual void ResetCashText() = 0;
};

// The player's unit, brought back by the revive reward.
class reward_revive {
public:
    virtual ~reward_revive() = default;
    virtual void AliveUnit() = 0;
};

// The campaign map, refreshed after the energy reward is added.
class reward_energy_view {
public:
    virtual ~reward_energy_view() = default;
    virtual void OnEnergyReward() = 0;
};
