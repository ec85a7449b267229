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
//   scene NAME                      load a scene
//   dump FILE | screenshot FILE     write the state dump / the current frame as PNG
//   quit                            stop the game cleanly
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/result.h"

namespace pb {

class engine;

enum class script_op : uint8_t { wait, down, move, up, tap, drag, back, pause, resume, timescale, scene, dump, screenshot, quit };

struct script_command {
    script_op op = script_op::wait;
    bool world = false;  // coordinates in world units
    vec2 a{};
    vec2 b{};
    int frames = 0;
    float value = 0.0f;
    std::string text;  // file or scene name
    int line = 0;
};

// Parses a whole script; a bad line fails with "script.txt:LINE: message".
result<std::vector<script_command>> parse_script(std::string_view text, std::string_view file_name);

// Feeds a parsed script into an engine frame by frame.
class script_runner {
public:
    explicit script_runner(std::vector<script_command> commands) : commands_(std::move(commands)) {}

    // Called before each frame: queues this frame's input. Returns false once the
    // script has finished (every command done and no drag in progress).
    bool before_frame(engine& e);
    bool finished() const { return next_ >= commands_.size() && wait_left_ == 0 && drag_left_ < 0; }

    // Hooks for the commands the runner cannot do itself.
    struct hooks {
        virtual ~hooks() = default;
        virtual void dump(const std::string& file) = 0;
        virtual void screenshot(const std::string& file) = 0;
    };
    void set_hooks(hooks* h) { hooks_ = h; }

private:
    vec2 to_screen(engine& e, const script_command& c, vec2 p) const;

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
};

}  // namespace pb
