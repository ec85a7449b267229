// Every picture and sound the game's tables and code can ask for exists in the
// built asset folder: walks the shipped tables and every language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/resources.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"

namespace {

// Checks that asset files exist for the paths built from the loaded unit, monster and stage
// tables, plus some fixed names. Each test builds paths without an extension and passes them to
// the two need helpers, which append those that resolve to no file to this shared list. The
// fixture empties the list and loads the tables before each test, then turns what was collected
// into failures afterwards. A test body therefore runs to its end, and one run names all its gaps.
std::vector<std::string> missing;

// Either extension is enough, so a picture counts as missing only when neither the .svg nor the
// .png is found.
void need_picture(const std::string& path) {
    if (!pb::find_resource(path, {".svg", ".png"})) missing.push_back(path);
}
void need_sound(const std::string& path) {
    if (!pb::find_resource(path, {".ogg", ".wav"})) missing.push_back(path);
}

class Resources : public ::testing::Test {
protected:
    // A failed load is a fatal assertion here, so googletest skips the test body instead of
    // walking empty or partial tables.
    void SetUp() override {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        missing.clear();
        globalsingleton& g = globalsingleton::Instance();
        g.ltype = globalsingleton::LANGUAGETYPE::lng_en;
        dataloader loader(g);
        const pb::status s = loader.LoadAll();
        ASSERT_TRUE(s.ok()) << s.message();
    }
    // ADD_FAILURE does not stop the loop, so each collected path gets its own message.
    void TearDown() override {
        for (const auto& m : missing) ADD_FAILURE() << "missing resource: " << m;
    }
};

TEST_F(Resources, EveryUnitHasItsPosesShotMapFigureAndVoice) {
    const auto& units = globalsingleton::Instance().defaultunit;
    // Pins the table size first: with an empty table the loop would check nothing and still pass.
    ASSERT_EQ(units.size(), 9u);
    for (size_t i = 0; i < units.size(); ++i) {
        // Folders count from 1 while the table counts from 0, so entry 0 needs char/1/1 to
        // char/1/5.
        const std::string k = std::to_string(i + 1);
        for (int pose = 1; pose <= 5; ++pose) need_picture("char/" + k + "/" + std::to_string(pose));
        need_picture("bullet/unit/" + k);
        need_picture("campainunit/" + k);
        need_sound("sound/unit/" + k + "/attack");
        need_sound("sound/unit/" + k + "/damage");
    }
}

TEST_F(Resources, EveryMonsterHasItsFramesShotAndVoice) {
    const auto& monsters = globalsingleton::Instance().defaultmonster;
    ASSERT_EQ(monsters.size(), 32u);
    for (size_t i = 0; i < monsters.size(); ++i) {
        const std::string k = std::to_string(i + 1);
        for (int frame = 1; frame <= 5; ++frame) need_picture("monsters/" + k + "/" + std::to_string(frame));
        need_picture("bullet/monster/" + k);
        need_sound("sound/monster/" + k + "/attack");
        need_sound("sound/monster/" + k + "/damage");
    }
}

TEST_F(Resources, EveryStageHasItsMapTileAndMusic) {
    const auto& stages = globalsingleton::Instance().defaultstage;
    ASSERT_EQ(stages.size(), 200u);
    // Stages can share a bgkind, so one absent background is reported once for each stage that
    // uses it.
    for (const auto& s : stages) {
        need_picture("campainmap/" + std::to_string(s.worldbgkind));
        need_picture("lowmap/" + std::to_string(s.bgkind));
        need_picture("maps/" + std::to_string(s.bgkind) + "/bg");
        for (int v = 1; v <= 10; ++v) need_picture("maps/" + std::to_string(s.bgkind) + "/piece/" + std::to_string(v));
        need_sound("sound/bgm/" + std::to_string(s.bgkind));
        // mobkinds holds folder numbers already counted from 1, so no 1 is added; only the first
        // mobcount entries are read.
        for (int w = 0; w < s.mobcount; ++w) need_picture("monsters/" + std::to_string(s.mobkinds[w]) + "/1");
    }
}

TEST_F(Resources, EveryLanguageHasItsPicturesAndEveryChannelItsClip) {
    for (const char* lang : {"en", "kr", "jp", "cn"})
        for (const char* pic : {"title", "tuto", "btn_touch0", "btn_touch1"})
            need_picture(std::string("image/") + lang + "/" + pic);
    for (const char* channel : {"touch", "levelup", "newhero", "exp", "cube", "gameover", "heal", "slow", "jump", "portal",
                                "step", "bounce", "pop", "hit", "buzz", "rain", "combo", "guard", "win", "attack", "damage"})
        need_sound(std::string("sound/sfx/") + channel);
    need_sound("sound/bgm/title");
    for (const char* pic : {"items/hp", "items/cash", "items/ad", "fx/portal", "logo"}) need_picture(pic);
}

}  // namespace
