#pragma once
// The popups that live for the whole process: the message popup
// ("messageCanvas") and the quest popup ("questCanvas"), their templates, and
// the `popup NAME` automation condition.
namespace pb {
class engine;
class game_object;
}  // namespace pb

namespace popups {

// The page the review question opens.
inline constexpr const char* k_review_store_link = "https://play.google.com/store/apps/details?id=com.pellbrook.game";

// Canvas sort orders: above the battle's canvases (1..3), the message over the quests.
inline constexpr int k_quest_sort_order = 20;
inline constexpr int k_message_sort_order = 21;

void message_template(pb::game_object& root);
void quest_template(pb::game_object& root);

// Creates "messageCanvas" and "questCanvas" unless they exist; each marks
// itself to survive scene loads, so this makes them once per process.
void EnsurePersistentPopups(pb::engine& e);

// Registers `await popup NAME`: the popup panel of the screen on object NAME is showing.
void RegisterPopupAutomation();

}  // namespace popups
