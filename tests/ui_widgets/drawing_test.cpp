// Images drawn offscreen: the fill amount crops the picture (or the plain
// rectangle) from the right side, and the greyed material turns it grey.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "widget_fixture.h"

namespace {

namespace fs = std::filesystem;

// Table cases print as their names.
template <class T>
    requires requires(const T& t) { t.name; }
// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the case structs. The constraint leaves types without a `name`, such as rgba, to the default
// printer.
void PrintTo(const T& c, std::ostream* os) {
    *os << c.name;
}

// One pixel as SDL_PIXELFORMAT_RGBA32 lays it out in memory: four bytes, red first. pixel() has
// SDL write straight into it, so neither the order nor the size of the fields may change.
struct rgba {
    uint8_t r, g, b, a;
};

class drawing : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this hint when video starts, so it is set before anything else; the dummy
        // driver needs no display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_dir = fs::temp_directory_path() / ("pb_ui_widgets_" + std::to_string(::getpid()));
        fs::create_directories(root_dir / "test");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the asset root points at it. The tests name it "test/red", without the extension.
        std::ofstream(root_dir / "test" / "red.svg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
               "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ff0000\"/></svg>";
        pb::set_asset_root(root_dir);
        auto r = pb::renderer::create_offscreen(1280, 720);
        ASSERT_TRUE(r.ok()) << r.message();
        view = std::move(*r);
        // On black, the red channel alone tells the red picture (above 200) from the background
        // (below 40).
        view->clear_color = pb::color::rgb(0x000000);
        canvas = &h.eng().create_object("canvas");
        canvas->add_component<pb::canvas>();
    }
    void TearDown() override {
        // The renderer is released while SDL is still up. The asset root is shared by the whole
        // process, so it goes back to the real assets before the temporary folder is removed.
        view.reset();
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        fs::remove_all(root_dir);
        SDL_Quit();
    }
    pb::ui_image& image(pb::ui_image_def def) {
        pb::game_object& o = h.eng().create_object("img", canvas);
        o.add_component<pb::ui_rect>(ui_test::at({640, 360}, {400, 200}));
        return o.add_component<pb::ui_image>(std::move(def));
    }
    // The colour at fractions (fx, fy) of the image's screen rectangle, after drawing.
    rgba pixel(const pb::ui_image& img, float fx, float fy) {
        // The image is 400 x 200 around (640, 360), so its left edge is at x = 440, and fractions
        // (0.2, 0.5) read the pixel (520, 360).
        const pb::vec2 p = ui_test::screen_point(img.owner(), fx, fy);
        rgba out{};
        const SDL_Rect one{int(p.x), int(p.y), 1, 1};
        SDL_RenderReadPixels(view->native(), &one, SDL_PIXELFORMAT_RGBA32, &out, 4);
        return out;
    }
    fs::path root_dir;
    pb::harness h;
    pb::game_object* canvas = nullptr;
    std::unique_ptr<pb::renderer> view;
};

struct fill_case {
    const char* name;
    pb::fill_method method;
    bool from_end;
    bool picture;       // the red picture; otherwise a plain red rectangle
    // With 0.4 filled, a horizontal fill from the left ends at x = 0.4, so 0.2 is inside and 0.6
    // outside. From the bottom it covers y from 0.6 to 1, so 0.8 is inside and 0.4 outside.
    pb::vec2 filled;    // a point that must be red (fractions, y down)
    pb::vec2 empty;     // a point that must show the background
};

class ImageFill : public drawing, public ::testing::WithParamInterface<fill_case> {};

TEST_P(ImageFill, DrawsOnlyTheFilledPart) {
    const fill_case c = GetParam();
    pb::ui_image& img = image({.picture = c.picture ? "test/red" : "", .tint = pb::color::rgb(0xff0000),
                               .fill = c.method, .fill_amount = 0.4f, .fill_from_end = c.from_end});
    h.frames(1);
    view->draw(h.eng());
    const rgba in = pixel(img, c.filled.x, c.filled.y), out = pixel(img, c.empty.x, c.empty.y);
    EXPECT_GT(in.r, 200);
    EXPECT_LT(in.g, 40);
    EXPECT_LT(out.r, 40) << "outside the fill";

    // No engine frame runs before the next draw, so the new amount must take effect from the field
    // alone.
    img.fill_amount = 0.0f;
    view->draw(h.eng());
    EXPECT_LT(pixel(img, c.filled.x, c.filled.y).r, 40) << "nothing at fill 0";
}

// For the radial cases 0.4 of a turn is 144 degrees. The point (0.25, 0.25) lies 100 pixels left
// of and 50 above the centre, about 63 degrees anticlockwise from the top; its mirror (0.75, 0.25)
// is at about 297.
INSTANTIATE_TEST_SUITE_P(
    Methods, ImageFill,
    ::testing::Values(
        fill_case{"horizontal", pb::fill_method::horizontal, false, true, {0.2f, 0.5f}, {0.6f, 0.5f}},
        fill_case{"horizontal_from_right", pb::fill_method::horizontal, true, true, {0.8f, 0.5f}, {0.4f, 0.5f}},
        fill_case{"vertical_from_bottom", pb::fill_method::vertical, false, true, {0.5f, 0.8f}, {0.5f, 0.4f}},
        fill_case{"vertical_from_top", pb::fill_method::vertical, true, true, {0.5f, 0.2f}, {0.5f, 0.6f}},
        fill_case{"plain_horizontal", pb::fill_method::horizontal, false, false, {0.2f, 0.5f}, {0.6f, 0.5f}},
        fill_case{"plain_vertical", pb::fill_method::vertical, false, false, {0.5f, 0.8f}, {0.5f, 0.4f}},
        // From twelve o'clock anticlockwise: 0.4 of a turn covers the upper left, not the upper right.
        fill_case{"radial", pb::fill_method::radial360, false, true, {0.25f, 0.25f}, {0.75f, 0.25f}},
        fill_case{"radial_clockwise", pb::fill_method::radial360, true, true, {0.75f, 0.25f}, {0.25f, 0.25f}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(drawing, GreyedMaterialDrawsThePictureGrey) {
    pb::ui_image& img = image({.picture = "test/red"});
    h.frames(1);
    view->draw(h.eng());
    const rgba colour = pixel(img, 0.5f, 0.5f);
    EXPECT_GT(colour.r, 200);
    EXPECT_LT(colour.g, 40);

    img.greyed = true;
    view->draw(h.eng());
    const rgba grey = pixel(img, 0.5f, 0.5f);
    // An image that drew nothing would also have equal channels on the black background, so this
    // check comes first.
    EXPECT_GT(grey.r, 20) << "not black";
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);

    // The same picture must come back red: greying may not leave a lasting change in the picture
    // or the renderer.
    img.greyed = false;  // the button loses its greyed look
    view->draw(h.eng());
    EXPECT_GT(pixel(img, 0.5f, 0.5f).r, 200);
    EXPECT_LT(pixel(img, 0.5f, 0.5f).g, 40);
}

}  // namespace
