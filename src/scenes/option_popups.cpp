/*
 * Builds the object trees of two popups under the canvas it is given and hands their managers
 * pointers to the pictures, texts, toggles, sliders and buttons in them. No input is handled here:
 * each builder adds the manager component first, then creates widgets and stores them in the
 * manager's lists by position. Those positions are the contract with the manager, so adding or
 * reordering a widget means checking the indices on both sides. The options card holds two pages
 * that share its tabs and close button, and its first page is chosen only once the lists are
 * filled.
 */
#include "scenes/option_popups.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_popup.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/ui_build.h"
#include "screens/firstoptionmgr.h"
#include "screens/optionpopupmgr.h"
#include "state/data_rules.h"
#include "ui/object_names.h"

namespace options {

namespace {

// --- layout, canvas units ---------------------------------------------------------------

using namespace uibuild;

// The headline ribbon with an icon on it.
void header(pb::game_object& bg, float top, const char* icon) {
    // The ribbon is centred 20 units below the card's top edge and is 100 high, so it sticks out
    // 30 units above the card.
    pb::game_object& ribbon = image(bg, "header", centred({0, top - 20.0f}, {460, 100}), "ui/panel_header").owner();
    image(ribbon, "headericon", centred({0, 6}, {72, 72}), icon);
}

// --- options -----------------------------------------------------------------------------------

constexpr pb::vec2 k_option_card{800, 620};
// Two tabs of 300 centred at -160 and 160 leave a gap of 20 between them.
constexpr pb::vec2 k_tab{300, 64};
constexpr float k_tab_x = 160.0f;
// The tabs cover y 164 to 228: the ribbon above ends at 240 and the first row below starts at 160,
// so little room is left to move either way.
constexpr float k_tab_y = 196.0f;          // just under the headline ribbon
constexpr float k_row_top = 120.0f;        // centre of the first row of a page
constexpr float k_row_gap = 90.0f;
constexpr pb::vec2 k_row{680, 80};
constexpr float k_icon_x = -280.0f;
constexpr pb::vec2 k_row_text{300, 70};
constexpr float k_row_text_x = -60.0f;  // left-aligned, starting right of the icon
constexpr pb::vec2 k_switch{128, 64};
constexpr float k_switch_x = 220.0f;
// The chooser's row and the four direct language buttons under it, both above
// the card's inner frame line (about 50 units up from its edge).
constexpr float k_language_y = -146.0f;
// With its centre at -146 the row covers -188 to -104, which fits between the third switch row,
// ending at -100, and the quick buttons, starting at -192.
constexpr float k_language_row_h = 84.0f;
constexpr pb::vec2 k_arrow{72, 72};
constexpr float k_quick_y = -222.0f;
constexpr pb::vec2 k_quick_btn{164, 60};
constexpr float k_quick_gap = 172.0f;
// The volume rows: caption, slider, percentage.
constexpr pb::vec2 k_volume_text{230, 70};
constexpr float k_volume_text_x = -125.0f;
constexpr pb::vec2 k_slider{220, 36};
constexpr float k_slider_x = 110.0f;
constexpr pb::vec2 k_percent{84, 60};
// The percentage spans 256 to 340, ending exactly at the edge of the 680 wide row.
constexpr float k_percent_x = 298.0f;
constexpr float k_text_size = 34.0f;
constexpr float k_small_text_size = 30.0f;

// Row centres go down from the top: 120, 30 and -60 for rows 0 to 2. Rows are 80 high, so 10 units
// stay free between them.
float row_y(size_t i) { return k_row_top - k_row_gap * static_cast<float>(i); }
// The second page has seven rows (two volumes, three switches, the frame
// rate and the server): lower and closer than the first page's, with smaller
// switches, so the last keeps clear of the card's frame.
constexpr pb::vec2 k_more_row{680, 52};
constexpr float k_more_row_gap = 60.0f;
constexpr float k_more_row_top = 126.0f;
constexpr pb::vec2 k_more_row_text{300, 50};
constexpr pb::vec2 k_more_switch{104, 52};
constexpr pb::vec2 k_more_icon{48, 48};
constexpr pb::vec2 k_rate_btn{160, 48};
// Same scheme for the second page: row 0 sits at 126 and row 6 at -234. The pitch of 60 leaves 8
// units between rows 52 high.
float more_row_y(size_t i) { return k_more_row_top - k_more_row_gap * static_cast<float>(i); }
// The server address: the last row, its caption over the address.
constexpr size_t k_server_row_index = 6;

// A row of a page: the inner panel with its icon.
pb::game_object& option_row(pb::game_object& page, const std::string& name, float y, pb::ui_image*& icon,
                            pb::vec2 size = k_row, pb::vec2 icon_size = {60, 60}) {
    pb::game_object& row = image(page, name, centred({0, y}, size), "ui/panel_inner").owner();
    // The icon starts without a picture and is handed back through the reference, which callers
    // bind to a slot of the manager's images. That list must already have its full size when this
    // runs.
    icon = &image(row, name + "icon", centred({k_icon_x, 0}, icon_size), "");
    return row;
}

// Adds the on/off switch at the right of a row. The same size goes to the rectangle and to the
// box, so the smaller switches of the second page keep their proportions.
pb::ui_toggle& option_switch(pb::game_object& row, const char* name, pb::vec2 size = k_switch) {
    pb::ui_toggle& t = pb::create_toggle(row, name, centred({k_switch_x, 0}, size),
                                         {.background = "ui/toggle_off", .checkmark = "ui/toggle_on", .box = size,
                                          .checkmark_tint = pb::color::white()});
    // The "on" picture covers the "off" one whole.
    if (pb::game_object* check = t.checkmark()) check->get_component<pb::ui_rect>()->set_size_delta({0, 0});
    return t;
}

void build_options(pb::game_object& canvas) {
    pb::game_object& root = child(canvas, objectnames::optionpopupmgr, k_stretch);
    auto& mgr = root.add_component<optionpopupmgr>();
    // One path per language, in the order of data_rules::languages. The index is the language
    // number, and both the chooser and the quick buttons below read the list by it, so it has to
    // be filled before them.
    for (const char* l : data_rules::languages) mgr.pics.push_back(std::string("image/") + l + "/language");
    // The card also receives the manager, and everything visible in the popup from here on hangs
    // below bg.
    pb::game_object& bg = popup_card(root, "optionpanel", k_option_card, mgr);
    const float top = k_option_card.y * 0.5f;
    header(bg, top, "ui/icon_settings");

    // Two pages behind two tabs: the switches and the language, then the
    // volumes and the screen.
    pb::game_object& general = child(bg, "optionpage1", k_stretch);
    pb::game_object& more = child(bg, "optionpage2", k_stretch);
    // The order here gives the page numbers: 0 for the switches and language, 1 for the volumes
    // and screen. The tabs are stored in the same order.
    mgr.pages = {&general, &more};
    // Both lists get their final length now because the code below writes by index, not by
    // appending. A slot that is not written stays null.
    mgr.images.assign(optionpopupmgr::k_imagecount, nullptr);
    mgr.texts.assign(optionpopupmgr::k_textcount, nullptr);

    static constexpr const char* switches[3] = {"Toggle1", "Toggle2", "Toggle3"};
    for (size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        // Image slot 0 is kept for the language picture, so the icons of these rows take slots 1
        // to 3 while their captions take text slots 0 to 2.
        pb::game_object& row = option_row(general, "optionrow" + n, row_y(i), mgr.images[i + 1]);
        mgr.texts[i] = &ink(row, "optiontext" + n, centred({k_row_text_x, 0}, k_row_text), k_text_size, pb::text_align::middle_left);
        // Toggles are appended, so their index follows creation order: 0 to 2 from this page, then
        // 3 to 5 from the second page.
        mgr.toggles.push_back(&option_switch(row, switches[i]));
    }

    // The chooser: a language picture between two arrows.
    pb::game_object& row = image(general, "languagerow", centred({0, k_language_y}, {k_row.x, k_language_row_h}), "ui/panel_inner").owner();
    image(row, "languageicon", centred({k_icon_x, 0}, {60, 60}), "ui/icon_language");
    // The two arrows are one icon, pointing each way.
    pb::ui_button& left = button(row, "leftbtn", centred({-180, 0}, k_arrow), "ui/button_round_blue");
    image(left.owner(), "icon", centred({-3, 0}, {44, 44}), "ui/icon_previous");
    // The chooser starts on the picture of language 0, which needs at least one entry in pics.
    mgr.images[0] = &image(row, "languagepic", centred({30, 0}, {250, 72}), mgr.pics[0]);
    pb::ui_button& right = button(row, "rightbtn", centred({240, 0}, k_arrow), "ui/button_round_blue");
    image(right.owner(), "icon", centred({3, 0}, {44, 44}), "ui/icon_play");
    // This assignment starts the button list, and the rest is appended. With four languages the
    // indices are: 0 and 1 the arrows, 2 to 5 the languages, 6 the frame rate, 7 and 8 the
    // server's paste and clear, 9 and 10 the tabs, 11 the close button. Inserting a button
    // anywhere shifts those after it.
    mgr.btns = {&left, &right};

    for (int32_t l = 0; l < data_rules::language_count; ++l) {
        // The 1.5 centres exactly four buttons: they land at -258, -86, 86 and 258. A fifth would
        // be centred at 430, outside the card's half width of 400, so a new language needs a new
        // layout here.
        const float x = k_quick_gap * (static_cast<float>(l) - 1.5f);
        pb::ui_button& quick =
            button(general, optionpopupmgr::QuickButtonName(l), centred({x, k_quick_y}, k_quick_btn), "ui/button_yellow");
        image(quick.owner(), "languagepic", centred({0, 2}, {140, 38}), mgr.pics[static_cast<size_t>(l)]);
        mgr.btns.push_back(&quick);
    }

    // Second page: music and sound volumes, then shake, flashes and fullscreen.
    static constexpr const char* sliders[2] = {"bgmslider", "sfxslider"};
    for (size_t i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);
        // Volume icons are the first two slots from k_volumeicon; the three switches and the frame
        // rate follow at offsets 2 to 5.
        pb::game_object& vrow = option_row(more, "volumerow" + n, more_row_y(i), mgr.images[optionpopupmgr::k_volumeicon + i],
                                             k_more_row, k_more_icon);
        mgr.texts[optionpopupmgr::k_settingtext + i] =
            &ink(vrow, "volumetext" + n, centred({k_volume_text_x, 0}, k_volume_text), k_small_text_size, pb::text_align::middle_left);
        // The slider's range is 0 to 100, so its value reads directly as a percentage. It is built
        // full, at 100.
        pb::ui_slider& sl = pb::create_slider(vrow, sliders[i], centred({k_slider_x, 0}, k_slider),
                                              {.background = "ui/gauge_bg", .fill = "ui/gauge_fill", .handle = "ui/button_round_yellow",
                                               .background_tint = pb::color::white(), .fill_tint = pb::color::white(),
                                               .handle_size = {52, 52}},
                                              {.min_value = 0, .max_value = 100, .value = 100});
        // The fill is optional and may lack an image, hence both checks. It is switched to a
        // horizontal fill before the layout is refreshed, so the refresh works with the final
        // mode.
        if (pb::game_object* fill = sl.fill())
            if (auto* img = fill->get_component<pb::ui_image>()) img->fill = pb::fill_method::horizontal;
        sl.refresh_layout();
        mgr.sliders.push_back(&sl);
        mgr.texts[optionpopupmgr::k_percenttext + i] =
            &ink(vrow, "volumepercent" + n, centred({k_percent_x, 0}, k_percent), k_small_text_size, pb::text_align::middle_center);
    }
    static constexpr const char* screen_switches[3] = {"Toggle4", "Toggle5", "Toggle6"};
    for (size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 4);
        // The two volume rows come first, so switch i goes to row i + 2: centres 6, -54 and -114.
        // Icon and caption offsets are moved by the same 2.
        pb::game_object& srow = option_row(more, "optionrow" + n, more_row_y(i + 2),
                                             mgr.images[optionpopupmgr::k_volumeicon + 2 + i], k_more_row, k_more_icon);
        mgr.texts[optionpopupmgr::k_settingtext + 2 + i] =
            &ink(srow, "optiontext" + n, centred({k_row_text_x, 0}, k_more_row_text), k_text_size, pb::text_align::middle_left);
        mgr.toggles.push_back(&option_switch(srow, screen_switches[i], k_more_switch));
    }
    // The frame rate: one button stepping through the rates, showing the chosen one.
    pb::game_object& frow = option_row(more, "optionrow7", more_row_y(5), mgr.images[optionpopupmgr::k_volumeicon + 5], k_more_row,
                                         k_more_icon);
    // option_row has just stored the icon in this slot, so the pointer is valid here.
    mgr.images[optionpopupmgr::k_volumeicon + 5]->set_picture("ui/icon_play");
    mgr.texts[optionpopupmgr::k_ratecaption] =
        &ink(frow, "optiontext7", centred({k_row_text_x, 0}, k_more_row_text), k_text_size, pb::text_align::middle_left);
    pb::ui_button& rate = button(frow, "fpsbtn", centred({k_switch_x - 20.0f, 0}, k_rate_btn), "ui/button_yellow");
    // The text showing the chosen rate is kept apart from the row's caption, so it can change
    // alone.
    mgr.texts[optionpopupmgr::k_ratetext] = &label(rate.owner(), "label", centred({0, 2}, {k_rate_btn.x - 16, k_rate_btn.y}), k_small_text_size);
    mgr.btns.push_back(&rate);

