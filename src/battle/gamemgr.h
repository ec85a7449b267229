#pragma once
// The battle's screen manager, on the scene object "gamemgr": set-up in
// either mode, the turn cycle (the player's shot, the wait for it, the
// monsters' turn, the turn end), the attack counters, the timeouts that keep
// a turn from hanging, the turn warning, pausing, stage progression (turn
// bar, map, weather, portal, waves, endless spawns, campaign clear), score
// and currency.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battleevents.h"
#include "platform/base/color.h"
#include "platform/core/engine.h"
#include "state/reward_targets.h"
#include "ui/baseui.h"

namespace pb {
class particle_emitter;
class sprite;
class ui_image;
class ui_text;
}  // namespace pb
class damagenummgr;
class itemmgr;
class monstermgr;
class pausepopupbase;
class unitcontrol;

class gamemgr : public baseui, public reward_cash_view {
public:
    // --- scene values ---
    pb::particle_emitter* monbeforecreateeff = nullptr;  // the portal
    pb::game_object* mapobj = nullptr;
    std::array<pb::game_object*, 4> bgsparents{};
    std::array<pb::prefab, 4> bgspre{};
    std::array<std::array<pb::prefab, 10>, 4> mappre{};  // mappre1 .. mappre4
    pb::sprite* lowmap = nullptr;
    pb::sprite* tuto = nullptr;
    std::array<pb::game_object*, 2> toppanels{};
    pb::ui_text* readyhint = nullptr;  // "Wait for your turn" / "Ready!" over the unit
    pb::ui_image* unitmarker = nullptr;  // the unit's face in a ring (its parent) under the top panel while it flies behind it
    float hudheight = 104.0f;            // canvas units the top panel covers

    // --- the battle's parts, wired once by the scene (start() asserts them) ---
    // The unit, the monsters, the projectiles and the items reach each other
    // and the damage numbers through these.
    unitcontrol* unit = nullptr;
    itemmgr* items = nullptr;
    damagenummgr* numbers = nullptr;
    pausepopupbase* pausepopup = nullptr;  // the quest popup, the pause screen (it survives scene loads)
    // Hits, kills, combos and the score, for the HUD and the damage numbers (wired by the scene).
    battleevents events;

    // --- battle state ---
    int32_t score = 0;
    int32_t mapnum = 0;
    int32_t monsterdeadcount = 0;
    int32_t mobcreatecool = 3;
    int32_t mobmaxcreatecool = 3;
    int32_t mobtear = 1;
    int32_t enemyatkcount = 0;
    int32_t myatkcount = 0;
    bool isenemyattck = false;
    monstermgr* monmgr = nullptr;  // wired by the scene with the parts above
    float moncreatexpos = 0.0f;
    int32_t itemcreatecool = 7;
    float enemyturntick = 0.0f;
    float myturnendtick = 0.0f;
    int32_t totalturncount = 0;
    int32_t weatherkind = 0;
    bool isendwarningturn = false;
    int32_t stagemobnum = 0;
    float barmaxpos = 560.0f;
    int32_t maxturn = 0;
    bool isboss = false;

    // --- operations other objects call ---
    void TurnText(bool ismyturn, bool myturnend);
    void AddMyAttackCount() { ++myatkcount; }
    void DelMyAttackCount();
    void AddEnemyAttackCount() { ++enemyatkcount; }
    void DelEnemyAttackCount();
    void NowNonEnemy();
    void TurnEnd();
    int32_t Gettotalturncount() const { return totalturncount; }
    bool isPausebtnRect() const;
    bool IsMonsterPortal() const;
    void AddScore(int32_t num);
    void AddCash();
    void ResetCashText() override;
    void CheckGameClear();

    // The player's shot: the launch (one pending action) and each fired
    // projectile (one more). Tokens tie a later end to the turn it began in,
    // so an end that arrives after its turn was forced over changes nothing.
    uint32_t BeginMyAttack();
    // The unit has launched: the player's turn is over and the flight is its
    // first pending action (the token it returns ends it).
    uint32_t PlayerLaunched();
    void EndMyAttack(uint32_t token);
    // A monster attack of this monsters' turn began / ended (same idea).
    uint32_t BeginEnemyAttack();
    void EndEnemyAttack(uint32_t token);
    uint32_t playerturnid() const { return playerturnid_; }
    uint32_t enemyturnid() const { return enemyturnid_; }

    // --- for automation and tests ---
    bool IsPaused() const { return ispaused; }
    bool IsOver() const;
    bool IsCleared() const { return iscleared; }
    bool IsPortalBoss() const { return isboss; }
    float PortalX() const { return moncreatexpos; }
    // The battle waits for a drag: the player's turn with the unit idle.
    bool IsPlayerTurnReady() const;

    // The unit while its object is in play (null once it is hidden), as the
    // other parts of the battle see it.
    unitcontrol* ActiveUnit() const;
    // For the revive offer: the unit is dead; bring it back at full health.
    bool UnitDead() const;
    void ReviveUnit();

    // Stage row of this battle (campaign), clamped into the table.
    int32_t StageIndex() const { return stageindex; }

    void start() override;
    void update() override;
    void late_update() override;
    void on_app_pause(bool pause) override;

protected:
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;
    void SetLanguage() override;

private:
    // stage progression (gamemgr_stage.cpp)
    void SettingTurnBar();
    void CheckTurnBar();
    void CreateMap();
    void SetWeather();
    void ApplyWeather(int32_t kind);
    void CreatePortal();
    void CreateInfinityTurnCool();
    void CampaignWaveStep();
    void InfinityWaveStep();
    void ShowPortalAt(float x);

    pausepopupbase* PausePopup() const;  // while its object is in play
    void UpdateReadyHint();
    void ShowReadyHint(int word, pb::color tint);
    void UpdateTutorial();
    void UpdateUnitMarker();
    void OpenPause();
    void ClosePause();
    void SyncPause();
    void TogglePauseByBack();
    void WarningTurn();
    void SettleEverything();
    void StartEnemyTurn();

    pb::routine EnemyAttackE(uint32_t turn);
    pb::routine WarningTurnE();

    bool ispaused = false;
    bool hintwaiting = false;  // a press was turned away: "Ready!" follows when the unit can take aim
    float hinttick = 0.0f;     // real seconds the hint has shown
    bool tutolaunched = false;  // the first battle's picture fades as the player launches, then fires
    bool tutofired = false;
    bool reopenpause = false;  // paused during the pause screen's close: it opens again once closed
    bool closepause = false;   // unpaused while a press of the pause screen was pending: it closes once free
    bool iscleared = false;
    bool enemyattackpending = false;  // EnemyAttackE is waiting its 0.2 s
    float settletick = 0.0f;          // game seconds the turn has waited for bodies to settle
    int32_t stageindex = 0;
    uint32_t playerturnid_ = 1;
    uint32_t enemyturnid_ = 1;
};
