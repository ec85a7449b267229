#pragma once
// One pick-up item: a heal, one cube of currency, or a video offer.
#include <array>
#include <cstdint>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace pb {
class particle_emitter;
class sprite;
}  // namespace pb

class gamemgr;

class itemobj : public pb::behaviour {
public:
    enum ITEMTYPE : int32_t { item_hp = 0, item_cash = 1, item_ad = 2 };
    static const char* TypeName(ITEMTYPE t);

    pb::prefab effpre;                  // scene value: the pick-up effect
    std::array<std::string, 3> pics{};  // scene value: picture per kind

    pb::particle_emitter* eff = nullptr;
    ITEMTYPE itype = item_hp;
    pb::sprite* sp = nullptr;
    gamemgr* gmgrsc = nullptr;  // wired by the item manager

    void init(bool iscash);
    int32_t getitem();

    void awake() override;
};
