#pragma once
// The sandbox: a walled arena with bouncing balls and one ball that can be
// dragged back and flung like the unit. For looking at physics and input.
namespace pb {
class engine;
}

namespace sandbox {

// Registers the scenes "sandbox" (`ball_count` bouncing balls besides the sling
// ball) and "sandbox_sling" (the sling ball alone, for input tests).
void register_scene(pb::engine& e, int ball_count = 6);
void register_scene_as(pb::engine& e, const char* name, int ball_count);

}  // namespace sandbox
