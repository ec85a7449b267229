#pragma once
// The executable's front door: command-line options, the headless and
// windowed loops, scripts, dumps and screenshots.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/io/key_value_store.h"
#include "platform/render/display.h"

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
    // --server URL: the online leaderboards' server for this run, checked; empty: the stored setting.
    std::string server;
    // --export-key FILE: copy the online player key there and exit.
    std::string export_key;
    // Set by the game's options (add_app_options): start a battle directly
    // with the mode, the stage (as the player counts, 1..200) and the unit
    // (1..9); empty / 0 when not given.
    std::string mode;
    int stage = 0;
    int unit = 0;
    // --record FILE: write the run as a replay when it ends; --replay FILE
    // (or "last", the newest kept battle): play one back.
    std::string record_file;
    std::string replay_file;
    // --size WxH: the window's size, or the offscreen size of a headless run;
    // 0 x 0 when not given (a remembered or the default size applies).
    int width = 0;
    int height = 0;
    // Set by the game's options: the bot plays the player's side (--bot, or
    // --bot-random for random pulls); candidates tried per turn, copies run at
    // once, and a cap on turns (0: play until the battle ends). With the bot
    // the front door runs fixed frames, and a headless run needs no --frames.
    bool bot = false;
    bool bot_random = false;
    int bot_candidates = 48;
    int bot_jobs = 4;
    int bot_turns = 0;
    // --renderer software|gpu forces the window's renderer; empty: the fastest.
    std::string renderer;
};

// Default and allowed window sizes, in pixels.
inline constexpr int k_default_width = 1280, k_default_height = 720;
inline constexpr int k_min_width = 640, k_min_height = 360;  // also the window's minimum size
inline constexpr int k_max_width = 7680, k_max_height = 4320;

// One command-line option, a row of the table the parser and the help both read.
struct app_option {
    std::string_view name;   // "--frames"
    std::string_view alias;  // another spelling ("-h"), or empty
    std::string_view arg;    // the value's name in the help ("N"); empty: a switch, which takes none
    std::string_view needs;  // what a missing value should have been: "--frames needs <needs>"
    std::string_view help;   // the help's description; a line after the first is indented under it
    // Checks the value (empty for a switch) and sets it in the options; a bad
    // value fails with the whole message ("--frames needs a whole number ...").
    status (*set)(app_options& o, const std::string& value);
    // Options that change the game: the value a recording keeps ("" when it
    // was not given); null for the rest. A replay gives it back through `set`.
    std::string (*recorded)(const app_options& o) = nullptr;
};

// Options a game adds to the front door's: its rows, listed in the help just
// before the front door's option `listed_before` (empty: after every other),
// and a check of the options as a whole once every one is read (may fill in
// defaults), run before the front door's own.
struct app_option_group {
    std::span<const app_option> rows;
    std::string_view listed_before;
    status (*check)(app_options& o) = nullptr;
};
// Registers a group, in the order the game's options are kept: at static
// initialisation, so every parse, the help and a replay's options know them.
void add_app_options(app_option_group group);
// The game's rows, in the order they were added; every row, in the help's order.
std::vector<const app_option*> game_app_options();
std::vector<const app_option*> all_app_options();

// Parses argv; a bad option fails with a one-line message.
result<app_options> parse_app_options(const std::vector<std::string>& args);
// The help text; `scenes` (the registered ones, for --scene) and `first` (the default) when known.
std::string app_usage(const std::vector<std::string>& scenes = {}, const std::string& first = {});

// The options the process was started with (data dir for the store, etc.).
const app_options& current_app_options();

// The data folder of this run (--data-dir, else the platform's default),
// created when missing; an error when there is none (the game then keeps its
// progress in memory). The front door resolves it and takes its lock before
// the game loads; called outside a run, it resolves the folder without a lock.
const result<std::filesystem::path>& app_data_dir();

// What the game gives the front door.
struct app_game {
    // Loads the game's data and opens its saved progress (in app_data_dir()),
    // once the options are parsed and the data folder is taken, before any
    // scene; a failure (bad data) ends the run with exit code 2.
    std::function<status()> load;
    // Adds the game's scenes to the engine.
    std::function<void(engine&)> register_scenes;
    // The scene started when --scene is not given.
    std::string first_scene;
    // Called once when the loop has ended (a closed window, SIGTERM, `quit`,
    // the script's end), before the state dump and the engine's teardown.
    std::function<void(engine&)> on_quit;
    // The scene whose stays are kept as replays in <data>/replays/.
    std::string battle_scene = "game";
    // With --bot or --bot-random: called before each frame to queue that
    // frame's input, as a script would; returns false to end the run. The
    // frames then take a fixed 1/60 s, in a window too, so the bot's trials
    // foresee them exactly.
    std::function<bool(engine&)> bot_frame;
    // Windowed runs only (a headless run neither reads nor writes them): the
    // placement the window had when the last windowed run left it, if one was
    // kept (--size still sets the size), and where each change of it is handed
    // to be kept: a moment after the window moved, was resized or changed
    // fullscreen, and once more as the game quits, before on_quit.
    std::function<std::optional<window_placement>()> saved_window;
    std::function<void(const window_placement&)> window_changed;
    // The keys the game reads from its saved progress, with their kinds: a
    // recording keeps only these of the store (what the run can depend on),
    // and a replay holding one of them with another kind is refused. Empty:
    // every entry is kept and none is checked.
    std::span<const key_rule> progress_keys;
};

// Runs the game. Returns the exit code: 0 clean exit, 1 no display or a
// runtime failure, 2 bad arguments, script or data.
int run_app(int argc, char** argv, const app_game& game);

}  // namespace pb
