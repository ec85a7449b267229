#pragma once
// The campaign map's screen manager ("campainmgr", scene "campainmap"): the
// current stage, the choice among the units the stage allows, the energy pool
// and its countdown, the start of a stage for 3 energy, and after a clear the
// walk on to the next stage (the scrolling itself is campainmapmgr's).
//
// Controls: btns[0] the start button ("campainbtn"), btns[1] the home button
// ("mainbtn"), btns[2..10] the unit buttons "0".."8"; images[0] the bottom
// panel, images[1] the selection frame, images[2..10] the lock overlays of
// units 0..8, images[11] the stage label's ribbon; texts[0] the stage label, texts[1] word 2 (start), texts[2]
// word 16 (home), texts[3] the campaign-finished label, texts[4] the energy
// points, texts[5] the countdown; sprites[0] the chosen unit on the map.
//
// The map never walks past the last stage of the table: a clear of the last
// stage leaves the player standing there with the finished label (wstate stays
// world_next, so the label shows on every later visit too).
#include <cstdint>
#include <string>

#include "campaign/energypool.h"
#include "state/reward_targets.h"
#include "ui/baseui.h"

class stagedata;

namespace pb {
class screen_shake;
}

class campainmgr : public baseui, public reward_energy_view {
public:
    enum WORLDSTATE : int32_t { world_none = 0, world_next = 1, world_before = 2 };

    static constexpr float k_walkdelay = 1.0f;      // seconds of game time from opening to the walk
    static constexpr float k_disabledalpha = 0.2f;  // start button's alpha while no usable unit is chosen
    static constexpr float k_slowscale = 0.1f;      // time scale of the knock's slow motion
    static constexpr float k_slowtime = 0.01f;      // seconds of game time the slow motion lasts (0.1 s real)
    static constexpr float k_hurrypace = 4.0f;      // walk speed factor once the player presses during a walk
    static constexpr float k_walkstep = 0.2f;       // seconds of game time per step of the walk, at pace 1

    WORLDSTATE wstate = world_none;
    float tick = 0.0f;
    pb::screen_shake* cfeqsc = nullptr;
    bool isstartbtn = false;
    bool ismaxenergy = false;  // the pool holds 10 or more (its countdown and clock live in the pool)
    // How fast the walk goes: 1, or k_hurrypace once hurried. The scrolling
    // behaviours multiply their speed by it; the walk still ends where it would.
    float walkpace = 1.0f;

    // The stage row s of the table, or null outside it.
    static const stagedata* StageRow(int32_t s);
    // The last stage index of the table (0 for an empty table).
    static int32_t LastStage();
    // Whether unit k (0-based) may play the current stage: owned, and listed
    // by a restricted stage. Empty entries (0) of a stage's list name no unit.
    static bool UnitAllowed(int32_t k);
    // Whether a restricted stage's list names unit k (0-based).
    static bool Listed(const stagedata& row, int32_t k);

    // 0 chosen unit, 1 unit buttons, 2 energy display.
    void OnReset(int state) override;
    using baseui::OnReset;
    // The energy reward: the energy display redrawn.
    void OnEnergyReward() override { OnReset(2); }

    // Thin forwards to the energy pool that also refresh the energy texts.
    void ChangeEnergy(bool isfirst);
    void EnergyTimeUpdate();

    void StartBtnActive(bool isactive);
    void SetBottom(bool isactive);
    void SetWeather();
    void LoadUnitIdle();
    void LoadUnitAttack();
    void SetDamageCameraEff();

    // The campaign's last stage was cleared: the map stands there for good.
    bool finished() const { return isfinished; }
    const energypool& pool() const { return energy; }

    void update() override;
    // Back from the background: the time away is credited at once.
    void on_app_pause(bool paused) override;

protected:
    void start() override;
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;
    void SetLanguage() override;

private:
    void StartStage();
    void StartWalk();
    void ShowEnergy();
    pb::routine HideDamageCameraEffE();
    // The walking unit steps between its attack and standing poses.
    void StepWalk(float dt);

    energypool energy;
    bool isfinished = false;
    float walkphase = 0.0f;  // seconds into the walk's step cycle
};