    // Under them, the online leaderboards' server: the address (pasted, as a
    // phone has no keyboard here) or "local only", and its two buttons.
    {
        // Built without option_row because the trophy icon is fixed and takes no slot in the
        // manager's images.
        pb::game_object& srow = image(more, "serverrow", centred({0, more_row_y(k_server_row_index)}, k_more_row),
                                     "ui/panel_inner").owner();
        image(srow, "servericon", centred({k_icon_x, 0}, k_more_icon), "ui/icon_trophy");
        mgr.serverlabel = &ink(srow, "serverlabel", centred({-90, 11}, {300, 26}), 22.0f, pb::text_align::middle_left);
        mgr.servertext = &ink(srow, "servertext", centred({-90, -12}, {300, 24}), 20.0f, pb::text_align::middle_left);
        static constexpr const char* names[2] = {"serverpastebtn", "serverclearbtn"};
        for (size_t i = 0; i < 2; ++i) {
            // The centres are 148 and 272, so the buttons cover 92 to 204 and 216 to 328. The
            // texts end at 60 and the row at 340.
            pb::ui_button& b = button(srow, names[i], centred({148.0f + 124.0f * static_cast<float>(i), 0}, {112, 44}),
                                      i == 0 ? "ui/button_yellow" : "ui/button_blue");
            mgr.serverbuttons[i] = &label(b.owner(), "label", centred({0, 2}, {100, 36}), 22.0f);
            mgr.btns.push_back(&b);
        }
    }

