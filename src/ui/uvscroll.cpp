/*
 * Advances the texture offset every frame, even while the sprite is hidden, and passes it on only
 * to a visible sprite.
 */
#include "ui/uvscroll.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/sprite.h"

void uvscroll::late_update() {
    const float dt = eng().time().delta;
    texcoord.x = std::fmod(texcoord.x + UVaniRate.x * dt, 1.0f);
    texcoord.y = std::fmod(texcoord.y + UVaniRate.y * dt, 1.0f);
    if (auto* s = owner().get_component<pb::sprite>(); s && s->visible()) s->set_uv_offset(texcoord);
}
