#include "platform/app/app.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/app_replay.h"
#include "platform/app/frame_pacer.h"
#include "platform/audio/audio.h"
#include "platform/automation/script.h"
#include "platform/automation/state_dump.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/system.h"
#include "platform/core/engine.h"
#include "platform/io/data_dir.h"
#include "platform/io/resources.h"
#include "platform/render/display.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/render/fx/fx_passes.h"
#include "platform/render/renderer.h"
#include "platform/services/desktop_services.h"
#include "platform/services/online_client.h"
#include "platform/services/online_services.h"
#include "platform/ui/ui.h"

namespace pb {

namespace {
app_options g_options;
std::optional<result<std::filesystem::path>> g_data_dir;

result<std::filesystem::path> resolve_data_dir(const app_options& o) {
    return o.data_dir.empty() ? default_data_dir() : prepare_data_dir(o.data_dir);
}

// SDL turns SIGINT and SIGTERM into a quit event; a closed terminal (SIGHUP)
// and SIGQUIT ask just as politely, so they end the run the same way, with the
// quit save. The handler only sets the flag the frame loop reads.
volatile std::sig_atomic_t g_quit_signal = 0;

void on_quit_signal(int) { g_quit_signal = 1; }

void catch_quit_signals() {
#ifndef _WIN32
    struct sigaction sa {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
    // A dump or screenshot written to a pipe whose reader went away fails
    // with a message instead of killing the game before its quit save.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool parse_u64(const std::string& s, uint64_t& out) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
bool parse_int(const std::string& s, int& out) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::filesystem::path executable_dir(const char* argv0) {
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path p(base);
        SDL_free(base);
        return p;
    }
    return std::filesystem::absolute(argv0).parent_path();
}

std::filesystem::path find_asset_root(const app_options& o, const char* argv0) {
    if (!o.asset_dir.empty()) return o.asset_dir;
    if (const char* env = std::getenv("PELLBROOK_ASSETS"); env && *env) return env;
    const std::filesystem::path dir = executable_dir(argv0);
    for (const auto& candidate : {dir / "assets", dir / ".." / "share" / "pellbrook" / "assets"}) {
        std::error_code ec;
        if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
    return dir / "assets";
}

// Script hooks: dumps and screenshots requested from inside a script.
struct runner_hooks : script_runner::hooks {
    engine* eng = nullptr;
    renderer* view = nullptr;
    bool failed = false;
    void dump(const std::string& file) override {
        if (status s = write_state_dump(*eng, file); !s) { PB_LOG_ERROR("%s", s.message().c_str()); failed = true; }
    }
    void screenshot(const std::string& file) override {
        if (!view) {
            PB_LOG_ERROR("cannot write screenshot \"%s\": no renderer", file.c_str());
            failed = true;
            return;
        }
        view->draw(*eng);
        if (status s = view->save_png(file); !s) { PB_LOG_ERROR("%s", s.message().c_str()); failed = true; }
    }
};

// Script limits: far beyond any real script, so a wrong path (a device, a
// folder, a huge file) is refused at once instead of read until memory runs out.
constexpr std::uintmax_t max_script_bytes = 16 * 1024 * 1024;
constexpr std::size_t max_script_line = 4096;

// The text of a script file: a regular file of at most max_script_bytes whose
// lines hold at most max_script_line bytes.
result<std::string> read_script_file(const std::string& file) {
    std::error_code ec;
    const auto kind = std::filesystem::status(file, ec).type();
    if (kind == std::filesystem::file_type::not_found) return error{"cannot read script \"" + file + "\": no such file"};
    if (kind != std::filesystem::file_type::regular)
        return error{"cannot read script \"" + file + "\": not a regular file"};
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > max_script_bytes)
        return error{"script \"" + file + "\" is larger than " + std::to_string(max_script_bytes) + " bytes"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return error{"cannot read script \"" + file + "\""};
    std::string text;
    text.resize(static_cast<size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) return error{"cannot read script \"" + file + "\""};
    size_t line = 1, start = 0;
    for (size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '\n') continue;
        if (at - start > max_script_line)
            return error{file + ":" + std::to_string(line) + ": line longer than " + std::to_string(max_script_line) +
                         " bytes"};
        ++line;
        start = at + 1;
    }
    return text;
}
}  // namespace

const app_options& current_app_options() { return g_options; }

const result<std::filesystem::path>& app_data_dir() {
    if (!g_data_dir) g_data_dir = resolve_data_dir(g_options);
    return *g_data_dir;
}

namespace {

// A value's check fails with "--name needs ..., not "value"".
error not_a(std::string_view name, const std::string& wanted, const std::string& value) {
    return error{std::string(name) + " needs " + wanted + ", not \"" + value + "\""};
}

// The front door's options, in the help's order. The game's (add_app_options)
// are listed among them.
constexpr app_option k_options[] = {
    {"--help", "-h", "", "", "show this help and exit", [](app_options& o, const std::string&) -> status {
         o.help = true;
         return {};
     }},
    {"--version", "", "", "", "show the version and exit", [](app_options& o, const std::string&) -> status {
         o.version = true;
         return {};
     }},
    {"--headless", "", "", "", "run without a window or sound, on a virtual 60 fps clock",
     [](app_options& o, const std::string&) -> status {
         o.headless = true;
         return {};
     }},
    {"--frames", "", "N", "a number of frames", "run N frames, then exit",
     [](app_options& o, const std::string& v) -> status {
         int n = 0;
         if (!parse_int(v, n) || n < 0) return not_a("--frames", "a whole number >= 0", v);
         o.frames = n;
         return {};
     }},
    // The help adds where the run starts without it and the scenes there are (app_usage).
    {"--scene", "", "NAME", "a scene name", "start in scene NAME",
     [](app_options& o, const std::string& v) -> status {
         o.scene = v;
         return {};
     },
     [](const app_options& o) { return o.scene; }},
    {"--script", "", "FILE", "a file", "drive input from an automation script",
     [](app_options& o, const std::string& v) -> status {
         o.script_file = v;
         return {};
     }},
    {"--dump-state", "", "FILE", "a file", "write the state dump as JSON when the run ends",
     [](app_options& o, const std::string& v) -> status {
         o.dump_file = v;
         return {};
     }},
    {"--screenshot", "", "FILE", "a file", "write the last frame as PNG when the run ends",
     [](app_options& o, const std::string& v) -> status {
         o.screenshot_file = v;
         return {};
     }},
    {"--seed", "", "N", "a number", "seed the random source (replays and tests)",
     [](app_options& o, const std::string& v) -> status {
         uint64_t n = 0;
         if (!parse_u64(v, n)) return not_a("--seed", "a whole number >= 0", v);
         o.seed = n;
         return {};
     }},
    {"--record", "", "FILE", "a file",
     "write the run as a replay when it ends (seed, options, progress, input, state hash)",
     [](app_options& o, const std::string& v) -> status {
         o.record_file = v;
         return {};
     }},
    {"--replay", "", "FILE|last", "a file or \"last\"",
     "play a replay back (last: the newest kept battle) and check its state hash;\n"
     "exit 0 when it matches, 1 when not, 2 for a damaged or foreign file",
     [](app_options& o, const std::string& v) -> status {
         o.replay_file = v;
         return {};
     }},
    {"--data-dir", "", "DIR", "a folder", "where progress is kept (default: $XDG_DATA_HOME/pellbrook)",
     [](app_options& o, const std::string& v) -> status {
         o.data_dir = v;
         return {};
     }},
    {"--assets", "", "DIR", "a folder", "where the game's assets are (default: next to the executable)",
     [](app_options& o, const std::string& v) -> status {
         o.asset_dir = v;
         return {};
     }},
    // Checked once every option is read (parse_app_options).
    {"--log-level", "", "LEVEL", "a level", "debug, info, warn, error or off",
     [](app_options& o, const std::string& v) -> status {
         o.log_level = v;
         return {};
     }},
    {"--size", "", "WxH", "a size such as 1920x1080",
     "window size in pixels (headless: the screenshot size), e.g. 1920x1080",
     [](app_options& o, const std::string& v) -> status {
         const size_t x = v.find('x');
         int w = 0, h = 0;
         if (x == std::string::npos || !parse_int(v.substr(0, x), w) || !parse_int(v.substr(x + 1), h) ||
             w < k_min_width || w > k_max_width || h < k_min_height || h > k_max_height)
             return not_a("--size",
                          "WIDTHxHEIGHT in pixels from " + std::to_string(k_min_width) + "x" +
                              std::to_string(k_min_height) + " to " + std::to_string(k_max_width) + "x" +
                              std::to_string(k_max_height),
                          v);
         o.width = w;
         o.height = h;
         return {};
     },
     [](const app_options& o) {
         return o.width > 0 && o.height > 0 ? std::to_string(o.width) + "x" + std::to_string(o.height) : std::string();
     }},
    {"--renderer", "", "KIND", "software or gpu",
     "draw with software or gpu (default: a GPU's renderer when there is one,\n"
     "else the software renderer, also when the only OpenGL is a software one)",
     [](app_options& o, const std::string& v) -> status {
         if (v != "software" && v != "gpu") return error{"--renderer must be software or gpu, not \"" + v + "\""};
         o.renderer = v;
         return {};
     }},
    {"--services", "", "LIST", "a list of switches",
     "desktop service switches, comma-separated: video-never, video-fails,\n"
     "video-finishes, video-skips, signed-out (also PELLBROOK_SERVICES)",
     [](app_options& o, const std::string& v) -> status {
         if (auto sw = parse_service_switches(v); !sw) return error{"--services: " + sw.message()};
         o.services = v;
         return {};
     },
     [](const app_options& o) { return o.services; }},
    {"--now", "", "TIME", "a time",
     "fix the wall clock for this run at TIME, UTC (2026-12-24T06:00:00Z) or seconds\n"
     "since 1970; it then runs with the game's unscaled time (also PELLBROOK_NOW)",
     [](app_options& o, const std::string& v) -> status {
         if (auto t = parse_wall_clock(v); !t) return error{"--now: " + t.message()};
         o.now = v;
         return {};
     },
     [](const app_options& o) { return o.now; }},
    {"--server", "", "URL", "a server address",
     "the online leaderboards' server (pellbrook-server) for this run, https://...;\n"
     "results go there once the player agrees (asked when the boards are opened)",
     [](app_options& o, const std::string& v) -> status {
         auto url = check_server_address(v);
         if (!url) return error{"--server: " + url.message()};
         o.server = *url;
         return {};
     }},
    {"--export-key", "", "FILE", "a file", "copy the online player key (the identity on every server) to FILE and exit",
     [](app_options& o, const std::string& v) -> status {
         o.export_key = v;
         return {};
     }},
};

std::vector<app_option_group>& game_groups() {
    static std::vector<app_option_group> groups;
    return groups;
}

}  // namespace

std::vector<const app_option*> all_app_options() {
    std::vector<const app_option*> out;
    const auto add_listed_before = [&](std::string_view name) {
        for (const app_option_group& g : game_groups())
            if (g.listed_before == name)
                for (const app_option& row : g.rows) out.push_back(&row);
    };
    for (const app_option& row : k_options) {
        add_listed_before(row.name);
        out.push_back(&row);
    }
    for (const app_option_group& g : game_groups()) {
        const bool listed = std::any_of(std::begin(k_options), std::end(k_options),
                                        [&](const app_option& row) { return row.name == g.listed_before; });
        if (!listed)
            for (const app_option& row : g.rows) out.push_back(&row);
    }
    return out;
}

namespace {

const app_option* find_option(std::string_view name) {
    for (const app_option* row : all_app_options())
        if (row->name == name || (!row->alias.empty() && row->alias == name)) return row;
    return nullptr;
}

// The help's lines of one option: the name and its value's name, then the
// description from column 25, its later lines under its first.
std::string usage_lines(const app_option& row, const std::string& extra) {
    constexpr size_t column = 25;
    std::string head = "  " + std::string(row.name);
    if (!row.arg.empty()) head += " " + std::string(row.arg);
    head.resize(std::max(head.size() + 1, column), ' ');
    std::string text = std::string(row.help) + extra;
    std::string out = head;
    for (size_t at = 0;;) {
        const size_t end = text.find('\n', at);
        out += text.substr(at, end - at) + "\n";
        if (end == std::string::npos) break;
        at = end + 1;
        out += std::string(column, ' ');
    }
    return out;
}

}  // namespace

void add_app_options(app_option_group group) { game_groups().push_back(group); }

std::vector<const app_option*> game_app_options() {
    std::vector<const app_option*> out;
    for (const app_option_group& g : game_groups())
        for (const app_option& row : g.rows) out.push_back(&row);
    return out;
}

std::string app_usage(const std::vector<std::string>& scenes, const std::string& first) {
    // --scene's line says where the run starts without it, and wraps the scene names under it.
    std::string scene_extra;
    if (!first.empty()) scene_extra += " instead of " + first;
    if (!scenes.empty()) {
        scene_extra += ", one of:\n";
        size_t column = 24;
        std::string line;
        for (size_t i = 0; i < scenes.size(); ++i) {
            const std::string word = " " + scenes[i] + (i + 1 < scenes.size() ? "," : "");
            if (column + word.size() > 96 && !line.empty()) {
                scene_extra += line.substr(1) + "\n";
                line.clear();
                column = 24;
            }
            line += word;
            column += word.size();
        }
        scene_extra += line.substr(1);
    }
    std::string out = "usage: pellbrook [options]\n";
    for (const app_option* row : all_app_options()) out += usage_lines(*row, row->name == "--scene" ? scene_extra : "");
    return out;
}

result<app_options> parse_app_options(const std::vector<std::string>& args) {
    app_options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const app_option* row = find_option(a);
        if (!row) return error{"unknown option \"" + a + "\" (see --help)"};
        std::string value;
        if (!row->arg.empty()) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return error{a + " needs " + std::string(row->needs)};
            value = args[++i];
        }
        if (status s = row->set(o, value); !s) return error{s.message()};
    }
    for (const app_option_group& g : game_groups())
        if (g.check)
            if (status s = g.check(o); !s) return error{s.message()};
    if (const std::string why = app_replay::check_options(o); !why.empty()) return error{why};
    if (!o.log_level.empty() && o.log_level != "debug" && o.log_level != "info" && o.log_level != "warn" &&
        o.log_level != "error" && o.log_level != "off")
        return error{"--log-level must be debug, info, warn, error or off"};
    return o;
}

