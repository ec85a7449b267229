#pragma once
// Automation scripts: one command per line, '#' starts a comment.
//
//   wait FRAMES                     run that many frames
//   down X Y | move X Y | up X Y    pointer in screen pixels (origin top-left)
//   tap X Y                         press this frame, release the next
//   drag X1 Y1 X2 Y2 FRAMES         press, move evenly over FRAMES frames, release
//   world down|move|up|tap|drag …   the same in world units (y up)
//   back | pause | resume           back key; app pause and return
//   timescale S                     set the global time scale
//   clock +N | clock -N             move the wall clock N whole minutes forward / back
//   scene NAME                      load a scene (an unknown name fails the run)
//   press NAME                      tap the centre of the active UI control NAME; of several,
//                                   the one drawn last (the top-most popup); PARENT/NAME takes
//                                   only controls with an ancestor PARENT
//   pull NAME DX DY FRAMES          press on object NAME, move DX, DY world units over FRAMES frames, release
//   await CONDITION [MAXFRAMES]     run frames until CONDITION holds (default at most 3600)
//                                   conditions: scene NAME, active NAME, and those the game registers
//   dump FILE | screenshot FILE     write the state dump / the current frame as PNG
//   quit                            stop the game cleanly
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/result.h"
#include "platform/core/await_conditions.h"

namespace pb {

class engine;
class input_state;

enum class script_op : uint8_t { wait, down, move, up, tap, drag, back, pause, resume, timescale, scene, dump, screenshot, quit, press, pull, await_, clock };

struct script_command {
    script_op op = script_op::wait;
    bool world = false;  // coordinates in world units
    vec2 a{};
    vec2 b{};
    int frames = 0;  // wait, drag, pull, await: frames; clock: minutes (signed)
    float value = 0.0f;
    std::string text;  // file, scene, object or condition name
    std::string arg;   // await: the condition's argument (scene and active take one)
    int line = 0;
};

// Conditions for `await` are registered through core/await_conditions.h;
// "scene NAME" and "active NAME" are built in. True for either kind.
bool has_await_condition(std::string_view name);

constexpr int k_await_default_frames = 3600;
// The longest move of `clock`: 100 years in minutes.
constexpr int k_clock_max_minutes = 52596000;

// A script that cannot go on: the exit code it asks for and "file:line: why".
struct script_failure {
    int exit_code = 2;
    std::string message;
};

// Parses a whole script; a bad line fails with "script.txt:LINE: message".
result<std::vector<script_command>> parse_script(std::string_view text, std::string_view file_name);

// Feeds a parsed script into an engine frame by frame.
class script_runner {
public:
    explicit script_runner(std::vector<script_command> commands, std::string file_name = "script")
        : commands_(std::move(commands)), file_name_(std::move(file_name)) {}

    // Called before each frame: queues this frame's input. Returns false once the
    // script has finished (every command done and no drag in progress).
    bool before_frame(engine& e);
    bool finished() const {
        return failure_.has_value() || (next_ >= commands_.size() && wait_left_ == 0 && drag_left_ < 0 && !awaiting_);
    }
    // Set when a command failed (no such control, an await ran out, an
    // unknown scene); the script stops there.
    const std::optional<script_failure>& failure() const { return failure_; }

    // Hooks for the commands the runner cannot do itself.
    struct hooks {
        virtual ~hooks() = default;
        virtual void dump(const std::string& file) = 0;
        virtual void screenshot(const std::string& file) = 0;
    };
    void set_hooks(hooks* h) { hooks_ = h; }

private:
    vec2 to_screen(engine& e, const script_command& c, vec2 p) const;
    bool fail(const script_command& c, int exit_code, const std::string& why);
    void start_drag(vec2 from, vec2 to, int frames, input_state& in);
    // The await under way holds (or fails); true when the script may go on.
    bool await_holds(engine& e);

    std::vector<script_command> commands_;
    size_t next_ = 0;
    int wait_left_ = 0;
    bool release_pending_ = false;
    vec2 release_at_{};
    // drag in progress
    int drag_left_ = -1;
    int drag_total_ = 0;
    vec2 drag_from_{}, drag_to_{};
    hooks* hooks_ = nullptr;
    std::string file_name_;
    std::optional<script_failure> failure_;
    // await in progress
    bool awaiting_ = false;
    int await_left_ = 0;
    const script_command* await_cmd_ = nullptr;
};

}  // namespace pb
