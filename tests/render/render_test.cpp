// The renderer, offscreen: the gallery draws its widgets, sprites sort and
// interpolate, pictures are cached per size step, text covers four languages.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <vector>

#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "scenes/gallery.h"

namespace {

namespace fs = std::filesystem;

// A snapshot of the whole output, taken when it is constructed. Make it after the draw it should
// show; later draws do not change it, so two snapshots can be compared.
struct pixels {
    SDL_Surface* s = nullptr;
    explicit pixels(pb::renderer& r) {
        // RGBA32 fixes the order of the bytes in memory whatever the machine's endianness, which
        // is what lets channel() index them directly.
        s = SDL_CreateRGBSurfaceWithFormat(0, r.width(), r.height(), 32, SDL_PIXELFORMAT_RGBA32);
        SDL_RenderReadPixels(r.native(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
    }
    ~pixels() { SDL_FreeSurface(s); }
    // The pitch is in bytes and a pixel takes four, hence the division. Nothing checks the range,
    // so x and y must lie inside the output.
    uint32_t at(int x, int y) const { return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; }
    // Picks one byte of the pixel: 0 is red, 1 green, 2 blue, 3 alpha.
    uint8_t channel(int x, int y, int c) const { return reinterpret_cast<const uint8_t*>(&static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x])[c]; }
};

class Render : public ::testing::Test {
protected:
    // The dummy driver is asked for before SDL starts, so the tests need no display. The output is
    // 1280 by 720, which puts the centre used all through these tests at (640, 360).
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        auto r = pb::renderer::create_offscreen(1280, 720);
        ASSERT_TRUE(r.ok()) << r.message();
        view = std::move(*r);
    }
    // The renderer has to go before SDL_Quit, as its SDL objects must not outlive the library. The
    // asset root is put back because many tests point it at a temporary directory.
    void TearDown() override {
        view.reset();
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        SDL_Quit();
    }
    // Writes a solid-colour SVG picture into a temporary asset root.
    fs::path fixture_root() {
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the directory and simply write the same files again.
        fs::path root = fs::temp_directory_path() / ("pb_render_" + std::to_string(::getpid()));
        fs::create_directories(root / "test");
        const auto square = [&](const char* name, const char* fill) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement and is complete before any picture is loaded.
            std::ofstream(root / "test" / (std::string(name) + ".svg"))
                << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"><rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\""
                << fill << "\"/></svg>";
        };
        square("red", "#ff0000");
        square("blue", "#0000ff");
        pb::set_asset_root(root);
        return root;
    }
    std::unique_ptr<pb::renderer> view;
};

TEST_F(Render, GalleryScreenshotHasWidgetsWhereTheyAre) {
    pb::set_asset_root(PB_TEST_ASSET_DIR);
    pb::harness h;
    gallery::register_scene(h.eng());
    ASSERT_TRUE(h.load_scene("gallery"));
    h.frames(2);
    view->draw(h.eng());
    pixels with_ui(*view);
    // No frame is run between the two draws, so hiding the canvas is the only change and each
    // differing pixel comes from a widget.
    h.find("galleryCanvas")->set_active(false);
    view->draw(h.eng());
    pixels without_ui(*view);
    // Every widget's rectangle has pixels the background alone does not have.
    int widgets = 0;
    for (pb::game_object* o : h.eng().objects()) {
        auto* img = o->get_component<pb::ui_image>();
        auto* rect = o->get_component<pb::ui_rect>();
        // Asks for the object's own flag, because the canvas above it is switched off by now and a
        // check through the parents would skip every widget.
        if (!img || !rect || !o->active_self()) continue;
        // Only the part not clipped away by a scroll view can show.
        const pb::rect full = rect->screen_rect(), area = rect->visible_area();
        const float x0 = std::max(full.x, area.x), y0 = std::max(full.y, area.y);
        const float x1 = std::min(full.x + full.w, area.x + area.w), y1 = std::min(full.y + full.h, area.y + area.h);
        // A rectangle clipped away altogether gives a width or height of zero or less and is
        // skipped here too. Eight pixels leave room for samples inside the margin of two: at
        // offsets 2 and 5.
        if (x1 - x0 < 8 || y1 - y0 < 8) continue;
        const pb::rect r{x0, y0, x1 - x0, y1 - y0};
        int differing = 0;
        // Samples every third pixel and stays two away from the border, where a neighbour or a
        // soft edge could differ instead of the widget itself.
        for (int y = int(r.y) + 2; y < int(r.y + r.h) - 2; y += 3)
            for (int x = int(r.x) + 2; x < int(r.x + r.w) - 2; x += 3) differing += with_ui.at(x, y) != without_ui.at(x, y);
        EXPECT_GT(differing, 0) << o->name();
        ++widgets;
    }
    // Keeps the test from passing because the filters above skipped nearly everything.
    EXPECT_GE(widgets, 8);
    ASSERT_TRUE(view->save_png((fs::temp_directory_path() / "gallery_test.png").string()).ok());
}

