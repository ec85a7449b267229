#pragma once
// The battle's pool of 20 items on the scene object "itemmgr".
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace pb {
class particle_emitter;
}

class gamemgr;

class itemmgr : public pb::behaviour {
public:
    pb::particle_emitter* eff = nullptr;  // scene value: played where an item drops
    pb::prefab itempre;                   // scene value
    gamemgr* gmgrsc = nullptr;            // wired by the scene; passed on to each item

    std::vector<pb::game_object*> itemlist;

    void ItemCreate(bool iscash);
    void start() override;
};
