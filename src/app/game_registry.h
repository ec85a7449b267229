#pragma once
// The game's start-up: its data, its saved progress and its scenes.
#include "platform/base/result.h"

namespace pb {
class engine;
// Opens the saved progress in the data folder (app_data_dir(), taken by the
// front door), chooses the language and loads its tables and texts; a battle
// started directly also restores progress (otherwise the intro does).
// Fails with the first bad resource, naming its row and key.
status load_game();
void register_game_scenes(engine& e);
// Saves the restored progress as the game quits; a run that never restored it
// (a sandbox, a gallery) writes nothing.
void save_on_quit(engine& e);
// True when the run starts a battle straight away (--scene game, or --mode,
// --stage or --unit without --scene) instead of the intro.
bool DirectBattleStart();
// The scene the game starts in when --scene is not given.
const char* first_scene_name();
}  // namespace pb
