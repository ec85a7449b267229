/*
 * Records a session as the outside changes made to an engine between frames, and feeds them back
 * at the same frames to repeat it. The recorder compares the engine before each frame with what
 * the frame before left, so changes the game makes itself are not written; the player restores
 * those same values before applying its events. Both need before_frame and after_frame around
 * every engine step. The text form is a header, one line per event and a closing checksum, and
 * format_replay and parse_replay must change together. Finished recordings are kept as numbered
 * files, the oldest removed first.
 */
#include "platform/automation/replay.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/automation/state_dump.h"
#include "platform/base/log.h"
#include "platform/base/system.h"
#include "platform/core/engine.h"
#include "platform/io/atomic_file.h"

namespace pb {

namespace {

constexpr std::string_view k_magic = "pellbrook-replay";
// The trailing space belongs to the marker, so the checksum digits start right behind it. The
// checksum covers everything before the marker, including the line break that ends the last event.
constexpr std::string_view k_end = "end ";
// Far beyond a long session (a windowed hour is about 216,000 step records,
// some 9 MB): a recording that reaches it stops, so memory stays bounded.
constexpr size_t k_max_events = 2'000'000;
// What a file may hold, so one the game accepts plays in bounded memory: the
// recorder's events at their longest lines, and a progress far larger than the
// game's own keys (older recordings kept the whole store).
constexpr uintmax_t k_max_file_bytes = 128ull * 1024 * 1024;
constexpr size_t k_max_progress = 200'000;
// The most frames a run plays back (the front door's frame count is an int).
constexpr uint64_t k_max_frames = 2'147'483'647;
// The most frames a recording runs past its last event: a day at 60 fps.
constexpr uint64_t k_max_idle_frames = 60ull * 60 * 60 * 24;
constexpr std::string_view k_kept_prefix = "battle-";
constexpr std::string_view k_kept_suffix = ".pbreplay";

constexpr uint64_t k_fnv_offset = 0xcbf29ce484222325ull;
constexpr uint64_t k_fnv_prime = 0x100000001b3ull;
// 64-bit FNV-1a, wrapping on overflow, used for both the state hash and the file checksum, so a
// change here invalidates existing recordings. The cast matters where char is signed: byte 0xE9
// would otherwise be sign-extended and mixed in as 0xFFFFFFFFFFFFFFE9.
uint64_t fnv1a(std::string_view s, uint64_t h = k_fnv_offset) {
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= k_fnv_prime;
    }
    return h;
}

// Shortest text that reads back to the same float.
std::string float_text(float v) {
    char buf[32];
    // to_chars ignores the locale, so the decimal mark is a point, as from_chars in real()
    // expects; 0.1f is written as 0.1. An exact round trip matters because playback must give the
    // engine the very same floats.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// These words are part of the file format, and input_of must know the same ones. A kind added to
// only one of the two would be written but not read back.
const char* input_name(input_event_kind k) {
    switch (k) {
        case input_event_kind::pointer_down: return "down";
        case input_event_kind::pointer_move: return "move";
        case input_event_kind::pointer_up: return "up";
        case input_event_kind::back: return "back";
        case input_event_kind::pause: return "pause";
        case input_event_kind::resume: return "resume";
    }
    return "?";
}

bool input_of(std::string_view name, input_event_kind& out) {
    static constexpr std::pair<std::string_view, input_event_kind> names[] = {
        {"down", input_event_kind::pointer_down}, {"move", input_event_kind::pointer_move},
        {"up", input_event_kind::pointer_up},     {"back", input_event_kind::back},
        {"pause", input_event_kind::pause},       {"resume", input_event_kind::resume}};
    for (const auto& [n, k] : names)
        if (n == name) { out = k; return true; }
    return false;
}

// Decides the shape of an input line for writer and reader alike: pointer events carry x and y and
// make four words, as in "12 down 3.5 8", while the others make two, as in "12 back".
bool has_position(input_event_kind k) {
    return k == input_event_kind::pointer_down || k == input_event_kind::pointer_move || k == input_event_kind::pointer_up;
}

// Words of one line, split at single spaces.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    // The bound includes line.size(), so an empty line still gives one empty word and callers may
    // read w[0] unchecked. Doubled or trailing spaces give empty words as well: "seed  5" splits
    // into three, which then fails the caller's word count.
    while (at <= line.size()) {
        const size_t sp = line.find(' ', at);
        const size_t end = sp == std::string_view::npos ? line.size() : sp;
        out.push_back(line.substr(at, end - at));
        if (sp == std::string_view::npos) break;
        at = sp + 1;
    }
    return out;
}

// Accepts the text only if all of it is the number, so "12x", a leading space or a plus sign
// fails, and so does a value too large for T. On failure out may already hold the part that was
// read (12 for "12x"), so callers must not use it then.
template <class T>
bool number(std::string_view s, T& out, int base = 10) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && p == s.data() + s.size();
}
// What a recording can hold: a start clock up to the last moment --now takes
// (2200-01-01 UTC) and clock moves within ten thousand years, so neither can
// overflow the clock's arithmetic when played back.
constexpr int64_t k_latest_clock = 7258118400;
constexpr int64_t k_farthest_move = 315576000000;

