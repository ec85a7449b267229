// The roster, the quests and the leaderboard and achievement lists in every
// language on a small, a 16:9 and a wide window, judged from the state dump's
// screen rectangles and the texts as the renderer lays them out: no control
// overlaps another or the popup's frame, no text overlaps its neighbours, and
// every text fits its box.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/harness.h"
#include "platform/automation/script.h"
#include "platform/io/key_value_store.h"
#include "platform/io/resources.h"
#include "platform/render/renderer.h"
#include "platform/services/desktop_services.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "scenes/game_scene.h"
#include "scenes/title_scene.h"
#include "screens/screenwords.h"
#include "screens/servicetexts.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"
#include "state/savestore.h"
#include "ui/battlepopups.h"

namespace {

namespace fs = std::filesystem;

struct window_case {
    const char* name;
    int w, h;
};
void PrintTo(const window_case& c, std::ostream* os) { *os << c.name; }

const window_case k_windows[] = {{"small_16_9", 960, 540}, {"hd_16_9", 1280, 720}, {"wide_21_9", 3440, 1440}};

struct box {
    float x = 0, y = 0, w = 0, h = 0;
    bool overlaps(const box& b) const {
        return x < b.x + b.w - 1.0f && b.x < x + w - 1.0f && y < b.y + b.h - 1.0f && b.y < y + h - 1.0f;
    }
    bool inside(const box& b) const { return x >= b.x - 1.0f && y >= b.y - 1.0f && x + w <= b.x + b.w + 1.0f && y + h <= b.y + b.h + 1.0f; }
};

globalsingleton& g() { return globalsingleton::Instance(); }

class popup_layout : public ::testing::TestWithParam<window_case> {
protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        dir = fs::temp_directory_path() / ("pb_popup_layout_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(OpenSaveStore(dir / "progress.db").ok());
        pb::install_desktop_services({.data_dir = dir, .switches = {}});
        InstallServiceTexts();
        // Every leaderboard and achievement, with numbers as long as a keen player's.
        for (const char* board : {"Survival Rank", "Socre Rank", "ATP Rank", "Campain Rank"})
            pb::services().games->report_score(board, 1234567);
        for (std::string_view a : screenwords::k_achievements) pb::services().games->unlock_achievement(a);
        auto r = pb::renderer::create_offscreen(GetParam().w, GetParam().h);
        ASSERT_TRUE(r.ok()) << r.message();
        view = std::move(*r);
    }
    void TearDown() override {
        h.reset();
        view.reset();
        pb::set_service_text_source({});
        pb::services() = {};
        pb::progress_store().close();
        fs::remove_all(dir);
        g().ltype = globalsingleton::lng_en;
        dataloader loader;
        (void)loader.LoadAll();
    }

    void enter(globalsingleton::LANGUAGETYPE lng) {
        g().ltype = lng;
        dataloader loader;
        ASSERT_TRUE(loader.LoadAll()) << "shipped data";
        g().isfirstexcute = false;
        g().nowunit = 0;
        g().totalcash = 1234567;
        for (auto& u : g().defaultunit) {
            u.isopen = true;
            u.level = 8;
            u.LevelCalcu();
        }
        // The three quests with the longest lines of this language, the middle one done.
        std::vector<questdata> kinds;
        for (int32_t k = 0; k <= 12; ++k) {
            questdata q;
            q.value1 = k;
            q.value2 = 100;
            q.value3 = 0;
            q.result = 999;
            kinds.push_back(q);
        }
        g().myquests = kinds;
        g().CreateQuestMessage();
        std::sort(g().myquests.begin(), g().myquests.end(),
                  [](const questdata& a, const questdata& b) { return a.content.size() > b.content.size(); });
        g().myquests.resize(3);
        g().myquests[1].nowvalue = 100;
        g().myquests[1].iscelar = true;

        h.emplace(1);
        pb::camera& cam = h->eng().main_camera();
        cam.screen_w = static_cast<float>(GetParam().w);
        cam.screen_h = static_cast<float>(GetParam().h);
        cam.fit();
        gamescene::register_scene(h->eng());
        titlescene::register_scene(h->eng());
        ASSERT_TRUE(h->load_scene("title"));
        h->frames(2);
    }

    // The dumped screen rectangle of every active object with one, by object.
    std::map<const pb::game_object*, box> rectangles() {
        const nlohmann::ordered_json d = h->dump();
        const auto& objects = h->eng().objects();
        std::map<const pb::game_object*, box> out;
        for (size_t i = 0; i < objects.size() && i < d["objects"].size(); ++i) {
            const auto& j = d["objects"][i];
            if (!j["active"].get<bool>() || !j.contains("screen")) continue;
            const auto& s = j["screen"];
            out[objects[i]] = {s[0].get<float>(), s[1].get<float>(), s[2].get<float>(), s[3].get<float>()};
        }
        return out;
    }

    static bool under(const pb::game_object* o, const pb::game_object* root) {
        for (; o; o = o->parent())
            if (o == root) return true;
        return false;
    }
    static bool is_control(const pb::game_object* o) {
        return o->get_component<pb::ui_button>() || o->get_component<pb::ui_toggle>() || o->get_component<pb::ui_slider>();
    }

