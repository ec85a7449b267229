// Monsters on each of the three ground heights, plain and as bosses: they
// land once and stay at rest, wind up for their 0.5 s, a charge jumps, and
// the monsters' turn waits for a shot in flight.
#include <optional>

#include "fixture.h"
#include "scenes/game_values.h"
#include "watcher.h"

namespace battle_test {
namespace {

class MonsterRest : public battle_fixture {
protected:
    // The origin of an inner cell of height 0 (low), 1 or 2 (high) on the
    // map's second or third piece, clear of the unit (x -4.8) and of the
    // endless battle's first monster (x 3.0); none when the map has no such piece.
    std::optional<pb::vec2> cell_at(int height) {
        const float want = gamevalues::mapobj_position.y + 0.64f * static_cast<float>(height - 1);
        for (pb::game_object* o : hr().eng().objects())
            if (o->tag() == "bottom" && o->active_in_hierarchy()) {
                const pb::vec2 c = o->position();
                const bool inner = std::fabs(std::fabs(c.x + 1.6f) - 0.4f) < 0.01f || std::fabs(c.x - 1.2f) < 0.01f;
                if (inner && std::fabs(c.y - want) < 0.01f) return c;
            }
        return std::nullopt;
    }

    // An endless battle whose map has a piece of this height; the cell.
    pb::vec2 battle_with_ground(int height) {
        for (uint64_t seed = 1; seed < 60; ++seed) {
            start({.seed = seed});
            if (auto c = cell_at(height)) return *c;
        }
        ADD_FAILURE() << "no map with ground of height " << height;
        return {};
    }

    void watch_frames(int n) {
        for (int f = 0; f < n; ++f) {
            hr().frames(1);
            watch.frame(hr(), mons(), unit());
        }
    }

    battle_watcher watch;
};

TEST_F(MonsterRest, MonstersStandStillWindUpInFullAndFinishTheirAttackOnEveryGroundHeight) {
    struct monster_case {
        int kind;  // 0 charges, 1 shoots, 2 lobs
        bool boss;
    };
    const char* heights[] = {"low", "middle", "high"};
    for (int height = 0; height < 3; ++height)
        for (const monster_case mc : {monster_case{0, false}, {1, false}, {2, false}, {0, true}, {2, true}}) {
            const pb::vec2 cell = battle_with_ground(height);
            watch.context = std::string(heights[height]) + " ground, kind " + std::to_string(mc.kind + 1) + (mc.boss ? " boss" : "");
            SCOPED_TRACE(watch.context);
            watch.reset();
            expect_played("await player_turn 600\n");
            mons().Slot(0)->nowcooltime = 99;  // the battle's first monster stays out of it
            mons().MonsterCreateStage(mc.kind, cell.x, mc.boss);
            monsterobj* m = mons().Slot(1);
            ASSERT_NE(m, nullptr);
            ASSERT_TRUE(hr().run_until([&] { return m->monstate == monsterobj::mon_idle; }, 300));
            watch_frames(120);  // two quiet seconds

            // At rest on the cell, its body the size of its picture.
            const float radius = gamevalues::monster_radius * (mc.boss ? 2.0f : 1.0f);
            const pb::vec2 p = m->owner().position();
            EXPECT_NEAR(p.y - radius, cell.y + gamevalues::cell_top, 0.01f);
            EXPECT_TRUE(m->collider2d->contains({p.x, p.y - radius + 0.02f}));
            EXPECT_FALSE(m->collider2d->contains({p.x, p.y - radius - 0.02f}));
            EXPECT_EQ(m->monstate, monsterobj::mon_idle);
            EXPECT_GT(watch.restframes, 100);

            // Its attack in the next monsters' turn, then rest again.
            m->nowcooltime = 1;
            float top = p.y;
            each_frame = [&] {
                watch.frame(hr(), mons(), unit());
                top = std::max(top, m->owner().position().y);
            };
            expect_played("pull unit 0 -0.45 8\nawait monsters_turn 900\nawait player_turn 900\n");
            each_frame = [&] { watch.frame(hr(), mons(), unit()); };
            expect_played("wait 120\n");
            each_frame = nullptr;
            EXPECT_EQ(watch.windups, 1);
            EXPECT_EQ(watch.enemyturnsended, 1);
            if (mc.kind == 0) {
                EXPECT_GT(top - p.y, 0.3f);  // the charge is a jump
            }
            if (mons().Slot(1) == m) {
                EXPECT_EQ(m->monstate, monsterobj::mon_idle);
            }
        }
}

}  // namespace
}  // namespace battle_test
