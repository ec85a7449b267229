#pragma once
// Pixelation of a sprite (the intro logo): while enabled, the sprite on the
// same object is drawn from a rasterisation only `amount` blocks across its
// longer side, scaled up without smoothing. The game raises the amount until
// the picture is sharp and then switches the effect off.
#include <vector>

#include "platform/core/component.h"

namespace pb {

class sprite_pixelation : public component {
public:
    explicit sprite_pixelation(float amount = 8.0f) : amount(amount) {}
    ~sprite_pixelation() override;

    // Blocks across the longer side of the picture; below 1 counts as 1.
    float amount;
    bool enabled() const { return enabled_; }
    void set_enabled(bool on) { enabled_ = on; }

    // Every pixelation that exists, in creation order (the effect passes walk this).
    static const std::vector<sprite_pixelation*>& all();

protected:
    void on_attached() override;
    void on_detached() override;

private:
    bool enabled_ = true;
};

}  // namespace pb