bool real(std::string_view s, float& out) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also reads "inf" and "nan", which would spoil sizes and positions during
    // playback, so both are refused here.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// A token (option value, progress key, scene name) holds no space or line break.
bool plain(std::string_view s) {
    return !s.empty() && s.find_first_of(" \n\r") == std::string_view::npos;
}

}  // namespace

// Hashes the dump as text, so key order and number formatting count as much as the values: any
// change to what make_state_dump writes outside the removed sections gives existing recordings a
// different hash.
uint64_t state_hash(const engine& e) {
    nlohmann::ordered_json dump = make_state_dump(e);
    for (std::string_view section : k_unhashed_dump_sections) dump.erase(std::string(section));
    // The services' screens show the services' data (a server's boards online, the
    // local store in a replay), which the game's state does not depend on.
    auto& objects = dump["objects"];
    for (auto it = objects.begin(); it != objects.end();)
        it = it->contains("service") ? objects.erase(it) : std::next(it);
    return fnv1a(dump.dump());
}

// Pads to 16 digits, so 255 becomes 00000000000000ff. parse_replay insists on that length, which
// is how it notices a cut checksum; the buffer has one more byte for the terminator.
std::string hash_text(uint64_t h) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
    return buf;
}

// The first entry of that name wins. The pointer refers into options and is valid only until that
// vector changes.
const std::string* replay::option(std::string_view name) const {
    for (const auto& [k, v] : options)
        if (k == name) return &v;
    return nullptr;
}

// Values are written without quoting, so the version, option names and values, progress keys and
// scene names must be non-empty and hold no space or line break. The format and game lines have to
// stay first and second, where parse_replay looks before the checksum test, and the hash line has
// to stay last in the header because it ends it.
std::string format_replay(const replay& r) {
    std::string out;
    out.reserve(256 + r.events.size() * 16);
    const auto line = [&out](const std::string& s) { out += s; out += '\n'; };
    line(std::string(k_magic) + " " + std::to_string(r.format));
    line("game " + r.game_version);
    line("seed " + std::to_string(r.seed));
    line("clock " + std::to_string(r.clock));
    line("language " + std::to_string(r.language));
    for (const auto& [k, v] : r.options) line("option " + k + " " + v);
    for (const auto& p : r.progress)
        line("progress " + p.key + " " + std::to_string(static_cast<int>(p.kind)) + " " + std::to_string(p.value));
    line("frames " + std::to_string(r.frames));
    line("hash " + hash_text(r.hash));
    for (const replay_event& ev : r.events) {
        std::string s = std::to_string(ev.frame) + " ";
        switch (ev.kind) {
            case replay_event_kind::input:
                s += input_name(ev.input);
                if (has_position(ev.input)) s += " " + float_text(ev.a) + " " + float_text(ev.b);
                break;
            case replay_event_kind::step: s += "step " + float_text(ev.a); break;
            case replay_event_kind::view:
                s += "view " + float_text(ev.a) + " " + float_text(ev.b) + " " + float_text(ev.c);
                break;
            case replay_event_kind::timescale: s += "timescale " + float_text(ev.a); break;
            case replay_event_kind::scene: s += "scene " + r.texts.at(ev.text); break;
            case replay_event_kind::clock: s += "clock " + std::to_string(ev.n); break;
        }
        line(s);
    }
    // The right side is built before anything is appended, so the checksum covers the text without
    // its own end line, exactly the body parse_replay cuts out.
    out += std::string(k_end) + hash_text(fnv1a(out)) + "\n";
    return out;
}

