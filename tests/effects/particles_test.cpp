// Particle emitters: lifetime in game time, fixed pools, no allocation once
// warm, deterministic replays, and the game's presets.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "alloc_count.h"
#include "platform/automation/harness.h"
#include "ui/particle_presets.h"

// Every allocation in this test executable is counted, so a test can check
// that a stretch of frames allocates nothing. (GCC flags free() on memory from
// operator new even when operator new is this malloc.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Atomic because operator new can be called from any thread. The constant start value means
// allocations made while other globals are being constructed are counted too.
std::atomic<long> g_allocations{0};
}  // namespace

// Has external linkage, unlike the counter itself, so the render tests in the same executable can
// measure their own stretches of frames with it.
long allocation_count() { return g_allocations.load(); }

// Replacing the global operator covers the whole program, and the default array form forwards here
// as well. A request for zero bytes asks malloc for one, since malloc(0) may return null and would
// then be mistaken for running out of memory.
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Both forms must use free() because the memory came from malloc. The sized form is replaced too,
// so either one the compiler picks matches.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The returned reference belongs to an object inside the harness's engine, so it must not be used
// after `h` is gone.
pb::particle_emitter& make_emitter(pb::harness& h, pb::particle_def def, pb::vec2 at = {}) {
    pb::game_object& o = h.eng().create_object("fx");
    o.set_position(at);
    return o.add_component<pb::particle_emitter>(std::move(def));
}

// Ten particles leave six places free in the pool of 16. Equal minimum and maximum speed makes the
// distance travelled predictable: 2 units a second for 0.1 s is 0.2 units.
pb::particle_def short_burst() {
    pb::particle_def d;
    d.capacity = 16;
    d.burst = 10;
    d.lifetime_min = 0.4f;
    d.lifetime_max = 0.5f;
    d.speed_min = d.speed_max = 2.0f;
    return d;
}

TEST(Particles, BurstLivesItsLifetimeInGameTimeAndFreezesAtTimeScaleZero) {
    pb::harness h;
    pb::particle_emitter& em = make_emitter(h, short_burst(), {1.0f, 2.0f});
    h.frames(1);
    em.play();
    EXPECT_EQ(em.alive_count(), 10);
    EXPECT_TRUE(em.is_playing());
    EXPECT_FALSE(em.is_emitting()) << "a burst emits everything at once";

    h.frames(6);  // 0.1 s: everyone moved away from the emitter
    // A copy, not a reference, because it is compared with the same particle after more frames
    // have run.
    const pb::vec2 before = em.particles()[0].position;
    EXPECT_GT(pb::distance(before, {1.0f, 2.0f}), 0.1f);

    h.eng().time().scale = 0.0f;
    h.frames(120);  // two seconds of real time, none of game time
    EXPECT_EQ(em.alive_count(), 10);
    EXPECT_EQ(em.particles()[0].position, before);

    h.eng().time().scale = 0.1f;  // slow motion: 0.4 s of game time takes 4 s
    // 60 frames at a tenth of the speed add 0.1 s to the 0.1 s already lived, so every particle is
    // at 0.2 s, well short of the shortest lifetime of 0.4 s.
    h.frames(60);
    EXPECT_EQ(em.alive_count(), 10) << "dead after 1 s of real time in slow motion";

    h.eng().time().scale = 1.0f;
    h.frames(30);  // 0.5 s more game time: past the longest lifetime
    EXPECT_EQ(em.alive_count(), 0);
    EXPECT_FALSE(em.is_playing());
}

