#pragma once
// The unit roster popup of the title scene: its panel, the slot template and
// the manager on the object "unitpopupmgr".
namespace pb {
class engine;
class game_object;
}  // namespace pb

class unitpopupmgr;

namespace roster {

// Builds the popup (closed) under `canvas`; the slots are made at start-up.
unitpopupmgr& BuildUnitPopup(pb::engine& e, pb::game_object& canvas);

// The template of one roster slot: button, picture, selection frame, level and gauge.
void slot_template(pb::game_object& root);

}  // namespace roster