TEST_F(Render, HigherLayerDrawsOnTopWhateverTheCreationOrder) {
    fixture_root();
    pb::harness h;
    // The object on the higher layer is created first, so drawing in creation order would leave
    // blue on top. Both sit at the origin, which is the middle of the screen.
    pb::game_object& top = h.eng().create_object("top");
    top.add_component<pb::sprite>(pb::sprite_def{.picture = "test/red", .size = {2, 2}, .layer = 5});
    pb::game_object& bottom = h.eng().create_object("bottom");
    bottom.add_component<pb::sprite>(pb::sprite_def{.picture = "test/blue", .size = {2, 2}, .layer = 1});
    h.frames(1);
    view->draw(h.eng());
    pixels p(*view);
    EXPECT_EQ(p.channel(640, 360, 0), 255);  // red on top
    EXPECT_EQ(p.channel(640, 360, 2), 0);
    // The red square hides the blue one completely, yet both are counted as drawn.
    EXPECT_EQ(view->sprites_drawn, 2);
}

TEST_F(Render, SpritesFollowTheirObjectAndTakeTheirTint) {
    fixture_root();
    pb::harness h;
    pb::game_object& o = h.eng().create_object("s");
    auto& s = o.add_component<pb::sprite>(pb::sprite_def{.picture = "test/red", .size = {1, 1}});
    // World y points up and screen y down, so one unit up is 360 - 100 = 260. The square is 100
    // pixels wide and reaches from 890 to 990, which leaves the screen's centre free.
    o.set_position({3.0f, 1.0f});  // 100 px per unit: centre at (940, 260)
    h.frames(1);
    view->draw(h.eng());
    {
        pixels p(*view);
        EXPECT_EQ(p.channel(940, 260, 0), 255);
        EXPECT_NE(p.channel(640, 360, 0), 255);
    }
    s.set_tint({0, 1, 0, 1});  // multiply: red * green = black
    // Drawn again without running a frame: a new tint shows at the next draw.
    view->draw(h.eng());
    pixels p(*view);
    EXPECT_EQ(p.channel(940, 260, 0), 0);
}

TEST_F(Render, SvgIsRasterisedPerSizeStepAndCached) {
    fixture_root();
    pb::texture_cache& cache = view->textures();
    // Sizes 60 and 62 fall into the same step of 64 and must give the very same texture, while 300
    // goes to the step of 320 and gets its own raster.
    const pb::texture* a = cache.get("test/red", pb::texture_cache::bucket_for(60));
    const pb::texture* b = cache.get("test/red", pb::texture_cache::bucket_for(62));
    const pb::texture* c = cache.get("test/red", pb::texture_cache::bucket_for(300));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->w, 64);
    EXPECT_EQ(c->w, 320);
    // The natural size comes from the picture's own 100 by 100 view box, not from a raster made
    // for it.
    EXPECT_EQ(cache.natural_size("test/red"), (pb::vec2{100, 100}));
    EXPECT_EQ(cache.get("test/nothing", 64), nullptr);  // logged, not fatal
}

TEST_F(Render, BodiesAreDrawnBetweenTheirLastTwoSteps) {
    fixture_root();
    pb::harness h;
    // Without gravity the body moves along x only, so the sample can stay on row 360.
    h.eng().physics().set_gravity({0, 0});
    pb::game_object& o = h.eng().create_object("mover");
    o.add_component<pb::rigid_body>();
    o.add_component<pb::collider>();
    o.add_component<pb::sprite>(pb::sprite_def{.picture = "test/red", .size = {0.2f, 0.2f}});
    o.body()->set_velocity({10.0f, 0.0f});
    h.frames(4);
    const float alpha = h.eng().interpolation_alpha();
    const pb::rigid_body& rb = *o.body();
    // The same blend the renderer should use: from the previous step's position towards the
    // current one by the share `alpha`. From 0.4 to 0.6 with alpha 0.5 this gives 0.5, drawn at x
    // = 640 + 50 = 690.
    const float expected_x = rb.previous_position().x + (o.position().x - rb.previous_position().x) * alpha;
    view->draw(h.eng());
    pixels p(*view);
    const int sx = int(640 + expected_x * 100);
    // The square is 0.2 units, or 20 pixels, wide, so the drawn place may be off by less than 10
    // pixels before this sample misses it.
    EXPECT_EQ(p.channel(sx, 360, 0), 255);
    // The small allowance is for float rounding when alpha comes close to 1.
    EXPECT_LT(expected_x, o.position().x + 1e-6f);  // never ahead of the physics
}

