#pragma once
// The battle's ending popups: the revive offer ("alivepopupmgr") and the
// result ("gameoverpopup"), on their own canvas above the battle's.
namespace pb {
class engine;
}

namespace gamescene {
// Builds both popups, hidden, into the battle scene.
void BuildBattlePopups(pb::engine& e);
// The state dump's "result" section and the script condition "popup NAME".
void RegisterBattlePopupAutomation();
}  // namespace gamescene