    // Judges the popup under `root` whose frame is the picture on `frame`;
    // `exempt` names what stands on the frame by design (the close button,
    // the headline ribbon and what is on it).
    void judge(const char* what, const pb::game_object* root, const pb::game_object* frame,
               const std::vector<std::string>& exempt) {
        SCOPED_TRACE(what);
        ASSERT_NE(root, nullptr);
        ASSERT_NE(frame, nullptr);
        view->draw(h->eng());
        const auto rects = rectangles();
        ASSERT_TRUE(rects.count(frame));
        // Inside the frame's inner line (ui/panel: 26 of 720 at the sides and the top, 38 of 480 at the bottom).
        const box f = rects.at(frame);
        const box inner{f.x + f.w * 26.0f / 720.0f, f.y + f.h * 26.0f / 480.0f, f.w * (1.0f - 52.0f / 720.0f),
                        f.h * (1.0f - 64.0f / 480.0f)};
        const auto exempted = [&](const pb::game_object* o) {
            for (; o && o != root; o = o->parent())
                if (std::find(exempt.begin(), exempt.end(), o->name()) != exempt.end()) return true;
            return false;
        };
        // A row of a scrolled list that is out of its view is not drawn: judged only where it shows.
        const auto shown = [&](const pb::game_object* o, const box& b) {
            const pb::rect a = o->get_component<pb::ui_rect>()->visible_area();
            return b.inside({a.x, a.y, a.w, a.h});
        };
        std::vector<std::pair<const pb::game_object*, box>> controls, texts;
        int fitted = 0;
        for (const auto& [o, b] : rects) {
            if (!under(o, root) || !o->active_in_hierarchy()) continue;
            const auto* t = o->get_component<pb::ui_text>();
            const bool text = t && t->visible && !t->text().empty() && t->tint.a > 0.0f;
            if (!text && !is_control(o)) continue;
            if (!shown(o, b)) continue;
            (text ? texts : controls).push_back({o, b});
            if (!exempted(o)) {
                EXPECT_TRUE(b.inside(inner)) << o->name() << " lies on the frame";
            }
            if (text) {
                // The laid-out text (at the popup's full size) within its box; a
                // line's height is the font's, which leaves room over its letters.
                const float px = t->size * o->get_component<pb::ui_rect>()->owner_canvas()->scale_factor();
                EXPECT_LE(static_cast<float>(t->cache.w), b.w + 1.0f) << o->name() << " \"" << t->text() << "\" is wider than its box";
                EXPECT_LE(static_cast<float>(t->cache.h), b.h + 0.5f * px) << o->name() << " \"" << t->text() << "\" is taller than its box";
                ++fitted;
            }
        }
        EXPECT_GT(fitted, 3);
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i].second.overlaps(controls[j].second))
                    << controls[i].first->name() << " overlaps " << controls[j].first->name();
        // Texts side by side (children of one parent) keep apart.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (texts[i].first->parent() == texts[j].first->parent()) {
                    EXPECT_FALSE(texts[i].second.overlaps(texts[j].second))
                        << texts[i].first->name() << " overlaps " << texts[j].first->name();
                }
        // The close buttons stand on the frame's corner: clear of every other control on screen.
        for (const auto& [o, b] : rects) {
            if (!o->active_in_hierarchy() || !is_control(o) || (o->name() != "closebtn" && o->name() != "servicesclosebtn")) continue;
            if (!under(o, root)) continue;
            for (const auto& [other, ob] : rects)
                if (other != o && is_control(other) && other->active_in_hierarchy() && !under(other, o)) {
                    EXPECT_FALSE(b.overlaps(ob)) << "the close button overlaps " << other->name();
                }
        }
    }

    void play(const std::string& s) {
        auto cmds = pb::parse_script(s, "test");
        ASSERT_TRUE(cmds) << cmds.message();
        pb::script_runner runner(std::move(*cmds), "test");
        for (int guard = 0; guard < 10000 && !runner.finished(); ++guard) {
            runner.before_frame(h->eng());
            ASSERT_FALSE(runner.failure()) << runner.failure()->message;
            h->frames(1);
        }
    }

    fs::path dir;
    std::unique_ptr<pb::renderer> view;
    std::optional<pb::harness> h;
};

TEST_P(popup_layout, roster_quests_and_service_lists_fit_in_every_language) {
    for (const auto lng : {globalsingleton::lng_en, globalsingleton::lng_kr, globalsingleton::lng_jp, globalsingleton::lng_cn}) {
        SCOPED_TRACE(static_cast<int>(lng));
        enter(lng);
        if (HasFatalFailure()) return;

        play("press unitbtn\nawait popup unitpopupmgr 60\nwait 40\n");
        pb::game_object* roster = h->find("unitpopupmgr");
        judge("roster", roster, roster->find_child("unitpanel/bg"), {"closebtn", "unitsicon", "unitsglyph"});
        play("back\nwait 30\n");

        play("press questbtn\nawait popup questCanvas 60\nwait 40\n");
        pb::game_object* quests = h->find("questCanvas");
        judge("quests", quests, quests->find_child("questpanel/bg/titlepart/card"), {"closebtn", "header", "questicon"});
        play("back\nwait 30\n");

        for (const char* btn : {"lbbtn", "acbtn"}) {
            const bool boards = std::string(btn) == "lbbtn";
            play(std::string("press centerbtn\nawait popup gamecentermgr 60\nwait 30\npress ") + btn + "\nwait 30\n");
            pb::game_object* list = h->find(boards ? "leaderboardscreen" : "achievementscreen");
            ASSERT_NE(list, nullptr);
            judge(btn, list, list->find_child("panel"), {"servicesclosebtn", "header", "icon", "title"});
            play("back\nwait 10\n");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, popup_layout, ::testing::ValuesIn(k_windows),
                         [](const ::testing::TestParamInfo<window_case>& i) { return std::string(i.param.name); });

}  // namespace