TEST_F(Render, ClippingRectangleHidesAndUntouchesWhatLiesOutside) {
    fixture_root();
    pb::harness h;
    pb::game_object& root = h.eng().create_object("canvas");
    root.add_component<pb::canvas>();
    pb::game_object& view_obj = h.eng().create_object("viewport", &root);
    // Both rectangles are centred: the viewport covers x 540 to 740 and the item, 600 wide, x 340
    // to 940. A point at 840 is therefore on the item but outside the viewport.
    view_obj.add_component<pb::ui_rect>(pb::ui_rect_def{.position = {0, 0}, .size = {200, 100}, .clip_children = true});
    pb::game_object& item = h.eng().create_object("item", &view_obj);
    item.add_component<pb::ui_rect>(pb::ui_rect_def{.size = {600, 100}});
    item.add_component<pb::ui_image>(pb::ui_image_def{.picture = "test/red"});
    h.frames(1);
    view->draw(h.eng());
    pixels p(*view);
    EXPECT_EQ(p.channel(640, 360, 0), 255);  // inside the viewport
    EXPECT_NE(p.channel(640 + 200, 360, 0), 255);  // the item's part outside it is not drawn
    auto* ui = pb::ui_system::find(h.eng());
    EXPECT_NE(ui->raycast({640, 360}), nullptr);
    // Touches obey the same clipping as drawing, so a part that cannot be seen cannot be pressed
    // either.
    EXPECT_EQ(ui->raycast({840, 360}), nullptr);
}

TEST_F(Render, PlainRectangleRadialFillCoversOnlyItsShare) {
    pb::harness h;
    pb::game_object& root = h.eng().create_object("canvas");
    root.add_component<pb::canvas>();
    pb::game_object& dial = h.eng().create_object("dial", &root);
    dial.add_component<pb::ui_rect>(pb::ui_rect_def{.size = {200, 200}});
    // With no picture given, the image is a plain rectangle in its tint. A fill of 0.25 is 90 of
    // the 360 degrees.
    dial.add_component<pb::ui_image>(pb::ui_image_def{.tint = {1, 0, 0, 1}, .fill = pb::fill_method::radial360, .fill_amount = 0.25f});
    h.frames(1);
    view->draw(h.eng());
    pixels p(*view);
    // A quarter turn anticlockwise from the top: the upper-left quarter only.
    EXPECT_EQ(p.channel(640 - 50, 360 - 50, 0), 255);
    // The samples lie 50 pixels from the centre on both axes, well inside the dial's half width of
    // 100 and clear of the lines between quarters.
    EXPECT_NE(p.channel(640 + 50, 360 - 50, 0), 255);
    EXPECT_NE(p.channel(640 + 50, 360 + 50, 0), 255);
}

TEST_F(Render, PressOnAnyTouchTakingGraphicCountsAsOverTheUi) {
    pb::harness h;
    pb::game_object& root = h.eng().create_object("canvas");
    root.add_component<pb::canvas>();
    pb::game_object& panel = h.eng().create_object("panel", &root);
    panel.add_component<pb::ui_rect>(pb::ui_rect_def{.size = {200, 200}});
    panel.add_component<pb::ui_image>();  // takes touches, no control behind it
    auto* ui = pb::ui_system::find(h.eng());
    h.pointer_down({640, 360});
    // The press is seen by the UI when a frame runs, so each pointer change is followed by one
    // before it is checked.
    h.frames(1);
    EXPECT_TRUE(ui->pointer_over_ui());
    h.pointer_up({640, 360});
    h.frames(1);
    // The pointer is still above the panel here, so what counts is a press that is held, not
    // hovering.
    EXPECT_FALSE(ui->pointer_over_ui());
    // The panel covers x 540 to 740 and y 260 to 460. This press is held as well, but outside it.
    h.pointer_down({100, 100});
    h.frames(1);
    EXPECT_FALSE(ui->pointer_over_ui());
}

