/*
 * Keeps a fixed set of items that are built once and reused. start() makes them inactive,
 * ItemCreate() wakes the first inactive one, and itemobj::getitem() frees it by switching it off.
 */
#include "battle/itemmgr.h"

#include <string>

#include "battle/itemobj.h"
#include "platform/render/fx/particles.h"
#include "state/constants.h"

void itemmgr::start() {
    itemlist.clear();
    for (int i = 0; i < Constants::TOTALITEM; ++i) {
        pb::game_object& it = eng().instantiate(itempre, "item" + std::to_string(i), &owner());
        if (auto* io = it.get_component<itemobj>()) io->gmgrsc = gmgrsc;
        it.set_active(false);
        itemlist.push_back(&it);
    }
}

void itemmgr::ItemCreate(bool iscash) {
    for (pb::game_object* it : itemlist) {
        if (it->active_self()) continue;
        it->set_active(true);
        if (auto* io = it->get_component<itemobj>()) io->init(iscash);
        if (eff) {
            // init() has just drawn the item's x, so the effect has to be placed after it.
            eff->owner().set_local_position({it->local_position().x, 2.8f});
            eff->play();
        }
        return;
    }
}