result<replay> parse_replay(std::string_view text, std::string_view game_version) {
    // The checksum first: a damaged or cut file says so before any line is read.
    const size_t end_at = text.rfind(k_end);
    // The marker counts only at the start of a line; the same letters inside a line, as in "legend
    // ", do not end the file.
    const bool ends = end_at != std::string_view::npos && (end_at == 0 || text[end_at - 1] == '\n');
    // Tested before the missing end line, so a file of another kind is reported as not a replay
    // rather than as a truncated one.
    if (text.substr(0, k_magic.size()) != k_magic) return error{"not a Pellbrook replay"};
    if (!ends) return error{"the replay is truncated (it has no end line)"};
    std::string_view tail = text.substr(end_at + k_end.size());
    if (!tail.empty() && tail.back() == '\n') tail.remove_suffix(1);
    uint64_t sum = 0;
    // Exactly 16 hex digits with at most one line break behind them. A shorter tail was cut off,
    // and further text after the end line is refused by the same test.
    if (tail.size() != 16 || !number(tail, sum, 16)) return error{"the replay is truncated (its end line is cut)"};
    const std::string_view body = text.substr(0, end_at);

    replay r;
    size_t at = 0;
    int line_no = 0;
    bool header_done = false, have_game = false, have_seed = false, have_frames = false, have_hash = false;
    const auto bad = [&line_no](const std::string& why) {
        return error{"the replay is damaged: line " + std::to_string(line_no) + ": " + why};
    };
    // The format and version come first, so an old or new file is named as
    // such even when its checksum rules would differ.
    {
        const size_t nl = body.find('\n');
        const auto w = words(body.substr(0, nl));
        int format = 0;
        if (w.size() != 2 || !number(w[1], format)) return error{"the replay is damaged: line 1: no format number"};
        if (format != k_replay_format_version)
            return error{"the replay has format " + std::to_string(format) + "; this game plays format " +
                         std::to_string(k_replay_format_version)};
        const size_t nl2 = nl == std::string_view::npos ? nl : body.find('\n', nl + 1);
        if (nl != std::string_view::npos) {
            // With no second line break nl2 is npos and the count comes out huge, but substr clips
            // it to the text that is left.
            const auto g = words(body.substr(nl + 1, nl2 - nl - 1));
            if (g.size() == 2 && g[0] == "game" && g[1] != game_version)
                return error{"the replay was recorded by game version " + std::string(g[1]) + "; this is version " +
                             std::string(game_version)};
        }
    }
    // A matching checksum shows the text is undamaged, not that its values make sense, so each
    // line below still gets its own range checks.
    if (fnv1a(body) != sum) return error{"the replay is damaged (its checksum does not match)"};

    uint32_t last_frame = 0;
    unsigned frame_has = 0;  // the kinds of outside change seen in last_frame
    while (at < body.size()) {
        const size_t nl = body.find('\n', at);
        if (nl == std::string_view::npos) return bad("line without an end");
        const std::string_view line = body.substr(at, nl - at);
        at = nl + 1;
        ++line_no;
        const auto w = words(line);
        if (line_no == 1) { r.format = k_replay_format_version; continue; }
        // After the first line the header lines may come in any order, but game, seed and frames
        // must stand before the hash line, which closes the header. Clock and language may be
        // absent and then keep the replay's defaults. A known name with a value that does not
        // parse falls through to the unknown-line error.
        if (!header_done) {
            if (w[0] == "game" && w.size() == 2) { r.game_version = std::string(w[1]); have_game = true; continue; }
            if (w[0] == "seed" && w.size() == 2 && number(w[1], r.seed)) { have_seed = true; continue; }
            if (w[0] == "clock" && w.size() == 2 && number(w[1], r.clock) && r.clock >= 0 && r.clock < k_latest_clock)
                continue;
            if (w[0] == "language" && w.size() == 2 && number(w[1], r.language)) continue;
            if (w[0] == "option" && w.size() == 3 && plain(w[1]) && plain(w[2])) {
                r.options.emplace_back(std::string(w[1]), std::string(w[2]));
                continue;
            }
            if (w[0] == "progress" && w.size() == 4 && plain(w[1])) {
                int kind = 0;
                replay_progress_entry p;
                // The kind is checked as a plain number before the cast, so p.kind cannot hold a
                // value outside 0 to 2. format_replay writes the same cast, which makes the
                // numeric values of value_kind part of the file format.
                if (!number(w[2], kind) || kind < 0 || kind > 2 || !number(w[3], p.value)) return bad("bad progress entry");
                if (r.progress.size() >= k_max_progress) return bad("more progress entries than any recording holds");
                p.key = std::string(w[1]);
                p.kind = static_cast<value_kind>(kind);
                r.progress.push_back(std::move(p));
                continue;
            }
            if (w[0] == "frames" && w.size() == 2 && number(w[1], r.frames)) {
                if (r.frames > k_max_frames) return bad("more frames than a run plays");
                have_frames = true;
                continue;
            }
            if (w[0] == "hash" && w.size() == 2 && w[1].size() == 16 && number(w[1], r.hash, 16)) {
                have_hash = true;
                header_done = true;
                if (!have_game || !have_seed || !have_frames) return bad("the header misses game, seed or frames");
                continue;
            }
            return bad("unknown header line");
        }
        replay_event ev;
        if (w.size() < 2 || !number(w[0], ev.frame)) return bad("an event needs a frame");
        // Equal frames are fine, since one frame can hold several events. Frames count from 0, so
        // with 100 frames the last valid event frame is 99. The player depends on this order
        // because it only moves forward through the list.
        if (ev.frame < last_frame || ev.frame >= r.frames) return bad("event frame out of order or past the end");
        // A new frame starts with no kinds seen: a step and a view in frame 7 set two bits, a
        // second view in frame 7 is refused, and a view in frame 8 is accepted again.
        if (ev.frame != last_frame || r.events.empty()) frame_has = 0;
        last_frame = ev.frame;
        if (r.events.size() >= k_max_events) return bad("more events than any recording holds");
        const std::string_view what = w[1];
        if (input_of(what, ev.input)) {
            ev.kind = replay_event_kind::input;
            const size_t want = has_position(ev.input) ? 4 : 2;
            if (w.size() != want || (want == 4 && (!real(w[2], ev.a) || !real(w[3], ev.b)))) return bad("bad input event");
        } else if (what == "step" && w.size() == 3 && real(w[2], ev.a) && ev.a >= 0.0f) {
            // A step of zero is valid, a frame in which no time passes; a negative one is refused.
            ev.kind = replay_event_kind::step;
        } else if (what == "view" && w.size() == 5 && real(w[2], ev.a) && real(w[3], ev.b) && real(w[4], ev.c) &&
                   ev.a > 0.0f && ev.b > 0.0f && ev.c > 0.0f) {
            ev.kind = replay_event_kind::view;
        } else if (what == "timescale" && w.size() == 3 && real(w[2], ev.a)) {
            ev.kind = replay_event_kind::timescale;
        } else if (what == "scene" && w.size() == 3 && plain(w[2])) {
            ev.kind = replay_event_kind::scene;
            // The index is the position the name is about to take in texts, so it is in range by
            // construction. The player reads texts by this index without a check.
            ev.text = static_cast<uint32_t>(r.texts.size());
            r.texts.emplace_back(w[2]);
        } else if (what == "clock" && w.size() == 3 && number(w[2], ev.n) && ev.n >= -k_farthest_move &&
                   ev.n <= k_farthest_move) {
            ev.kind = replay_event_kind::clock;
        } else {
            return bad("unknown event \"" + std::string(what) + "\"");
        }
        // The recorder writes each outside change at most once a frame; only input repeats.
        if (ev.kind != replay_event_kind::input) {
            const unsigned bit = 1u << static_cast<unsigned>(ev.kind);
            if (frame_has & bit) return bad("a second \"" + std::string(what) + "\" in frame " + std::to_string(ev.frame));
            frame_has |= bit;
        }
        r.events.push_back(ev);
    }
    if (!have_hash) return error{"the replay is damaged: it has no hash line"};
    // Playback runs every frame, so the count is bounded by what the file
    // holds: no recording idles a day (at 60 fps) past its last event, and
    // a count beyond that would play for hours before failing its hash.
    const uint64_t last_event = r.events.empty() ? 0 : r.events.back().frame;
    // The subtraction cannot wrap, because each event's frame was checked to be below r.frames.
    // The limit is 5,184,000 frames, so a recording whose last event is in frame 100 may have up
    // to 5,184,100.
    if (r.frames - last_event > k_max_idle_frames)
        return error{"the replay is damaged: it runs more than a day of frames past its last event"};
    return r;
}

