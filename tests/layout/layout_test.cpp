// The layout on windows of every shape, 4:3 to 21:9 and 960x540 to 4K, judged
// from the state dump's screen rectangles: every active control inside the
// window, the title's buttons apart, texts big enough to read, and in a
// battle the whole arena in view with its popups inside the window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/fixture.h"
#include "campaign/campainmgr.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/campaign_scene.h"
#include "scenes/title_scene.h"
#include "screens/gameoverpopup.h"
#include "ui/baseui.h"

namespace {

struct window_case {
    const char* name;
    float w, h;
};
void PrintTo(const window_case& c, std::ostream* os) { *os << c.name; }

const window_case k_windows[] = {
    {"small_16_9", 960, 540},      {"xga_4_3", 1024, 768},       {"tall_4_3", 1440, 1080},
    {"full_hd_16_9", 1920, 1080},  {"uhd_16_9", 3840, 2160},     {"wide_21_9", 2560, 1080},
    {"wide_21_9_qhd", 3440, 1440}, {"square_5_4", 1280, 1024},
};

// Text at least this many pixels high on the smallest window stays readable.
constexpr float k_min_text_px = 14.0f;

struct box {
    float x, y, w, h;
};
bool overlaps(const box& a, const box& b) {
    return a.x < b.x + b.w - 0.5f && b.x < a.x + a.w - 0.5f && a.y < b.y + b.h - 0.5f && b.y < a.y + a.h - 0.5f;
}

class layout_test : public battle_test::battle_fixture, public ::testing::WithParamInterface<window_case> {
protected:
    void size_window() {
        pb::camera& cam = hr().eng().main_camera();
        cam.screen_w = GetParam().w;
        cam.screen_h = GetParam().h;
        cam.fit();
    }

    void enter_title() {
        g().gmode = globalsingleton::infinity_mode;
        g().nowunit = 0;
        g().totalcash = 0;
        g().isfirstexcute = false;
        g().myquests.assign(3, questdata{});
        h.emplace(1);
        size_window();
        gamescene::register_scene(hr().eng());
        titlescene::register_scene(hr().eng());
        ASSERT_TRUE(hr().load_scene("title"));
        hr().frames(2);
    }

    void enter_battle() {
        h.emplace(1);
        size_window();
        // Set up as the battle fixture does, on this window.
        globalsingleton& gs = g();
        gs.gmode = globalsingleton::infinity_mode;
        gs.nowstage = 0;
        gs.nowunit = 0;
        gs.isfirstexcute = false;
        gs.ishighquality = false;
        gs.totalcash = 0;
        gs.tstate = globalsingleton::game_myturn;
        for (auto& u : gs.defaultunit) {
            u.isopen = u.index < 1;
            u.level = 0;
            u.nowexp = 0;
            u.LevelCalcu();
        }
        for (auto& m : gs.defaultmonster) m.isdead = false;
        gamescene::register_scene(hr().eng());
        ASSERT_TRUE(hr().load_scene("game"));
        hr().frames(1);
    }

    void expect_played(const std::string& script) {
        const auto failure = play(script);
        ASSERT_FALSE(failure) << failure->message;
    }

    // The active controls (buttons, toggles, sliders) with their dumped
    // screen rectangles; the dump lists the objects in the engine's order.
    struct control {
        std::string name;
        box at;
        const pb::game_object* object;
    };
    std::vector<control> controls() {
        const nlohmann::ordered_json d = hr().dump();
        const auto& objects = hr().eng().objects();
        EXPECT_EQ(d["objects"].size(), objects.size());
        std::vector<control> out;
        for (size_t i = 0; i < objects.size() && i < d["objects"].size(); ++i) {
            const pb::game_object& o = *objects[i];
            const auto& j = d["objects"][i];
            if (!j["active"].get<bool>() || !j.contains("screen")) continue;
            if (!o.get_component<pb::ui_button>() && !o.get_component<pb::ui_toggle>() && !o.get_component<pb::ui_slider>())
                continue;
            const auto& s = j["screen"];
            out.push_back({j["name"], {s[0].get<float>(), s[1].get<float>(), s[2].get<float>(), s[3].get<float>()}, &o});
        }
        return out;
    }

