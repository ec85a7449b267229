#pragma once
// The sandbox: a walled arena with bouncing balls and one ball that can be
// dragged back and flung like the unit. For looking at physics and input.
namespace pb {
class engine;
}

namespace sandbox {

// Registers the scene "sandbox". `ball_count` bouncing balls besides the sling ball.
void register_scene(pb::engine& e, int ball_count = 6);

}  // namespace sandbox
