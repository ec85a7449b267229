/*
 * Turns a text script into commands and plays them against the engine, queueing input events
 * before each frame. parse_script checks each line's shape and numbers and stops at the first bad
 * one, while names of scenes, controls, objects and conditions are looked up only when their
 * command runs. From then on script_runner::before_frame is called once per frame: it first
 * finishes what an earlier frame began (a release, a drag, a wait, an await), then runs commands
 * until one needs a frame to pass. A failure while playing stores an exit code and a message and
 * ends the script.
 */
#include "platform/automation/script.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cmath>
#include <sstream>

#include "platform/base/system.h"
#include "platform/base/text_words.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace pb {

namespace {

// The control a `press` means: NAME, or PARENT/NAME (any number of ancestors,
// nearest last, each an ancestor further up than the one after it). Among
// active controls of that name the one drawn last wins: the top-most canvas,
// and within it the latest in draw order, which is also the one a tap on the
// spot reaches (a popup over the screen that opened it).
const ui_rect* press_target(const engine& e, std::string_view spec) {
    // Splits the spec at each slash, so "a/b/c" becomes a, b, c; the last part is the control's
    // own name and the others are its ancestors.
    std::vector<std::string_view> path;
    for (size_t at = 0;;) {
        const size_t slash = spec.find('/', at);
        path.push_back(spec.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    const std::string_view name = path.back();
    const auto ancestors_match = [&](const game_object& o) {
        const game_object* a = o.parent();
        // Walks from the nearest ancestor name to the farthest, skipping parents in between that
        // match nothing, so "a/c" also finds c under a/b/c. Stepping up after each match keeps one
        // object from standing for two names of the path.
        for (size_t i = path.size() - 1; i-- > 0;) {
            while (a && a->name() != path[i]) a = a->parent();
            if (!a) return false;
            a = a->parent();
        }
        return true;
    };
    const ui_rect* hit = nullptr;
    for (canvas* c : canvas::sorted()) {
        if (!c->owner().active_in_hierarchy()) continue;
        for_each_in_draw_order(c->owner(), [&](game_object& o) {
            if (o.name() != name || !ancestors_match(o)) return;
            // Later matches overwrite earlier ones, which is how the last drawn wins. An object of
            // the right name without a ui_rect leaves the earlier hit in place.
            if (const ui_rect* r = o.get_component<ui_rect>()) hit = r;
        });
    }
    // A spec with ancestors stops here even when nothing was found, since the fallback below looks
    // at the bare name alone and could press a control under another parent.
    if (hit || path.size() > 1) return hit;
    // A rectangle outside any canvas: the first active object of the name.
    const game_object* o = e.find(name);
    return o ? o->get_component<ui_rect>() : nullptr;
}

// The two built-in conditions are tested in await_holds and need no registration; a registered one
// takes a name exactly when it has test_arg.
bool takes_argument(std::string_view condition) {
    if (condition == "scene" || condition == "active") return true;
    const await_condition* c = find_await_condition(condition);
    return c && static_cast<bool>(c->test_arg);
}

}  // namespace

bool has_await_condition(std::string_view name) {
    return takes_argument(name) || find_await_condition(name) != nullptr;
}

result<std::vector<script_command>> parse_script(std::string_view text, std::string_view file_name) {
    std::vector<script_command> commands;
    int line_no = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        // A last line without a newline ends at the end of the text, since min turns npos into the
        // text's size.
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank and comment lines count too, so the number in a message matches the line in the
        // file.
        ++line_no;
        // A # cuts the line wherever it stands, so no name or file argument can contain one.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> w = split_words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        const auto fail = [&](const std::string& why) {
            std::ostringstream m;
            m << file_name << ":" << line_no << ": " << why;
            return error{m.str()};
        };
        script_command c;
        c.line = line_no;
        size_t at = 0;
        // The prefix shifts everything by one word: in "world tap 3 4" the command is w[1], argc
        // is 2 and args(0) is "3".
        if (w[0] == "world") {
            c.world = true;
            at = 1;
            if (w.size() < 2) return fail("\"world\" needs a pointer command after it");
        }
        const std::string_view op = w[at];
        const size_t argc = w.size() - at - 1;
        const auto args = [&](size_t i) { return w[at + 1 + i]; };
        // Holds an error only when the argument count is wrong, so each branch can return it
        // before touching args.
        const auto need = [&](size_t n, const char* usage) -> std::optional<error> {
            if (argc != n) return fail(std::string("usage: ") + usage);
            return std::nullopt;
        };
        const auto read_point = [&](size_t i, vec2& out) {
            return parse_float(args(i), out.x) && parse_float(args(i + 1), out.y);
        };
        const bool pointer_op = op == "down" || op == "move" || op == "up" || op == "tap" || op == "drag";
        if (c.world && !pointer_op) return fail("\"world\" only goes before down, move, up, tap or drag");

        if (op == "wait") {
            if (auto e = need(1, "wait FRAMES")) return *e;
            if (!parse_int(args(0), c.frames) || c.frames < 0) return fail("FRAMES must be a whole number >= 0");
            c.op = script_op::wait;
        } else if (op == "down" || op == "move" || op == "up" || op == "tap") {
            if (auto e = need(2, "down|move|up|tap X Y")) return *e;
            if (!read_point(0, c.a)) return fail("X and Y must be numbers");
            c.op = op == "down" ? script_op::down : op == "move" ? script_op::move : op == "up" ? script_op::up : script_op::tap;
        } else if (op == "drag") {
            if (auto e = need(5, "drag X1 Y1 X2 Y2 FRAMES")) return *e;
            if (!read_point(0, c.a) || !read_point(2, c.b)) return fail("X1 Y1 X2 Y2 must be numbers");
            if (!parse_int(args(4), c.frames) || c.frames < 1) return fail("FRAMES must be a whole number >= 1");
            c.op = script_op::drag;
        } else if (op == "back" || op == "pause" || op == "resume" || op == "quit") {
            if (auto e = need(0, std::string(op).c_str())) return *e;
            c.op = op == "back" ? script_op::back : op == "pause" ? script_op::pause : op == "resume" ? script_op::resume : script_op::quit;
        } else if (op == "timescale") {
            if (auto e = need(1, "timescale S")) return *e;
            if (!parse_float(args(0), c.value) || c.value < 0.0f) return fail("S must be a number >= 0");
            c.op = script_op::timescale;
        } else if (op == "clock") {
            if (auto e = need(1, "clock +MINUTES | clock -MINUTES")) return *e;
            const std::string_view v = args(0);
            int minutes = 0;
            // The sign is required, so a line reads as a move, never as a time of day.
            if (v.size() < 2 || (v[0] != '+' && v[0] != '-') || v[1] == '+' || v[1] == '-' ||
                !parse_int(v.substr(1), minutes) || minutes > k_clock_max_minutes)
                return fail("MINUTES must be +N or -N, N a whole number of minutes up to " + std::to_string(k_clock_max_minutes));
            // For this command frames carries signed minutes: "clock -90" parses 90 and stores
            // -90. The limit was checked on the size alone, so it holds in both directions.
            c.frames = v[0] == '-' ? -minutes : minutes;
            c.op = script_op::clock;
        } else if (op == "scene" || op == "dump" || op == "screenshot") {
            if (auto e = need(1, op == "scene" ? "scene NAME" : op == "dump" ? "dump FILE" : "screenshot FILE")) return *e;
            c.text = std::string(args(0));
            c.op = op == "scene" ? script_op::scene : op == "dump" ? script_op::dump : script_op::screenshot;
        } else if (op == "press") {
            if (auto e = need(1, "press NAME")) return *e;
            c.text = std::string(args(0));
            // An empty part, as in "a//b", would make press_target look for an object with an
            // empty name, so it is refused here with the line number.
            if (c.text.front() == '/' || c.text.back() == '/' || c.text.find("//") != std::string::npos)
                return fail("NAME must be a name or PARENT/NAME, not \"" + c.text + "\"");
            c.op = script_op::press;
        } else if (op == "pull") {
            if (auto e = need(4, "pull NAME DX DY FRAMES")) return *e;
            c.text = std::string(args(0));
            if (!parse_float(args(1), c.a.x) || !parse_float(args(2), c.a.y)) return fail("DX and DY must be numbers");
            if (!parse_int(args(3), c.frames) || c.frames < 1) return fail("FRAMES must be a whole number >= 1");
            c.op = script_op::pull;
        } else if (op == "await") {
            if (argc < 1) return fail("usage: await CONDITION [MAXFRAMES]");
            c.text = std::string(args(0));
            // "scene NAME" and "active NAME" always take a name; a registered
            // condition takes one when the word after it is not a frame count.
            size_t used = 1;
            // Only a probe to tell a frame count from a name; the limit itself is read further
            // down.
            int count = 0;
            const bool builtin = c.text == "scene" || c.text == "active";
            if (builtin && argc < 2) return fail("usage: await " + c.text + " NAME [MAXFRAMES]");
            // "await c 30" waits up to 30 frames with no name, "await c x" takes x as the name
            // with the default limit, and "await c x 30" gives both. A registered condition's name
            // that is itself a number therefore needs the limit written after it. Whether the
            // condition exists and takes a name is checked when the command runs.
            if (builtin || argc == 3 || (argc == 2 && !parse_int(args(1), count))) {
                c.arg = std::string(args(1));
                used = 2;
            }
            c.frames = k_await_default_frames;
            if (argc == used + 1) {
                if (!parse_int(args(used), c.frames) || c.frames < 0) return fail("MAXFRAMES must be a whole number >= 0");
            } else if (argc > used + 1) {
                return fail("usage: await CONDITION [NAME] [MAXFRAMES]");
            }
            c.op = script_op::await_;
        } else {
            return fail("unknown command \"" + std::string(op) + "\"");
        }
        commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    return commands;
}

// Conversion happens when the command starts, with the camera as it is then; the resulting screen
// point stays fixed for the rest of a tap or drag even if the camera moves.
vec2 script_runner::to_screen(engine& e, const script_command& c, vec2 p) const {
    return c.world ? e.main_camera().world_to_screen(p) : p;
}

// Moves next_ past the last command so nothing more runs, and returns false so that callers can
// hand the result straight back. Exit code 2 means a command could not be carried out, 3 that an
// await ran out of frames.
bool script_runner::fail(const script_command& c, int exit_code, const std::string& why) {
    std::ostringstream m;
    m << file_name_ << ":" << c.line << ": " << why;
    failure_ = script_failure{exit_code, m.str()};
    next_ = commands_.size();
    awaiting_ = false;
    return false;
}

// The press goes out in the current frame and the moves in the next ones, so a drag of n frames
// takes n + 1 in all. frames must be at least 1, which the parser ensures, because before_frame
// divides by it.
void script_runner::start_drag(vec2 from, vec2 to, int frames, input_state& in) {
    drag_from_ = from;
    drag_to_ = to;
    drag_total_ = frames;
    drag_left_ = frames - 1;
    in.push({input_event_kind::pointer_down, drag_from_});
}

// False means either still waiting or failed, so callers look at failure_ to tell the two apart.
bool script_runner::await_holds(engine& e) {
    const script_command& c = *await_cmd_;
    bool holds = false;
    if (c.text == "scene") {
        holds = e.scene_name() == c.arg;
    } else if (c.text == "active") {
        holds = e.find(c.arg) != nullptr;
    } else {
        const await_condition* it = find_await_condition(c.text);
        if (!it) return fail(c, 2, "unknown condition \"" + c.text + "\"");
        // Catches a name given to a condition that takes none, or the reverse. A mistyped frame
        // count ends up here as well, because the parser took it for a name.
        if (static_cast<bool>(it->test_arg) != !c.arg.empty())
            return fail(c, 2, "await " + c.text + (it->test_arg ? ": needs a name after it" : ": takes no name after it"));
        holds = it->test_arg ? it->test_arg(e, c.arg) : it->test(e);
    }
    if (holds) {
        awaiting_ = false;
        return true;
    }
    // The test comes before the countdown, so a limit of 0 still checks once and a limit of n
    // checks n + 1 times, the first in the frame where the command starts.
    if (await_left_ <= 0) {
        std::string what = c.text + (c.arg.empty() ? "" : " " + c.arg);
        return fail(c, 3, "await " + what + ": not reached within " + std::to_string(c.frames) + " frames");
    }
    --await_left_;
    return false;
}

// Returns true while the script wants another frame and false once it has failed or quit. The
// order of the steps matters: a release due from the last frame goes out before anything else, so
// two taps in a row reach the game as down, up, down, up.
bool script_runner::before_frame(engine& e) {
    input_state& in = e.input();
    if (failure_) return false;
    // Does not return, so the command after a tap or press can start in the same frame as its
    // release.
    if (release_pending_) {
        in.push({input_event_kind::pointer_up, release_at_});
        release_pending_ = false;
    }
    // With 4 frames drag_left_ runs 3, 2, 1, 0 and t is 0.25, 0.5, 0.75, 1, so the last move lands
    // exactly on the target. It then drops to -1, which means no drag is running.
    if (drag_left_ >= 0) {
        // Frame k of n moves k/n of the way; the release comes with the last move.
        const float t = 1.0f - static_cast<float>(drag_left_) / static_cast<float>(drag_total_);
        const vec2 p = drag_from_ + (drag_to_ - drag_from_) * t;
        in.push({input_event_kind::pointer_move, p});
        if (drag_left_ == 0) in.push({input_event_kind::pointer_up, p});
        --drag_left_;
        return true;
    }
    if (wait_left_ > 0) {
        --wait_left_;
        return true;
    }
    // Once the condition holds, the commands after the await run in this same frame.
    if (awaiting_ && !await_holds(e)) return !failure_;
    while (next_ < commands_.size()) {
        // next_ moves on before the command runs, so a case that returns resumes with the
        // following command in a later frame.
        const script_command& c = commands_[next_++];
        switch (c.op) {
            case script_op::wait:
                if (c.frames > 0) {
                    // This frame counts as the first: wait 3 leaves 2 here and the next command
                    // runs three frames later. wait 0 goes straight on.
                    wait_left_ = c.frames - 1;
                    return true;
                }
                break;
            case script_op::down: in.push({input_event_kind::pointer_down, to_screen(e, c, c.a)}); break;
            case script_op::move: in.push({input_event_kind::pointer_move, to_screen(e, c, c.a)}); break;
            case script_op::up: in.push({input_event_kind::pointer_up, to_screen(e, c, c.a)}); break;
            case script_op::tap:
                in.push({input_event_kind::pointer_down, to_screen(e, c, c.a)});
                release_pending_ = true;
                release_at_ = to_screen(e, c, c.a);
                return true;  // the release goes out with the next frame
            case script_op::drag:
                start_drag(to_screen(e, c, c.a), to_screen(e, c, c.b), c.frames, in);
                return true;
            case script_op::press: {
                const ui_rect* r = press_target(e, c.text);
                if (!r) return fail(c, 2, "press " + c.text + ": no active control of that name");
                const rect s = r->screen_rect();
                const vec2 centre{s.x + s.w * 0.5f, s.y + s.h * 0.5f};
                in.push({input_event_kind::pointer_down, centre});
                release_pending_ = true;
                release_at_ = centre;
                return true;
            }
            case script_op::pull: {
                game_object* o = e.find(c.text);
                if (!o) return fail(c, 2, "pull " + c.text + ": no active object of that name");
                vec2 from = e.main_camera().world_to_screen(o->position());
                // A control is grabbed at the centre of its screen rectangle; any other object at
                // its world position seen through the main camera.
                if (const ui_rect* r = o->get_component<ui_rect>()) {
                    const rect s = r->screen_rect();
                    from = {s.x + s.w * 0.5f, s.y + s.h * 0.5f};
                }
                const float ppu = e.main_camera().pixels_per_unit();
                // DX and DY are in world units, and y is negated because world y points up while
                // screen y points down: at 50 pixels per unit, "1 2" drags 50 pixels right and 100
                // up.
                start_drag(from, from + vec2{c.a.x * ppu, -c.a.y * ppu}, c.frames, in);
                return true;
            }
            case script_op::await_:
                if (c.text != "scene" && c.text != "active" && !has_await_condition(c.text))
                    return fail(c, 2, "unknown condition \"" + c.text + "\"");
                awaiting_ = true;
                // Points into commands_, so that vector must not be changed while an await is
                // pending.
                await_cmd_ = &c;
                await_left_ = c.frames;
                // Tested at once, so a condition that already holds costs no frame.
                if (!await_holds(e)) return !failure_;
                break;
            case script_op::back: in.push({input_event_kind::back, {}}); break;
            case script_op::pause: in.push({input_event_kind::pause, {}}); break;
            case script_op::resume: in.push({input_event_kind::resume, {}}); break;
            case script_op::timescale: e.time().scale = c.value; break;
            case script_op::clock: advance_wall_clock(std::chrono::minutes(c.frames)); break;
            case script_op::scene:
                if (!e.load_scene(c.text)) return fail(c, 2, "unknown scene \"" + c.text + "\"");
                break;
            case script_op::dump:
                // Without hooks, dump and screenshot are skipped and the script goes on. They run
                // before the coming frame, so input queued just above them has not been played
                // yet.
                if (hooks_) hooks_->dump(c.text);
                break;
            case script_op::screenshot:
                if (hooks_) hooks_->screenshot(c.text);
                break;
            case script_op::quit:
                e.request_quit();
                // Drops the commands after quit, so none of them can run if before_frame is called
                // again.
                next_ = commands_.size();
                return false;
        }
    }
    return !finished();
}

}  // namespace pb
