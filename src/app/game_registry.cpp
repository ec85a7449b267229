// Registers the game's scenes with the engine.
namespace pb {
void register_game_scenes() {}
}  // namespace pb
