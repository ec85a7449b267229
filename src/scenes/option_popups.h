#pragma once
// The title's option popups: the options ("optionpopupmgr") and the first-run
// quality question ("firstoptionmgr"), both hidden until opened.
namespace pb {
class engine;
class game_object;
}  // namespace pb

namespace options {

// Builds both popups as children of canvas, an object with a pb::canvas.
void BuildOptionPopups(pb::engine& e, pb::game_object& canvas);

}  // namespace options
