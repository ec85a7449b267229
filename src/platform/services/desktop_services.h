#pragma once
// The desktop's outside services, behind the interfaces of services.h:
//   - game services kept in the progress store's SQLite file (tables
//     "leaderboard" and "achievement"), each report written at once, with
//     in-game list screens over everything;
//   - a placeholder rewarded video (about 5 s of real time, with a skip button)
//     that freezes game time while it shows, and a closable interstitial card;
//   - screenshot sharing into <data folder>/screenshots/ with the text beside it
//     and on the clipboard, and a short notice saying where it went;
//   - permissions: granted when the screenshot folder can be written.
//
// Switches for tests and automation (--services LIST or PELLBROOK_SERVICES, a
// comma-separated list) make the video never ready, fail, finish or skip at
// once, and sign the game services out.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/services/services.h"

namespace pb {

class engine;

enum class video_switch : uint8_t { placeholder, never, fails, finishes, skips };

struct service_switches {
    video_switch video = video_switch::placeholder;
    bool signed_out = false;
};

// "video-never,signed-out" -> switches. An unknown word fails, naming it.
result<service_switches> parse_service_switches(std::string_view list);

// What the list screens and the notice need from the game: their headline and
// font, and what a player reads for the rows (the game's words in the
// player's language). Rows keep their identifiers; without a reader a row
// shows its identifier, its UTC stamp and no labels.
struct service_screen_texts {
    std::string title;
    std::string font;
    std::function<std::string(std::string_view id)> name;  // a leaderboard's or achievement's name
    std::function<std::string(std::string_view id)> how;   // how an achievement is earned
    std::function<std::string(std::string_view utc)> date;  // a stored UTC stamp as a local date
    std::string best, last, unlocked;                       // labels of the numbers and dates
    std::string empty;                                      // the line of an empty list
};
using service_text_source = std::function<service_screen_texts(bool achievements)>;

// The game's pictures (resource paths) in the placeholder video and the
// interstitial card, over the overlay's own panels and buttons; an empty one
// is left out.
struct desktop_ad_art {
    std::string video_scene;    // the video's backdrop
    std::string video_monster;  // what the hero flies at
    std::string video_hero;     // the hero flying across it
    std::string card_scene;     // the card's picture
    std::string card_hero;
    std::string logo;           // on both
    std::string tv;             // the video's sign, on both
};

struct desktop_services_def {
    std::filesystem::path data_dir;  // empty: nowhere to save screenshots
    service_switches switches;
};

// Fills pb::services() with the desktop implementations.
void install_desktop_services(const desktop_services_def& def);

// The front door captures the frame as drawn into a PNG file through this
// hook while a renderer exists; without it sharing fails with a notice.
using frame_capture = std::function<status(const std::filesystem::path& file)>;
void set_frame_capture(frame_capture capture);

// Set by the game, before the services are installed: the art of the ads.
void set_desktop_ad_art(desktop_ad_art art);

// Set by the game: headline and font of the list screens.
void set_service_text_source(service_text_source source);

// Closes the leaderboard or achievement screen when one shows (the back key
// closes it before anything under it); false when none shows.
bool close_service_screen();

// --- what the desktop game services hold (for the state dump and tests) --------

struct leaderboard_entry {
    std::string id;
    int64_t best = 0;
    int64_t last = 0;
    std::string date;  // of the last report, UTC, "YYYY-MM-DDTHH:MM:SSZ"
};
struct achievement_entry {
    std::string id;
    std::string first_time;  // UTC, as above
};

// Read from the progress store's file (empty when it has none).
std::vector<leaderboard_entry> stored_leaderboards();
std::vector<achievement_entry> stored_achievements();

// "showing" while the placeholder video is up, else "idle".
std::string_view placeholder_video_state();

// Seconds of real time the placeholder video runs before it counts as watched.
inline constexpr float k_placeholder_video_seconds = 5.0f;

}  // namespace pb