status write_replay(const replay& r, const std::filesystem::path& file) {
    return write_file_atomically(file, format_replay(r), "replay");
}

result<replay> read_replay(const std::filesystem::path& file, std::string_view game_version) {
    std::error_code ec;
    const auto kind = std::filesystem::status(file, ec).type();
    const std::string name = file.string();
    if (kind == std::filesystem::file_type::not_found) return error{"cannot read replay \"" + name + "\": no such file"};
    // Directories, pipes and devices are refused before opening; reading a pipe could block. The
    // status follows symbolic links, so a link to a regular file is accepted.
    if (kind != std::filesystem::file_type::regular) return error{"cannot read replay \"" + name + "\": not a regular file"};
    const uintmax_t size = std::filesystem::file_size(file, ec);
    // The size is limited before the buffer is allocated, so a huge file costs no memory. If the
    // file shrinks after this, the read comes up short and is reported below.
    if (ec || size > k_max_file_bytes) return error{"replay \"" + name + "\" is larger than any recording"};
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (!in || in.gcount() != static_cast<std::streamsize>(size)) return error{"cannot read replay \"" + name + "\""};
    auto r = parse_replay(text, game_version);
    if (!r) return error{"replay \"" + name + "\": " + r.message()};
    return r;
}

// --- recording --------------------------------------------------------------

