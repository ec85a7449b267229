// The soak driver: plays endless battles with random input (random pulls,
// random taps in flight, random taps on the popups after a death) for a
// number of turns, in-process over the real game scenes, and reports what a
// long run must never show: a turn that outlasts its limits (a hang), and how
// the resident memory grows with the turns played. Crashes and sanitizer
// reports end the process; tools/soak/soak.sh sees those from outside.
//
// Each turn's limits: see k_phase_game_seconds; --turn-limit FRAMES sets
// another (tests use a tiny one to see hangs reported).
//
// Every battle starts from a fresh first-start progress with its own seed
// (seed, seed + 1, …), so any battle it reports is replayed alone with
// `soak_driver --seed S --turns N`.
//
// Output: one line per hang ("hang seed=S turn=T frames=F game_seconds=G"),
// one line per memory sample ("rss turns=T kb=K") and a last summary line
// ("soak seed=S turns=T battles=B hangs=H longest_turn_frames=F peak_rss_kb=K").
// Exit code: 0 without hangs, 3 with one or more, 2 bad arguments or data.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_registry.h"
#include "battle/battlestart.h"
#include "battle/gamemgr.h"
#include "battle/unit/unitcontrol.h"
#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/io/resources.h"
#include "platform/render/fx/camera_effects.h"
#include "platform/services/desktop_services.h"
#include "platform/ui/ui.h"
#include "scenes/game_values.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
#include "state/savestore.h"

namespace {

constexpr float k_frame = 1.0f / 60.0f;
// A turn runs from the moment the battle waits for a pull to the next such
// moment, through its phases: the unit under way (put to rest by the 9 s
// settle cap), the turn's end (the shot's 5 s limit, the settle cap again),
// the monsters' turn (5 s limit), and the unit coming to rest for the next
// pull (the settle cap). A phase past the settle cap plus a margin is a hang,
// and so is a whole turn past the sum of its phases' caps plus a margin.
constexpr double k_margin_seconds = 2.0;
constexpr double k_phase_game_seconds = gamevalues::settle_cap_seconds + k_margin_seconds;
constexpr double k_turn_game_seconds = 3 * gamevalues::settle_cap_seconds + 5.0 + 0.2 + 2 * k_margin_seconds;
// Frames at any time scale: catches game time that stands still (a time
// scale stuck at 0). The driver's own slow-motion holds are short.
constexpr int k_frames_per_game_second = 4 * 60;
// --turn-limit FRAMES replaces the limits (game time counted in frames at 60
// per second, and frames), so a test can see a hang reported.
double g_phase_game_seconds = k_phase_game_seconds;
double g_turn_game_seconds = k_turn_game_seconds;
int g_phase_frames = int(k_phase_game_seconds * k_frames_per_game_second);
int g_turn_frames = int(k_turn_game_seconds * k_frames_per_game_second);
constexpr int k_give_up_frames = 10 * int(k_turn_game_seconds * k_frames_per_game_second);
// After a death: random taps on whatever popups show, then a new battle.
constexpr int k_after_death_frames = 600;
constexpr int k_battle_turn_cap = 300;

// What this process's random input uses: its own stream, so the game's
// random source sees exactly the draws the game makes.
pb::random_source input_rng;

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

bool parse_u64(const char* s, uint64_t& out) {
    const char* end = s + std::char_traits<char>::length(s);
    const auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end && p != s;
}

// A first start's progress: a new, empty store, read as a direct battle reads it.
std::filesystem::path g_scratch;
bool reset_progress() {
    pb::progress_store().close();
    std::error_code ec;
    std::filesystem::remove(g_scratch / "progress.db", ec);
    if (const pb::status opened = OpenSaveStore(g_scratch / "progress.db"); !opened) {
        std::fprintf(stderr, "soak_driver: %s\n", opened.message().c_str());
        return false;
    }
    globalsingleton::Instance().ltype = globalsingleton::lng_en;
    return static_cast<bool>(ApplyBattleStart("endless", 0, 0));
}

class driver {
public:
    driver(pb::engine& e, uint64_t seed) : e_(e), seed_(seed) {}

