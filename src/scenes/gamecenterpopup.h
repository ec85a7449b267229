#pragma once
// The leaderboard popup's template: a canvas-less tree the title scene puts
// under its UI canvas. The panel starts hidden; SetOpenPopUp() shows it.
namespace pb {
class engine;
class game_object;
}  // namespace pb
class gamecentermgr;

// Builds "gamecentermgr" under `canvas` (a UI canvas of the scene).
gamecentermgr& BuildGameCenterPopup(pb::engine& e, pb::game_object& canvas);
