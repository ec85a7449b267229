// uvscroll as drawn: the sprite's picture wraps around inside the sprite by
// the offset (offscreen renderer).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "ui/uvscroll.h"

namespace {

namespace fs = std::filesystem;

// A point at fraction f of the sprite shows the picture at f + rate, wrapped into 0 .. 1. With a
// rate of 0.25 the six samples read 0.35, 0.55, 0.65, 0.85, 0.95 and 0.15; red lies below 0.5,
// hence "rbbbbr".
struct scroll_case {
    const char* name;
    float rate;       // texture units per second
    bool vertical;    // rate along v (up) over a picture red above, blue below
    bool mirrored;
    const char* colours;  // 'r' or 'b' at 10, 30, 40, 60, 70 and 90 % across (or down) the sprite
};
// gtest finds this by argument type and prints the case's name in its output instead of the raw
// bytes of the struct.
void PrintTo(const scroll_case& c, std::ostream* os) { *os << c.name; }

class ScrolledPicture : public ::testing::TestWithParam<scroll_case> {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        // The process id keeps test processes running side by side out of each other's pictures.
        root = fs::temp_directory_path() / ("pb_uvscroll_" + std::to_string(::getpid()));
        fs::create_directories(root / "test");
        // Left half red, right half blue.
        std::ofstream(root / "test" / "halves.svg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
               "<rect x=\"0\" y=\"0\" width=\"50\" height=\"100\" fill=\"#ff0000\"/>"
               "<rect x=\"50\" y=\"0\" width=\"50\" height=\"100\" fill=\"#0000ff\"/></svg>";
        // Top half red, bottom half blue.
        std::ofstream(root / "test" / "bands.svg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
               "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#ff0000\"/>"
               "<rect x=\"0\" y=\"50\" width=\"100\" height=\"50\" fill=\"#0000ff\"/></svg>";
        // The asset root is shared by the whole process, so TearDown has to put the usual one back
        // for the tests that follow.
        pb::set_asset_root(root);
        auto r = pb::renderer::create_offscreen(1280, 720);
        // A fatal failure here skips the test body but still runs TearDown, which copes with an
        // empty view.
        ASSERT_TRUE(r.ok()) << r.message();
        view = std::move(*r);
    }
    void TearDown() override {
        // The renderer must go before SDL_Quit, because it holds SDL objects of its own.
        view.reset();
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        std::error_code ec;
        // The error code overload keeps a failed clean-up from throwing out of TearDown.
        fs::remove_all(root, ec);
        SDL_Quit();
    }
    // 'r', 'b' or '?' at a screen pixel.
    char colour_at(int x, int y) {
        // RGBA32 means the bytes lie in the order red, green, blue, alpha on either endianness, so
        // c[0] is red and c[2] is blue.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        const SDL_Rect px{x, y, 1, 1};
        SDL_RenderReadPixels(view->native(), &px, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
        const auto* c = static_cast<const uint8_t*>(s->pixels);
        // A blend of the two colours gives '?', which matches no expected letter and so fails the
        // check.
        const char out = c[0] > 200 && c[2] < 60 ? 'r' : c[2] > 200 && c[0] < 60 ? 'b' : '?';
        SDL_FreeSurface(s);
        return out;
    }
    fs::path root;
    std::unique_ptr<pb::renderer> view;
};

TEST_P(ScrolledPicture, WrapsInsideTheSprite) {
    const scroll_case& c = GetParam();
    pb::harness h;
    h.eng().main_camera().ortho_size = 3.6f;  // 100 pixels per unit on 1280 x 720
    pb::game_object& sky = h.eng().create_object("sky");
    auto& s = sky.add_component<pb::sprite>(
        pb::sprite_def{.picture = c.vertical ? "test/bands" : "test/halves", .size = {2.0f, 2.0f}, .flip_x = c.mirrored});
    sky.add_component<uvscroll>().UVaniRate = c.vertical ? pb::vec2{0.0f, c.rate} : pb::vec2{c.rate, 0.0f};
    // The step lasts one whole second, so the offset must come out equal to the rate; the limit on
    // the step is raised to let it through.
    h.eng().time().max_delta = 1.0f;
    h.eng().step_frame(1.0f);
    view->draw(h.eng());
    // The sprite spans 540 .. 740 across and 260 .. 460 down, around (640, 360).
    const int at[6] = {20, 60, 80, 120, 140, 180};
    // The samples are 10 to 90 % of 200 pixels and keep clear of the colour edges: an offset of
    // 0.125 puts edges at 75 and 175, five pixels from the nearest samples.
    for (int i = 0; i < 6; ++i) {
        const int x = c.vertical ? 640 : 540 + at[i], y = c.vertical ? 260 + at[i] : 360;
        EXPECT_EQ(colour_at(x, y), c.colours[i]) << "at " << x << ", " << y;
    }
    EXPECT_EQ(c.vertical ? s.uv_offset().y : s.uv_offset().x, c.rate);
}

// Mirroring flips the picture but not the sense of the offset: at 10 % across, "eighth_mirrored"
// reads 0.9 + 0.125, wrapped to 0.025, which is red.
INSTANTIATE_TEST_SUITE_P(Offsets, ScrolledPicture,
                         ::testing::Values(scroll_case{"still", 0.0f, false, false, "rrrbbb"},
                                           scroll_case{"quarter", 0.25f, false, false, "rbbbbr"},
                                           scroll_case{"half", 0.5f, false, false, "bbbrrr"},
                                           scroll_case{"back_a_quarter", -0.25f, false, false, "brrrrb"},
                                           scroll_case{"eighth", 0.125f, false, false, "rrbbbr"},
                                           scroll_case{"eighth_mirrored", 0.125f, false, true, "rbbbrr"},
                                           scroll_case{"half_mirrored", 0.5f, false, true, "rrrbbb"},
                                           scroll_case{"up_a_quarter", 0.25f, true, false, "brrrrb"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
