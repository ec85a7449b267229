#pragma once
// The player's unit, on the scene object "unit": set-up for the chosen kind,
// its states and their entry actions, the idle animation and the spin, the
// ground input and the launch, the slow-motion attack, contacts, hit points,
// healing, death and revival, and its pool of projectiles.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "state/reward_targets.h"

namespace pb {
class collider;
class particle_emitter;
class rigid_body;
class sprite;
class ui_image;
class ui_slider;
struct camera;
}  // namespace pb
class gamemgr;
class bulletobj;

class unitcontrol : public pb::behaviour, public reward_revive {
public:
    enum UNITKIND : int32_t { unit_1 = 0, unit_2, unit_3, unit_4, unit_5, unit_6, unit_7, unit_8, unit_9 };
    enum UNITSTATE : int32_t {
        unit_load = 0,
        unit_first = 1,
        unit_idle = 2,
        unit_jumping = 3,
        unit_attackready = 4,
        unit_attack = 5,
        unit_damage = 6,
        unit_dead = 7,
    };
    static const char* StateName(UNITSTATE s);

    // --- scene values ---
    std::array<pb::ui_image*, 2> attackicons{};
    std::array<pb::game_object*, 2> bulletstarts{};
    pb::game_object* lightobj = nullptr;
    pb::ui_slider* myhpbar = nullptr;
    std::array<pb::particle_emitter*, 10> effs{};
    pb::prefab bulletpre;
    pb::game_object* bulletparent = nullptr;  // where the pool lives (not under the spinning unit)

    // --- state ---
    std::vector<pb::game_object*> bullets;
    pb::rigid_body* rigid2d = nullptr;
    float rotspeed = -1200.0f;
    float force = 800.0f;
    pb::game_object* centerobj = nullptr;
    pb::game_object* center2obj = nullptr;
    pb::game_object* center3obj = nullptr;
    pb::game_object* lineobj1 = nullptr;
    pb::game_object* lineobj2 = nullptr;
    pb::game_object* turnarrow = nullptr;
    pb::sprite* sp = nullptr;
    gamemgr* gmgrsc = nullptr;
    float tick = 0.0f;
    bool iscollision = false;
    int32_t shotstate = 0;
    float firsttick = 0.0f;
    bool isslowtime = false;
    int32_t wallcount = 5;
    UNITKIND ukind = unit_1;
    std::array<std::string, 5> unitsprites{};
    int32_t nowindex = 0;
    UNITSTATE unitstate = unit_load;
    float anitick = 0.0f;
    bool isidle1 = true;
    int32_t myhp = 0;
    int32_t maxmyhp = 0;
    int32_t nowatk = 0;
    int32_t monatk = 0;
    pb::vec2 startPos{};
    int32_t inputstate = 0;
    pb::vec2 lightsavepos{};
    pb::vec2 dmglength{};
    float bullettick = 0.01f;
    int32_t bullettotalcount = 1;
    int32_t nowbulletcount = 0;
    int32_t alivecount = 1;
    float beforevectocityy = 0.0f;
    bool isattackicon = false;

    // --- set-up and states ---
    void Init(int32_t index);
    void SetUnitState(UNITSTATE state);
    void TurnArrowActive(bool active);
    int32_t GetNowIndex() const { return nowindex; }
    bool GetFlipX() const;

    // --- aiming and launch ---
    void IdleInputUpdate();
    void MouseDrag(pb::vec2 startpos, pb::vec2 dir);
    void MouseUp(pb::vec2 startpos);
    void UnitRun(pb::vec2 dir);
    void CenterObjActive(bool active);

    // --- contacts and hit points ---
    void SetDamage(int32_t atk);
    void AddUnitHP(int32_t addstate);
    void AliveUnit() override;
    void SetDmgLength(pb::vec2 length) { dmglength = {length.x, 200.0f}; }
    void SetGuardEff(pb::vec2 pos);
    void SetWallEff(pb::vec2 pos);
    void SetWowCameraEff();
    // The combo's tag over the unit ("Combo!").
    void ShowComboTag();
    void SetDamageCameraEff();

    // --- projectiles ---
    void SetBullet(bool isangle);

    // Puts the unit at rest where it is, as a landing would (the battle's
    // settle cap, for a unit that came to rest where no landing rule holds).
    void ForceRest();
    // The flight of this turn has not been counted off yet.
    bool FlightPending() const { return flightpending; }
    bool Grounded() const;

    void awake() override;
    void start() override;
    void update() override;
    void on_contact_begin(const pb::contact_info& c) override;

private:
    void IdleAnimationUpdate();
    void UnitRotationUpdate();
    void SettingAttackicon();
    void EndSlowTime();
    void HideAimLines();
    void ShowAimLineForFacing();
    void PlayEff(int slot, pb::vec2 pos);
    void Land(const pb::contact_info& c);
    bool InputBlocked() const;
    pb::vec2 TouchWorld() const;
    pb::routine WowCameraE();
    pb::routine DamageCameraE();

    pb::collider* collider2d = nullptr;
    bool flightpending = false;
    uint32_t flighttoken = 0;
    int32_t idleframe = 0;  // pose shown by the idle animation (0 or 1)
};
