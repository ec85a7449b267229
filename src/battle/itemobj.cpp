/*
 * Gives a pooled item its kind and place when it drops, and pays it out when it is taken. init()
 * stores the kind in itype, getitem() acts on it and then deactivates the object, which makes it
 * free for the next drop.
 */
#include "battle/itemobj.h"

#include "battle/gamemgr.h"
#include "battle/unit/unitcontrol.h"
#include "platform/base/random.h"
#include "platform/core/physics.h"
#include "platform/render/fx/particles.h"
#include "platform/render/sprite.h"

const char* itemobj::TypeName(ITEMTYPE t) {
    switch (t) {
        case item_hp: return "item_hp";
        case item_cash: return "item_cash";
        case item_ad: return "item_ad";
    }
    return "unknown";
}

void itemobj::awake() {
    sp = owner().get_component<pb::sprite>();
    itype = item_hp;
    if (effpre) {
        pb::game_object& e = eng().instantiate(effpre, owner().name() + "eff");
        eff = e.get_component<pb::particle_emitter>();
    }
}

void itemobj::init(bool iscash) {
    const int r = pb::rng().range(0, 100);
    ITEMTYPE kind = item_cash;
    // A roll of 50 gives cash, 51 to 95 a heal and 96 upwards the video offer.
    if (!iscash) kind = r <= 50 ? item_cash : r <= 95 ? item_hp : item_ad;
    itype = kind;
    if (sp) sp->set_picture(pics[static_cast<size_t>(itype)]);
    owner().set_position({pb::rng().range(-5.8f, 5.8f), 2.5f});
    // The body is reused, so speed left from its last fall is cleared.
    if (pb::rigid_body* b = owner().body()) b->set_velocity({0.0f, 0.0f});
}

int32_t itemobj::getitem() {
    if (itype == item_cash) {
        if (gmgrsc) gmgrsc->AddCash();
    } else if (itype == item_hp) {
        if (unitcontrol* uc = gmgrsc ? gmgrsc->ActiveUnit() : nullptr) uc->AddUnitHP(0);
    }
    if (eff) {
        eff->owner().set_active(true);
        eff->play_at(owner().position());
    }
    owner().set_active(false);
    // For item_ad nothing is paid out here; the caller learns of it from this value.
    return itype;
}
