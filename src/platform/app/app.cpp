#include "platform/app/app.h"

#include <SDL.h>

#include <csignal>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/app_replay.h"
#include "platform/audio/audio.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/services/desktop_services.h"
#include "platform/io/data_dir.h"
#include "platform/services/online_client.h"
#include "platform/services/online_services.h"
#include "platform/render/display.h"
#include "platform/app/frame_pacer.h"
#include "platform/render/fx/fx_passes.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/core/engine.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/io/resources.h"
#include "platform/automation/script.h"
#include "platform/automation/state_dump.h"
#include "platform/base/system.h"

namespace pb {

namespace {
app_options g_options;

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

std::string app_usage(const std::vector<std::string>& scenes, const std::string& first) {
    // The scene names, wrapped under the option's description.
    std::string scene_line = "  --scene NAME           start in scene NAME";
    if (!first.empty()) scene_line += " instead of " + first;
    if (!scenes.empty()) {
        scene_line += ", one of:\n                        ";
        size_t column = 24;
        for (size_t i = 0; i < scenes.size(); ++i) {
            const std::string word = " " + scenes[i] + (i + 1 < scenes.size() ? "," : "");
            if (column + word.size() > 96) {
                scene_line += "\n                        ";
                column = 24;
            }
            scene_line += word;
            column += word.size();
        }
    }
    scene_line += "\n";
    return "usage: pellbrook [options]\n"
           "  --help                 show this help and exit\n"
           "  --version              show the version and exit\n"
           "  --headless             run without a window or sound, on a virtual 60 fps clock\n"
           "  --frames N             run N frames, then exit\n"
           + scene_line +
           "  --script FILE          drive input from an automation script\n"
           "  --dump-state FILE      write the state dump as JSON when the run ends\n"
           "  --screenshot FILE      write the last frame as PNG when the run ends\n"
           "  --seed N               seed the random source (replays and tests)\n"
           "  --record FILE          write the run as a replay when it ends (seed, options, progress, input, state hash)\n"
           "  --replay FILE|last     play a replay back (last: the newest kept battle) and check its state hash;\n"
           "                         exit 0 when it matches, 1 when not, 2 for a damaged or foreign file\n"
           "  --data-dir DIR         where progress is kept (default: $XDG_DATA_HOME/pellbrook)\n"
           "  --assets DIR           where the game's assets are (default: next to the executable)\n"
           "  --log-level LEVEL      debug, info, warn, error or off\n"
           "  --mode MODE            battle mode for this run: endless or campaign\n"
           "  --stage N              campaign stage for this run, 1..200\n"
           "  --unit K               unit for this run, 1..9\n"
           "  --size WxH             window size in pixels (headless: the screenshot size), e.g. 1920x1080\n"
           "  --renderer KIND        draw with software or gpu (default: a GPU's renderer when there is one,\n"
           "                         else the software renderer, also when the only OpenGL is a software one)\n"
           "  --services LIST        desktop service switches, comma-separated: video-never, video-fails,\n"
           "                         video-finishes, video-skips, signed-out (also PELLBROOK_SERVICES)\n"
           "  --now TIME             fix the wall clock for this run at TIME, UTC (2026-12-24T06:00:00Z) or seconds\n"
           "                         since 1970; it then runs with the game's unscaled time (also PELLBROOK_NOW)\n"
           "  --server URL           the online leaderboards' server (pellbrook-server) for this run, https://...;\n"
           "                         results go there once the player agrees (asked when the boards are opened)\n"
           "  --export-key FILE      copy the online player key (the identity on every server) to FILE and exit\n"
           "  --bot                  the bot plays a battle (endless unless --mode campaign --stage N), through\n"
           "                         pulls, taps and presses; each turn it tries its candidate pulls in forked\n"
           "                         copies of the game, each to the turn's end (at most 1500 frames), and plays\n"
           "                         the best; prints one result line (bot: ...) and exits when the battle ends\n"
           "  --bot-random           the same, but every pull is random (angle, strength, tap time)\n"
           "  --bot-candidates N     candidate pulls per turn, 1..256 (default 48)\n"
           "  --bot-jobs N           copies trying candidates at once, 1..64 (default 4)\n"
           "  --bot-turns N          end the bot's battle after N turns (default: when it ends)\n";
}

result<app_options> parse_app_options(const std::vector<std::string>& args) {
    app_options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](const char* what) -> result<std::string> {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                return error{a + " needs " + what};
            return args[++i];
        };
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--frames") {
            auto v = value("a number of frames");
            if (!v) return error{v.message()};
            int n = 0;
            if (!parse_int(*v, n) || n < 0) return error{"--frames needs a whole number >= 0, not \"" + *v + "\""};
            o.frames = n;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return error{v.message()};
            uint64_t n = 0;
            if (!parse_u64(*v, n)) return error{"--seed needs a whole number >= 0, not \"" + *v + "\""};
            o.seed = n;
        } else if (a == "--mode") {
            auto v = value("endless or campaign");
            if (!v) return error{v.message()};
            if (*v != "endless" && *v != "campaign") return error{"--mode must be endless or campaign, not \"" + *v + "\""};
            o.mode = *v;
        } else if (a == "--stage" || a == "--unit") {
            const bool stage = a == "--stage";
            auto v = value(stage ? "a stage number" : "a unit number");
            if (!v) return error{v.message()};
            int n = 0;
            const int top = stage ? 200 : 9;
            if (!parse_int(*v, n) || n < 1 || n > top)
                return error{a + " needs a whole number from 1 to " + std::to_string(top) + ", not \"" + *v + "\""};
            (stage ? o.stage : o.unit) = n;
        } else if (a == "--size") {
            auto v = value("a size such as 1920x1080");
            if (!v) return error{v.message()};
            const size_t x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parse_int(v->substr(0, x), w) || !parse_int(v->substr(x + 1), h) ||
                w < k_min_width || w > k_max_width || h < k_min_height || h > k_max_height)
                return error{"--size needs WIDTHxHEIGHT in pixels from " + std::to_string(k_min_width) + "x" +
                             std::to_string(k_min_height) + " to " + std::to_string(k_max_width) + "x" +
                             std::to_string(k_max_height) + ", not \"" + *v + "\""};
            o.width = w;
            o.height = h;
        } else if (a == "--renderer") {
            auto v = value("software or gpu");
            if (!v) return error{v.message()};
            if (*v != "software" && *v != "gpu") return error{"--renderer must be software or gpu, not \"" + *v + "\""};
            o.renderer = *v;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--bot-random") {
            o.bot = o.bot_random = true;
        } else if (a == "--bot-candidates" || a == "--bot-jobs" || a == "--bot-turns") {
            auto v = value("a number");
            if (!v) return error{v.message()};
            const int lo = 1, hi = a == "--bot-candidates" ? 256 : a == "--bot-jobs" ? 64 : 1000000;
            int n = 0;
            if (!parse_int(*v, n) || n < lo || n > hi)
                return error{a + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" + *v + "\""};
            (a == "--bot-candidates" ? o.bot_candidates : a == "--bot-jobs" ? o.bot_jobs : o.bot_turns) = n;
        } else if (a == "--services") {
            auto v = value("a list of switches");
            if (!v) return error{v.message()};
            if (auto sw = parse_service_switches(*v); !sw) return error{"--services: " + sw.message()};
            o.services = *v;
        } else if (a == "--server") {
            auto v = value("a server address");
            if (!v) return error{v.message()};
            auto url = check_server_address(*v);
            if (!url) return error{"--server: " + url.message()};
            o.server = *url;
        } else if (a == "--export-key") {
            auto v = value("a file");
            if (!v) return error{v.message()};
            o.export_key = *v;
        } else if (a == "--now") {
            auto v = value("a time");
            if (!v) return error{v.message()};
            if (auto t = parse_wall_clock(*v); !t) return error{"--now: " + t.message()};
            o.now = *v;
        } else if (a == "--record" || a == "--replay") {
            auto v = value(a == "--record" ? "a file" : "a file or \"last\"");
            if (!v) return error{v.message()};
            (a == "--record" ? o.record_file : o.replay_file) = *v;
        } else if (a == "--scene" || a == "--script" || a == "--dump-state" || a == "--screenshot" ||
                   a == "--data-dir" || a == "--assets" || a == "--log-level") {
            auto v = value(a == "--scene" ? "a scene name" : a == "--log-level" ? "a level" : a == "--data-dir" || a == "--assets" ? "a folder" : "a file");
            if (!v) return error{v.message()};
            std::string& target = a == "--scene" ? o.scene : a == "--script" ? o.script_file : a == "--dump-state" ? o.dump_file
                                : a == "--screenshot" ? o.screenshot_file : a == "--data-dir" ? o.data_dir : a == "--assets" ? o.asset_dir : o.log_level;
            target = *v;
        } else {
            return error{"unknown option \"" + a + "\" (see --help)"};
        }
    }
    if (o.bot && !o.scene.empty() && o.scene != "game") return error{"--bot plays a battle: it cannot start in scene \"" + o.scene + "\""};
    if (o.bot && !o.script_file.empty()) return error{"--bot and --script both drive the input: use one"};
    if (o.bot && o.mode.empty()) o.mode = "endless";
    if (const std::string why = app_replay::check_options(o); !why.empty()) return error{why};
    if (!o.log_level.empty() && o.log_level != "debug" && o.log_level != "info" && o.log_level != "warn" &&
        o.log_level != "error" && o.log_level != "off")
        return error{"--log-level must be debug, info, warn, error or off"};
    return o;
}

