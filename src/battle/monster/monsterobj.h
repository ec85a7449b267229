#pragma once
// One monster of the battle's pool: set-up for a kind, fall-in, idle
// animation, its attack countdown with the on-screen numbers, the three
// attacks (aimed shot, charge, lobbed shot), hits, death and its contacts.
#include <array>
#include <cstdint>
#include <string>

#include "platform/base/math.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace pb {
class audio_source;
class collider;
class rigid_body;
class ui_rect;
class canvas;
class scale_tween;
class sprite;
class ui_slider;
class ui_text;
}  // namespace pb
class gamemgr;
class unitcontrol;

class monsterobj : public pb::behaviour {
public:
    enum MONSTERSTATE : int32_t {
        mon_load = 0,
        mon_first = 1,
        mon_idle = 2,
        mon_attackready = 3,
        mon_attack = 4,
        mon_damage = 5,
        mon_dead = 6,
    };
    static const char* StateName(MONSTERSTATE s);

    // --- scene values ---
    pb::prefab monbulletpre;

    pb::game_object* monbullet = nullptr;
    std::array<std::string, 5> monsprites{};
    pb::ui_slider* monhp = nullptr;
    pb::ui_text* monturntxt = nullptr;
    pb::ui_text* monturntxt2 = nullptr;
    // The three UI objects' rectangles (hp, turn text, second turn text), set
    // with them, and their canvases, found on the first frame that places them.
    std::array<pb::ui_rect*, 3> uirects{};
    std::array<pb::canvas*, 3> uicanvases{};
    pb::rigid_body* rigid2d = nullptr;
    pb::collider* collider2d = nullptr;
    pb::sprite* sp = nullptr;
    pb::sprite* bulletsp = nullptr;
    unitcontrol* unitsc = nullptr;
    gamemgr* gmgrsc = nullptr;
    // The battle this monster (and its projectile) reports to; its manager wires it at creation.
    void Wire(gamemgr* gm);
    pb::audio_source* attack = nullptr;
    pb::audio_source* damage = nullptr;
    float tick = 0.0f;
    bool iscollision = false;
    int32_t nowindex = 0;
    int32_t maxhp = 0;
    int32_t nowhp = 0;
    int32_t nowatk = 0;
    int32_t cooltime = 0;
    MONSTERSTATE monstate = mon_load;
    float anitick = 0.0f;
    bool isidle1 = true;
    int32_t nowcooltime = 0;
    float firsttick = 0.0f;
    bool isboss = false;

    void AddHpSlider(pb::game_object& slider);
    void AddMonTurnTxt(pb::game_object& turntxt);
    void AddMonTurnTxt2(pb::game_object& turntxt);
    void Init(int32_t index, float xpos, bool boss);
    void SetMonState(MONSTERSTATE state);
    bool IsMonsterAttack();
    void SetAttackReady();
    void SetMonTurnTxt2();
    void SetDamage(int32_t num);

    // Monster projectiles (monsterbullet.cpp).
    static float GetAngle(pb::vec2 vstart, pb::vec2 vend);
    void SetBullet();
    void SetBullet2();

    // The attack started in this monsters' turn has ended: reported once.
    void EndAttack();
    bool AttackPending() const { return attackpending; }
    // Stops the monster where it is (the battle's settle cap).
    void ForceRest();
    // Height of the centre above the origin of the ground cell it stands on.
    float StandHeight() const;

    void awake() override;
    void start() override;
    void update() override;
    void on_contact_begin(const pb::contact_info& c) override;

private:
    void IdleAnimationUpdate();
    void SetTurnTexts();
    void HideUi();
    // The bar and the turn texts over the monster, where it is now.
    void PlaceUi();
    pb::routine CheckMonsterStateE();
    pb::routine MonsterAttackE();
    pb::routine MonsterIdleE();
    pb::routine SetMonTurnTxt2E();

    bool attackpending = false;
    uint32_t attacktoken = 0;
    float baseradius = 0.4525f;
};
