#include "battle/damagenummgr.h"

#include <string>

#include "platform/tween.h"
#include "platform/ui.h"

void damagenummgr::start() {
    damagelist.clear();
    for (int i = 0; i < 10; ++i) {
        pb::game_object& o = eng().instantiate(damagepre, std::to_string(i), damagecanvas);
        damagelist.push_back(o.get_component<pb::ui_text>());
        o.set_active(false);
    }
    generation.assign(damagelist.size(), 0);
}

void damagenummgr::SetDamageNum(int32_t num, pb::vec2 pos, bool ismon) {
    for (size_t i = 0; i < damagelist.size(); ++i) {
        pb::ui_text* t = damagelist[i];
        if (!t || t->owner().active_self()) continue;
        const pb::vec2 screen = eng().main_camera().world_to_screen(pos);
        if (auto* r = t->owner().get_component<pb::ui_rect>())
            if (pb::canvas* c = r->owner_canvas()) r->set_anchored_position(c->screen_to_canvas(screen));
        t->owner().set_active(true);
        t->set_text("-" + std::to_string(num));
        if (auto* tw = t->owner().get_component<pb::scale_tween>()) tw->play_from_start();
        t->tint = ismon ? pb::color{1.0f, 1.0f, 1.0f, 1.0f} : pb::color{1.0f, 0.29f, 0.29f, 1.0f};
        start_routine(HideE(t, ++generation[i]));
        return;
    }
}

pb::routine damagenummgr::HideE(pb::ui_text* slot, uint32_t shown) {
    co_await pb::wait_seconds(1.0f);
    for (size_t i = 0; i < damagelist.size(); ++i)
        if (damagelist[i] == slot && generation[i] == shown) slot->owner().set_active(false);
}
