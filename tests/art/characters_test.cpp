// The characters' pictures: every resource path the unit, monster, campaign
// and projectile code loads must exist and draw through SDL2_image, the
// renderer the game itself uses.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int raster_size = 128;
constexpr int unit_kinds = 9;
constexpr int monster_kinds = 32;
constexpr int frames = 5;

struct family {
    const char* name;
    std::vector<std::string> paths;
    double min_cover;  // share of pixels that must be visible
    double max_cover;  // above this the background is not transparent
};

std::vector<std::string> numbered(const std::string& prefix, int count, int sub_count = 0) {
    std::vector<std::string> out;
    for (int k = 1; k <= count; ++k) {
        if (sub_count == 0) {
            out.push_back(prefix + std::to_string(k));
        } else {
            for (int f = 1; f <= sub_count; ++f) {
                out.push_back(prefix + std::to_string(k) + "/" + std::to_string(f));
            }
        }
    }
    return out;
}

std::vector<family> families() {
    return {
        {"unit poses", numbered("char/", unit_kinds, frames), 0.15, 0.8},
        {"campaign figures", numbered("campainunit/", unit_kinds), 0.15, 0.8},
        {"monster frames", numbered("monsters/", monster_kinds, frames), 0.06, 0.85},
        {"unit projectiles", numbered("bullet/unit/", unit_kinds), 0.08, 0.9},
        {"monster projectiles", numbered("bullet/monster/", monster_kinds), 0.08, 0.9},
    };
}

fs::path file_of(const std::string& resource) {
    return fs::path(PB_TEST_ASSET_DIR) / (resource + ".svg");
}

// A rasterised picture as 32-bit ARGB pixels; empty if SDL2_image failed.
struct raster {
    int w = 0, h = 0;
    std::vector<Uint32> pixels;
    std::string error;

    double coverage() const {
        if (pixels.empty()) return 0;
        std::size_t visible = 0;
        for (Uint32 p : pixels) visible += (p >> 24) > 16 ? 1 : 0;
        return double(visible) / double(pixels.size());
    }
};

raster rasterise(const fs::path& file) {
    raster r;
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) {
        r.error = SDL_GetError();
        return r;
    }
    SDL_Surface* loaded = IMG_LoadSizedSVG_RW(rw, raster_size, raster_size);
    SDL_RWclose(rw);
    if (!loaded) {
        r.error = SDL_GetError();
        return r;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        r.error = SDL_GetError();
        return r;
    }
    r.w = argb->w;
    r.h = argb->h;
    r.pixels.resize(std::size_t(r.w) * r.h);
    for (int y = 0; y < r.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        std::copy(row, row + r.w, r.pixels.begin() + std::ptrdiff_t(y) * r.w);
    }
    SDL_FreeSurface(argb);
    return r;
}

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(character_art, every_resource_path_exists_and_rasterises_to_a_visible_square_picture) {
    for (const family& fam : families()) {
        for (const std::string& resource : fam.paths) {
            SCOPED_TRACE(std::string(fam.name) + ": " + resource);
            const fs::path file = file_of(resource);
            ASSERT_TRUE(fs::is_regular_file(file)) << "missing " << file;
            const raster r = rasterise(file);
            ASSERT_TRUE(r.error.empty()) << r.error;
            EXPECT_EQ(r.w, raster_size);
            EXPECT_EQ(r.h, raster_size);
            const double cover = r.coverage();
            EXPECT_GE(cover, fam.min_cover) << "almost nothing drawn";
            EXPECT_LE(cover, fam.max_cover) << "background is not transparent";
        }
    }
}

// Poses come from one recipe per kind; a transform that silently does nothing
// would leave two identical frames.
TEST(character_art, the_five_frames_of_every_kind_are_different_pictures) {
    const auto check = [](const std::string& prefix, int kinds) {
        for (int k = 1; k <= kinds; ++k) {
            std::set<std::vector<Uint32>> seen;
            for (int f = 1; f <= frames; ++f) {
                const std::string resource = prefix + std::to_string(k) + "/" + std::to_string(f);
                const raster r = rasterise(file_of(resource));
                ASSERT_TRUE(r.error.empty()) << resource << ": " << r.error;
                EXPECT_TRUE(seen.insert(r.pixels).second) << resource << " repeats an earlier frame";
            }
        }
    };
    check("char/", unit_kinds);
    check("monsters/", monster_kinds);
}

// Monsters come in pairs per tier (kind k has tier (k - 1) / 2); the strongest
// must loom larger than the weakest.
TEST(character_art, top_tier_monsters_are_drawn_larger_than_the_weakest) {
    const auto mean_cover = [](int first, int last) {
        double sum = 0;
        for (int k = first; k <= last; ++k) {
            sum += rasterise(file_of("monsters/" + std::to_string(k) + "/1")).coverage();
        }
        return sum / (last - first + 1);
    };
    const double weakest = mean_cover(1, 4);     // tiers 0 and 1
    const double strongest = mean_cover(29, 32);  // tiers 14 and 15
    EXPECT_GT(strongest, weakest * 1.5) << "weakest " << weakest << ", strongest " << strongest;
}

// SDL2_image's nanosvg silently skips what it cannot draw, so a picture using
// such an element would show up incomplete in the game without any error.
TEST(character_art, pictures_use_only_elements_the_game_renderer_draws) {
    const std::vector<std::string> unsupported = {"<text", "<style", "<filter", "filter=",
                                                  "<clipPath", "clip-path", "<mask", "<pattern",
                                                  "<use", "<image", "class="};
    for (const family& fam : families()) {
        for (const std::string& resource : fam.paths) {
            const std::string svg = read_all(file_of(resource));
            for (const std::string& bad : unsupported) {
                EXPECT_EQ(svg.find(bad), std::string::npos) << resource << " uses " << bad;
            }
        }
    }
}
