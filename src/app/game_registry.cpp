#include "app/game_registry.h"

#include "scenes/gallery.h"
#include "scenes/sandbox.h"

namespace pb {

void register_game_scenes(engine& e) {
    sandbox::register_scene(e);
    gallery::register_scene(e);
}

const char* first_scene_name() { return "sandbox"; }

}  // namespace pb
