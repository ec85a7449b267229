#pragma once
// The executable's front door: command-line options, the headless and
// windowed loops, scripts, dumps and screenshots.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace pb {

class engine;

struct app_options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<uint64_t> seed;
    std::optional<int> frames;
    std::string scene;
    std::string script_file;
    std::string dump_file;
    std::string screenshot_file;
    std::string data_dir;
    std::string asset_dir;
    std::string log_level;
    // Desktop service switches (--services or PELLBROOK_SERVICES), checked words.
    std::string services;
    // The wall clock fixed for this run (--now or PELLBROOK_NOW), checked; empty when not given.
    std::string now;
    // Start a battle directly: the mode, the stage (as the player counts,
    // 1..200) and the unit (1..9); empty / 0 when not given.
    std::string mode;
    int stage = 0;
    int unit = 0;
};

// Parses argv; a bad option fails with a one-line message.
result<app_options> parse_app_options(const std::vector<std::string>& args);
std::string app_usage();

// The options the process was started with (data dir for the store, etc.).
const app_options& current_app_options();

// What the game gives the front door.
struct app_game {
    // Loads the game's data and opens its saved progress, once the options are
    // parsed and before any scene; a failure (bad data) ends the run with exit code 2.
    std::function<status()> load;
    // Adds the game's scenes to the engine.
    std::function<void(engine&)> register_scenes;
    // The scene started when --scene is not given.
    std::string first_scene;
    // Called once when the loop has ended (a closed window, SIGTERM, `quit`,
    // the script's end), before the state dump and the engine's teardown.
    std::function<void(engine&)> on_quit;
};

// Runs the game. Returns the exit code: 0 clean exit, 1 no display or a
// runtime failure, 2 bad arguments, script or data.
int run_app(int argc, char** argv, const app_game& game);

}  // namespace pb
