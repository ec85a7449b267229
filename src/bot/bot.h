#pragma once
// The bot: plays the player's side of a battle through the same input a
// player gives, pointer events at screen positions (a pull on the unit, a tap
// in flight, presses on the popups' buttons). It reads the game only to see
// it, as a player sees the screen, and to score what its trials did.
//
// Each turn it tries `candidates` pulls, each in a forked copy of the game
// played on to the end of the turn (at most k_trial_frames frames), and plays
// the one that scored best: monsters killed, damage dealt, hit points kept,
// the stage cleared, the unit alive. The random player (--bot-random) plays
// one random pull a turn through the same path.
#include <cstdint>
#include <random>
#include <string>

#include "platform/base/math.h"

namespace pb {
class engine;
struct app_options;
}  // namespace pb

namespace bot {

// One pull: the launch direction (degrees, 0 = right, 90 = up), how far the
// finger pulls back (world units, the game caps it at 1.2), and the tap in
// flight: pressed tap_at frames after the release, lifted hold frames later
// (tap_at < 0: no tap).
struct pull {
    float angle = 90.0f;
    float strength = 1.0f;
    int tap_at = -1;
    int hold = 0;
};

// What a turn did, as a trial reports it.
struct turn_outcome {
    int32_t kills = 0;
    int32_t damage = 0;
    int32_t hp_lost = 0;
    int32_t frames = 0;
    float threat = 0.0f;  // attack per turn of countdown of the monsters left
    bool dead = false;
    bool cleared = false;
    bool launched = false;
};

// The value the bot maximises: kills first, then damage, hit points kept and
// the threat left standing, and above all staying alive and clearing the stage.
double turn_value(const turn_outcome& o);

// A turn's trial ends by this many frames at the latest (25 s of game time:
// the shot's 5 s, the monsters' 5 s and the 9 s settle cap fit inside).
constexpr int k_trial_frames = 1500;

struct bot_def {
    bool random_player = false;
    int candidates = 48;
    int jobs = 4;
    int turn_cap = 0;  // 0: play until the battle ends
    uint64_t seed = 1;
    bool headless = true;
};

class player {
public:
    explicit player(const bot_def& def);

    // Before each frame: queues this frame's input. Returns false once the
    // battle is over (the result line has been printed) or the turn cap is reached.
    bool before_frame(pb::engine& e);

    // The one-line result, "bot: key=value ...", once the run has ended.
    const std::string& summary() const { return summary_; }

private:
    // Timed input of the pull under way, relative to its first frame.
    struct plan {
        pull p{};
        pb::vec2 start{}, end{}, tap{};  // screen pixels
        int frame = -1;                  // frames played so far; -1: no plan
        int last_frame() const;
        bool done() const { return frame > last_frame(); }
    };

    plan make_plan(pb::engine& e, const pull& p) const;
    // Pushes this frame's events of the plan and advances it.
    static void feed(pb::engine& e, plan& pl);
    pull random_pull();
    pull choose(pb::engine& e);
    turn_outcome trial(pb::engine& e, const pull& p) const;
    void step(pb::engine& e) const;
    bool press(pb::engine& e, const char* control);
    bool finish(pb::engine& e, const char* result);

    bot_def def_;
    std::mt19937_64 rng_;
    plan plan_{};
    bool have_best_ = false;
    pull best_{};
    int idle_frames_ = 0;  // frames outside a battle (a scene loading)
    int popup_seen_ = 0;   // frames the revive popup has shown
    int popup_wait_ = 0;   // frames left for a pressed popup to close
    bool release_pending_ = false;
    pb::vec2 release_at_{};
    int64_t frames_ = 0;
    int64_t frames_since_turn_ = 0;
    int64_t trial_frames_ = 0;  // frames played by the trials, all copies together
    std::string summary_;
};

// The bot of this process, built from the run's options on the first call;
// the front door's per-frame hook for --bot and --bot-random.
bool bot_frame(pb::engine& e);

}  // namespace bot
