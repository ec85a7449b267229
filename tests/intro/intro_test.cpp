// Starting the game: the language of the first start, the logo sequence, the
// objects that live for the whole process, and what a later pass (a language
// change) reloads without creating anything twice.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "platform/render/fx/fx_pixelation.h"
#include "platform/render/sprite.h"
#include "scenes/intro_scene.h"
#include "screens/intromgr.h"
#include "state/fixture.h"
#include "state/globalsingleton.h"
#include "ui/baseui.h"

namespace {

namespace fs = std::filesystem;

// The game run headless in a locale of our choosing; returns the state dump.
nlohmann::json run_in_locale(const std::string& locale, const fs::path& data, int frames) {
    const fs::path dump = data.parent_path() / "dump.json";
    const std::string cmd = "env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=" + locale + " " + PB_TEST_EXE +
                            " --headless --frames " + std::to_string(frames) + " --data-dir " + data.string() +
                            " --dump-state " + dump.string() + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(dump);
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(FirstStart, TakesTheLanguageFromTheLocaleAndLaterStartsKeepIt) {
    struct locale_case {
        const char* locale;
        int language;
    };
    for (const locale_case& c : {locale_case{"ko_KR.UTF-8", 1}, locale_case{"zh_TW.UTF-8", 0},
                                 locale_case{"zh_CN.UTF-8", 3}, locale_case{"ja_JP.UTF-8", 2},
                                 locale_case{"de_DE.UTF-8", 0}}) {
        SCOPED_TRACE(c.locale);
        fixture::temp_dir dir;
        const nlohmann::json first = run_in_locale(c.locale, dir / "data", 2);
        EXPECT_EQ(first["scene"], "intro");
        EXPECT_EQ(first["progress"]["options"]["language"], c.language);
        // The choice was saved: a device now set to Japanese keeps it.
        if (c.language != 2) {
            const nlohmann::json later = run_in_locale("ja_JP.UTF-8", dir / "data", 2);
            EXPECT_EQ(later["progress"]["options"]["language"], c.language);
        }
    }
}

// The intro in the harness, with a stand-in for the scene that follows it.
class intro_run : public ::testing::Test {
protected:
    void SetUp() override {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        globalsingleton& g = globalsingleton::Instance();
        g.isfirstapp = true;
        g.myquests.clear();
        intromgr::ForgetLoadedLanguage();
        introscene::register_scene(h.eng());
        h.eng().register_scene("title", [this](pb::engine&) { ++titles; });
    }

    int count(const std::string& name) {
        int n = 0;
        for (const pb::game_object* o : h.eng().objects()) n += o->name() == name && !o->parent() ? 1 : 0;
        return n;
    }

    // Steps until the intro has loaded the title; returns the frames it took.
    int play_intro() {
        const int before = titles;
        int frames = 0;
        while (titles == before && frames < 400) {
            h.frames(1);
            ++frames;
            if (titles == before) {
                // Until the title loads the intro stands, and its logo has not faded out
                // before the frame that asks for the title.
                EXPECT_EQ(h.eng().scene_name(), "intro");
            }
        }
        return frames;
    }

    fixture::store_file file;
    pb::harness h;
    int titles = 0;
};

TEST_F(intro_run, ShowsTheLogoForItsSequenceThenLoadsTheTitleOnce) {
    ASSERT_TRUE(h.load_scene("intro"));
    h.frames(1);
    auto* mgr = h.find("intromgr")->get_component<intromgr>();
    ASSERT_NE(mgr->logorender, nullptr);
    ASSERT_NE(mgr->pixel, nullptr);
    EXPECT_TRUE(mgr->pixel->enabled());

    // The frame in which the logo's alpha reaches 0 asks for the title; it loads at the next frame's start.
    int frames = 1;
    while (mgr->state != 4 && frames < 400) {
        h.frames(1);
        ++frames;
        if (mgr->state == 3) {
            EXPECT_FALSE(mgr->pixel->enabled());
        }
    }
    ASSERT_EQ(mgr->state, 4);
    EXPECT_LE(mgr->logorender->tint().a, 0.0f);
    EXPECT_EQ(titles, 0);
    // 0.5 s + 1.0 s + 0.25 s at 60 frames a second, plus a frame or two of granularity.
    EXPECT_GE(frames, 105);
    EXPECT_LE(frames, 108);
    h.frames(1);
    EXPECT_EQ(titles, 1);
    h.frames(120);
    EXPECT_EQ(titles, 1);

    // The very first start restored a fresh game and wrote both groups of keys.
    globalsingleton& g = globalsingleton::Instance();
    EXPECT_TRUE(g.isfirstexcute);
    EXPECT_EQ(g.myquests.size(), 3u);
    EXPECT_TRUE(file.store().has("nowstage"));
    EXPECT_TRUE(file.store().has("totalcash"));
    EXPECT_TRUE(file.store().has("ltype"));
}

TEST_F(intro_run, ALaterPassReloadsTheLanguageAndCreatesNothingTwice) {
    const char* persistent[] = {"SoundMgr", "messageCanvas", "questCanvas", "videoadsmgr"};
    globalsingleton& g = globalsingleton::Instance();
    ASSERT_TRUE(file.store().set_int("ltype", globalsingleton::lng_en).ok());
    ASSERT_TRUE(h.load_scene("intro"));
    play_intro();
    ASSERT_EQ(titles, 1);
    for (const char* name : persistent) EXPECT_EQ(count(name), 1) << name;
    const std::string english = g.words.at(0);
    const std::vector<questdata> quests = g.myquests;

    // The options save another language and load the intro again.
    g.totalcash = 500;  // not saved: the reload brings back the stored value
    ASSERT_TRUE(file.store().set_int("ltype", globalsingleton::lng_kr).ok());
    h.load_scene("intro");
    play_intro();
    EXPECT_EQ(titles, 2);
    for (const char* name : persistent) EXPECT_EQ(count(name), 1) << name;
    EXPECT_EQ(g.ltype, globalsingleton::lng_kr);
    EXPECT_NE(g.words.at(0), english);
    EXPECT_EQ(g.totalcash, 0);
    ASSERT_EQ(g.myquests.size(), quests.size());
    for (size_t q = 0; q < quests.size(); ++q) EXPECT_EQ(g.myquests[q].value1, quests[q].value1);
    // The persistent popups took the new language's font.
    for (const char* name : {"messageCanvas", "questCanvas"})
        EXPECT_STREQ(h.find(name)->get_component<baseui>()->languagefont().c_str(), baseui::FontOf(globalsingleton::lng_kr))
            << name;
}

TEST_F(intro_run, ASceneLeftInSlowMotionStartsTheNextAtFullSpeed) {
    h.eng().register_scene("battle", [](pb::engine&) {});
    ASSERT_TRUE(h.load_scene("battle"));
    h.frames(1);
    // Slow motion as a tap in flight sets it.
    h.eng().time().scale = 0.05f;
    h.eng().time().fixed_delta = 0.05f * 0.02f;
    h.load_scene("intro");
    h.frames(1);
    EXPECT_EQ(h.eng().time().scale, 1.0f);
    EXPECT_EQ(h.eng().time().fixed_delta, 0.02f);
    // So the logo takes its own time, not twenty times as long.
    EXPECT_LE(play_intro(), 110);
}

TEST(StoredProgress, OutOfRangeValuesAreClampedOnLoad) {
    pb::set_asset_root(PB_TEST_ASSET_DIR);
    fixture::store_file file;
    globalsingleton state;
    fixture::load_fixture(state);
    // A first start writes every key; the file is then damaged by hand.
    ASSERT_TRUE(state.StateSaveData().ok());
    state.LoadData();
    auto& store = file.store();
    ASSERT_TRUE(store.set_int("unitlv3", INT_MAX).ok());
    ASSERT_TRUE(store.set_int("unitexp3", INT_MAX).ok());
    ASSERT_TRUE(store.set_int("unitlv4", -5).ok());
    ASSERT_TRUE(store.set_int("unitexp4", -2).ok());
    ASSERT_TRUE(store.set_int("unitlv5", 2).ok());
    state.LoadData();

    const unitdata& huge = state.defaultunit[3];
    EXPECT_EQ(huge.level, 999);
    EXPECT_EQ(huge.nowexp, 999);
    EXPECT_GT(huge.maxhp, 0);
    EXPECT_GT(huge.nowatk, 0);
    const unitdata& negative = state.defaultunit[4];
    EXPECT_EQ(negative.level, 0);
    EXPECT_EQ(negative.nowexp, 0);
    EXPECT_EQ(negative.expvalue, 0.0f);
    EXPECT_EQ(state.defaultunit[5].level, 2);  // in range: kept

    // A language value past the four the game has reads as English.
    for (int stored : {7, -1, 3}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(store.set_int("ltype", stored).ok());
        intromgr::ChooseLanguage(pb::system_language::korean);
        EXPECT_EQ(globalsingleton::Instance().ltype, stored == 3 ? globalsingleton::lng_cn : globalsingleton::lng_en);
    }
}

}  // namespace