    // Every active control lies inside the window, and every visible text is readable.
    void expect_whole(const char* where) {
        SCOPED_TRACE(where);
        const float W = GetParam().w, H = GetParam().h;
        const auto cs = controls();
        EXPECT_FALSE(cs.empty());
        for (const control& c : cs) {
            EXPECT_GE(c.at.x, -0.5f) << c.name;
            EXPECT_GE(c.at.y, -0.5f) << c.name;
            EXPECT_LE(c.at.x + c.at.w, W + 0.5f) << c.name;
            EXPECT_LE(c.at.y + c.at.h, H + 0.5f) << c.name;
        }
        for (const pb::game_object* o : hr().eng().objects()) {
            if (!o->active_in_hierarchy()) continue;
            const auto* t = o->get_component<pb::ui_text>();
            const auto* r = o->get_component<pb::ui_rect>();
            if (!t || !r || !t->visible || t->text().empty() || !r->owner_canvas()) continue;
            const float folded = std::fabs(r->ui_scale().y);
            if (folded < 1e-3f) continue;  // scaled to nothing: not shown (a banner before it unfolds)
            const float px = t->size * r->owner_canvas()->scale_factor() * folded;
            EXPECT_GE(px, k_min_text_px) << o->name() << " \"" << t->text() << "\"";
        }
    }

    bool showing(const char* screen) {
        auto* ui = hr().find(screen)->get_component<baseui>();
        return ui->popuppanel && ui->popuppanel->active_in_hierarchy();
    }
};

TEST_P(layout_test, title_and_its_popups_fit_the_window) {
    enter_title();
    expect_whole("title");
    // The title's own buttons (no popup open) stand apart.
    const auto cs = controls();
    for (size_t i = 0; i < cs.size(); ++i)
        for (size_t j = i + 1; j < cs.size(); ++j)
            EXPECT_FALSE(overlaps(cs[i].at, cs[j].at)) << cs[i].name << " and " << cs[j].name;

    // Each popup, opened the way its button opens it, then closed again.
    for (const char* popup : {"questCanvas", "unitpopupmgr", "optionpopupmgr", "gamecentermgr"}) {
        hr().find(popup)->get_component<baseui>()->SetOpenPopUp();
        expect_played(std::string("await popup ") + popup + " 60\nwait 30\n");
        expect_whole(popup);
        expect_played("back\nwait 30\n");
        EXPECT_FALSE(showing(popup)) << popup;
    }
    expect_played("back\nawait popup messageCanvas 60\nwait 30\n");
    expect_whole("quit question");
}

TEST_P(layout_test, campaign_map_fits_the_window_with_its_buttons_apart) {
    g().gmode = globalsingleton::campain_mode;
    g().nowstage = 0;
    g().nowunit = 0;
    g().wstate = campainmgr::world_none;
    g().totalenergy = 30;
    h.emplace(1);
    size_window();
    campaignscene::register_scene(hr().eng());
    ASSERT_TRUE(hr().load_scene("campainmap"));
    hr().frames(2);
    expect_whole("campaign map");
    // The nine unit buttons, the start and the home button stand apart.
    const auto cs = controls();
    EXPECT_GE(cs.size(), 11u);
    for (size_t i = 0; i < cs.size(); ++i)
        for (size_t j = i + 1; j < cs.size(); ++j)
            EXPECT_FALSE(overlaps(cs[i].at, cs[j].at)) << cs[i].name << " and " << cs[j].name;
}

TEST_P(layout_test, battle_shows_the_whole_arena_and_its_popups_fit) {
    enter_battle();
    const pb::camera& cam = hr().eng().main_camera();
    const float W = GetParam().w, H = GetParam().h;
    // The arena, 12.8 by 7.2 round the origin, is in view with nothing cut and nothing stretched.
    for (const pb::vec2 corner : {pb::vec2{-6.4f, -3.6f}, pb::vec2{6.4f, 3.6f}}) {
        const pb::vec2 s = cam.world_to_screen(corner);
        EXPECT_GE(s.x, -0.5f);
        EXPECT_LE(s.x, W + 0.5f);
        EXPECT_GE(s.y, -0.5f);
        EXPECT_LE(s.y, H + 0.5f);
    }
    EXPECT_NEAR(cam.visible_width() / cam.visible_height(), W / H, 1e-3f);
    // A wider screen shows more beside the arena; any other keeps it exactly 12.8 across.
    if (W / H <= 16.0f / 9.0f + 1e-4f) {
        EXPECT_NEAR(cam.visible_width(), 12.8f, 1e-3f);
    }
    expect_whole("battle");
    // The shade beyond the walls starts on the walls' line, whatever the shape.
    int shades = 0;
    const nlohmann::ordered_json d = hr().dump();
    for (const auto& o : d["objects"]) {
        if (o["name"] != "outsideleft" && o["name"] != "outsideright") continue;
        ++shades;
        const bool left = o["name"] == "outsideleft";
        const float edge = left ? o["screen"][0].get<float>() + o["screen"][2].get<float>() : o["screen"][0].get<float>();
        EXPECT_NEAR(edge, cam.world_to_screen({left ? -6.4f : 6.4f, 0.0f}).x, 1.0f) << o["name"];
    }
    EXPECT_EQ(shades, 2);

    unit().SetDamage(1000000);
    expect_played("await popup alivepopupmgr 30\nwait 30\n");
    expect_whole("revive");
    expect_played("press endbtn\nawait popup gameoverpopup 30\nwait 30\n");
    expect_whole("result");
}

INSTANTIATE_TEST_SUITE_P(Windows, layout_test, ::testing::ValuesIn(k_windows),
                         [](const auto& p) { return std::string(p.param.name); });

// --- the executable's --size ------------------------------------------------------

namespace fs = std::filesystem;

struct run_result {
    int code = -1;
    std::string err;
};

fs::path temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "pb-layout-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    return pattern;
}

