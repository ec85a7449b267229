/*
 * Hands run_app the game's hooks for loading, scenes, quitting, the bot and the window placement,
 * and returns its result as the process's exit code.
 */
#include "app/game_registry.h"
#include "bot/bot.h"
#include "platform/app/app.h"
#include "state/savestore.h"

int main(int argc, char** argv) {
    return pb::run_app(argc, argv, {.load = pb::load_game, .register_scenes = pb::register_game_scenes,
                                    .first_scene = pb::first_scene_name(), .on_quit = pb::save_on_quit,
                                    .bot_frame = bot::bot_frame, .saved_window = LoadWindowPlacement,
                                    .window_changed = KeepWindowPlacement, .progress_keys = SavedKeyTypes()});
}
