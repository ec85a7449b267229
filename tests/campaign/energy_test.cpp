// The campaign's energy pool: regeneration, the catch-up for the time away, the
// countdown, the price of a start, and the clock faults (set back, zone
// changes, references of 0 or far away) on a wall clock fixed for the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "campaign/energypool.h"
#include "platform/base/system.h"
#include "platform/io/key_value_store.h"
#include "state/globalsingleton.h"
#include "state/savestore.h"

namespace {

using std::chrono::seconds;
namespace fs = std::filesystem;

// 2026-12-24T06:00:00Z as the landed encoder writes it (bit 63, UTC ticks).
constexpr int64_t k_stored_start = static_cast<int64_t>(0x88df6183250b3000ull);

pb::clock_time at(const char* iso) { return *pb::parse_wall_clock(iso); }

class energy : public ::testing::Test {
protected:
    void SetUp() override { clock_at("2026-12-24T06:00:00Z"); }
    void TearDown() override { pb::reset_wall_clock(); }

    static void clock_at(const char* iso) {
        pb::reset_wall_clock();
        pb::fix_wall_clock(at(iso));
    }
    static void away(int s) { pb::advance_wall_clock(seconds(s)); }
    static int64_t now() { return pb::local_datetime_now(); }

    // The pool as it left the map: points and seconds to wait, as of now.
    void left_with(int points, int addtime) {
        g.totalenergy = points;
        g.energyaddtime = addtime;
        g.energynowtime = now();
    }
    // The map opens: its own pool, caught up.
    energypool open() {
        energypool p(g);
        p.ChangeEnergy(true);
        return p;
    }

