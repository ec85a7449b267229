/*
 * Keeps the list of attached sprites that sprite::all hands out: attaching appends a sprite,
 * detaching removes it and leaves the rest in order.
 */
#include "platform/render/sprite.h"

#include <algorithm>

namespace pb {

namespace {
std::vector<sprite*>& registry() {
    static std::vector<sprite*> r = [] {
        std::vector<sprite*> v;
        v.reserve(1024);
        return v;
    }();
    return r;
}
}  // namespace

sprite::sprite(sprite_def def) : def_(std::move(def)) {}
sprite::~sprite() = default;

void sprite::set_picture(std::string path) {
    if (path == def_.picture) return;
    def_.picture = std::move(path);
    // Drops what was rasterised for the old path; setting the same path again keeps it.
    cache_ = {};
}

const std::vector<sprite*>& sprite::all() { return registry(); }

void sprite::on_attached() { registry().push_back(this); }

void sprite::on_detached() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

}  // namespace pb