    // Plays until `turns` turns are done; returns the number of hangs.
    int run(long turns) {
        uint64_t battle_seed = seed_;
        long next_sample = 0;
        int idle_battles = 0;
        while (turns_ < turns) {
            // Battles that play no turn at all would loop for ever: stop and say so.
            if (idle_battles >= 20) {
                std::printf("stopped: %d battles in a row played no turn\n", idle_battles);
                ++hangs_;
                break;
            }
            start_battle(battle_seed++);
            // Turns as the battle counts them: a pull too short to launch is no turn.
            int counted = gm() ? gm()->totalturncount : 0;
            const int first = counted;
            while (turns_ < turns && counted - first < k_battle_turn_cap) {
                const bool ready = wait_for_turn();  // false: the battle is over (or hung: reported)
                if (gamemgr* m = gm()) {
                    turns_ += m->totalturncount - counted;
                    counted = m->totalturncount;
                }
                if (turns_ >= next_sample) {
                    std::printf("rss turns=%ld kb=%ld\n", turns_, peak_rss_kb());
                    next_sample += 100;
                }
                if (!ready) break;
                play_turn();
            }
            idle_battles = counted == first ? idle_battles + 1 : 0;
            if (gm() && gm()->IsOver()) after_death();
        }
        std::printf("rss turns=%ld kb=%ld\n", turns_, peak_rss_kb());
        std::printf("soak seed=%llu turns=%ld battles=%ld frames=%ld hangs=%d longest_turn_frames=%d "
                    "longest_phase_game_seconds=%.2f longest_phase=%s peak_rss_kb=%ld\n",
                    static_cast<unsigned long long>(seed_), turns_, battles_, frames_, hangs_, longest_, longest_phase_,
                    longest_phase_name_, peak_rss_kb());
        return hangs_;
    }

private:
    // The turn's phase: the turn state, and in the player's turn whether the unit is at rest.
    int phase_now() {
        const int t = static_cast<int>(globalsingleton::Instance().tstate);
        pb::game_object* o = e_.find("unit");
        const unitcontrol* u = o ? o->get_component<unitcontrol>() : nullptr;
        const bool resting = !u || u->unitstate == unitcontrol::unit_idle || u->unitstate == unitcontrol::unit_dead;
        return t * 2 + (resting ? 0 : 1);
    }
    static const char* phase_name(int phase) {
        switch (phase) {
            case 0: return "player_turn";
            case 1: return "unit_under_way";
            case 2: case 3: return "turn_end";
            case 4: case 5: return "monsters_turn";
            case 6: case 7: return "monsters_turn_end";
        }
        return "other";
    }

    gamemgr* gm() {
        pb::game_object* o = e_.find("gamemgr");
        return o ? o->get_component<gamemgr>() : nullptr;
    }
    void frame() {
        e_.step_frame(k_frame);
        pb::audio().set_app_paused(e_.input().app_paused());
        pb::audio().update(k_frame);
        ++turn_frames_;
        ++frames_;
        turn_seconds_ += e_.time().delta;
        const int phase = phase_now();
        if (phase != phase_) {
            phase_ = phase;
            phase_frames_ = 0;
            phase_seconds_ = 0.0;
        }
        ++phase_frames_;
        phase_seconds_ += e_.time().delta;
        // The unit's own rest for the next pull is the driver's wait, not a phase of the game.
        if (in_turns_ && phase_ != 0 && phase_seconds_ > longest_phase_) {
            longest_phase_ = phase_seconds_;
            longest_phase_name_ = phase_name(phase_);
        }
    }
    void push(pb::input_event_kind k, pb::vec2 screen) { e_.input().push({k, screen}); }
    pb::vec2 screen_of(pb::vec2 world) const { return e_.main_camera().world_to_screen(world); }

    void start_battle(uint64_t seed) {
        pb::rng().reseed(seed);
        input_rng.reseed(seed ^ 0x5eedf00dull);
        battle_seed_ = seed;
        reset_progress();
        e_.load_scene("game");
        frame();
        ++battles_;
        battle_turn_ = 0;
    }

    // Runs frames until the battle waits for a pull; false when the battle is
    // over first. A turn past its limits is reported once as a hang and
    // waited for on; ten times past them the battle is given up.
    bool wait_for_turn() {
        bool reported = false;
        for (;;) {
            gamemgr* m = gm();
            if (!m || e_.scene_name() != "game") return false;
            if (m->IsOver()) { finish_turn(); return false; }
            if (m->IsPlayerTurnReady()) { finish_turn(); return true; }
            const bool phase_over = phase_seconds_ > g_phase_game_seconds || phase_frames_ > g_phase_frames;
            if (!reported && (phase_over || turn_seconds_ > g_turn_game_seconds || turn_frames_ > g_turn_frames)) {
                ++hangs_;
                reported = true;
                std::printf("hang seed=%llu turn=%d phase=%s phase_frames=%d phase_game_seconds=%.2f turn_frames=%d "
                            "turn_game_seconds=%.2f\n",
                            static_cast<unsigned long long>(battle_seed_), battle_turn_, phase_name(phase_), phase_frames_,
                            phase_seconds_, turn_frames_, turn_seconds_);
                std::fflush(stdout);
            }
            if (turn_frames_ > std::max(k_give_up_frames, 10 * g_turn_frames)) {
                finish_turn();
                return false;
            }
            frame();
        }
    }
    void finish_turn() {
        if (battle_turn_ > 0 && turn_frames_ > longest_) longest_ = turn_frames_;
        turn_frames_ = 0;
        turn_seconds_ = 0.0;
    }