    globalsingleton g;
};

TEST_F(energy, TheStoredReferenceIsTheUtcInstant) {
    EXPECT_EQ(now(), k_stored_start);
    EXPECT_EQ(pb::format_datetime_utc(k_stored_start), "2026-12-24T06:00:00Z");
    EXPECT_EQ(pb::format_datetime_utc(0), "");
}

TEST_F(energy, CatchUpForTheTimeAway) {
    struct row {
        const char* what;
        int points, addtime, away;
        int want_points, want_addtime;
    };
    const row rows[] = {
        {"a short spell", 7, 300, 100, 7, 200},
        {"exactly one point", 7, 300, 300, 8, 300},
        {"700 s: two points, the overshoot carried", 7, 300, 700, 9, 200},
        {"1000 s: full at 900 s, no countdown", 7, 300, 1000, 10, 0},
        {"a day from 0 points", 0, 300, 86400, 10, 0},
        {"an empty countdown counts at once", 4, 0, 0, 5, 300},
    };
    for (const row& r : rows) {
        clock_at("2026-12-24T06:00:00Z");
        left_with(r.points, r.addtime);
        away(r.away);
        const energypool p = open();
        EXPECT_EQ(g.totalenergy, r.want_points) << r.what;
        EXPECT_EQ(g.energyaddtime, r.want_addtime) << r.what;
        EXPECT_EQ(g.energynowtime, now()) << r.what;
        EXPECT_EQ(p.ismaxenergy(), r.want_points >= 10) << r.what;
    }
}

TEST_F(energy, AFreshGameHasThirtyPointsAndNoCountdown) {
    ASSERT_EQ(g.totalenergy, 30);
    away(5000);
    energypool p = open();
    EXPECT_TRUE(p.ismaxenergy());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(p.EnergyTimeUpdate(1.0f));
    EXPECT_EQ(g.totalenergy, 30);
    EXPECT_EQ(g.energyaddtime, 0);
    EXPECT_EQ(g.energynowtime, 0);  // nothing is stamped while the pool is full
}

TEST_F(energy, TheFirstStepComesHalfASecondAfterOpening) {
    left_with(7, 300);
    away(700);
    energypool p = open();
    EXPECT_FALSE(p.EnergyTimeUpdate(0.375f));
    EXPECT_TRUE(p.EnergyTimeUpdate(0.125f));
    EXPECT_EQ(p.countdown_text(), "03:19");
    EXPECT_FALSE(p.EnergyTimeUpdate(0.875f));
    EXPECT_TRUE(p.EnergyTimeUpdate(0.125f));
    EXPECT_EQ(p.countdown_text(), "03:18");
}

TEST_F(energy, CountdownStepsThroughAMinuteAndAPoint) {
    left_with(5, 61);
    energypool p = open();
    ASSERT_TRUE(p.EnergyTimeUpdate(0.5f));
    EXPECT_EQ(p.countdown_text(), "01:00");
    ASSERT_TRUE(p.EnergyTimeUpdate(1.0f));
    EXPECT_EQ(p.countdown_text(), "00:59");
    for (int i = 0; i < 58; ++i) p.EnergyTimeUpdate(1.0f);
    EXPECT_EQ(p.countdown_text(), "00:01");
    EXPECT_EQ(g.totalenergy, 5);
    ASSERT_TRUE(p.EnergyTimeUpdate(1.0f));
    EXPECT_EQ(p.countdown_text(), "00:00");
    EXPECT_EQ(g.totalenergy, 6);
    EXPECT_EQ(g.energyaddtime, 300);
    ASSERT_TRUE(p.EnergyTimeUpdate(1.0f));
    EXPECT_EQ(p.countdown_text(), "04:59");
    // Each of the 62 steps moved the reference one second on with the count.
    EXPECT_EQ(g.energynowtime, pb::encode_local_datetime(at("2026-12-24T06:01:02Z")));
}

TEST_F(energy, TheLastPointEndsTheCountdown) {
    left_with(9, 1);
    energypool p = open();
    ASSERT_TRUE(p.EnergyTimeUpdate(0.5f));
    EXPECT_EQ(g.totalenergy, 10);
    EXPECT_EQ(g.energyaddtime, 0);
    EXPECT_TRUE(p.ismaxenergy());
    EXPECT_FALSE(p.EnergyTimeUpdate(5.0f));
}

// Whatever wait the catch-up leaves, the countdown reads it from its first
// step and adds the point at "00:00".
TEST_F(energy, TheCountdownAfterACatchUpReadsTheWaitLeft) {
    struct row {
        int addtime;
        const char* first;
    };
    const row rows[] = {{30, "00:29"}, {60, "00:59"}, {61, "01:00"}, {120, "01:59"}};
    for (const row& r : rows) {
        left_with(5, r.addtime);
        energypool p = open();
        ASSERT_TRUE(p.EnergyTimeUpdate(0.5f));
        EXPECT_EQ(p.countdown_text(), r.first) << r.addtime;
        for (int i = 1; i < r.addtime; ++i) p.EnergyTimeUpdate(1.0f);
        EXPECT_EQ(p.countdown_text(), "00:00") << r.addtime;
        EXPECT_EQ(g.totalenergy, 6) << r.addtime;
        p.EnergyTimeUpdate(1.0f);
        EXPECT_EQ(p.countdown_text(), "04:59") << r.addtime;
    }
}

TEST_F(energy, StartingAStageCostsThreeAndRestartsTheCountdownNow) {
    struct row {
        int points, addtime;
        bool starts;
        int want_points;
    };
    const row rows[] = {{2, 120, false, 2}, {3, 0, true, 0}, {5, 100, true, 2}, {14, 0, true, 11}};
    for (const row& r : rows) {
        g.totalenergy = r.points;
        g.energyaddtime = r.addtime;
        g.energynowtime = 0;
        away(10);
        energypool p(g);
        EXPECT_EQ(p.TryStartStage(), r.starts) << r.points;
        EXPECT_EQ(g.totalenergy, r.want_points) << r.points;
        EXPECT_EQ(g.energyaddtime, r.starts ? 300 : r.addtime) << r.points;
        EXPECT_EQ(g.energynowtime, r.starts ? now() : 0) << r.points;
        EXPECT_EQ(p.ismaxenergy(), r.want_points >= 10) << r.points;
    }
}

// Back 100 s after a start, 50 s on the map, away and straight back: 150 s
// have passed since the start, so 150 s are left, not 100.
TEST_F(energy, TimeOnTheMapIsCountedOnceAndSavedAsAPair) {
    char pattern[] = "/tmp/pb-energy-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    ASSERT_TRUE(OpenSaveStore(dir / "progress.db").ok());

    g.totalenergy = 3;
    ASSERT_TRUE(energypool(g).TryStartStage());
    away(100);
    {
        energypool p = open();
        EXPECT_EQ(g.energyaddtime, 200);
        p.EnergyTimeUpdate(0.5f);
        for (int i = 0; i < 49; ++i) p.EnergyTimeUpdate(1.0f);
        away(50);
        EXPECT_EQ(p.countdown_text(), "02:30");
        // A save in the middle of the map holds a consistent pair.
        ASSERT_TRUE(g.StateSaveData().ok());
        EXPECT_EQ(pb::progress_store().get_int("energyaddtime"), 150);
        EXPECT_EQ(pb::progress_store().get_int64("energynowtime"), now());
    }
    open();
    EXPECT_EQ(g.energyaddtime, 150);
    EXPECT_EQ(g.totalenergy, 0);
    pb::progress_store().close();
    fs::remove_all(dir);
}

TEST_F(energy, AClockSetBackCreditsNothingAndCountsOnFromThere) {
    left_with(5, 200);
    away(-3600);
    open();
    EXPECT_EQ(g.totalenergy, 5);
    EXPECT_EQ(g.energyaddtime, 200);
    EXPECT_EQ(g.energynowtime, now());
    away(100);
    open();
    EXPECT_EQ(g.energyaddtime, 100);
}

// Daylight saving in Berlin: at 01:00 UTC on 2026-03-29 the local clock skips
// from 02:00 to 03:00, on 2026-10-25 it goes back from 03:00 to 02:00. Ten
// minutes are ten minutes either way.
TEST_F(energy, AZoneChangeNeitherGivesNorTakesAnHour) {
    const char* old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    for (const char* from : {"2026-03-29T00:55:00Z", "2026-10-25T00:55:00Z"}) {
        clock_at(from);
        left_with(5, 300);
        away(600);
        open();
        EXPECT_EQ(g.totalenergy, 7) << from;
        EXPECT_EQ(g.energyaddtime, 300) << from;
    }
    if (old_tz) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(energy, ReferencesOfZeroOrFarAwayStayInRange) {
    struct row {
        const char* what;
        int64_t reference;
        int want_points, want_addtime;
    };
    const int64_t far_future = pb::encode_datetime_ticks((int64_t{1} << 62) - 1);
    const int64_t not_a_date = int64_t{1} << 62;
    const row rows[] = {
        {"0, never set: counted from the calendar's start, full", 0, 10, 0},
        {"year 14000: as a clock set back", far_future, 5, 120},
        {"bit 62 set: no date-time, nothing credited", not_a_date, 5, 120},
    };
    for (const row& r : rows) {
        g.totalenergy = 5;
        g.energyaddtime = 120;
        g.energynowtime = r.reference;
        open();
        EXPECT_EQ(g.totalenergy, r.want_points) << r.what;
        EXPECT_EQ(g.energyaddtime, r.want_addtime) << r.what;
        EXPECT_EQ(g.energynowtime, now()) << r.what;
    }
    // The far date also stays out of the clock type's overflow.
    EXPECT_FALSE(pb::decode_datetime(far_future).ok());
}

TEST(energy_seconds, RoundedToTheNearestHalvesToEven) {
    const int64_t base = k_stored_start;
    const auto plus = [&](int64_t ticks) { return pb::encode_datetime_ticks(*pb::datetime_ticks(base) + ticks); };
    struct row {
        int64_t ticks;
        int64_t want;
    };
    const row rows[] = {{4999999, 0}, {5000000, 0}, {5000001, 1}, {15000000, 2}, {25000000, 2}, {-5000000, 0}, {-15000000, -2}};
    for (const row& r : rows) EXPECT_EQ(energypool::SecondsBetween(base, plus(r.ticks)), r.want) << r.ticks;
    EXPECT_EQ(energypool::SecondsBetween(0, base), 63933688800);  // 0001-01-01 to 2026-12-24T06:00Z
}

TEST_F(energy, TheEnergyVideoAddsTenAboveTheCapAndSaves) {
    char pattern[] = "/tmp/pb-energy-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    ASSERT_TRUE(OpenSaveStore(dir / "progress.db").ok());
    g.totalenergy = 10;
    g.rewardtype = 3;
    g.SetAds();
    EXPECT_EQ(g.totalenergy, 20);
    EXPECT_EQ(pb::progress_store().get_int("totalenergy"), 20);
    pb::progress_store().close();
    fs::remove_all(dir);
}

}  // namespace
