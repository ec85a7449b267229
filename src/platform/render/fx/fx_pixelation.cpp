/*
 * Keeps attached pixelations in one shared list that the effect passes walk.
 */
#include "platform/render/fx/fx_pixelation.h"

#include <algorithm>

namespace pb {

namespace {
std::vector<sprite_pixelation*>& registry() {
    static std::vector<sprite_pixelation*> r;
    return r;
}
}  // namespace

sprite_pixelation::~sprite_pixelation() = default;

// The live list, not a copy: attaching or detaching during a walk can invalidate iterators.
const std::vector<sprite_pixelation*>& sprite_pixelation::all() { return registry(); }

void sprite_pixelation::on_attached() { registry().push_back(this); }

void sprite_pixelation::on_detached() {
    auto& r = registry();
    // Keeps the others in attach order.
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

}  // namespace pb
