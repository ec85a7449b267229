#pragma once
// Replays: a run's seed, the start options that change the game, the progress
// it started from, every input event by frame, and a hash of the final state.
// Playing one back feeds the recorded events instead of the real input and
// compares the hash it reaches with the recorded one.
//
// What a recording holds, frame by frame (frames count from 0, the first
// frame the loop runs):
//   - the input the frame applies: pointer down / move / up with its screen
//     position, the back key, app pause and resume (whatever fed it: SDL, a
//     script, the bot);
//   - the frame's time step, whenever it differs from the frame before (a
//     windowed run's steps follow the real clock, so most frames carry one);
//   - what changes the game from outside the frame between two frames: the
//     camera's screen size and view height (a resized window, the start's
//     fit), a time scale, a scene load or a clock move a script asks for.
//
// The file is text, one record a line, and ends with a checksum of every line
// before it, so a damaged or truncated file is refused instead of played.
//
// The state hash (state_hash) is FNV-1a 64 over the compact JSON of the state
// dump (frame, game time, scene, every object, the game's sections) without
// the sections in k_unhashed_dump_sections. It is deterministic for one seed
// and one input.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.h"
#include "platform/core/input.h"
#include "platform/io/key_value_store.h"

namespace pb {

class engine;

// Raised when the file's layout changes; older and newer files are refused.
constexpr int k_replay_format_version = 1;

// Sections of the state dump left out of the hash: real-world times, and the
// window, which only windowed runs have (a replay plays back headless).
inline constexpr std::string_view k_unhashed_dump_sections[] = {"services", "window"};

uint64_t state_hash(const engine& e);
std::string hash_text(uint64_t h);  // 16 lowercase hex digits

enum class replay_event_kind : uint8_t {
    input,      // one input event (kind, position)
    step,       // the time step from this frame on
    view,       // camera screen width, height and view half-height
    timescale,  // global time scale set before this frame
    scene,      // a scene load asked for before this frame
    clock,      // the wall clock's total advance (seconds) set before this frame
};

struct replay_event {
    uint32_t frame = 0;
    replay_event_kind kind = replay_event_kind::input;
    input_event_kind input = input_event_kind::pointer_down;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    uint32_t text = 0;  // scene: index into replay::texts
    int64_t n = 0;      // clock: seconds
};

// One stored progress value.
struct replay_progress_entry {
    std::string key;
    value_kind kind = value_kind::int32;
    int64_t value = 0;
};

struct replay {
    int format = k_replay_format_version;
    std::string game_version;
    uint64_t seed = 0;
    // Where the wall clock started, seconds since 1970 (it then runs on with
    // the frames' time); 0 when the run fixed it itself (the option "now").
    int64_t clock = 0;
    // The device's language as the game numbers it (system_language).
    int language = 0;
    // The start options that change the game, by their command-line names
    // without "--" (scene, mode, stage, unit, services, size, now).
    std::vector<std::pair<std::string, std::string>> options;
    // The stored entries the run started from (a recording keeps those the game reads).
    std::vector<replay_progress_entry> progress;
    uint64_t frames = 0;  // frames the run played
    uint64_t hash = 0;    // state hash after the last frame
    std::vector<replay_event> events;  // by frame, in the order they happened
    std::vector<std::string> texts;

    const std::string* option(std::string_view name) const;
};

std::string format_replay(const replay& r);
// Refuses (with the reason) a file of another format or game version, a
// damaged line, a wrong checksum, a missing end (truncated), or one that no
// recording could be: more frames than a run plays, more events or progress
// entries than a recording holds, two outside changes of one kind in a frame.
// read_replay also refuses a file larger than any recording, unread.
result<replay> parse_replay(std::string_view text, std::string_view game_version);
status write_replay(const replay& r, const std::filesystem::path& file);
result<replay> read_replay(const std::filesystem::path& file, std::string_view game_version);

// The recording of a run, fed by the front door around each frame.
class replay_recorder {
public:
    replay_recorder();

    // The run's seed, options and the progress it started from.
    void start(uint64_t seed, int64_t clock, int language, std::vector<std::pair<std::string, std::string>> options,
               std::vector<replay_progress_entry> progress, std::string game_version);
    bool started() const { return started_; }
    // Just before a frame runs with time step dt: what changed since the
    // last frame ended, and the input the frame is about to apply.
    void before_frame(engine& e, float dt);
    // Just after a frame: what the game itself left, to tell outside
    // changes from the game's own next time.
    void after_frame(const engine& e);

    // The recording so far: frames up to the last that ran, and the hash of the state now.
    replay snapshot(const engine& e) const;
    uint64_t frames() const { return frame_; }
    bool overflowed() const { return overflowed_; }

private:
    void add(const replay_event& ev);

    replay header_;
    std::vector<replay_event> events_;
    std::vector<std::string> texts_;
    bool started_ = false;
    bool overflowed_ = false;
    uint64_t frame_ = 0;
    // What the last frame left.
    float last_step_ = -1.0f;
    float left_w_ = -1.0f, left_h_ = -1.0f, left_ortho_ = -1.0f;
    float left_scale_ = 1.0f;
    int64_t left_advance_ = 0;
    bool left_pending_ = false;
    std::string left_pending_scene_;
};

// Feeds a replay into the engine frame by frame.
class replay_player {
public:
    explicit replay_player(const replay& r) : r_(r) {}
    bool finished(uint64_t frames_run) const { return frames_run >= r_.frames; }
    // Before frame `frame`: drops any other input, queues the recorded
    // events and applies the outside changes; returns the frame's time step.
    float before_frame(engine& e, uint64_t frame);
    // After a frame: keeps what the game left, so drawing in a window of
    // another size cannot change what the next frame sees.
    void after_frame(const engine& e);

private:
    const replay& r_;
    size_t next_ = 0;
    float step_ = 1.0f / 60.0f;
    bool have_left_ = false;
    float left_w_ = 0.0f, left_h_ = 0.0f, left_ortho_ = 0.0f;
};

// The last battles, kept as replays in <data>/replays/: battle-NNNNNN.pbreplay,
// numbered by the game, the oldest dropped beyond k_kept_battles.
inline constexpr int k_kept_battles = 20;
inline constexpr std::string_view k_replay_folder = "replays";
status keep_battle_replay(const replay& r, const std::filesystem::path& data_dir);
// The newest kept replay; fails when there is none.
result<std::filesystem::path> last_battle_replay(const std::filesystem::path& data_dir);
std::vector<std::filesystem::path> kept_battle_replays(const std::filesystem::path& data_dir);

}  // namespace pb