TEST_F(Render, AWrappedTextKeepsItsLinesWhileItsPopupShrinks) {
    pb::set_asset_root(PB_TEST_ASSET_DIR);
    pb::harness h;
    pb::ui_text* text = nullptr;
    // The builder runs when the scene is loaded and hands the text out through the captured
    // pointer, so `text` is null until load_scene has returned.
    h.eng().register_scene("popup", [&text](pb::engine& e) {
        pb::game_object& c = e.create_object("canvas");
        c.add_component<pb::canvas>();
        pb::game_object& panel = e.create_object("panel", &c);
        panel.add_component<pb::ui_rect>(pb::ui_rect_def{.size = {600, 300}});
        pb::game_object& t = e.create_object("question", &panel);
        t.add_component<pb::ui_rect>(pb::ui_rect_def{.size = {520, 200}});
        text = &t.add_component<pb::ui_text>(pb::ui_text_def{
            .text = "Do you want to play with high-quality graphics? You can change it in the options.", .size = 36});
        text->wrap = true;
    });
    ASSERT_TRUE(h.load_scene("popup"));
    h.frames(1);
    view->draw(h.eng());
    // The size of the raster at full scale is the measure: a different line break would change its
    // height or its width.
    const int lines_h = text->cache.h, width = text->cache.w;
    ASSERT_GT(lines_h, 0);
    for (float scale : {0.9f, 0.6f, 0.3f}) {
        SCOPED_TRACE(scale);
        // Only the parent is scaled, as in a closing popup. Wrapping afresh at each scaled font
        // size could move words to other lines, because glyph widths do not shrink in exact
        // proportion.
        h.find("panel")->set_local_scale({scale, scale});
        view->draw(h.eng());
        EXPECT_EQ(text->cache.h, lines_h) << "the same lines, drawn smaller";
        EXPECT_EQ(text->cache.w, width);
    }
}