    // The tabs, over both pages.
    static constexpr const char* tabs[2] = {"tab1btn", "tab2btn"};
    for (size_t i = 0; i < 2; ++i) {
        const float x = i == 0 ? -k_tab_x : k_tab_x;
        // Tabs are children of the card, not of a page, so hiding a page leaves them in place.
        pb::ui_button& tab = button(bg, tabs[i], centred({x, k_tab_y}, k_tab), "ui/button_blue");
        mgr.texts[optionpopupmgr::k_tabtext + i] = &label(tab.owner(), "label", centred({0, 2}, {k_tab.x - 24, k_tab.y - 8}), k_small_text_size);
        mgr.tabs[i] = &tab;
        mgr.btns.push_back(&tab);
    }

    pb::ui_button& close = button(bg, "closebtn", centred({k_option_card.x * 0.5f - 24.0f, top - 24.0f}, {88, 88}),
                                  "ui/button_round_red");
    image(close.owner(), "icon", centred({0, 0}, {52, 52}), "ui/icon_close");
    mgr.btns.push_back(&close);
    // Must stay last: the pages, tabs, texts and buttons the manager may touch have all been
    // stored by now.
    mgr.ShowPage(0);
}

// --- first-run quality question ------------------------------------------------------------------

constexpr pb::vec2 k_first_card{720, 440};
// Centred at -150 and 150, the answers leave 44 units between them.
constexpr pb::vec2 k_answer_btn{256, 96};
constexpr float k_answer_x = 150.0f;
constexpr float k_answer_y = -130.0f;

