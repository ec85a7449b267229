#include "app/game_registry.h"
#include "platform/app.h"

int main(int argc, char** argv) {
    return pb::run_app(argc, argv, pb::register_game_scenes, pb::first_scene_name());
}
