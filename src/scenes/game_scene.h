#pragma once
// The scene "game": one battle in either mode. Its objects and templates,
// with every tuning value from game_values.h.
namespace pb {
class engine;
}

namespace gamescene {
// Builds the battle's objects into the engine (the scene builder).
void build(pb::engine& e);
// Registers the scene "game", its state-dump sections and its script conditions.
void register_scene(pb::engine& e);
}  // namespace gamescene