run_result run(const std::string& args) {
    const fs::path err = temp_dir() / "err.txt";
    const std::string cmd = std::string(PB_TEST_EXE) + " " + args + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    run_result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::ostringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
}

TEST(SizeOption, BadSizesExitWithTwoAndOneLineAndTheBoundsAreAccepted) {
    const fs::path dir = temp_dir();
    for (const char* bad : {"--size", "--size 1920", "--size 1920x", "--size x1080", "--size 1920x1080x2",
                            "--size 0x0", "--size 639x360", "--size 640x359", "--size 7681x1080", "--size 1920x4321",
                            "--size -1920x1080", "--size 1920X1080", "--size 1e3x600", "--size 99999999999x1080"}) {
        SCOPED_TRACE(bad);
        const run_result r = run(std::string("--headless --frames 1 --data-dir ") + (dir / "data").string() + " " + bad);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("--size"), std::string::npos) << r.err;
    }
    for (const char* bound : {"--size 640x360", "--size 7680x4320"}) {
        SCOPED_TRACE(bound);
        const run_result r = run(std::string("--headless --frames 1 --data-dir ") + (dir / "data").string() + " " + bound);
        EXPECT_EQ(r.code, 0) << r.err;
    }
}

TEST(SizeOption, SizesAHeadlessRunAndItsScreenshot) {
    const fs::path dir = temp_dir();
    const run_result r = run("--headless --frames 3 --scene title --size 2560x1080 --data-dir " + (dir / "data").string() +
                             " --dump-state " + (dir / "d.json").string() + " --screenshot " + (dir / "s.png").string());
    ASSERT_EQ(r.code, 0) << r.err;
    // The PNG's header holds its width and height.
    std::ifstream png(dir / "s.png", std::ios::binary);
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    const auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 2560);
    EXPECT_EQ(be32(20), 1080);
    // The dump's rectangles are on that screen: the settings button, pinned to the
    // top-right corner, sits in the corner of the 2560 x 1080 window.
    std::ifstream in(dir / "d.json");
    const auto d = nlohmann::json::parse(in);
    bool found = false;
    for (const auto& o : d["objects"]) {
        if (o["name"] != "settingbtn" || !o.contains("screen")) continue;
        found = true;
        const auto& s = o["screen"];
        EXPECT_GT(s[0].get<float>(), 2300.0f);
        EXPECT_LE(s[0].get<float>() + s[2].get<float>(), 2560.5f);
        EXPECT_LT(s[1].get<float>(), 100.0f);
    }
    EXPECT_TRUE(found);
}

}  // namespace