TEST(Particles, PoolNeverGrowsAndASteadyEmitterAllocatesNothing) {
    pb::harness h;
    pb::particle_def d = short_burst();
    d.looping = true;
    // At 60 frames a second this asks for about 16.7 births a frame, more than the 16 places, so
    // the emitter keeps pressing against the limit.
    d.rate = 1000.0f;  // far more than the pool holds
    d.burst = 100;
    pb::particle_emitter& em = make_emitter(h, d);
    h.frames(1);
    em.play();
    EXPECT_EQ(em.alive_count(), 16) << "a burst bigger than the pool fills it";
    // emit() returns how many particles were really born, which is none while the pool is full.
    EXPECT_EQ(em.emit(5), 0);
    h.frames(60);  // warm up
    const long before = g_allocations.load();
    for (int i = 0; i < 120; ++i) {
        h.frames(1);
        // This check runs inside the counted stretch, so it must not allocate when it passes.
        // Anything added to this loop falls under the same rule.
        ASSERT_LE(em.alive_count(), em.capacity());
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_EQ(em.capacity(), 16);
    EXPECT_GT(em.alive_count(), 0);
}

TEST(Particles, StopLetsParticlesFinishOrClearsThem) {
    pb::harness h;
    // The unqualified call finds pb::preset through the namespace of its argument.
    pb::particle_def d = preset(pb::particle_preset::portal_swirl);
    pb::particle_emitter& em = make_emitter(h, d);
    h.frames(1);
    em.play();
    h.frames(120);
    EXPECT_TRUE(em.is_emitting()) << "a looping effect runs until stopped";
    const int alive = em.alive_count();
    ASSERT_GT(alive, 0);

    em.stop(pb::stop_mode::let_finish);
    EXPECT_FALSE(em.is_emitting());
    // No frame has run since stop(), so the count must be exactly the same: this mode ends births
    // but removes nobody.
    EXPECT_EQ(em.alive_count(), alive);
    h.frames(1);
    EXPECT_TRUE(em.is_playing());
    h.frames(90);  // longer than the longest lifetime
    EXPECT_FALSE(em.is_playing());

    // A stopped effect can be started again, and its first particles are there at once, before the
    // next frame.
    em.play();
    EXPECT_GT(em.alive_count(), 0);
    em.stop(pb::stop_mode::clear);
    EXPECT_EQ(em.alive_count(), 0);
    EXPECT_FALSE(em.is_playing());
}

TEST(Particles, HiddenEffectDoesNotPlayAndForgetsItsParticles) {
    pb::harness h;
    pb::particle_emitter& em = make_emitter(h, short_burst());
    h.frames(1);
    em.play();
    ASSERT_GT(em.alive_count(), 0);
    em.owner().set_active(false);
    // The particles go as soon as the object is hidden, without waiting for a frame.
    EXPECT_EQ(em.alive_count(), 0);
    em.play();
    EXPECT_EQ(em.alive_count(), 0) << "an inactive object's effect does not play";
    em.owner().set_active(true);
    em.play_at({3.0f, -1.0f});
    // Exactly ten shows that nothing was left over from the first play or from the ignored one. No
    // frame runs after play_at(), so the positions below are still those of birth.
    EXPECT_EQ(em.alive_count(), 10);
    EXPECT_EQ(em.owner().position(), pb::vec2(3.0f, -1.0f));
    EXPECT_EQ(em.particles()[0].position, pb::vec2(3.0f, -1.0f)) << "born where it was played";
}

TEST(Particles, LocalSpaceParticlesFollowAndScaleWithTheirObject) {
    pb::harness h;
    pb::particle_emitter& em = make_emitter(h, preset(pb::particle_preset::portal_swirl));
    em.owner().set_local_scale({0.5f, 0.5f});
    h.frames(1);
    em.play();
    h.frames(5);
    // The reference stays usable because no frame runs after it is taken. The position and size
    // are worked out from the owner's transform on each call, so moving or scaling the owner shows
    // immediately.
    const pb::particle& p = em.particles()[0];
    const pb::vec2 was = em.world_position(p);
    const float size = em.current_size(p);
    em.owner().set_position({2.0f, 1.0f});
    EXPECT_NEAR(em.world_position(p).x, was.x + 2.0f, 1e-4f);
    EXPECT_NEAR(em.world_position(p).y, was.y + 1.0f, 1e-4f);
    em.owner().set_local_scale({1.0f, 1.0f});
    EXPECT_NEAR(em.current_size(p), size * 2.0f, 1e-4f);
}

// Plays one explosion in a fresh harness and copies the positions out, because the emitter dies
// with the harness on return.
std::vector<pb::vec2> run_shot(uint64_t rng_seed) {
    pb::harness h(rng_seed);
    pb::particle_emitter& em = make_emitter(h, preset(pb::particle_preset::explosion), {0.5f, 0.5f});
    h.frames(1);
    em.play();
    h.frames(10);
    std::vector<pb::vec2> out;
    for (int i = 0; i < em.alive_count(); ++i) out.push_back(em.particles()[i].position);
    return out;
}

TEST(Particles, ReplayGivesTheSameParticlesWhateverTheGameSeed) {
    const auto a = run_shot(1);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, run_shot(1));
    // Effects draw from their own source, so they never shift the game's random draws.
    EXPECT_EQ(a, run_shot(99));
}

TEST(Particles, EffectsDoNotTouchTheGamesRandomSource) {
    pb::harness h(5);
    pb::particle_emitter& em = make_emitter(h, preset(pb::particle_preset::burst));
    h.frames(1);
    // A twin of the game's source with the same seed. If the effect had drawn even one number from
    // the game's source, the next values of the two would differ.
    pb::random_source expected(5);
    em.play();
    h.frames(10);
    EXPECT_EQ(pb::rng().next_u64(), expected.next_u64());
}

struct preset_case {
    pb::particle_preset kind;
    bool looping;
};

class PresetTest : public ::testing::TestWithParam<preset_case> {};

TEST_P(PresetTest, PlaysWithinItsPoolAndEndsUnlessLooping) {
    pb::harness h;
    pb::particle_emitter& em = make_emitter(h, preset(GetParam().kind));
    h.frames(1);
    em.play();
    // The highest count is kept because a short effect may already be over when the 60 frames end.
    int peak = em.alive_count();
    for (int i = 0; i < 60; ++i) {
        h.frames(1);
        peak = std::max(peak, em.alive_count());
    }
    EXPECT_GT(peak, 0);
    EXPECT_LE(peak, em.capacity());
    h.frames(600);
    // Checks both directions after 11 s: a looping preset must still be playing and a one-shot
    // preset must have ended.
    EXPECT_EQ(em.is_playing(), GetParam().looping);
    if (GetParam().looping) {
        EXPECT_GT(em.alive_count(), em.capacity() / 4) << "a steady looping effect stays full";
    }
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetTest,
                         ::testing::Values(preset_case{pb::particle_preset::burst, false},
                                           preset_case{pb::particle_preset::sparkle, false},
                                           preset_case{pb::particle_preset::smoke_puff, false},
                                           preset_case{pb::particle_preset::portal_swirl, true},
                                           preset_case{pb::particle_preset::rain_drops, true},
                                           preset_case{pb::particle_preset::snow_flakes, true},
                                           preset_case{pb::particle_preset::hit_spark, false},
                                           preset_case{pb::particle_preset::heal, false},
                                           preset_case{pb::particle_preset::explosion, false},
                                           preset_case{pb::particle_preset::guard_block, false},
                                           preset_case{pb::particle_preset::combo, false},
                                           preset_case{pb::particle_preset::revive, false},
                                           preset_case{pb::particle_preset::pickup, false}));

}  // namespace
