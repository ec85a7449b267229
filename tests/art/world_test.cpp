// The world art written by tools/art_world: every picture the scenes load is
// present, draws through SDL2_image's SVG renderer (the game's), and keeps
// the contracts the battle and campaign code rely on.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path asset_root = PB_TEST_ASSET_DIR;
const char* const language_folders[] = {"en", "kr", "jp", "cn"};

// The full list of pictures art_world writes (tools/art_world/README.md).
std::vector<std::string> world_paths() {
    std::vector<std::string> p;
    for (int m = 1; m <= 4; ++m) {
        p.push_back("maps/" + std::to_string(m) + "/bg");
        p.push_back("lowmap/" + std::to_string(m));
        for (int v = 1; v <= 10; ++v) p.push_back("maps/" + std::to_string(m) + "/piece/" + std::to_string(v));
    }
    for (int w = 1; w <= 16; ++w) p.push_back("campainmap/" + std::to_string(w));
    for (const char* s : {"items/hp", "items/cash", "items/ad", "fx/portal", "fx/hit", "fx/dust", "fx/heal",
                          "fx/revive", "fx/guard", "fx/spark", "fx/glow", "fx/pickup", "logo"})
        p.push_back(s);
    for (const char* lang : language_folders)
        for (const char* name : {"title", "tuto", "btn_touch0", "btn_touch1", "language"})
            p.push_back(std::string("image/") + lang + "/" + name);
    for (const char* c : {"green", "blue", "orange", "red", "yellow", "purple", "grey"}) {
        p.push_back(std::string("ui/button_") + c);
        p.push_back(std::string("ui/button_round_") + c);
    }
    for (const char* s : {"panel", "panel_header", "panel_inner", "top_panel", "bottom_panel", "slot", "slot_small",
                          "select", "select_small", "lock", "gauge_bg", "gauge_fill", "hpbar_bg", "hpbar_fill",
                          "hpbar_fill_enemy", "turnbar", "wave_marker", "boss_marker", "badge", "badge_check",
                          "turn_arrow", "aim_guide", "aim_handle", "aim_dot", "aim_line", "launch_arrow", "warning",
                          "toggle_on", "toggle_off"})
        p.push_back(std::string("ui/") + s);
    for (const char* s : {"cash", "energy", "pause", "play", "previous", "sound_on", "sound_off", "music_on", "music_off",
                          "quality_on", "quality_off", "settings", "trophy", "medal", "quest", "units", "map",
                          "video", "close", "home", "back", "restart", "share", "language", "heart", "star",
                          "check"})
        p.push_back(std::string("ui/icon_") + s);
    return p;
}

fs::path file_of(const std::string& resource) { return asset_root / (resource + ".svg"); }

// A picture rasterised to RGBA32 by SDL2_image.
struct raster {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;  // SDL_PIXELFORMAT_RGBA32 in memory order
    std::string error;

    uint8_t alpha(int x, int y) const { return reinterpret_cast<const uint8_t*>(&pixels[y * w + x])[3]; }
    const uint8_t* rgba(int x, int y) const { return reinterpret_cast<const uint8_t*>(&pixels[y * w + x]); }
    double coverage() const {
        size_t opaque = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) opaque += alpha(x, y) > 16;
        return pixels.empty() ? 0 : double(opaque) / pixels.size();
    }
};

// width 0 keeps the picture's own size.
raster rasterise(const std::string& resource, int width) {
    raster r;
    SDL_RWops* rw = SDL_RWFromFile(file_of(resource).string().c_str(), "rb");
    if (!rw) {
        r.error = SDL_GetError();
        return r;
    }
    SDL_Surface* loaded = width > 0 ? IMG_LoadSizedSVG_RW(rw, width, 0) : IMG_LoadTyped_RW(rw, 0, "SVG");
    SDL_RWclose(rw);
    if (!loaded) {
        r.error = IMG_GetError();
        return r;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) {
        r.error = SDL_GetError();
        return r;
    }
    r.w = s->w;
    r.h = s->h;
    r.pixels.resize(size_t(r.w) * r.h);
    for (int y = 0; y < r.h; ++y)
        std::memcpy(&r.pixels[size_t(y) * r.w], static_cast<const uint8_t*>(s->pixels) + y * s->pitch, size_t(r.w) * 4);
    SDL_FreeSurface(s);
    return r;
}

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool full_screen(const std::string& resource) {
    return resource.rfind("lowmap/", 0) == 0 || resource.rfind("campainmap/", 0) == 0 ||
           (resource.rfind("maps/", 0) == 0 && resource.find("/bg") != std::string::npos);
}

TEST(world_art, every_picture_exists_and_draws_at_128_px) {
    for (const std::string& resource : world_paths()) {
        SCOPED_TRACE(resource);
        ASSERT_TRUE(fs::exists(file_of(resource))) << file_of(resource);
        const raster r = rasterise(resource, 128);
        ASSERT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.w, 128);
        const double c = r.coverage();
        if (full_screen(resource)) EXPECT_GT(c, 0.99) << "a background must cover the whole screen";
        else if (resource.find("/piece/") != std::string::npos) EXPECT_GT(c, 0.8);
        else EXPECT_GT(c, 0.04) << "nearly empty picture";
    }
}

