#pragma once
// Scrolls the picture of the sprite on its object: after every frame's
// updates the offset grows by UVaniRate x frame time, each component wrapped
// by a floating remainder of 1 (keeping its sign).
#include "platform/base/math.h"
#include "platform/core/behaviour.h"

class uvscroll : public pb::behaviour {
public:
    pb::vec2 UVaniRate{};  // offset change per second, texture units

    void late_update() override;
    pb::vec2 offset() const { return texcoord; }

private:
    pb::vec2 texcoord{};
};
