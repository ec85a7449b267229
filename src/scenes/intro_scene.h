#pragma once
// The scene "intro": the logo on its own, with the intro manager that chooses
// the language, loads the game's texts and tables, creates the persistent
// objects and restores progress before the title.
#include <functional>

namespace pb {
class engine;
}

namespace introscene {
// Initial pixelation of the logo: blocks across its longer side.
inline constexpr float k_logopixels = 8.0f;
// Asked each time the intro is built: true when the run starts a battle
// straight away (the app's command line), which skips the intro for "game".
// Without one the intro always plays.
using direct_battle_check = std::function<bool()>;
void register_scene(pb::engine& e, direct_battle_check direct_battle = {});
}  // namespace introscene
