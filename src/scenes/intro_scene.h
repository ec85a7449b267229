#pragma once
// The scene "intro": the logo on its own, with the intro manager that chooses
// the language, loads the game's texts and tables, creates the persistent
// objects and restores progress before the title.
namespace pb {
class engine;
}

namespace introscene {
// Initial pixelation of the logo: blocks across its longer side.
inline constexpr float k_logopixels = 8.0f;
void register_scene(pb::engine& e);
}  // namespace introscene