// Builds the first-run question: one text and two answers side by side.
void build_first(pb::game_object& canvas) {
    pb::game_object& root = child(canvas, "firstoptionmgr", k_stretch);
    auto& mgr = root.add_component<firstoptionmgr>();
    pb::game_object& bg = popup_card(root, "firstoptionpanel", k_first_card, mgr);
    header(bg, k_first_card.y * 0.5f, "ui/icon_quality_on");

    pb::ui_text& question = ink(bg, "questiontext", centred({0, 40}, {600, 150}), 38.0f, pb::text_align::middle_center);
    pb::ui_button& on = button(bg, "onbtn", centred({-k_answer_x, k_answer_y}, k_answer_btn), "ui/button_green");
    pb::ui_text& onlabel = label(on.owner(), "label", centred({0, 2}, {220, 80}), 38.0f);
    pb::ui_button& off = button(bg, "offbtn", centred({k_answer_x, k_answer_y}, k_answer_btn), "ui/button_blue");
    pb::ui_text& offlabel = label(off.owner(), "label", centred({0, 2}, {220, 80}), 38.0f);
    // Text 0 is the question; texts 1 and 2 label buttons 0 and 1, so a button's label is at its
    // index plus one.
    mgr.texts = {&question, &onlabel, &offlabel};
    mgr.btns = {&on, &off};
}

}  // namespace

// The engine parameter is unnamed because both builders work from the canvas alone.
void BuildOptionPopups(pb::engine& /*e*/, pb::game_object& canvas) {
    build_options(canvas);
    build_first(canvas);
}

}  // namespace options
