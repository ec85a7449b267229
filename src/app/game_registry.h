#pragma once
// The game's start-up: its data, its saved progress and its scenes.
#include "platform/result.h"

namespace pb {
class engine;
// Loads the tables and texts of the current language and opens the saved
// progress in the data folder (--data-dir, else the platform's default).
// Fails with the first bad resource, naming its row and key.
status load_game();
void register_game_scenes(engine& e);
// The scene the game starts in when --scene is not given.
const char* first_scene_name();
}  // namespace pb