// A window's warm-up opens the fonts of the scene's texts, shown or not yet,
// in a frame's spare time, so a text's first showing opens none.
TEST_F(Render, FontsForTextsStillToShowAreOpenedAheadInSpareTime) {
    pb::set_asset_root(PB_TEST_ASSET_DIR);
    const fs::path dir = fs::temp_directory_path() / ("pb_fonts_ahead_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Warm-up is begun before the scene is loaded and drawn. Neither file is written by this test.
    view->begin_warmup(dir / "kept.txt", dir / "shipped.txt");
    pb::harness h;
    pb::ui_text* later_text = nullptr;
    h.eng().register_scene("texts", [&later_text](pb::engine& e) {
        pb::game_object& c = e.create_object("canvas");
        c.add_component<pb::canvas>();
        pb::game_object& shown = e.create_object("shown", &c);
        shown.add_component<pb::ui_rect>(pb::ui_rect_def{.size = {300, 80}});
        shown.add_component<pb::ui_text>(pb::ui_text_def{.text = "12", .font = "font/RacingSansOne-Regular", .size = 31});
        pb::game_object& later = e.create_object("later", &c);
        later.add_component<pb::ui_rect>(pb::ui_rect_def{.size = {300, 80}});
        // Size 47 with an outline differs from the visible text's 31, so drawing the visible one
        // cannot open these fonts by the way.
        later_text = &later.add_component<pb::ui_text>(
            pb::ui_text_def{.text = "Combo 7", .font = "font/RacingSansOne-Regular", .size = 47, .outline = 3});
        later.set_active(false);
    });
    ASSERT_TRUE(h.load_scene("texts"));
    h.frames(1);
    view->draw(h.eng());
    // The visible text's font was opened by the draw itself and is not waiting any more.
    EXPECT_EQ(view->fonts_to_open(), 2u) << "the hidden text's fill and outline";
    view->present(0.0);  // the whole frame to spare
    EXPECT_EQ(view->fonts_to_open(), 0u);
    // Counted after the spare time was used, so any font opened later, by the hidden text's first
    // draw, would raise the number.
    const size_t open = view->fonts_open();
    ASSERT_NE(later_text, nullptr);
    later_text->owner().set_active(true);
    h.frames(1);
    view->draw(h.eng());
    EXPECT_NE(later_text->cache.fill, nullptr);
    EXPECT_EQ(view->fonts_open(), open) << "its first showing opened a font";
    // The renderer is released before the directory it was given for its warm-up is deleted.
    // TearDown's own reset then finds an empty pointer, which does no harm.
    view.reset();
    fs::remove_all(dir);
}

// A text that changes back to words it showed takes the raster made then;
// two texts showing the same words at once have a raster each (SDL sets a
// shared picture's blit up again whenever its tint changes between them).
TEST_F(Render, ATextShowingWordsAgainTakesTheirRasterOneTextAtATime) {
    pb::set_asset_root(PB_TEST_ASSET_DIR);
    pb::harness h;
    pb::ui_text* counter = nullptr;
    pb::ui_text* other = nullptr;
    h.eng().register_scene("counters", [&](pb::engine& e) {
        pb::game_object& c = e.create_object("canvas");
        c.add_component<pb::canvas>();
        pb::game_object& a = e.create_object("a", &c);
        a.add_component<pb::ui_rect>(pb::ui_rect_def{.size = {200, 80}});
        counter = &a.add_component<pb::ui_text>(pb::ui_text_def{.text = "1", .size = 34});
        pb::game_object& b = e.create_object("b", &c);
        b.add_component<pb::ui_rect>(pb::ui_rect_def{.size = {200, 80}});
        other = &b.add_component<pb::ui_text>(pb::ui_text_def{.text = "7", .size = 34});
    });
    ASSERT_TRUE(h.load_scene("counters"));
    h.frames(1);
    view->draw(h.eng());
    // Kept for its address only, to recognise the raster later; it is never drawn or read through
    // this pointer.
    void* one = counter->cache.fill;
    ASSERT_NE(one, nullptr);
    // The new words reach the cache at the next draw, so each set_text is followed by one before
    // the pointer is compared.
    counter->set_text("2");
    view->draw(h.eng());
    void* two = counter->cache.fill;
    EXPECT_NE(two, one);
    counter->set_text("1");
    view->draw(h.eng());
    EXPECT_EQ(counter->cache.fill, one) << "the raster of \"1\" again";
    // The counter is still showing "1", so its raster is taken and the second text must get one of
    // its own. Both texts use size 34, so the two rasters agree in size.
    other->set_text("1");
    view->draw(h.eng());
    EXPECT_NE(other->cache.fill, nullptr);
    EXPECT_NE(other->cache.fill, counter->cache.fill) << "a raster each while both show \"1\"";
    EXPECT_EQ(other->cache.w, counter->cache.w);
    EXPECT_EQ(other->cache.h, counter->cache.h);
    other->set_text("2");
    view->draw(h.eng());
    // The counter gave up the raster of "2" when it went back to "1", so it is free for the other
    // text to take.
    EXPECT_EQ(other->cache.fill, two) << "the raster \"2\" left";
}

TEST_F(Render, TextOfEveryLanguageHasItsGlyphs) {
    pb::set_asset_root(PB_TEST_ASSET_DIR);
    TTF_Font* f = view->font("font/NotoSansCJK-Bold", 32);
    ASSERT_NE(f, nullptr);
    const char* lines[] = {"Drag, release, smash!", "당겨서 놓고, 부숴라!", "引いて、放して、ぶっ飛ばせ!", "拉开、松手、粉碎!"};
    for (const char* line : lines) {
        // Decode UTF-8 and ask the font for each code point.
        const auto* s = reinterpret_cast<const unsigned char*>(line);
        while (*s) {
            uint32_t cp = *s;
            // The lead byte tells how many bytes follow: three from 0xf0, two from 0xe0, one from
            // 0xc0, none for ASCII.
            int extra = cp >= 0xf0 ? 3 : cp >= 0xe0 ? 2 : cp >= 0xc0 ? 1 : 0;
            // Strips the length marker from the lead byte. For 당, bytes EB 8B B9, two bytes
            // follow, so the mask is 0x0f and leaves 0x0B; the next two bytes add six bits each,
            // giving U+B2F9.
            if (extra) cp &= (0x3f >> extra);
            ++s;
            while (extra-- > 0 && *s) cp = (cp << 6) | (*s++ & 0x3f);
            // The code point is printed in hex, so a failure names the missing glyph as well as
            // the line it stands in.
            EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp)) << "U+" << std::hex << cp << " in " << line;
        }
    }
}

}  // namespace

