#pragma once
// Building blocks of the desktop services' own screens: canvases that survive
// scene loads and draw over the game, with panels, texts and buttons made from
// the game's UI art.
#include <functional>
#include <string>

#include "platform/base/math.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"

namespace pb::overlay {

// Above every scene canvas: the list screens, the interstitial, the video, the notice.
inline constexpr int k_list_order = 900;
inline constexpr int k_card_order = 950;
inline constexpr int k_video_order = 1000;
inline constexpr int k_notice_order = 1100;

// A persistent canvas; with `modal`, a full-screen shade that takes every touch.
game_object& make_canvas(engine& e, const std::string& name, int sort_order, bool modal, color shade);
// A child rectangle centred at `centre` (canvas units from the canvas centre).
game_object& child(game_object& parent, const std::string& name, vec2 centre, vec2 size);
ui_image& image(game_object& parent, const std::string& name, vec2 centre, vec2 size, std::string picture);
ui_text& text(game_object& parent, const std::string& name, vec2 centre, vec2 size, std::string words, float font_size,
              const std::string& font, text_align align = text_align::middle_center);
// A round button with an icon on it.
ui_button& icon_button(game_object& parent, const std::string& name, vec2 centre, std::string icon,
                       std::function<void()> on_click);

}  // namespace pb::overlay