namespace {

// run_app's steps. Each one that can end the run returns the exit code it ends
// with; std::nullopt carries on.
using step_outcome = std::optional<int>;

int fail(const std::string& message, int code) {
    std::fprintf(stderr, "pellbrook: %s\n", message.c_str());
    return code;
}

// The command line, then what the environment adds where the command line is
// silent (a replay brings its own switches and clock).
step_outcome read_options(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = parse_app_options(args);
    if (!parsed) return fail(parsed.message(), 2);
    g_options = *parsed;
    if (const char* env = std::getenv("PELLBROOK_SERVICES"); env && g_options.services.empty() && g_options.replay_file.empty()) {
        if (auto sw = parse_service_switches(env); !sw) return fail("PELLBROOK_SERVICES: " + sw.message(), 2);
        g_options.services = env;
    }
    if (const char* env = std::getenv("PELLBROOK_NOW"); env && *env && g_options.now.empty() && g_options.replay_file.empty()) {
        if (auto t = parse_wall_clock(env); !t) return fail("PELLBROOK_NOW: " + t.message(), 2);
        g_options.now = env;
    }
    return std::nullopt;
}

// The scenes as the game registers them, in an engine built for nothing else.
std::vector<std::string> game_scene_names(const app_game& game, const std::function<void(const engine&)>& check = {}) {
    engine names_only;
    if (game.register_scenes) game.register_scenes(names_only);
    if (check) check(names_only);
    return names_only.scene_names();
}

// --help, --version and --export-key answer and end the run.
step_outcome answer_and_exit(const app_game& game) {
    const app_options& o = g_options;
    if (o.help) {
        std::fputs(app_usage(game_scene_names(game), game.first_scene).c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("pellbrook %s\n", PB_VERSION);
        return 0;
    }
    if (!o.export_key.empty()) {
        auto dir = resolve_data_dir(o);
        pb::status s = dir ? export_player_key(*dir, o.export_key) : pb::status(error{dir.message()});
        if (!s) return fail("--export-key: " + s.message(), 1);
        std::printf("the player key is in %s: keep it private, it is your identity on every server\n", o.export_key.c_str());
        return 0;
    }
    return std::nullopt;
}

void apply_log_level(const std::string& level) {
    if (level == "debug") set_log_level(log_level::debug);
    else if (level == "warn") set_log_level(log_level::warn);
    else if (level == "error") set_log_level(log_level::error);
    else if (level == "off") set_log_level(log_level::off);
}

// --replay takes its seed, options and progress from the file; the wall clock
// is then fixed (--now) or anchored for the recording or the replay.
step_outcome prepare_replay(app_replay& replays, const app_game& game) {
    if (status s = replays.prepare(g_options, game.progress_keys); !s) return fail(s.message(), 2);
    if (!g_options.now.empty()) fix_wall_clock(*parse_wall_clock(g_options.now));
    else replays.anchor_clock();
    return std::nullopt;
}

step_outcome load_script(std::vector<script_command>& commands) {
    const app_options& o = g_options;
    if (!o.script_file.empty()) {
        auto text = read_script_file(o.script_file);
        if (!text) return fail(text.message(), 2);
        auto script = parse_script(*text, o.script_file);
        if (!script) return fail(script.message(), 2);
        commands = std::move(*script);
    }
    if (o.headless && !o.frames && o.script_file.empty() && !o.bot)
        return fail("--headless needs --frames N or --script FILE (it would never end)", 2);
    return std::nullopt;
}

std::string unknown_scene_message(const std::string& start, const engine& e) {
    std::string names;
    for (const auto& n : e.scene_names()) names += (names.empty() ? "" : ", ") + n;
    return "unknown scene \"" + start + "\" (scenes: " + names + ")";
}

// Refused before anything is created (the data folder, a store): a scene the
// game does not have, a replay that loads one, an assets folder that is not there.
step_outcome check_start(const app_game& game, const app_replay& replays, const char* argv0) {
    const app_options& o = g_options;
    std::string refused;
    game_scene_names(game, [&](const engine& names_only) {
        const std::string start = o.scene.empty() ? game.first_scene : o.scene;
        if (!names_only.has_scene(start)) refused = unknown_scene_message(start, names_only);
        else if (const std::string bad = replays.unknown_scene(names_only); !bad.empty())
            refused = "replay " + o.replay_file + ": it loads scene \"" + bad + "\", which this game does not have";
    });
    if (!refused.empty()) return fail(refused, 2);
    const std::filesystem::path asset_root = find_asset_root(o, argv0);
    if (std::error_code ec; !std::filesystem::is_directory(asset_root, ec))
        return fail("no assets folder at " + asset_root.string(), 2);
    set_asset_root(asset_root);
    return std::nullopt;
}

// The random seed (--seed, or the clock), SDL's events and timers, and the
// quit signals. Returns the seed.
result<uint64_t> start_sdl() {
    const app_options& o = g_options;
    const uint64_t seed = o.seed ? *o.seed : static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    rng().reseed(seed);
    if (o.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return error{std::string("cannot start SDL: ") + SDL_GetError()};
    catch_quit_signals();
    return seed;
}

// Resolves the data folder and takes it for this process: one copy of the game
// per data folder, as two would overwrite each other's saves. Another copy
// holding it ends the run with exit code 1, a runtime failure (a failed load
// is 2, bad data). A folder that cannot be locked is still used, with a warning.
step_outcome take_data_dir() {
    g_data_dir = resolve_data_dir(g_options);
    const auto& dir = *g_data_dir;
    if (!dir) return std::nullopt;  // the game reports it and plays on in memory
    auto lock = lock_data_dir(*dir);
    if (lock && *lock == lock_outcome::taken) return fail("the game is already running with data folder " + dir->string(), 1);
    if (!lock) PB_LOG_WARN("%s; a second copy of the game would not be kept out", lock.message().c_str());
    // Held, no other copy runs here: what a killed run was writing is left over.
    if (lock && *lock == lock_outcome::held) remove_stale_files(*dir);
    return std::nullopt;
}

// One run of the game's loop: the engine, what draws it and what it plays.
class app_session {
public:
    app_session(const app_game& game, app_replay& replays, std::vector<script_command> commands)
        : o_(g_options),
          game_(game),
          replays_(replays),
          has_commands_(!commands.empty()),
          runner_(std::move(commands), g_options.script_file) {}

    // The engine with the game's scenes, the window (or the offscreen renderer),
    // sound and the effect passes, and the first scene loaded.
    step_outcome open();
    // Runs frames until the run ends; returns the exit code so far.
    int loop();
    // After the loop: the replay's end, the window placement, the game's quit,
    // the saves check, the dump and the screenshot. Returns the exit code.
    int close(int exit_code);

private:
    // Reads the window's events; returns the frame's time step.
    float pump_window_events(bool bot);
    void fit_camera();
    void draw_and_pace();

    const app_options& o_;
    const app_game& game_;
    app_replay& replays_;
    // Destroyed in the reverse order: the script and the effect passes before
    // the renderer (the passes free textures through it), all before the engine.
    engine eng_;
    std::unique_ptr<renderer> view_;
    std::unique_ptr<effect_passes> fx_;
    const bool has_commands_;
    script_runner runner_;
    runner_hooks hooks_;
    frame_pacer pacer_;
    int size_w_ = 0, size_h_ = 0;
    uint64_t last_ = 0;
};

void app_session::fit_camera() {
    if (view_) {
        view_->refresh_size(eng_);
    } else {
        // No renderer (a headless run without pictures): the screen is still the run's size.
        eng_.main_camera().screen_w = float(size_w_);
        eng_.main_camera().screen_h = float(size_h_);
    }
    // The scene's own rule (by default the whole 16:9 view of 12.8 x 7.2).
    eng_.main_camera().fit();
}

step_outcome app_session::open() {
    ui_system::install(eng_);
    camera_effects::install(eng_);
    if (game_.register_scenes) game_.register_scenes(eng_);
    const std::string start = o_.scene.empty() ? game_.first_scene : o_.scene;
    if (!eng_.has_scene(start)) return fail(unknown_scene_message(start, eng_), 2);

    size_w_ = o_.width > 0 ? o_.width : k_default_width;
    size_h_ = o_.height > 0 ? o_.height : k_default_height;
    if (o_.headless) {
        // A replay draws as the recorded run could (sharing saves the frame).
        if (!o_.screenshot_file.empty() || has_commands_ || replays_.replaying()) {
            if (auto v = renderer::create_offscreen(size_w_, size_h_)) view_ = std::move(*v);
        }
    } else {
        const renderer::choice which = o_.renderer == "software" ? renderer::choice::software
                                     : o_.renderer == "gpu"      ? renderer::choice::gpu
                                                                 : renderer::choice::automatic;
        auto v = renderer::create_window("Pellbrook", size_w_, size_h_, which);
        if (!v) return fail(v.message() + "; run with --headless --frames N to play without a screen", 1);
        view_ = std::move(*v);
        // Smaller than this the interface would no longer be readable.
        SDL_SetWindowMinimumSize(view_->window(), k_min_width, k_min_height);
        attach_window(view_->window());
        if (game_.saved_window)
            if (const auto placed = game_.saved_window()) restore_window_placement(*placed, o_.width > 0);
    }
    // Sound: the real device in a window (falling back to silence when there is
    // none), simulated in headless runs so they stay deterministic.
    audio().init(o_.headless ? audio_mode::simulated : audio_mode::device);

    if (view_) {
        fx_ = install_effect_passes(*view_, eng_);
        // Sharing saves the frame as drawn: the renderer draws it again into a PNG.
        set_frame_capture([this](const std::filesystem::path& file) {
            view_->draw(eng_);
            return view_->save_png(file.string());
        });
    }
    fit_camera();
    eng_.load_scene(start);

    hooks_.eng = &eng_;
    hooks_.view = view_.get();
    runner_.set_hooks(&hooks_);
    last_ = SDL_GetPerformanceCounter();
    return std::nullopt;
}

float app_session::pump_window_events(bool bot) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) eng_.request_quit();
        // F11 and Alt+Enter switch fullscreen.
        if (ev.type == SDL_KEYDOWN && !ev.key.repeat &&
            (ev.key.keysym.sym == SDLK_F11 ||
             ((ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER) && (ev.key.keysym.mod & KMOD_ALT))))
            toggle_fullscreen();
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fit_camera();
        if (ev.type == SDL_WINDOWEVENT &&
            (ev.window.event == SDL_WINDOWEVENT_MOVED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            note_window_changed();
        eng_.input().push_sdl_event(ev, view_->width(), view_->height());
    }
    if (game_.window_changed)
        if (const auto placed = changed_window_placement()) game_.window_changed(*placed);
    // The bot's frames take a fixed 1/60 s, so its trials foresee them exactly.
    const uint64_t now = SDL_GetPerformanceCounter();
    const float dt = bot ? 1.0f / 60.0f : float(double(now - last_) / double(SDL_GetPerformanceFrequency()));
    last_ = now;
    return dt;
}

void app_session::draw_and_pace() {
    view_->draw(eng_);
    view_->present();
    // From the first frame: vsync paces the loop when it presents at
    // the target rate; otherwise (no vsync, a faster display) the pacer.
    const int fps = target_frame_rate();
    pacer_.wait(needs_pacer(fps, view_->vsync(), view_->refresh_rate()) ? fps : 0);
}

int app_session::loop() {
    const bool scripted = !o_.script_file.empty();
    int frames_run = 0;
    bool script_done = !scripted;
    while (!eng_.quit_requested()) {
        if (o_.frames && frames_run >= *o_.frames) break;
        if (g_quit_signal) break;
        if (!script_done) {
            runner_.before_frame(eng_);
            script_done = runner_.finished();
            if (const auto& f = runner_.failure()) return fail(f->message, f->exit_code);
            if (eng_.quit_requested()) break;
        } else if (scripted && o_.headless && !o_.frames) {
            break;  // the script's last frame has run
        }
        const bool bot = o_.bot && game_.bot_frame;
        if (bot && !game_.bot_frame(eng_)) break;
        float dt = 1.0f / 60.0f;
        if (!o_.headless) {
            dt = pump_window_events(bot);
        } else {
            // No events are read headless, but SIGTERM and SIGINT still end the
            // run cleanly: SDL turns them into a quit event.
            SDL_PumpEvents();
            SDL_Event ev;
            if (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) break;
        }
        if (!o_.headless && !bot && !replays_.replaying()) follow_system_clock(std::chrono::seconds(2));
        dt = replays_.before_frame(eng_, dt);
        eng_.step_frame(dt);
        replays_.after_frame(eng_);
        audio().set_app_paused(eng_.input().app_paused());
        audio().update(dt);
        // A score report in this frame goes online with the battle's replay up to
        // here (taken once the frame is complete, sound included, as a kept battle is).
        if (online_wants_replay())
            online_take_replay([&] { return replays_.recording_text(eng_); }, make_state_dump(eng_)["battle"]);
        ++frames_run;
        if (view_ && !o_.headless) draw_and_pace();
    }
    return 0;
}

int app_session::close(int exit_code) {
    if (hooks_.failed && exit_code == 0) exit_code = 1;
    if (const int rc = replays_.finish(eng_); rc != 0 && exit_code == 0) exit_code = rc;
    if (!o_.headless && game_.window_changed)
        if (const auto placed = current_window_placement()) game_.window_changed(*placed);
    if (game_.on_quit) game_.on_quit(eng_);
    // Automation learns of a session that saved nothing: every save it
    // tried went to a store that cannot be written, or failed.
    if (o_.headless && exit_code == 0) {
        const key_value_store& store = progress_store();
        if (store.saves_tried() > 0 && store.saves_kept() == 0) {
            std::fprintf(stderr, "pellbrook: none of this session's %d saves reached the disk\n", store.saves_tried());
            exit_code = 1;
        }
    }
    if (!o_.dump_file.empty()) {
        if (status s = write_state_dump(eng_, o_.dump_file); !s) {
            PB_LOG_ERROR("%s", s.message().c_str());
            exit_code = 1;
        }
    }
    if (!o_.screenshot_file.empty()) {
        if (view_) {
            view_->draw(eng_);
            if (status s = view_->save_png(o_.screenshot_file); !s) {
                PB_LOG_ERROR("%s", s.message().c_str());
                exit_code = 1;
            }
        } else {
            PB_LOG_ERROR("cannot write screenshot \"%s\": no renderer", o_.screenshot_file.c_str());
            exit_code = 1;
        }
    }
    set_frame_capture(nullptr);
    attach_window(nullptr);
    return exit_code;
}

}  // namespace

int run_app(int argc, char** argv, const app_game& game) {
    if (step_outcome end = read_options(argc, argv)) return *end;
    if (step_outcome end = answer_and_exit(game)) return *end;
    apply_log_level(g_options.log_level);
    app_replay replays;
    if (step_outcome end = prepare_replay(replays, game)) return *end;
    std::vector<script_command> commands;
    if (step_outcome end = load_script(commands)) return *end;
    if (step_outcome end = check_start(game, replays, argv[0])) return *end;
    auto seed = start_sdl();
    if (!seed) return fail(seed.message(), 1);

    step_outcome end = take_data_dir();
    if (!end && game.load)
        if (status loaded = game.load(); !loaded) end = fail(loaded.message(), 2);
    if (end) {
        SDL_Quit();
        return *end;
    }
    replays.start(*seed, g_options, game.battle_scene);

    int exit_code = 0;
    {
        app_session session(game, replays, std::move(commands));
        if (step_outcome refused = session.open()) {
            SDL_Quit();
            return *refused;
        }
        exit_code = session.close(session.loop());
    }
    audio().shutdown();
    SDL_Quit();
    return exit_code;
}

}  // namespace pb
