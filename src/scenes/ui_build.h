#pragma once
// The building blocks every scene and popup builder lays its UI out with:
// rectangles by the way they hold their place, UI objects, pictures, texts,
// buttons and the dimmed popup card, so the screens look alike.
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_popup.h"
#include "platform/ui/ui_widgets.h"
#include "ui/baseui.h"

namespace uibuild {

inline constexpr pb::color k_ink = pb::color::rgb(0x2a1f3d);  // dark text on the cream panels, and labels' outline
inline constexpr pb::color k_dim = pb::color::rgb(0x000000, 0.55f);
inline constexpr float k_outline = 3.0f;  // labels' outline width

// --- rectangles ------------------------------------------------------------------

// Fills the parent.
inline const pb::ui_rect_def k_stretch{.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}};

// Centred at `position` from the parent's centre.
pb::ui_rect_def centred(pb::vec2 position, pb::vec2 size);
// Centred (or held by `pivot`) at `centre` from the parent's bottom-left corner.
pb::ui_rect_def at(pb::vec2 centre, pb::vec2 size, pb::vec2 pivot = {0.5f, 0.5f});
// Centred at `from_top_left`, measured from the parent's top-left corner.
pb::ui_rect_def top_at(pb::vec2 from_top_left, pb::vec2 size);
// Held by `pivot` at `offset` from one point of the parent (fractions 0..1 each way).
pb::ui_rect_def anchored(pb::vec2 anchor, pb::vec2 offset, pb::vec2 size, pb::vec2 pivot = {0.5f, 0.5f});
// Laid out at `centre` on the 1280 x 720 reference from its bottom-left, and
// pinned to an anchor of the canvas (0..1 each way): on a wider or taller
// window it keeps its distance from that anchor, so a corner's controls stay
// in their corner.
pb::ui_rect_def pinned_to_reference(pb::vec2 anchor, pb::vec2 centre, pb::vec2 size);

// --- objects ---------------------------------------------------------------------

// A UI object under parent with its rectangle.
pb::game_object& child(pb::game_object& parent, std::string name, pb::ui_rect_def rect);

// A picture; with `blocks` it takes the touches that land on it.
pb::ui_image& image(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture,
                    bool blocks = false);
// A picture drawn in a tint (a plain rectangle of it without a picture).
pb::ui_image& tinted_image(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture,
                           pb::color tint, bool blocks = false);

// A label on a coloured button, ribbon or the world: tinted (white) with a dark outline.
pb::ui_text& label(pb::game_object& parent, std::string name, pb::ui_rect_def rect, float size,
                   pb::text_align align = pb::text_align::middle_center, pb::color tint = pb::color::white());

// Plain dark text on the panel, wrapped at its rectangle.
pb::ui_text& ink(pb::game_object& parent, std::string name, pb::ui_rect_def rect, float size, pb::text_align align);

pb::ui_button& button(pb::game_object& parent, std::string name, pb::ui_rect_def rect, std::string picture);

// The panel that opens and closes: a dimming layer over the whole screen that
// takes every touch, and the "bg" card with the popup animations. Without a
// picture the card is drawn by the panel's parts.
pb::game_object& popup_card(pb::game_object& root, std::string panelname, pb::vec2 cardsize, baseui& screen,
                            std::string picture = "ui/panel");

}  // namespace uibuild
