#pragma once
// The scene "title": the game's hub. The title screen's objects and the popups
// of the title scene.
namespace pb {
class engine;
}

namespace titlescene {
// Builds the title screen's objects into the engine (the scene builder).
void build(pb::engine& e);
// Registers the scene "title" and its script conditions.
void register_scene(pb::engine& e);
}  // namespace titlescene
