#pragma once
// Every scene of the game, registered with the engine at start-up.
namespace pb {
class engine;
void register_game_scenes(engine& e);
// The scene the game starts in when --scene is not given.
const char* first_scene_name();
}  // namespace pb
