#pragma once
// A battle in the in-process harness: the shipped tables, the scene "game"
// in either mode, and scripts (pull, tap, await) played frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "battle/gamemgr.h"
#include "battle/itemmgr.h"
#include "battle/monster/monstermgr.h"
#include "battle/monster/monsterobj.h"
#include "battle/unit/unitcontrol.h"
#include "platform/automation/harness.h"
#include "platform/automation/script.h"
#include "platform/core/physics.h"
#include "platform/io/resources.h"
#include "scenes/game_scene.h"
#include "state/dataloader.h"
#include "state/globalsingleton.h"

namespace battle_test {

struct battle_setup {
    bool campaign = false;
    int stage = 1;  // as the player counts
    int unit = 1;
    uint64_t seed = 1;
    int owned = 1;  // units owned (1..9): the first `owned` kinds
    bool first = false;  // the game's first battle (it shows the tutorial)
};

class battle_fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        globalsingleton::Instance().ltype = globalsingleton::lng_en;
        dataloader loader;
        ASSERT_TRUE(loader.LoadAll()) << "shipped data";
    }

    void start(const battle_setup& s) {
        globalsingleton& g = globalsingleton::Instance();
        g.gmode = s.campaign ? globalsingleton::campain_mode : globalsingleton::infinity_mode;
        g.nowstage = s.stage - 1;
        g.nowunit = s.unit - 1;
        g.isfirstexcute = s.first;
        g.ishighquality = false;
        g.issfx = true;
        g.isbgm = true;
        g.totalcash = 0;
        g.tstate = globalsingleton::game_myturn;
        for (auto& u : g.defaultunit) {
            u.isopen = u.index < s.owned;
            u.level = 0;
            u.nowexp = 0;
            u.LevelCalcu();
        }
        for (auto& m : g.defaultmonster) m.isdead = false;
        h.emplace(s.seed);
        gamescene::register_scene(h->eng());
        ASSERT_TRUE(h->load_scene("game"));
        h->frames(1);
    }

    pb::harness& hr() { return *h; }
    gamemgr& gm() { return *h->find("gamemgr")->get_component<gamemgr>(); }
    unitcontrol& unit() { return *h->find("unit")->get_component<unitcontrol>(); }
    monstermgr& mons() { return *h->find("monstermgr")->get_component<monstermgr>(); }
    globalsingleton& g() { return globalsingleton::Instance(); }
    int alive_monsters() {
        int n = 0;
        for (int i = 0; i < 32; ++i) n += mons().Slot(i) ? 1 : 0;
        return n;
    }

    // Plays a script to its end; returns the failure, if any.
    std::optional<pb::script_failure> play(const std::string& text) {
        auto cmds = pb::parse_script(text, "test");
        if (!cmds) return pb::script_failure{2, cmds.message()};
        pb::script_runner runner(std::move(*cmds), "test");
        for (int guard = 0; guard < 200000; ++guard) {
            runner.before_frame(h->eng());
            if (runner.failure()) return runner.failure();
            h->frames(1);
            if (each_frame) each_frame();
            if (runner.finished()) return std::nullopt;
        }
        return pb::script_failure{9, "script did not end"};
    }
    void expect_played(const std::string& text) {
        const auto f = play(text);
        EXPECT_FALSE(f.has_value()) << (f ? f->message : "");
    }

    std::optional<pb::harness> h;
    // Called after every frame a script plays (a watcher of per-frame rules).
    std::function<void()> each_frame;
};

}  // namespace battle_test