namespace {

// A picture with a different colour in each quarter, so a mirror or a turn
// shows where each quarter lands.
TEST_F(Render, TurnedAndMirroredCopiesAsQuadsLandWhereSdlsOwnCopiesDo) {
    const fs::path root = fs::temp_directory_path() / ("pb_render_quads_" + std::to_string(::getpid()));
    fs::create_directories(root / "test");
    std::ofstream(root / "test" / "quarters.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
           "<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"#ff0000\"/><rect x=\"50\" y=\"0\" width=\"50\" height=\"50\" fill=\"#00ff00\"/>"
           "<rect x=\"0\" y=\"50\" width=\"50\" height=\"50\" fill=\"#0000ff\"/><rect x=\"50\" y=\"50\" width=\"50\" height=\"50\" fill=\"#ffffff\"/></svg>";
    pb::set_asset_root(root);
    const pb::texture* t = view->textures().get("test/quarters", 128);
    ASSERT_NE(t, nullptr);
    struct copy_case {
        // More than a label: the test picks the rectangle across the edge by comparing this text,
        // so rename that case in both places.
        const char* what;
        float angle;
        bool flip_x, flip_y;
    };
    const copy_case cases[] = {{"mirrored", 0, true, false}, {"upside down", 0, false, true}, {"turned 90", 90, false, false},
                               {"turned 30 and mirrored", 30, true, false}, {"scaled across the edge", 0, false, false}};
    for (const copy_case& c : cases) {
        const bool across = std::string(c.what) == "scaled across the edge";
        // The square across the edge starts at -40, so 40 of its 200 pixels are cut off. The
        // leftmost samples, at 0.3 of the width, land on x = 20 and are still visible.
        const pb::rect d = across ? pb::rect{-40, 300, 200, 200} : pb::rect{200, 200, 200, 200};
        uint32_t sdl[4] = {}, quad[4] = {};
        for (bool quads : {false, true}) {
            view->copies_without_temporaries = quads;
            // Cleared before each pass, so that a copy which draws nothing cannot pass on the
            // pixels of the one before.
            SDL_SetRenderDrawColor(view->native(), 0, 0, 0, 255);
            SDL_RenderClear(view->native());
            view->draw_texture(*t, d, c.angle, c.flip_x, c.flip_y, pb::color::white());
            pixels p(*view);
            // Points well inside each quarter of the drawn square (away from the edges, which
            // filtering and sampling treat differently).
            const float k[4][2] = {{0.3f, 0.3f}, {0.7f, 0.3f}, {0.3f, 0.7f}, {0.7f, 0.7f}};
            for (int q = 0; q < 4; ++q) {
                // The sample point turns with the copy, about its centre.
                const float a = pb::deg_to_rad(c.angle);
                // The sample's offset from the square's centre, which the next lines rotate. At 90
                // degrees the upper-left point (-40, -40) becomes (40, -40), about (340, 260) on
                // screen: a clockwise turn, as y points down.
                const float ox = (k[q][0] - 0.5f) * d.w, oy = (k[q][1] - 0.5f) * d.h;
                const int x = int(d.x + d.w * 0.5f + ox * std::cos(a) - oy * std::sin(a));
                const int y = int(d.y + d.h * 0.5f + ox * std::sin(a) + oy * std::cos(a));
                (quads ? quad : sdl)[q] = p.at(std::max(0, x), y);
            }
        }
        // SDL's own copy is the reference. Whole pixels are compared, so a quarter that lands in
        // the wrong place shows as a wrong colour.
        for (int q = 0; q < 4; ++q) EXPECT_EQ(quad[q], sdl[q]) << c.what << ", quarter " << q;
    }
    view->copies_without_temporaries = false;
    fs::remove_all(root);
}

// On the software renderer a window draws an upright mirrored copy of a kept
// picture from a mirrored copy of it, and cuts a scaled copy across the
// output's edge to the part inside: SDL would take either through temporary
// surfaces. A mirror lands exactly where SDL's own mirrored copy does; a cut
// copy samples as the whole copy does, but for a pixel at the quarters' seams.
TEST_F(Render, MirroredAndCutCopiesLookAsSdlsOwnCopies) {
    const fs::path root = fs::temp_directory_path() / ("pb_render_mirror_" + std::to_string(::getpid()));
    fs::create_directories(root / "test");
    // The last quarter is half transparent, so blending with the background is compared too, not
    // only the opaque colours.
    std::ofstream(root / "test" / "quarters.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
           "<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"#ff0000\"/><rect x=\"50\" y=\"0\" width=\"50\" height=\"50\" fill=\"#00ff00\"/>"
           "<rect x=\"0\" y=\"50\" width=\"50\" height=\"50\" fill=\"#0000ff\"/><rect x=\"50\" y=\"50\" width=\"50\" height=\"50\" fill=\"#ffffff\" fill-opacity=\"0.5\"/></svg>";
    pb::set_asset_root(root);
    const pb::texture* t = view->textures().get("test/quarters", 128);
    ASSERT_NE(t, nullptr);
    struct copy_case {
        const char* what;
        pb::rect d;
        bool flip_x, flip_y;
        // The limit is this share of the square's area: 0.01 of 203 by 203 allows 412 pixels. With
        // 0.0 the two frames must be identical.
        double seams;  // the share of the drawn square that may differ
    };
    // The first three use the texture's own size, so no scaling is involved and they can be held
    // to an exact match. The scaled ones hang over the left, bottom and right edges, such as 1200
    // + 177 = 1377 against a width of 1280.
    const copy_case cases[] = {
        {"mirrored", {300, 200, float(t->w), float(t->h)}, true, false, 0.0},
        {"upside down", {300, 200, float(t->w), float(t->h)}, false, true, 0.0},
        {"both, across the edge", {-30, 650, float(t->w), float(t->h)}, true, true, 0.0},
        {"scaled across the left edge", {-41.5f, 300, 203, 203}, false, false, 0.01},
        {"scaled across the bottom edge", {500, 610.5f, 150, 150}, false, false, 0.01},
        {"scaled, mirrored, across the right edge", {1200, 100, 177, 160}, true, false, 0.01},
    };
    // The SDL branch below spells the same tint out in bytes, 0.8 * 255 = 204 and 0.6 * 255 = 153,
    // so the two have to be changed together.
    const pb::color tint{1.0f, 0.8f, 0.6f, 0.8f};  // 255, 204, 153, 204
    for (const copy_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> frames[2];
        // The flag also serves as the index: frames[0] holds SDL's copy and frames[1] the
        // renderer's own.
        for (bool own : {false, true}) {
            SDL_SetRenderDrawColor(view->native(), 20, 30, 40, 255);
            SDL_RenderClear(view->native());
            if (own) {
                view->copies_without_temporaries = true;
                view->draw_texture(*t, c.d, 0.0f, c.flip_x, c.flip_y, tint, true);
                view->copies_without_temporaries = false;
            } else {
                // Colour, alpha, blend and scale settings stay on the texture between draws, and
                // both branches use the same handle. All four are therefore set here for each
                // copy, not just once before the loop.
                SDL_SetTextureColorMod(t->handle, 255, 204, 153);
                SDL_SetTextureAlphaMod(t->handle, 204);
                SDL_SetTextureBlendMode(t->handle, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(t->handle, SDL_ScaleModeNearest);
                const SDL_FRect dst{c.d.x, c.d.y, c.d.w, c.d.h};
                // Combining the flags gives a plain int, for both directions at once as well, so
                // it has to be cast back to SDL's enum in the call.
                const int flip = (c.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (c.flip_y ? SDL_FLIP_VERTICAL : 0);
                SDL_RenderCopyExF(view->native(), t->handle, nullptr, &dst, 0.0, nullptr, SDL_RendererFlip(flip));
            }
            pixels p(*view);
            // Collected row by row in the same order for both passes, so equal indices mean the
            // same pixel.
            for (int y = 0; y < view->height(); ++y)
                for (int x = 0; x < view->width(); ++x) frames[own].push_back(p.at(x, y));
        }
        long differ = 0;
        for (size_t i = 0; i < frames[0].size(); ++i) differ += frames[0][i] != frames[1][i];
        // A mirrored copy with a limit of 0 fails on a single pixel, while the scaled ones may
        // differ along the seams.
        EXPECT_LE(double(differ), c.seams * double(c.d.w * c.d.h)) << differ << " pixels differ";
        long drawn = 0;
        // No case covers the corner at (0, 0), so the first pixel is background and whatever
        // differs from it was drawn. This stops two empty frames from counting as a match.
        for (uint32_t px : frames[1]) drawn += px != frames[1][0];
        EXPECT_GT(drawn, 1000) << "the copy was drawn";
    }
    fs::remove_all(root);
}

}  // namespace
