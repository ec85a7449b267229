#pragma once
// The front door's side of replays: --record FILE, --replay FILE|last, and
// keeping the last battles of every other run.
//
// Recording: every run that is not a replay records (the bot's and a
// script's input too: they feed the same queue SDL does). --record FILE
// writes the whole run when it ends; each battle (the run up to the last frame
// of a stay in the battle scene) is kept in <data>/replays/ as well. The
// progress the run started from (every stored entry as the game opened the
// store, before it wrote anything) is part of the recording.
//
// Playing: the replay's options replace the run's; the game plays on a
// scratch copy of the recorded progress in a temporary data folder (removed
// afterwards), so the player's own progress, scores and kept replays are never
// touched. Only the window (or --headless), --assets, --log-level,
// --dump-state, --screenshot and --data-dir (where "last" is looked for) may
// be given beside --replay.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/app.h"
#include "platform/automation/replay.h"

namespace pb {

class engine;

class app_replay {
public:
    app_replay() = default;
    ~app_replay();
    app_replay(const app_replay&) = delete;
    app_replay& operator=(const app_replay&) = delete;

    // Options that cannot go with --replay or --record; a message or empty.
    static std::string check_options(const app_options& o);

    // Before the game loads. With --replay: reads the replay (a missing,
    // damaged, truncated or foreign file fails: exit code 2), replaces the
    // options with the recorded ones and prepares the scratch data folder.
    // `keys`: what the game reads from its progress (app_game::progress_keys).
    status prepare(app_options& o, std::span<const key_rule> keys = {});
    // With --replay, after the game's scenes are registered: a recorded scene
    // load the game does not have; empty when every one is known.
    std::string unknown_scene(const engine& e) const;
    bool replaying() const { return replay_.has_value(); }
    // When the run has not fixed the wall clock (--now): a recording starts
    // it at the machine's time (whole seconds) and lets it run on with the
    // frames, a replay where the recording started it.
    void anchor_clock();
    uint64_t replay_seed() const { return replay_ ? replay_->seed : 0; }

    // Once the game has loaded: starts recording (not while replaying).
    // `battle_scene` is the scene whose stays are kept as battles.
    void start(uint64_t seed, const app_options& o, std::string battle_scene);

    // Around each frame. before_frame returns the time step the frame takes.
    float before_frame(engine& e, float dt);
    void after_frame(const engine& e);
    // The recording of this run up to the last frame, as a replay file's text;
    // empty while replaying or when the recording outgrew its limit.
    std::string recording_text(const engine& e) const;
    bool replay_finished() const { return player_ && player_->finished(frames_); }

    // When the loop has ended, before the game's quit handler: writes
    // --record's file and keeps a battle in progress; a replay compares its
    // hash. Returns the exit code it asks for (0 when all is well) and prints
    // a replay's one line.
    int finish(engine& e);

private:
    void keep_battle(const engine& e);

    std::optional<replay> replay_;
    std::unique_ptr<replay_player> player_;
    std::unique_ptr<replay_recorder> recorder_;
    std::string record_file_;
    std::string replay_name_;
    std::filesystem::path scratch_;
    std::filesystem::path keep_dir_;
    std::string battle_scene_;
    uint64_t frames_ = 0;
    int64_t clock_ = 0;
    bool started_progress_ = false;
    std::vector<replay_progress_entry> progress_;
};

}  // namespace pb