// nanosvg silently skips what it does not know, so a picture using it would
// look finished in a browser and come out blank or flat in the game.
TEST(world_art, uses_only_what_the_game_renderer_draws) {
    const char* const unsupported[] = {"<text", "<style", "<filter", "<clipPath", "<mask", "<pattern",
                                       "<use", "<image", "class=", "<tspan"};
    // nanosvg reads a plain number in a bounding-box gradient as user units,
    // which squeezes the whole gradient into one pixel.
    const std::regex gradient_coordinate(R"(<(linear|radial)Gradient[^>]*\s(x1|y1|x2|y2|cx|cy|r|fx|fy)="[-0-9.]+")");
    for (const std::string& resource : world_paths()) {
        SCOPED_TRACE(resource);
        const std::string text = read_all(file_of(resource));
        ASSERT_FALSE(text.empty());
        for (const char* tag : unsupported) EXPECT_EQ(text.find(tag), std::string::npos) << tag;
        EXPECT_FALSE(std::regex_search(text, gradient_coordinate)) << "gradient coordinates must be percentages";
    }
}

TEST(world_art, every_language_has_its_own_words) {
    for (const char* name : {"title", "tuto", "btn_touch0", "btn_touch1", "language"}) {
        std::vector<raster> per_language;
        for (const char* lang : language_folders) {
            const std::string resource = std::string("image/") + lang + "/" + name;
            SCOPED_TRACE(resource);
            ASSERT_TRUE(fs::exists(file_of(resource)));
            per_language.push_back(rasterise(resource, 256));
            ASSERT_TRUE(per_language.back().error.empty()) << per_language.back().error;
        }
        for (size_t a = 0; a < per_language.size(); ++a)
            for (size_t b = a + 1; b < per_language.size(); ++b)
                EXPECT_NE(per_language[a].pixels, per_language[b].pixels)
                    << name << ": " << language_folders[a] << " and " << language_folders[b] << " look the same";
    }
}

// Ground pieces: the walkable top is a flat edge 40 px (0.4 units) below the
// picture's top across the whole width; only small decorations stand above.
TEST(world_art, ground_pieces_have_a_flat_top_at_a_fixed_height) {
    for (int m = 1; m <= 4; ++m)
        for (int v = 1; v <= 10; ++v) {
            const std::string resource = "maps/" + std::to_string(m) + "/piece/" + std::to_string(v);
            SCOPED_TRACE(resource);
            const raster r = rasterise(resource, 0);
            ASSERT_TRUE(r.error.empty()) << r.error;
            ASSERT_EQ(r.w, 320);
            ASSERT_EQ(r.h, 480);
            int gaps = 0, too_tall = 0;
            for (int x = 8; x < r.w - 8; ++x) {
                gaps += r.alpha(x, 42) <= 200;
                too_tall += r.alpha(x, 12) >= 16;
            }
            EXPECT_EQ(gaps, 0) << "columns with a gap in the top edge";
            EXPECT_EQ(too_tall, 0) << "columns where a decoration stands more than 28 px above the edge";
            // The outline runs along the top: the row just above the edge
            // between decorations is empty.
            int empty_above = 0;
            for (int x = 8; x < r.w - 8; ++x) empty_above += r.alpha(x, 32) < 16;
            EXPECT_GT(empty_above, (r.w - 16) / 2);
        }
}

// Campaign tiles stand side by side while the map walks: the road must leave
// both edges of every tile at the same height and in the same colour.
TEST(world_art, campaign_tiles_join_at_their_edges) {
    constexpr int road_mid = 735;  // of 960, the road's centre line at the edges
    for (int w = 1; w <= 16; ++w) {
        const std::string resource = "campainmap/" + std::to_string(w);
        SCOPED_TRACE(resource);
        const raster r = rasterise(resource, 0);
        ASSERT_TRUE(r.error.empty()) << r.error;
        ASSERT_EQ(r.w, 1280);
        ASSERT_EQ(r.h, 960);
        const uint8_t* left = r.rgba(2, road_mid);
        const uint8_t* right = r.rgba(r.w - 3, road_mid);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(left[k], right[k], 12) << "channel " << k;
    }
}

// Tiles of one world follow each other on the map (and show side by side on
// wide screens): the right edge of any of them must meet the left edge of any
// other from the sky down, with no step in the hills and no outline drawn
// along an edge. A few rows may differ where a star or a glint falls on one.
TEST(world_art, campaign_tiles_of_one_world_meet_without_a_seam) {
    std::vector<raster> tiles;
    for (int w = 1; w <= 16; ++w) tiles.push_back(rasterise("campainmap/" + std::to_string(w), 0));
    for (const raster& r : tiles) ASSERT_TRUE(r.error.empty()) << r.error;
    for (int world = 0; world < 4; ++world)
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) {
                const raster& left = tiles[world * 4 + a];
                const raster& right = tiles[world * 4 + b];
                int differing = 0;
                for (int y = 0; y < left.h; ++y) {
                    const uint8_t* p = left.rgba(left.w - 1, y);
                    const uint8_t* q = right.rgba(0, y);
                    bool differs = false;
                    for (int k = 0; k < 3; ++k) differs |= std::abs(int(p[k]) - int(q[k])) > 24;
                    differing += differs;
                }
                EXPECT_LE(differing, 8) << "campainmap/" << world * 4 + a + 1 << " then campainmap/" << world * 4 + b + 1;
            }
}

}  // namespace
