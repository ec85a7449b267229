/*
 * Turns a text script, one command a line, into a list of commands and plays that list into the
 * engine frame by frame. parse_script checks word counts and ranges up front, and before_frame
 * relies on them without checking again. Each before_frame call stands for one frame and runs
 * commands back to back until one takes time: wait, tap and drag return early, leaving state in
 * the runner that later calls work off before they take the next command.
 */
#include "platform/script.h"

#include <charconv>
#include <optional>
#include <cmath>
#include <sstream>

#include "platform/engine.h"

namespace pb {

namespace {

// The words are views into the caller's text, so they last only as long as it does. A carriage
// return counts as a blank, which lets files with Windows line ends parse the same.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool parse_float(std::string_view s, float& out) {
    // std::from_chars for float is in libstdc++ 11+; it is locale-independent.
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole word has to be used up, so "1.5x" fails, and the finite check turns away "inf" and
    // "nan", which from_chars accepts.
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

bool parse_int(std::string_view s, int& out) {
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // "3.5" fails because parsing stops at the point; a number too large for int fails through ec.
    return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

result<std::vector<script_command>> parse_script(std::string_view text, std::string_view file_name) {
    std::vector<script_command> commands;
    int line_no = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        // Without a further newline find gives npos, which min cuts to the text's size, so a last
        // line with no line end is still read.
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        // A # starts a comment even inside a word, so no argument can contain one.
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
        if (w[0] == "world") {
            c.world = true;
            at = 1;
            // Keeps w[at] below in range when the line is "world" alone.
            if (w.size() < 2) return fail("\"world\" needs a pointer command after it");
        }
        const std::string_view op = w[at];
        // For "world tap 1 2" this is 4 - 1 - 1 = 2, the same count as without the prefix.
        const size_t argc = w.size() - at - 1;
        const auto args = [&](size_t i) { return w[at + 1 + i]; };
        // The count must match exactly: surplus words are an error too, so "wait 3 4" gets the
        // usage message.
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
            // At least one frame, because before_frame divides by this count.
            if (!parse_int(args(4), c.frames) || c.frames < 1) return fail("FRAMES must be a whole number >= 1");
            c.op = script_op::drag;
        } else if (op == "back" || op == "pause" || op == "resume" || op == "quit") {
            // A string_view has no terminator, so a temporary string supplies one; it lives until
            // the call is over.
            if (auto e = need(0, std::string(op).c_str())) return *e;
            c.op = op == "back" ? script_op::back : op == "pause" ? script_op::pause : op == "resume" ? script_op::resume : script_op::quit;
        } else if (op == "timescale") {
            if (auto e = need(1, "timescale S")) return *e;
            if (!parse_float(args(0), c.value) || c.value < 0.0f) return fail("S must be a number >= 0");
            c.op = script_op::timescale;
        } else if (op == "scene" || op == "dump" || op == "screenshot") {
            if (auto e = need(1, op == "scene" ? "scene NAME" : op == "dump" ? "dump FILE" : "screenshot FILE")) return *e;
            // Copied, since the command may outlive the script text.
            c.text = std::string(args(0));
            c.op = op == "scene" ? script_op::scene : op == "dump" ? script_op::dump : script_op::screenshot;
        } else {
            return fail("unknown command \"" + std::string(op) + "\"");
        }
        commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    return commands;
}

// Runs when the command is played, not when it is parsed, so a world point follows wherever the
// camera is in that frame.
vec2 script_runner::to_screen(engine& e, const script_command& c, vec2 p) const {
    return c.world ? e.main_camera().world_to_screen(p) : p;
}

bool script_runner::before_frame(engine& e) {
    input_state& in = e.input();
    // A tap's release goes out first, then the same call carries on with the commands after the
    // tap.
    if (release_pending_) {
        in.push({input_event_kind::pointer_up, release_at_});
        release_pending_ = false;
    }
    // Below zero means no drag is under way. For a drag of 4 frames drag_left_ goes 3, 2, 1, 0 and
    // t goes 0.25, 0.5, 0.75, 1, so the last move lands exactly on the end point.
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
    while (next_ < commands_.size()) {
        // Stepped past before it runs, so a command that returns early is not run again by the
        // next call.
        const script_command& c = commands_[next_++];
        switch (c.op) {
            case script_op::wait:
                if (c.frames > 0) {
                    // This call is the first waited frame: "wait 3" stores 2, and the next command
                    // runs on the fourth call. "wait 0" goes straight on. Calls are counted, not
                    // seconds, so timescale does not stretch a wait.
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
                // Both ends are fixed in screen space here, so a camera that moves during the drag
                // does not bend its path.
                drag_from_ = to_screen(e, c, c.a);
                drag_to_ = to_screen(e, c, c.b);
                drag_total_ = c.frames;
                // The press takes this frame and the moves the following ones, so a drag of n
                // frames spans n + 1 calls.
                drag_left_ = c.frames - 1;
                in.push({input_event_kind::pointer_down, drag_from_});
                return true;
            case script_op::back: in.push({input_event_kind::back, {}}); break;
            case script_op::pause: in.push({input_event_kind::pause, {}}); break;
            case script_op::resume: in.push({input_event_kind::resume, {}}); break;
            case script_op::timescale: e.time().scale = c.value; break;
            case script_op::scene: e.load_scene(c.text); break;
            case script_op::dump:
                // Without hooks the command is passed over and the script goes on.
                if (hooks_) hooks_->dump(c.text);
                break;
            case script_op::screenshot:
                if (hooks_) hooks_->screenshot(c.text);
                break;
            case script_op::quit:
                e.request_quit();
                // Commands after quit are dropped.
                next_ = commands_.size();
                return false;
        }
    }
    return !finished();
}

}  // namespace pb
