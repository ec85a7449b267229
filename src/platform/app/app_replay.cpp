/*
 * Ties a run to replay files in one of two ways. In a normal run a store observer copies the
 * starting progress, a recorder follows every frame, and snapshots become kept battles or the file
 * asked for. In a playback the recorded options, progress, language and clock are put in place
 * first, the player then feeds the frames, and the final state hash decides the exit code. The
 * order matters: check_options, then prepare before the progress store opens, anchor_clock before
 * start, before_frame and after_frame around each frame, and finish while the engine still exists.
 */
#include "platform/app/app_replay.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/base/log.h"
#include "platform/base/system.h"
#include "platform/core/engine.h"
#include "platform/io/data_dir.h"
#include "platform/io/key_value_store.h"

namespace pb {

namespace {

// The options a recording keeps, in the order it names them: the scene, the
// game's own, then the services, the clock and the size.
std::vector<const app_option*> recorded_options() {
    std::vector<const app_option*> out;
    // A name with no row in the table adds nothing. Rows added this way are not tested for a null
    // `recorded`, which game_options calls, so each of them must have one.
    const auto add = [&](std::string_view name) {
        for (const app_option* row : all_app_options())
            if (row->name == name) out.push_back(row);
    };
    add("--scene");
    for (const app_option* row : game_app_options())
        if (row->recorded) out.push_back(row);
    for (std::string_view name : {"--services", "--now", "--size"}) add(name);
    return out;
}

// The start options that change the game, as the replay names them (without the dashes).
std::vector<std::pair<std::string, std::string>> game_options(const app_options& o) {
    std::vector<std::pair<std::string, std::string>> out;
    // An empty value means the option was not given and is left out; substr(2) turns "--scene"
    // into "scene".
    for (const app_option* row : recorded_options())
        if (std::string v = row->recorded(o); !v.empty()) out.emplace_back(std::string(row->name.substr(2)), std::move(v));
    return out;
}

// Puts the recorded options back through the command-line parser, so a
// replay's options meet the same checks as typed ones.
status apply_options(const replay& r, app_options& o) {
    const std::vector<const app_option*> known = recorded_options();
    // Option i has its name at args[2 * i] and its value at args[2 * i + 1]; the second pass below
    // relies on this pairing with rows[i].
    std::vector<std::string> args;
    std::vector<const app_option*> rows;
    for (const auto& [k, v] : r.options) {
        const std::string& key = k;  // clang 14 cannot capture a structured binding
        // Only options that a recording keeps are looked up, so a replay naming another one, such
        // as "record", is refused.
        const auto row = std::find_if(known.begin(), known.end(), [&](const app_option* a) { return a->name.substr(2) == key; });
        if (row == known.end()) return error{"the replay has an option this game does not know: " + k};
        rows.push_back(*row);
        args.push_back("--" + k);
        args.push_back(v);
    }
    // Only the verdict of this parse is used. Its options are dropped, because `o` also holds
    // typed choices, such as --renderer, that must survive.
    auto parsed = parse_app_options(args);
    if (!parsed) return error{"the replay's options are refused: " + parsed.message()};
    // Checked as a whole above; each one now set as typed (--replay takes none of them).
    for (size_t i = 0; i < rows.size(); ++i)
        if (status s = rows[i]->set(o, args[2 * i + 1]); !s) return error{"the replay's options are refused: " + s.message()};
    o.seed = r.seed;
    // The replay counts frames in 64 bits and the option in an int, so a count above 2147483647 is
    // capped instead of wrapping when narrowed.
    o.frames = static_cast<int>(std::min<uint64_t>(r.frames, uint64_t(INT32_MAX)));
    return {};
}

// Null when no rule names the key, which is also the result for an empty list; callers decide what
// that means.
const key_rule* rule_of(std::span<const key_rule> keys, std::string_view key) {
    for (const key_rule& k : keys)
        if (k.key == key) return &k;
    return nullptr;
}

// prepare spells this prefix out again when it names its folder, so the two must change together
// or abandoned folders are no longer found.
constexpr std::string_view k_scratch_prefix = "pellbrook-replay-";

// Scratch folders of replays whose process has gone (killed before it could
// remove its own): "pellbrook-replay-PID-N" with no process PID.
void remove_abandoned_scratch(const std::filesystem::path& tmp) {
    std::error_code ec;
    // Collected first and removed after the loop, so the folder does not change under its
    // iterator.
    std::vector<std::filesystem::path> gone;
    for (std::filesystem::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(k_scratch_prefix)) continue;
        const std::string rest = name.substr(k_scratch_prefix.size());
        // "pellbrook-replay-4711-0" leaves "4711-0": the dash is at 4 and the digits are "4711".
        // At most nine digits are accepted, so stol cannot overflow and the number fits a pid_t.
        const size_t dash = rest.find('-');
        long pid = 0;
        const std::string digits = rest.substr(0, dash);
        if (dash == std::string::npos || digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid = std::stol(digits);
        std::error_code kind;
        // PID 0 would make kill address the caller's own process group. is_directory follows
        // links, so a link is ruled out separately.
        if (pid <= 0 || it->is_symlink(kind) || !it->is_directory(kind)) continue;
        // Signal 0 delivers nothing and only tests that the process exists. Any error but ESRCH,
        // such as EPERM for another user's process, leaves the folder alone.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        gone.push_back(it->path());
    }
    for (const auto& p : gone) std::filesystem::remove_all(p, ec);
}

// The data folder --replay last looks in (the replay itself plays in a scratch one).
std::filesystem::path data_dir_of(const app_options& o) {
    if (!o.data_dir.empty()) return o.data_dir;
    auto d = default_data_dir();
    return d ? *d : std::filesystem::path{};
}

}  // namespace

app_replay::~app_replay() {
    // The observer set in prepare holds `this`, so it must not outlive the object.
    set_progress_store_observer(nullptr);
    if (scratch_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
}

// Returns the whole error message, or an empty string when the options go together. It must see
// the options as typed: prepare fills in the seed and frames itself, so a check after it would
// refuse every replay.
std::string app_replay::check_options(const app_options& o) {
    if (o.replay_file.empty()) {
        return {};
    }
    if (!o.record_file.empty()) return "--replay and --record cannot be used together";
    if (!o.script_file.empty() || o.bot) return "--replay feeds the recorded input: it cannot take --script or --bot";
    // The scene, the game's recorded options, the seed, the frames, the services, the size and the clock.
    std::vector<std::string> names = {"--scene"};
    bool given = !o.scene.empty() || o.seed || o.frames || !o.services.empty() || o.width > 0 || !o.now.empty();
    for (const app_option* row : game_app_options()) {
        if (!row->recorded) continue;
        names.emplace_back(row->name);
        given = given || !row->recorded(o).empty();
    }
    if (!given) return {};
    for (const char* name : {"--seed", "--frames", "--services", "--size", "--now"}) names.emplace_back(name);
    std::string list;
    // With one recorded game row "--stage" the list reads "--scene, --stage, --seed, --frames,
    // --services, --size and --now".
    for (size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return "--replay plays with the recorded seed and options: " + list + " cannot be given with it";
}

status app_replay::prepare(app_options& o, std::span<const key_rule> keys) {
    record_file_ = o.record_file;
    if (o.replay_file.empty()) {
        // The progress the run starts from: the store as the game opens it,
        // before it writes anything; only the keys the game reads, so a store
        // grown large with other entries does not go into every kept battle.
        set_progress_store_observer([this, keys](key_value_store& store) {
            // A flag and not a test for empty progress_, since a store with no entries is a valid
            // start and a later open must not replace it. The lambda copies only the span, so the
            // array behind `keys` must live until start clears the observer.
            if (started_progress_) return;
            started_progress_ = true;
            for (auto& e : store.entries())
                if (keys.empty() || rule_of(keys, e.key)) progress_.push_back({std::move(e.key), e.kind, e.value});
        });
        return {};
    }
    std::filesystem::path file = o.replay_file;
    if (o.replay_file == "last") {
        // Looked up before o.data_dir is pointed at the scratch folder below, which holds no kept
        // battles.
        const std::filesystem::path dir = data_dir_of(o);
        if (dir.empty()) return error{"--replay last: there is no data folder"};
        auto last = last_battle_replay(dir);
        if (!last) return error{"--replay last: " + last.message()};
        file = *last;
    }
    auto r = read_replay(file, PB_VERSION);
    if (!r) return error{r.message()};
    if (status s = apply_options(*r, o); !s) return error{"replay \"" + file.string() + "\": " + s.message()};
    replay_name_ = file.string();
    // An entry without a rule passes; only a known key with a different kind is refused. This
    // happens before any folder is made.
    for (const replay_progress_entry& p : r->progress)
        if (const key_rule* k = rule_of(keys, p.key); k && k->kind != p.kind)
            return error{"replay \"" + file.string() + "\": the progress entry \"" + p.key + "\" has the wrong kind"};

    // The recorded progress in a scratch data folder of this process.
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) return error{"cannot play the replay: no temporary folder: " + ec.message()};
    remove_abandoned_scratch(tmp);
    // create_directory returns false for a folder that already exists, so a leftover "-0" under
    // the same PID leads to "-1", up to "-99". Once scratch_ is set the destructor removes the
    // folder, even if a later step fails.
    for (int n = 0; n < 100 && scratch_.empty(); ++n) {
        const std::filesystem::path dir = tmp / ("pellbrook-replay-" + std::to_string(::getpid()) + "-" + std::to_string(n));
        if (std::filesystem::create_directory(dir, ec)) scratch_ = dir;
    }
    if (scratch_.empty()) return error{"cannot play the replay: cannot make a scratch folder in " + tmp.string()};
    {
        // The block ends this store's life before the run opens its progress from the same folder.
        key_value_store store;
        if (status s = store.open({.path = scratch_ / std::string(progress_store_file)}); !s)
            return error{"cannot play the replay: " + s.message()};
        if (status s = store.begin(); !s) return error{"cannot play the replay: " + s.message()};
        for (const replay_progress_entry& p : r->progress) {
            // Every kind travels as a number: for a boolean any nonzero value is true, and what is
            // neither boolean nor int64 is written as a 32-bit int.
            status s = p.kind == value_kind::boolean ? store.set_bool(p.key, p.value != 0)
                     : p.kind == value_kind::int64   ? store.set_int64(p.key, p.value)
                                                     : store.set_int(p.key, static_cast<int32_t>(p.value));
            if (!s) return error{"cannot play the replay: " + s.message()};
        }
        if (status s = store.commit(); !s) return error{"cannot play the replay: " + s.message()};
    }
    // From here on the run's data folder is the scratch one, so the replayed game saves there and
    // not in the player's own progress.
    o.data_dir = scratch_.string();
    override_device_language(static_cast<system_language>(r->language));
    // Set only after every step that can fail, since other methods take a filled replay_ as the
    // sign of a playback. The player is made from the member because `r` has been moved from.
    replay_ = std::move(*r);
    player_ = std::make_unique<replay_player>(*replay_);
    return {};
}

// Returns the first of the replay's texts that is not a registered scene, or an empty string; the
// scenes must be registered before the call.
std::string app_replay::unknown_scene(const engine& e) const {
    if (!replay_) return {};
    for (const std::string& name : replay_->texts)
        if (!e.has_scene(name)) return name;
    return {};
}

void app_replay::anchor_clock() {
    if (replay_) {
        // A recorded clock of 0 or less leaves the wall clock as it is.
        if (replay_->clock > 0) anchor_wall_clock(clock_time(std::chrono::seconds(replay_->clock)));
        return;
    }
    // The replay keeps whole seconds, so the live run is anchored to the same rounded-down time:
    // at 1000.7 s both use 1000.
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    clock_ = now.time_since_epoch().count();
    anchor_wall_clock(now);
}

// Expects the progress store to be open and anchor_clock to have run, as it hands over progress_
// and clock_. When the store is not persistent, keep_dir_ is not set here and no battles are kept.
void app_replay::start(uint64_t seed, const app_options& o, std::string battle_scene) {
    if (replaying()) return;
    battle_scene_ = std::move(battle_scene);
    // Battles are kept beside the progress when the progress is kept in a file.
    if (progress_store().is_persistent()) keep_dir_ = progress_store().path().parent_path();
    set_progress_store_observer(nullptr);
    // Made without --record too, because kept battles come from the same recorder.
    recorder_ = std::make_unique<replay_recorder>();
    recorder_->start(seed, clock_, static_cast<int>(device_language()), game_options(o), std::move(progress_), PB_VERSION);
}

// Returns the time step the frame must use: the player's in a playback, the caller's otherwise.
// frames_ is the zero-based number of the frame about to run.
float app_replay::before_frame(engine& e, float dt) {
    if (player_) return player_->before_frame(e, frames_);
    if (recorder_) {
        // A battle ends with the last frame before the scene that follows it loads.
        if (!keep_dir_.empty() && e.scene_name() == battle_scene_ && e.scene_load_pending() && frames_ > 0) keep_battle(e);
        // Comes after the battle check, so a battle kept there ends before this frame's input is
        // recorded.
        recorder_->before_frame(e, dt);
    }
    return dt;
}

void app_replay::after_frame(const engine& e) {
    ++frames_;
    if (player_) player_->after_frame(e);
    if (recorder_) recorder_->after_frame(e);
}

// Empty in a playback or once the recorder has overflowed.
std::string app_replay::recording_text(const engine& e) const {
    if (!recorder_ || recorder_->overflowed()) return {};
    return format_replay(recorder_->snapshot(e));
}

// Needs recorder_ to be set. A failed write only logs a warning, so it neither ends the run nor
// changes the exit code.
void app_replay::keep_battle(const engine& e) {
    if (recorder_->overflowed()) return;
    if (status s = keep_battle_replay(recorder_->snapshot(e), keep_dir_); !s)
        PB_LOG_WARN("the battle's replay is not kept: %s", s.message().c_str());
}

int app_replay::finish(engine& e) {
    if (player_) {
        // The recorded hash belongs to the state after the last recorded frame, so a run that
        // stopped early is reported without comparing.
        if (frames_ < replay_->frames) {
            std::fprintf(stderr, "pellbrook: replay %s stopped after %llu of its %llu frames\n", replay_name_.c_str(),
                         static_cast<unsigned long long>(frames_), static_cast<unsigned long long>(replay_->frames));
            return 1;
        }
        const uint64_t h = state_hash(e);
        if (h != replay_->hash) {
            std::fprintf(stderr,
                         "pellbrook: replay %s does not match: after %llu frames the state hash is %s, the recording's %s\n",
                         replay_name_.c_str(), static_cast<unsigned long long>(frames_), hash_text(h).c_str(),
                         hash_text(replay_->hash).c_str());
            return 1;
        }
        std::printf("replay %s matches: %llu frames, state hash %s\n", replay_name_.c_str(),
                    static_cast<unsigned long long>(frames_), hash_text(h).c_str());
        std::fflush(stdout);
        return 0;
    }
    if (!recorder_) return 0;
    // A battle still on screen at the end has no following scene load to trigger before_frame's
    // check, so it is kept here, whether or not --record was given.
    if (!keep_dir_.empty() && e.scene_name() == battle_scene_ && frames_ > 0) keep_battle(e);
    if (record_file_.empty()) return 0;
    // keep_battle skips an overflowed recording silently, but here a file was asked for, so the
    // run fails with 1.
    if (recorder_->overflowed()) {
        PB_LOG_ERROR("the recording for %s outgrew its limit and is not written", record_file_.c_str());
        return 1;
    }
    if (status s = write_replay(recorder_->snapshot(e), record_file_); !s) {
        PB_LOG_ERROR("%s", s.message().c_str());
        return 1;
    }
    return 0;
}

}  // namespace pb