replay_recorder::replay_recorder() { events_.reserve(4096); }

// Fills the part of the header known at the beginning; snapshot() adds the frame count, hash,
// events and scene names. Before this call before_frame counts frames but records nothing, so it
// must come before the first frame or early changes are lost.
void replay_recorder::start(uint64_t seed, int64_t clock, int language, std::vector<std::pair<std::string, std::string>> options,
                            std::vector<replay_progress_entry> progress, std::string game_version) {
    header_.seed = seed;
    header_.clock = clock;
    header_.language = language;
    header_.options = std::move(options);
    header_.progress = std::move(progress);
    header_.game_version = std::move(game_version);
    started_ = true;
}

void replay_recorder::add(const replay_event& ev) {
    if (events_.size() >= k_max_events) {
        // Warns once, at the first event dropped. A recording with a gap could not play back
        // correctly, so from then on before_frame stops recording and only counts frames.
        if (!overflowed_) PB_LOG_WARN("the replay recording is full; this session's later battles are not kept");
        overflowed_ = true;
        return;
    }
    events_.push_back(ev);
}

// Call this after outside input and changes have arrived and before the engine steps. A window
// resized between frames differs from the left_ values and gives a view event; a zoom the game
// made during its last frame was saved by after_frame and gives none. The order of the checks is
// the order in which the player applies the events of a frame.
void replay_recorder::before_frame(engine& e, float dt) {
    if (!started_ || overflowed_) { ++frame_; return; }
    const auto f = static_cast<uint32_t>(frame_);
    // The frame time comes from the caller, not the engine, so it is compared with the last one
    // recorded. A steady 60 fps therefore costs one step event at most, not one per frame.
    if (dt != last_step_) {
        add({.frame = f, .kind = replay_event_kind::step, .a = dt});
        last_step_ = dt;
    }
    const camera& cam = e.main_camera();
    if (cam.screen_w != left_w_ || cam.screen_h != left_h_ || cam.ortho_size != left_ortho_)
        add({.frame = f, .kind = replay_event_kind::view, .a = cam.screen_w, .b = cam.screen_h, .c = cam.ortho_size});
    if (e.time().scale != left_scale_) add({.frame = f, .kind = replay_event_kind::timescale, .a = e.time().scale});
    if (const int64_t adv = wall_clock_advance().count(); adv != left_advance_)
        add({.frame = f, .kind = replay_event_kind::clock, .n = adv});
    const bool pending = e.scene_load_pending();
    // A load still pending from inside the last frame was the game's own request, and playback
    // will make it again by itself. It is recorded only if nothing was pending then or another
    // scene has replaced it.
    if (pending && (!left_pending_ || e.pending_scene_name() != left_pending_scene_)) {
        // The index is taken before the name is added: with two names stored the event gets 2, and
        // the new name becomes the third entry.
        add({.frame = f, .kind = replay_event_kind::scene, .text = static_cast<uint32_t>(texts_.size())});
        texts_.push_back(e.pending_scene_name());
    }
    // The queue is read, not emptied, so the engine still receives these events in the coming
    // frame. Positions are stored for every kind, but format_replay writes them only for pointer
    // events.
    for (const input_event& in : e.input().queued())
        add({.frame = f, .kind = replay_event_kind::input, .input = in.kind, .a = in.position.x, .b = in.position.y});
    ++frame_;
}

