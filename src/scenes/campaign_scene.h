#pragma once
// The scene "campainmap": the campaign's world map with the current stage, the
// unit choice, the energy pool, the start button and the walk to the next stage.
namespace pb {
class engine;
}

namespace campaignscene {
// Builds the map's objects into the engine (the scene builder).
void build(pb::engine& e);
// Registers the scene "campainmap" and its state dump section "campaign".
void register_scene(pb::engine& e);
}  // namespace campaignscene