int run_app(int argc, char** argv, const app_game& game) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = parse_app_options(args);
    if (!parsed) {
        std::fprintf(stderr, "pellbrook: %s\n", parsed.message().c_str());
        return 2;
    }
    g_options = *parsed;
    if (const char* env = std::getenv("PELLBROOK_SERVICES"); env && g_options.services.empty() && g_options.replay_file.empty()) {
        if (auto sw = parse_service_switches(env); !sw) {
            std::fprintf(stderr, "pellbrook: PELLBROOK_SERVICES: %s\n", sw.message().c_str());
            return 2;
        }
        g_options.services = env;
    }
    if (const char* env = std::getenv("PELLBROOK_NOW"); env && *env && g_options.now.empty() && g_options.replay_file.empty()) {
        if (auto t = parse_wall_clock(env); !t) {
            std::fprintf(stderr, "pellbrook: PELLBROOK_NOW: %s\n", t.message().c_str());
            return 2;
        }
        g_options.now = env;
    }
    const app_options& o = g_options;
    if (o.help) {
        // The scenes as the game registers them, in an engine built for nothing else.
        std::vector<std::string> scenes;
        {
            engine names_only;
            if (game.register_scenes) game.register_scenes(names_only);
            scenes = names_only.scene_names();
        }
        std::fputs(app_usage(scenes, game.first_scene).c_str(), stdout);
        return 0;
    }
    if (o.version) { std::printf("pellbrook %s\n", PB_VERSION); return 0; }
    if (!o.export_key.empty()) {
        auto dir = o.data_dir.empty() ? default_data_dir() : prepare_data_dir(o.data_dir);
        pb::status s = dir ? export_player_key(*dir, o.export_key) : pb::status(error{dir.message()});
        if (!s) {
            std::fprintf(stderr, "pellbrook: --export-key: %s\n", s.message().c_str());
            return 1;
        }
        std::printf("the player key is in %s: keep it private, it is your identity on every server\n", o.export_key.c_str());
        return 0;
    }
    if (o.log_level == "debug") set_log_level(log_level::debug);
    else if (o.log_level == "warn") set_log_level(log_level::warn);
    else if (o.log_level == "error") set_log_level(log_level::error);
    else if (o.log_level == "off") set_log_level(log_level::off);
    // --replay takes its seed, options and progress from the file.
    app_replay replays;
    if (status s = replays.prepare(g_options, game.progress_keys); !s) {
        std::fprintf(stderr, "pellbrook: %s\n", s.message().c_str());
        return 2;
    }
    if (!g_options.now.empty()) fix_wall_clock(*parse_wall_clock(g_options.now));
    else replays.anchor_clock();

    std::vector<script_command> commands;
    if (!o.script_file.empty()) {
        auto text = read_script_file(o.script_file);
        if (!text) { std::fprintf(stderr, "pellbrook: %s\n", text.message().c_str()); return 2; }
        auto script = parse_script(*text, o.script_file);
        if (!script) { std::fprintf(stderr, "pellbrook: %s\n", script.message().c_str()); return 2; }
        commands = std::move(*script);
    }
    if (o.headless && !o.frames && o.script_file.empty() && !o.bot) {
        std::fprintf(stderr, "pellbrook: --headless needs --frames N or --script FILE (it would never end)\n");
        return 2;
    }

    // Refused before anything is created (the data folder, a store): a scene
    // the game does not have, a replay that loads one, an assets folder that is not there.
    {
        engine names_only;
        if (game.register_scenes) game.register_scenes(names_only);
        const std::string start = o.scene.empty() ? game.first_scene : o.scene;
        if (!names_only.has_scene(start)) {
            std::string names;
            for (const auto& n : names_only.scene_names()) names += (names.empty() ? "" : ", ") + n;
            std::fprintf(stderr, "pellbrook: unknown scene \"%s\" (scenes: %s)\n", start.c_str(), names.c_str());
            return 2;
        }
        if (const std::string bad = replays.unknown_scene(names_only); !bad.empty()) {
            std::fprintf(stderr, "pellbrook: replay %s: it loads scene \"%s\", which this game does not have\n",
                         o.replay_file.c_str(), bad.c_str());
            return 2;
        }
    }
    const std::filesystem::path asset_root = find_asset_root(o, argv[0]);
    if (std::error_code ec; !std::filesystem::is_directory(asset_root, ec)) {
        std::fprintf(stderr, "pellbrook: no assets folder at %s\n", asset_root.string().c_str());
        return 2;
    }
    set_asset_root(asset_root);
    const uint64_t seed = o.seed ? *o.seed : static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    rng().reseed(seed);
    if (o.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "pellbrook: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    catch_quit_signals();

    if (game.load) {
        if (status loaded = game.load(); !loaded) {
            std::fprintf(stderr, "pellbrook: %s\n", loaded.message().c_str());
            SDL_Quit();
            return 2;
        }
    }
    replays.start(seed, o, game.battle_scene);

    int exit_code = 0;
    {
        engine eng;
        ui_system::install(eng);
        camera_effects::install(eng);
        if (game.register_scenes) game.register_scenes(eng);
        const std::string start = o.scene.empty() ? game.first_scene : o.scene;
        if (!eng.has_scene(start)) {
            std::string names;
            for (const auto& n : eng.scene_names()) names += (names.empty() ? "" : ", ") + n;
            std::fprintf(stderr, "pellbrook: unknown scene \"%s\" (scenes: %s)\n", start.c_str(), names.c_str());
            SDL_Quit();
            return 2;
        }

        const int size_w = o.width > 0 ? o.width : k_default_width;
        const int size_h = o.height > 0 ? o.height : k_default_height;
        std::unique_ptr<renderer> view;
        if (o.headless) {
            // A replay draws as the recorded run could (sharing saves the frame).
            if (!o.screenshot_file.empty() || !commands.empty() || replays.replaying()) {
                if (auto v = renderer::create_offscreen(size_w, size_h)) view = std::move(*v);
            }
        } else {
            const renderer::choice which = o.renderer == "software" ? renderer::choice::software
                                         : o.renderer == "gpu"      ? renderer::choice::gpu
                                                                    : renderer::choice::automatic;
            auto v = renderer::create_window("Pellbrook", size_w, size_h, which);
            if (!v) {
                std::fprintf(stderr, "pellbrook: %s; run with --headless --frames N to play without a screen\n",
                             v.message().c_str());
                SDL_Quit();
                return 1;
            }
            view = std::move(*v);
            // Smaller than this the interface would no longer be readable.
            SDL_SetWindowMinimumSize(view->window(), k_min_width, k_min_height);
            attach_window(view->window());
            if (game.saved_window)
                if (const auto placed = game.saved_window()) restore_window_placement(*placed, o.width > 0);
        }
        // Sound: the real device in a window (falling back to silence when there is
        // none), simulated in headless runs so they stay deterministic.
        audio().init(o.headless ? audio_mode::simulated : audio_mode::device);

        // Destroyed before the renderer (declared after it): it frees textures through it.
        std::unique_ptr<effect_passes> fx;
        if (view) fx = install_effect_passes(*view, eng);
        // Sharing saves the frame as drawn: the renderer draws it again into a PNG.
        if (view)
            set_frame_capture([&eng, r = view.get()](const std::filesystem::path& file) {
                r->draw(eng);
                return r->save_png(file.string());
            });
        const auto fit_camera = [&] {
            if (view) {
                view->refresh_size(eng);
            } else {
                // No renderer (a headless run without pictures): the screen is still the run's size.
                eng.main_camera().screen_w = float(size_w);
                eng.main_camera().screen_h = float(size_h);
            }
            // The scene's own rule (by default the whole 16:9 view of 12.8 x 7.2).
            eng.main_camera().fit();
        };
        fit_camera();
        eng.load_scene(start);

        script_runner runner(std::move(commands), o.script_file);
        runner_hooks hooks;
        hooks.eng = &eng;
        hooks.view = view.get();
        runner.set_hooks(&hooks);
        const bool scripted = !o.script_file.empty();

        frame_pacer pacer;
        uint64_t last = SDL_GetPerformanceCounter();
        const double freq = double(SDL_GetPerformanceFrequency());
        int frames_run = 0;
        bool script_done = !scripted;
        while (!eng.quit_requested()) {
            if (o.frames && frames_run >= *o.frames) break;
            if (g_quit_signal) break;
            if (!script_done) {
                runner.before_frame(eng);
                script_done = runner.finished();
                if (const auto& f = runner.failure()) {
                    std::fprintf(stderr, "pellbrook: %s\n", f->message.c_str());
                    exit_code = f->exit_code;
                    break;
                }
                if (eng.quit_requested()) break;
            } else if (scripted && o.headless && !o.frames) {
                break;  // the script's last frame has run
            }
            const bool bot = o.bot && game.bot_frame;
            if (bot && !game.bot_frame(eng)) break;
            float dt = 1.0f / 60.0f;
            if (!o.headless) {
                SDL_Event ev;
                while (SDL_PollEvent(&ev)) {
                    if (ev.type == SDL_QUIT) eng.request_quit();
                    // F11 and Alt+Enter switch fullscreen.
                    if (ev.type == SDL_KEYDOWN && !ev.key.repeat &&
                        (ev.key.keysym.sym == SDLK_F11 ||
                         ((ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER) && (ev.key.keysym.mod & KMOD_ALT))))
                        toggle_fullscreen();
                    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        fit_camera();
                    }
                    if (ev.type == SDL_WINDOWEVENT &&
                        (ev.window.event == SDL_WINDOWEVENT_MOVED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                        note_window_changed();
                    eng.input().push_sdl_event(ev, view->width(), view->height());
                }
                if (game.window_changed)
                    if (const auto placed = changed_window_placement()) game.window_changed(*placed);
                const uint64_t now = SDL_GetPerformanceCounter();
                if (!bot) dt = float(double(now - last) / freq);
                last = now;
            } else {
                // No events are read headless, but SIGTERM and SIGINT still end the
                // run cleanly: SDL turns them into a quit event.
                SDL_PumpEvents();
                SDL_Event ev;
                if (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) break;
            }
            if (!o.headless && !bot && !replays.replaying()) follow_system_clock(std::chrono::seconds(2));
            dt = replays.before_frame(eng, dt);
            eng.step_frame(dt);
            replays.after_frame(eng);
            audio().set_app_paused(eng.input().app_paused());
            audio().update(dt);
            // A score report in this frame goes online with the battle's replay up to
            // here (taken once the frame is complete, sound included, as a kept battle is).
            if (online_wants_replay())
                online_take_replay([&] { return replays.recording_text(eng); }, make_state_dump(eng)["battle"]);
            ++frames_run;
            if (view && !o.headless) {
                view->draw(eng);
                view->present();
                // From the first frame: vsync paces the loop when it presents at
                // the target rate; otherwise (no vsync, a faster display) the pacer.
                const int fps = target_frame_rate();
                pacer.wait(needs_pacer(fps, view->vsync(), view->refresh_rate()) ? fps : 0);
            }
        }
        if (hooks.failed && exit_code == 0) exit_code = 1;
        if (const int rc = replays.finish(eng); rc != 0 && exit_code == 0) exit_code = rc;
        if (!o.headless && game.window_changed)
            if (const auto placed = current_window_placement()) game.window_changed(*placed);
        if (game.on_quit) game.on_quit(eng);
        // Automation learns of a session that saved nothing: every save it
        // tried went to a store that cannot be written, or failed.
        if (o.headless && exit_code == 0) {
            const key_value_store& store = progress_store();
            if (store.saves_tried() > 0 && store.saves_kept() == 0) {
                std::fprintf(stderr, "pellbrook: none of this session's %d saves reached the disk\n", store.saves_tried());
                exit_code = 1;
            }
        }
        if (!o.dump_file.empty()) {
            if (status s = write_state_dump(eng, o.dump_file); !s) {
                PB_LOG_ERROR("%s", s.message().c_str());
                exit_code = 1;
            }
        }
        if (!o.screenshot_file.empty()) {
            if (view) {
                view->draw(eng);
                if (status s = view->save_png(o.screenshot_file); !s) {
                    PB_LOG_ERROR("%s", s.message().c_str());
                    exit_code = 1;
                }
            } else {
                PB_LOG_ERROR("cannot write screenshot \"%s\": no renderer", o.screenshot_file.c_str());
                exit_code = 1;
            }
        }
        set_frame_capture(nullptr);
        attach_window(nullptr);
    }
    audio().shutdown();
    SDL_Quit();
    return exit_code;
}

}  // namespace pb
