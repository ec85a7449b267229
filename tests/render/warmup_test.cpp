// Rasterising pictures ahead of their first draw: the picture list file (a
// hint that must survive damage), the worker's pictures matching the ones
// drawn on demand, and a window's warm-up noting and keeping what scenes draw.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "platform/render/picture_list.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// the list file
// ---------------------------------------------------------------------------

constexpr const char* k_head = "pellbrook-pictures 1\nscreen 1280 720\n";

struct list_case {
    const char* name;
    std::string text;
    bool ok;
    size_t keys;
};

class PictureListFile : public ::testing::TestWithParam<list_case> {};

TEST_P(PictureListFile, DamageDropsTheLineOrTheWholeListNeverMore) {
    const auto list = pb::parse_picture_list(GetParam().text);
    ASSERT_EQ(list.ok(), GetParam().ok) << GetParam().name;
    if (list.ok()) {
        EXPECT_EQ(list->keys.size(), GetParam().keys);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PictureListFile,
    ::testing::Values(
        list_case{"good", std::string(k_head) + "title 2048 - maps/1/bg\ngame 512 g ui/badge\n", true, 2},
        list_case{"empty", "", false, 0},
        list_case{"other_format", "pellbrook-pictures 2\nscreen 1280 720\ntitle 64 - a\n", false, 0},
        list_case{"no_screen", "pellbrook-pictures 1\ntitle 64 - a\n", false, 0},
        list_case{"screen_of_nothing", "pellbrook-pictures 1\nscreen 0 720\n", false, 0},
        list_case{"cut_after_the_header", "pellbrook-pictures 1\nscreen 1280 720", true, 0},
        list_case{"bad_lines_left_out",
                  std::string(k_head) +
                      "title 100 - a\n"          // not a size step
                      "title 64 x a\n"           // neither greyed nor plain
                      "title 64 - ../../etc/x\n" // outside the asset root
                      "title 64 - /etc/x\n"
                      "title 64 -\n"
                      "title 64 - a b\n"
                      "title 99999999999999 - a\n"
                      "\x01\xff\xfe garbage\n"
                      "title 64 - a\n"
                      "title 64 - a\n",  // a duplicate
                  true, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PictureList, WritesWhatItReadsAndScalesToAnotherScreen) {
    const auto read = pb::parse_picture_list(std::string(k_head) + "title 2048 - maps/1/bg\ngame 512 g ui/badge\n");
    ASSERT_TRUE(read.ok());
    const auto again = pb::parse_picture_list(pb::format_picture_list(*read));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->keys, read->keys);
    EXPECT_EQ(again->screen_w, 1280);

    // Twice the size: each step doubles, up to the largest step.
    const pb::picture_list big = pb::scaled_picture_list(*read, 2560, 1440);
    EXPECT_EQ(big.screen_w, 2560);
    EXPECT_EQ(big.keys[0].bucket, 2048);
    EXPECT_EQ(big.keys[1].bucket, 1024);
    // A taller screen of the same width: the UI and the world keep their scale.
    EXPECT_EQ(pb::scaled_picture_list(*read, 1280, 1024).keys[1].bucket, 512);
    EXPECT_EQ(pb::scaled_picture_list(*read, 640, 360).keys[1].bucket, 256);
}

// ---------------------------------------------------------------------------
// the worker and the warm-up
// ---------------------------------------------------------------------------

struct pixels {
    SDL_Surface* s = nullptr;
    explicit pixels(pb::renderer& r) {
        s = SDL_CreateRGBSurfaceWithFormat(0, r.width(), r.height(), 32, SDL_PIXELFORMAT_RGBA32);
        SDL_RenderReadPixels(r.native(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
    }
    ~pixels() { SDL_FreeSurface(s); }
    const uint8_t* at(int x, int y) const {
        return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    }
};

class Warmup : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0);
        root = fs::temp_directory_path() / ("pb_warmup_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "test");
        std::ofstream(root / "test" / "red.svg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"><rect width=\"100\" height=\"100\" "
               "fill=\"#ff0000\"/></svg>";
        pb::set_asset_root(root);
        view = std::move(*pb::renderer::create_offscreen(1280, 720));
    }
    void TearDown() override {
        view.reset();
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        SDL_Quit();
        fs::remove_all(root);
    }
    // Warms until nothing is queued (the worker runs on its own time).
    void warm_all() {
        for (int i = 0; i < 2000 && view->textures().warm(50.0) > 0; ++i) SDL_Delay(1);
        ASSERT_EQ(view->textures().pending(), 0u);
    }
    static std::string read(const fs::path& f) {
        std::ifstream in(f);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root;
    std::unique_ptr<pb::renderer> view;
};

TEST_F(Warmup, WorkerPicturesDrawAsTheOnesMadeOnDemand) {
    pb::texture_cache& cache = view->textures();
    cache.prefetch("test/red", 256);
    cache.prefetch("test/red", 256, true);
    cache.prefetch("test/missing", 64);  // left to its first draw, which reports it
    cache.prefetch("test/red", 100);     // not a size step: ignored
    warm_all();
    EXPECT_EQ(cache.size(), 2u);
    const pb::texture* plain = cache.get("test/red", 256);
    const pb::texture* grey = cache.get("test/red", 256, true);
    EXPECT_EQ(cache.size(), 2u);  // found, not rasterised again
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(plain->w, 256);
    EXPECT_EQ(cache.get("test/missing", 64), nullptr);

    view->draw_texture(*plain, {0, 0, 100, 100}, 0, false, false, pb::color::white());
    view->draw_texture(*grey, {200, 0, 100, 100}, 0, false, false, pb::color::white());
    pixels p(*view);
    EXPECT_EQ(p.at(50, 50)[0], 255);
    EXPECT_EQ(p.at(50, 50)[1], 0);
    EXPECT_EQ(p.at(250, 50)[0], p.at(250, 50)[1]);  // grey: equal channels
    EXPECT_GT(p.at(250, 50)[0], 0);
}

TEST_F(Warmup, APictureThatKeepsItsSizeIsDrawnFromARasterOfExactlyThatSize) {
    std::ofstream(root / "test" / "ring.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 50\"><circle cx=\"50\" cy=\"25\" r=\"20\" "
           "fill=\"#00ff00\"/></svg>";
    view->exact_sizes = true;
    struct fit_case {
        const char* picture;
        float w, h;        // the size drawn, fractional as layouts give it
        int exact_w, exact_h;
        bool opaque;
    };
    // An opaque square stretched to another shape (filtered once, at raster
    // time), and a round picture with transparent corners at its own shape.
    const fit_case cases[] = {{"test/red", 300.4f, 120.6f, 300, 121, true}, {"test/ring", 77.0f, 38.5f, 77, 39, false}};
    for (const fit_case& c : cases) {
        pb::steady_size steady;
        const pb::texture* t = nullptr;
        for (int frame = 0; frame <= pb::renderer::k_steady_frames; ++frame) {
            t = view->steady_picture(steady, c.picture, false, c.w, c.h);
            EXPECT_EQ(t, nullptr) << c.picture << ": steady only after " << pb::renderer::k_steady_frames << " frames";
        }
        warm_all();
        t = view->steady_picture(steady, c.picture, false, c.w, c.h);
        ASSERT_NE(t, nullptr) << c.picture;
        EXPECT_EQ(t->w, c.exact_w) << c.picture;
        EXPECT_EQ(t->h, c.exact_h) << c.picture;
        EXPECT_EQ(t->opaque, c.opaque) << c.picture;
        // A size that changes (a tween) drops it at once and asks for nothing.
        EXPECT_EQ(view->steady_picture(steady, c.picture, false, c.w + 3.0f, c.h), nullptr);
        EXPECT_EQ(view->textures().pending(), 0u);
    }
    // The opaque square, drawn at its own size, covers exactly its pixels.
    bool never = false;
    const pb::texture* red = view->textures().exact("test/red", 300, 121, false, never);
    ASSERT_NE(red, nullptr);
    view->draw_texture(*red, {10, 10, 300, 121}, 0, false, false, pb::color::white());
    pixels p(*view);
    EXPECT_EQ(p.at(10, 10)[0], 255);
    EXPECT_EQ(p.at(309, 130)[0], 255);
    EXPECT_NE(p.at(310, 131)[0], 255) << "nothing drawn beyond it";
    // Nothing exact exists for a missing picture, and it is not asked for again.
    EXPECT_EQ(view->textures().exact("test/missing", 10, 10, false, never), nullptr);
    EXPECT_TRUE(never);
    // Offscreen drawing keeps the size steps.
    view->exact_sizes = false;
    pb::steady_size off;
    for (int frame = 0; frame <= 2 * pb::renderer::k_steady_frames; ++frame)
        EXPECT_EQ(view->steady_picture(off, "test/red", false, 50, 50), nullptr);
}

TEST_F(Warmup, PictureAskedForWhileQueuedIsMadeOnceAndLeavesTheQueue) {
    pb::texture_cache& cache = view->textures();
    for (int b : {16, 24, 32, 48, 64, 96, 128, 160, 192, 256, 320, 384, 512, 768, 1024}) cache.prefetch("test/red", b);
    const pb::texture* t = cache.get("test/red", 1024);  // queued last: taken out, or waited for
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->w, 1024);
    warm_all();
    EXPECT_EQ(cache.size(), 15u);
    EXPECT_EQ(cache.get("test/red", 1024), t);
}

TEST_F(Warmup, RendererGoingWithPicturesQueuedStopsItsWorker) {
    for (int b : {256, 320, 384, 512, 768, 1024, 2048}) view->textures().prefetch("test/red", b);
    view.reset();  // joins the worker and frees what it made (the sanitizers check)
    SUCCEED();
}

TEST_F(Warmup, WindowKeepsWhatItsScenesDrewFirstAndMendsADamagedList) {
    const fs::path kept = root / "pictures.txt", shipped = root / "shipped.txt";
    std::ofstream(shipped) << k_head << "title 64 - test/red\n";
    std::ofstream(kept) << "\x89PNG garbage";
    const auto draw_frames = [&](pb::harness& h, int n) {
        for (int i = 0; i < n; ++i) {
            h.frames(1);
            view->draw(h.eng());
            view->present(0.0);
        }
    };
    {
        view->begin_warmup(kept, shipped);  // the kept list is damaged: the shipped one is queued
        EXPECT_EQ(view->textures().pending(), 1u);
        pb::harness h;
        h.eng().register_scene("field", [](pb::engine& e) {
            e.create_object("s").add_component<pb::sprite>(pb::sprite_def{.picture = "test/red", .size = {2, 2}});
        });
        h.load_scene("field");
        draw_frames(h, 3);
        // Past the noted frames a picture of a new size is not noted.
        draw_frames(h, pb::renderer::k_recorded_frames);
        h.find("s")->set_local_scale({4.0f, 4.0f});
        draw_frames(h, 1);
        view.reset();
    }
    auto list = pb::parse_picture_list(read(kept));
    ASSERT_TRUE(list.ok()) << read(kept);
    ASSERT_EQ(list->keys.size(), 2u);
    EXPECT_EQ(list->keys[0], (pb::picture_key{.scene = "title", .path = "test/red", .bucket = 64, .greyed = false}));
    EXPECT_EQ(list->keys[1], (pb::picture_key{.scene = "field", .path = "test/red", .bucket = 256, .greyed = false}));

    // The next window starts from the kept list and, noting nothing new, leaves it as it was.
    const auto written = fs::last_write_time(kept);
    view = std::move(*pb::renderer::create_offscreen(1280, 720));
    view->begin_warmup(kept, shipped);
    EXPECT_EQ(view->textures().pending(), 2u);
    view.reset();
    EXPECT_EQ(fs::last_write_time(kept), written);
    EXPECT_EQ(read(kept), pb::format_picture_list(*list));
}

TEST_F(Warmup, ListThatCannotBeWrittenCostsOnlyALogLine) {
    const fs::path kept = root / "folder";
    fs::create_directories(kept);
    view->begin_warmup(kept, root / "none.txt");
    view->textures().get("test/red", 64);  // outside a scene's first frames: nothing noted
    pb::harness h;
    h.eng().register_scene("field", [](pb::engine& e) {
        e.create_object("s").add_component<pb::sprite>(pb::sprite_def{.picture = "test/red", .size = {1, 1}});
    });
    h.load_scene("field");
    h.frames(1);
    view->draw(h.eng());
    EXPECT_EQ(view->textures().recorded().keys.size(), 1u);
    view.reset();  // the folder is refused as the target: logged, not fatal
    EXPECT_TRUE(fs::is_directory(kept));
}

}  // namespace