// Call after each engine step and before anything outside touches the engine again; a change made
// before this call would pass for the game's own and be missing from the recording.
void replay_recorder::after_frame(const engine& e) {
    const camera& cam = e.main_camera();
    left_w_ = cam.screen_w;
    left_h_ = cam.screen_h;
    left_ortho_ = cam.ortho_size;
    left_scale_ = e.time().scale;
    left_advance_ = wall_clock_advance().count();
    left_pending_ = e.scene_load_pending();
    if (left_pending_) left_pending_scene_ = e.pending_scene_name();
}

// Take this between frames, after after_frame, so that the hash describes the state after exactly
// r.frames frames. The recorder is not changed and can go on. Each event's frame is below frame_,
// because before_frame raises the count after adding its events, and parse_replay requires that.
replay replay_recorder::snapshot(const engine& e) const {
    replay r = header_;
    r.frames = frame_;
    r.hash = state_hash(e);
    r.events = events_;
    r.texts = texts_;
    return r;
}

// --- playing ----------------------------------------------------------------

float replay_player::before_frame(engine& e, uint64_t frame) {
    camera& cam = e.main_camera();
    // Undoes whatever was done to the camera since the last frame, such as the real window's size
    // being applied, so that only recorded view events change it. Before the first frame there is
    // nothing to restore.
    if (have_left_) {
        cam.screen_w = left_w_;
        cam.screen_h = left_h_;
        cam.ortho_size = left_ortho_;
    }
    // Live input would mix with the recorded input and change the outcome, so it is thrown away
    // before the recorded events are pushed.
    e.input().drop_queued();
    // Frames must be passed one by one from 0. If a frame with events were skipped, next_ would
    // stay on its first event and no later event would be applied.
    while (next_ < r_.events.size() && r_.events[next_].frame == frame) {
        const replay_event& ev = r_.events[next_++];
        switch (ev.kind) {
            case replay_event_kind::input: e.input().push({ev.input, {ev.a, ev.b}}); break;
            // Kept in a member because the recorder writes a step only when it changes; frames
            // without one reuse the last value.
            case replay_event_kind::step: step_ = ev.a; break;
            case replay_event_kind::view:
                cam.screen_w = ev.a;
                cam.screen_h = ev.b;
                cam.ortho_size = ev.c;
                break;
            case replay_event_kind::timescale: e.time().scale = ev.a; break;
            case replay_event_kind::scene: e.load_scene(r_.texts[ev.text]); break;
            case replay_event_kind::clock:
                // ev.n is the total advance, not a difference, so the current advance is taken off
                // first: with the clock 100 s ahead, 160 moves it by 60 and 40 moves it by -60.
                advance_wall_clock(std::chrono::seconds(ev.n) - wall_clock_advance());
                break;
        }
    }
    return step_;
}

// Saves the camera as the game left it, which before_frame puts back, so the game's own zooms
// survive while outside changes do not.
void replay_player::after_frame(const engine& e) {
    const camera& cam = e.main_camera();
    have_left_ = true;
    left_w_ = cam.screen_w;
    left_h_ = cam.screen_h;
    left_ortho_ = cam.ortho_size;
}

// --- the kept battles -------------------------------------------------------

