// Stored numbers at the ends of the 32-bit range: each is clamped on load to
// what its use can carry, so no total, stage or index wraps later on.
#include <gtest/gtest.h>

#include <limits>

#include "fixture.h"

namespace {

// Puts an extreme number under one key of a save, loads the game state and checks what reaches the
// field. Each table row holds the key, the stored number, a reader for the field and the expected
// result. A first state makes a normal save, the number is then written straight to the store, and
// a second state loads it.
constexpr int32_t k_max = std::numeric_limits<int32_t>::max();
constexpr int32_t k_min = std::numeric_limits<int32_t>::min();

struct stored_case {
    const char* key;
    int32_t stored;
    // A plain function pointer is enough because the readers capture nothing.
    int32_t (*read)(const globalsingleton&);
    int32_t expected;
};

TEST(StoredNumbers, EveryValueIsClampedOnLoadToTheRangeItsUseCarries) {
    // The limits follow the use. An index such as nowunit ends at its count less one, totalcash
    // may keep the full 2147483647, and questvalue20 is raised to 1 where most others stop at 0.
    const stored_case cases[] = {
        {"nowunit", k_max, [](const globalsingleton& g) { return g.nowunit; }, Constants::TOTALUNIT - 1},
        {"nowunit", k_min, [](const globalsingleton& g) { return g.nowunit; }, 0},
        {"nowstage", k_max, [](const globalsingleton& g) { return g.nowstage; }, Constants::TOTALSTAGE - 1},
        {"nowstage", k_min, [](const globalsingleton& g) { return g.nowstage; }, 0},
        {"totalcash", k_min, [](const globalsingleton& g) { return g.totalcash; }, 0},
        {"totalcash", k_max, [](const globalsingleton& g) { return g.totalcash; }, k_max},
        {"totalmonsterkill", k_min, [](const globalsingleton& g) { return g.totalmonsterkill; }, 0},
        {"totalcombook", k_min, [](const globalsingleton& g) { return g.totalcombook; }, 0},
        {"totalscore", k_min, [](const globalsingleton& g) { return g.totalscore; }, 0},
        {"bestscore", k_min, [](const globalsingleton& g) { return g.bestscore; }, 0},
        {"totalquestok", k_min, [](const globalsingleton& g) { return g.totalquestok; }, 0},
        {"wstate", k_max, [](const globalsingleton& g) { return g.wstate; }, 2},
        {"totalenergy", k_min, [](const globalsingleton& g) { return g.totalenergy; }, 0},
        {"energyaddtime", k_max, [](const globalsingleton& g) { return g.energyaddtime; }, Constants::ENERGYTIME},
        {"energyaddtime", k_min, [](const globalsingleton& g) { return g.energyaddtime; }, 0},
        {"unitlv3", k_max, [](const globalsingleton& g) { return g.defaultunit[3].level; }, 999},
        {"questresult0", k_min, [](const globalsingleton& g) { return g.myquests[0].result; }, 0},
        {"questvalue20", k_min, [](const globalsingleton& g) { return g.myquests[0].value2; }, 1},
        {"questnowvalue0", k_min, [](const globalsingleton& g) { return g.myquests[0].nowvalue; }, 0},
    };
    for (const stored_case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        // Built anew for each row, ahead of the states that save and load.
        fixture::data_root root;
        fixture::store_file file;
        {
            globalsingleton first;
            fixture::load_fixture(first);
            ASSERT_TRUE(first.StateSaveData().ok());
            first.LoadData();
        }
        // Goes past the game state, so the number is in the save exactly as the row gives it.
        ASSERT_TRUE(file.store().set_int(c.key, c.stored).ok());
        // A separate object, so the expected value cannot be a leftover in the first one.
        globalsingleton next;
        fixture::load_fixture(next);
        next.LoadData();
        EXPECT_EQ(c.read(next), c.expected);
    }
}

}  // namespace
