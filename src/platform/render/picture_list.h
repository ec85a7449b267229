#pragma once
// The pictures each scene draws in its first frames, at the size steps it draws
// them, kept between runs (and shipped for the first start) so the renderer can
// rasterise them before the scene needs them: during the logo, on the title.
//
// The file is text, one picture a line after a header naming the screen size
// it was recorded at:
//
//   pellbrook-pictures 1
//   screen 1280 720
//   title 2048 - title/bg          scene, size step, "g" greyed or "-", resource path
//
// It is only a hint: a damaged line is skipped, a damaged header drops the
// whole list, and a picture that no longer exists is never looked for.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace pb {

struct picture_key {
    std::string scene;
    std::string path;
    int bucket = 0;
    bool greyed = false;
    bool operator==(const picture_key&) const = default;
};

struct picture_list {
    int screen_w = 0, screen_h = 0;
    std::vector<picture_key> keys;
};

// Entries beyond this many are not kept (a list that grows without end).
inline constexpr size_t k_picture_list_max = 2048;

// A bad header is an error; bad lines are left out.
result<picture_list> parse_picture_list(std::string_view text);
std::string format_picture_list(const picture_list& list);

// The list for a screen of w x h: size steps scaled from the recorded screen
// (as the UI and the world both scale with the smaller ratio), duplicates dropped.
picture_list scaled_picture_list(const picture_list& list, int w, int h);

// Adds `key` unless it is there already or the list is full; true when added.
bool add_picture_key(picture_list& list, const picture_key& key);

class renderer;

// A window's warm-up, from its start to its end.
struct picture_warmup {
    std::filesystem::path kept;  // the list in the data folder; empty: none is kept
    std::string kept_text;       // as it was read at the start
};

// Queues the pictures of the list kept in the data folder (`kept`; empty for
// none), else of the one shipped with the assets, on the renderer's worker,
// scaled to its screen, and notes from now on what the scenes' first frames draw.
picture_warmup begin_picture_warmup(renderer& view, const std::filesystem::path& kept,
                                    const std::filesystem::path& shipped);
// Writes the kept list (atomically) when this run has noted pictures it did not hold.
status end_picture_warmup(renderer& view, const picture_warmup& warmup);

// Where a window keeps its list (the game's data folder); empty: nowhere.
// A window begins its warm-up as it opens, with the list shipped in the
// asset root as "pictures.txt" when none is kept, and ends it as it closes.
void set_picture_list_file(const std::filesystem::path& file);
const std::filesystem::path& picture_list_file();
inline constexpr const char* k_picture_list_name = "pictures.txt";

}  // namespace pb