    // A random pull somewhere on the field, then up to three random taps
    // while the unit flies (each a short hold in slow motion).
    void play_turn() {
        ++battle_turn_;
        const pb::vec2 from{input_rng.range(-4.5f, 4.5f), input_rng.range(-2.5f, 1.0f)};
        const float angle = input_rng.range(0.0f, 6.2831853f);
        const float length = input_rng.range(0.2f, 1.6f);
        const pb::vec2 to{from.x + length * std::cos(angle), from.y + length * std::sin(angle)};
        const int steps = input_rng.range(2, 20);
        push(pb::input_event_kind::pointer_down, screen_of(from));
        frame();
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            push(pb::input_event_kind::pointer_move, screen_of(from + (to - from) * t));
            frame();
        }
        push(pb::input_event_kind::pointer_up, screen_of(to));
        frame();
        const int taps = input_rng.range(0, 4);
        for (int i = 0; i < taps; ++i) {
            for (int w = input_rng.range(5, 60); w > 0; --w) frame();
            const pb::vec2 at{input_rng.range(-5.0f, 5.0f), input_rng.range(-2.5f, 2.0f)};
            push(pb::input_event_kind::pointer_down, screen_of(at));
            for (int w = input_rng.range(1, 25); w > 0; --w) frame();
            push(pb::input_event_kind::pointer_up, screen_of(at));
            frame();
        }
    }

    // The revive and result popups: random taps anywhere for a while.
    void after_death() {
        in_turns_ = false;
        const pb::camera& cam = e_.main_camera();
        for (int f = 0; f < k_after_death_frames && e_.scene_name() == "game"; f += 2) {
            if (input_rng.range(0, 20) == 0) {
                const pb::vec2 at{input_rng.range(0.0f, cam.screen_w), input_rng.range(0.0f, cam.screen_h)};
                push(pb::input_event_kind::pointer_down, at);
                frame();
                push(pb::input_event_kind::pointer_up, at);
            } else {
                frame();
            }
            frame();
        }
        turn_frames_ = 0;
        turn_seconds_ = 0.0;
        in_turns_ = true;
    }

    pb::engine& e_;
    uint64_t seed_;
    uint64_t battle_seed_ = 0;
    long turns_ = 0;
    long battles_ = 0;
    int battle_turn_ = 0;
    int hangs_ = 0;
    int turn_frames_ = 0;
    double turn_seconds_ = 0.0;
    int phase_ = -1;
    int phase_frames_ = 0;
    double phase_seconds_ = 0.0;
    double longest_phase_ = 0.0;
    bool in_turns_ = true;  // false while the popups after a death are tapped
    const char* longest_phase_name_ = "none";
    int longest_ = 0;
    long frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1, turns = 200, limit = 0;
    std::string assets;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--seed" && has_value && parse_u64(argv[i + 1], seed)) ++i;
        else if (a == "--turns" && has_value && parse_u64(argv[i + 1], turns)) ++i;
        else if (a == "--assets" && has_value) assets = argv[++i];
        else if (a == "--turn-limit" && has_value && parse_u64(argv[i + 1], limit) && limit > 0 && limit < 1000000) ++i;
        else {
            std::fprintf(stderr, "usage: soak_driver --assets DIR [--seed N] [--turns N] [--turn-limit FRAMES]\n");
            return 2;
        }
    }
    if (assets.empty()) {
        std::fprintf(stderr, "soak_driver: --assets DIR is needed (the build's assets folder)\n");
        return 2;
    }
    if (limit > 0) {
        g_turn_frames = g_phase_frames = static_cast<int>(limit);
        g_turn_game_seconds = g_phase_game_seconds = static_cast<double>(limit) / 60.0;
    }
    pb::set_log_level(pb::log_level::error);
    pb::set_asset_root(assets);
    // Progress and the desktop services in a scratch folder of this process.
    g_scratch = std::filesystem::temp_directory_path() / ("pellbrook-soak-" + std::to_string(seed) + "-" + std::to_string(::getpid()));
    const std::filesystem::path& scratch = g_scratch;
    std::filesystem::create_directories(scratch);
    if (const pb::status opened = OpenSaveStore(scratch / "progress.db"); !opened) {
        std::fprintf(stderr, "soak_driver: %s\n", opened.message().c_str());
        return 2;
    }
    auto switches = pb::parse_service_switches("video-skips");
    pb::install_desktop_services({.data_dir = scratch, .switches = switches ? *switches : pb::service_switches{}});
    globalsingleton::Instance().ltype = globalsingleton::lng_en;
    dataloader loader;
    if (!loader.LoadAll()) {
        std::fprintf(stderr, "soak_driver: the game's data does not load from %s\n", assets.c_str());
        return 2;
    }
    int hangs = 0;
    {
        pb::engine e;
        pb::ui_system::install(e);
        pb::camera_effects::install(e);
        pb::audio().init(pb::audio_mode::simulated);
        pb::register_game_scenes(e);
        driver d(e, seed);
        hangs = d.run(static_cast<long>(turns));
    }
    pb::audio().shutdown();
    pb::progress_store().close();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return hangs > 0 ? 3 : 0;
}