namespace {
// Kept files are numbered 1 up to this; a name with a larger number is not one
// of ours (and could not be followed without overflow), so it is left alone.
constexpr long k_max_kept_number = 999'999'999;

std::string kept_name(long n) {
    char name[48];
    // The precision arguments are there because a string_view does not promise a terminator. The
    // number is padded to six digits, so 7 gives battle-000007.pbreplay; larger numbers just grow,
    // and nine digits still fit the buffer.
    std::snprintf(name, sizeof name, "%.*s%06ld%.*s", static_cast<int>(k_kept_prefix.size()), k_kept_prefix.data(), n,
                  static_cast<int>(k_kept_suffix.size()), k_kept_suffix.data());
    return name;
}

// The number of a kept file's name, or -1 for any other name.
long kept_number(const std::filesystem::path& p) {
    const std::string name = p.filename().string();
    // The length test ensures at least one character between prefix and suffix, so the two cannot
    // overlap and the substr count below cannot wrap. Padding is not required: battle-7.pbreplay
    // also counts as 7.
    if (name.size() <= k_kept_prefix.size() + k_kept_suffix.size() || name.rfind(k_kept_prefix, 0) != 0 ||
        name.substr(name.size() - k_kept_suffix.size()) != k_kept_suffix)
        return -1;
    const std::string_view digits =
        std::string_view(name).substr(k_kept_prefix.size(), name.size() - k_kept_prefix.size() - k_kept_suffix.size());
    long n = -1;
    return number(digits, n) && n >= 1 && n <= k_max_kept_number ? n : -1;
}
}  // namespace

// Returns the kept files from oldest to newest. A missing folder sets ec at once and gives an
// empty list; an error while listing ends it with what was found so far.
std::vector<std::filesystem::path> kept_battle_replays(const std::filesystem::path& data_dir) {
    std::vector<std::pair<long, std::filesystem::path>> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(data_dir / k_replay_folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (const long n = kept_number(it->path()); n >= 0) found.emplace_back(n, it->path());
    }
    // Sorted by number, not by name: as text, battle-1000000 would come before battle-999999 and
    // the wrong file would pass for the oldest.
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> out;
    for (auto& [n, p] : found) out.push_back(std::move(p));
    return out;
}

result<std::filesystem::path> last_battle_replay(const std::filesystem::path& data_dir) {
    auto kept = kept_battle_replays(data_dir);
    if (kept.empty()) return error{"no battle has been kept in " + (data_dir / k_replay_folder).string() + " yet"};
    return kept.back();
}

status keep_battle_replay(const replay& r, const std::filesystem::path& data_dir) {
    const std::filesystem::path folder = data_dir / k_replay_folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return error{"cannot keep the battle's replay in " + folder.string() + ": " + ec.message()};
    auto kept = kept_battle_replays(data_dir);
    // One above the highest number, not the file count, so gaps do no harm: with 3 and 5 kept, the
    // next is 6 and still sorts as the newest.
    long next = kept.empty() ? 1 : kept_number(kept.back()) + 1;
    if (next > k_max_kept_number) {
        // The numbers ran out: the kept files are numbered again from 1, in order.
        for (size_t i = 0; i < kept.size(); ++i) {
            // Going from the oldest up, distinct numbers move only to the same or a lower number,
            // so a rename does not land on a file still waiting its turn. Files 5 and 999999999
            // become 1 and 2, and the new one gets 3.
            const std::filesystem::path to = folder / kept_name(static_cast<long>(i) + 1);
            std::filesystem::rename(kept[i], to, ec);
            if (ec) return error{"cannot keep the battle's replay: cannot renumber " + kept[i].string() + ": " + ec.message()};
            kept[i] = to;
        }
        next = static_cast<long>(kept.size()) + 1;
    }
    const std::string name = kept_name(next);
    // The new file is written before any old one is removed, so a failed write leaves the earlier
    // battles in place.
    if (status s = write_replay(r, folder / name); !s) return s;
    kept.push_back(folder / name);
    // Adding to i instead of subtracting from the size avoids an unsigned wrap when few files are
    // kept. With a limit of 10 and 11 files only i = 0, the oldest, is removed. A failed removal
    // is ignored, and the file is tried again at the next battle kept.
    for (size_t i = 0; i + k_kept_battles < kept.size(); ++i) std::filesystem::remove(kept[i], ec);
    return {};
}

}  // namespace pb
