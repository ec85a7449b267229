// Device mode: SDL2_mixer on SDL's dummy driver (a real driver that needs no
// hardware), and the silent fallback when the device cannot open.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include <SDL.h>
#include <sys/wait.h>

#include "fixture.h"

namespace audio_test {
namespace {

// Points SDL at an audio driver for one test and restores the variable after.
class AudioDevice : public audio_fixture {
protected:
    void SetUp() override {
        audio_fixture::SetUp();
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved_ = old;
        write_wav("sound/sfx/touch", 0.5);
        write_wav("sound/bgm/1", 0.5);
    }
    void TearDown() override {
        audio_fixture::TearDown();
        if (saved_) setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    static pb::audio_mode open_with(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        return pb::audio().init(pb::audio_mode::device);
    }
    std::optional<std::string> saved_;
};

TEST_F(AudioDevice, UnopenableDeviceFallsBackToSilenceWithOneWarning) {
    testing::internal::CaptureStderr();
    const pb::audio_mode mode = open_with("pellbrook-no-such-driver");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mode, pb::audio_mode::simulated);
    EXPECT_EQ(pb::audio().mode(), pb::audio_mode::simulated);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("warn"), std::string::npos) << log;

    // The game goes on unchanged, only silent.
    pb::audio_source& s = source("touch", {.clip = "sound/sfx/touch"});
    s.play();
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(pb::audio().device_playing_count(), 0);
    advance(0.55);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioDevice, DummyDriverPlaysThroughTheMixer) {
    ASSERT_EQ(open_with("dummy"), pb::audio_mode::device);
    pb::audio_source& music = source("titlebgm", {.clip = "sound/bgm/1", .loop = true, .volume = 0.5f});
    pb::audio_source& fx = source("touch", {.clip = "sound/sfx/touch"});
    music.play();
    fx.play();
    EXPECT_TRUE(music.is_playing());
    EXPECT_EQ(pb::audio().device_playing_count(), 2);
    EXPECT_NEAR(music.clip()->duration(), 0.5, 1e-4);  // as without a device

    music.pause();
    EXPECT_EQ(pb::audio().device_playing_count(), 1);
    music.resume();
    EXPECT_EQ(pb::audio().device_playing_count(), 2);

    pb::audio().set_app_paused(true);
    EXPECT_EQ(pb::audio().device_playing_count(), 0);
    pb::audio().set_app_paused(false);
    EXPECT_EQ(pb::audio().device_playing_count(), 2);

    fx.stop();
    EXPECT_EQ(pb::audio().device_playing_count(), 1);
    music.owner().set_active(false);
    EXPECT_EQ(pb::audio().device_playing_count(), 0);

    // Closing the device ends every sound; sources read as stopped.
    fx.play();
    pb::audio().shutdown();
    EXPECT_FALSE(fx.is_playing());
    fx.play();  // simulated again
    EXPECT_TRUE(fx.is_playing());
}

// A copy of the process made while the mixer thread holds the device's lock
// (the bot's trials fork at any moment) must not wait for that lock: the copy
// has no mixer thread to release it. After abandon_after_fork it plays on
// silently and ends.
TEST_F(AudioDevice, AForkedCopyPlaysOnSilentlyWithoutTheParentsDevice) {
    ASSERT_EQ(open_with("dummy"), pb::audio_mode::device);
    pb::audio_source& fx = source("touch", {.clip = "sound/sfx/touch"});
    fx.play();
    SDL_AudioDeviceID device = 0;
    for (SDL_AudioDeviceID id = 1; id < 8 && !device; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device = id;
    ASSERT_NE(device, 0u);
    SDL_LockAudioDevice(device);  // as if the mixer thread were mixing at the fork
    const pid_t pid = fork();
    if (pid == 0) {
        pb::audio().abandon_after_fork();
        fx.stop();
        fx.play();
        pb::audio().set_app_paused(true);
        pb::audio().set_app_paused(false);
        pb::audio().update(0.1f);
        _exit(fx.is_playing() && pb::audio().mode() == pb::audio_mode::simulated ? 0 : 1);
    }
    SDL_UnlockAudioDevice(device);
    ASSERT_GT(pid, 0);
    int status = -1;
    for (int waited = 0; waited < 5000 && waitpid(pid, &status, WNOHANG) == 0; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the copy waited for the parent's sound device";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The loudest sample the mixer puts out over at least `buffers` device buffers.
int output_peak(int buffers) {
    // What was mixed before the change, and the next buffer, which still
    // starts with the limiter's look-ahead of audio from before it.
    pb::audio().take_output_level();
    for (int waited = 0; waited < 3000 && pb::audio().take_output_level().buffers == 0; waited += 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pb::output_level seen;
    for (int waited = 0; waited < 3000 && seen.buffers < uint64_t(buffers); waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const pb::output_level l = pb::audio().take_output_level();
        seen.peak = std::max(seen.peak, l.peak);
        seen.buffers += l.buffers;
    }
    EXPECT_GE(seen.buffers, uint64_t(buffers)) << "the dummy device stopped mixing";
    return seen.peak;
}

TEST_F(AudioDevice, BusLevelScalesWhatTheMixerPutsOutFromSilenceToTheClipsOwnLevel) {
    // The clip at the device's own rate and channels, so the mixer passes its
    // samples through unconverted: level 1 puts out exactly the clip's peak.
    write_asset("sound/bgm/1.wav", make_wav(2.0, pb::audio_system::k_sample_rate, 2));
    write_asset("sound/sfx/touch.wav", make_wav(2.0, pb::audio_system::k_sample_rate, 2));
    ASSERT_EQ(open_with("dummy"), pb::audio_mode::device);
    pb::audio_source& music =
        source("titlebgm", {.clip = "sound/bgm/1", .loop = true, .bus = pb::audio_bus::music});
    pb::audio_source& fx = source("touch", {.clip = "sound/sfx/touch", .loop = true});
    struct step {
        float music, effects;
        int peak;
    };
    pb::audio().set_bus_level(pb::audio_bus::effects, 0.0f);
    music.play();
    fx.play();
    // Changed while playing, as a slider does: each step is heard at once.
    for (const step s : {step{1.0f, 0.0f, 2000}, step{0.5f, 0.0f, 1000}, step{0.0f, 0.0f, 0}, step{0.0f, 1.0f, 2000}}) {
        pb::audio().set_bus_level(pb::audio_bus::music, s.music);
        pb::audio().set_bus_level(pb::audio_bus::effects, s.effects);
        const int peak = output_peak(4);
        EXPECT_NEAR(peak, s.peak, s.peak / 50) << "music " << s.music << ", effects " << s.effects;
    }
    // A level outside 0..1 is clamped; a sound started later takes its bus's level.
    pb::audio().set_bus_level(pb::audio_bus::effects, std::nanf(""));
    EXPECT_EQ(pb::audio().bus_level(pb::audio_bus::effects), 0.0f);
    pb::audio().set_bus_level(pb::audio_bus::music, 7.0f);
    EXPECT_EQ(pb::audio().bus_level(pb::audio_bus::music), 1.0f);
    fx.play();
    music.stop();
    EXPECT_EQ(output_peak(4), 0);
    pb::audio().set_bus_level(pb::audio_bus::effects, 1.0f);
}

TEST_F(AudioDevice, SoundsOverTheInstanceCapFadeOutOnTheDevice) {
    write_wav("sound/sfx/touch", 2.0);
    ASSERT_EQ(open_with("dummy"), pb::audio_mode::device);
    std::vector<pb::audio_source*> cries;
    for (int i = 0; i < pb::audio_system::k_instances_per_clip + 2; ++i) {
        cries.push_back(&source("cry" + std::to_string(i), {.clip = "sound/sfx/touch"}));
        cries.back()->play();
    }
    EXPECT_EQ(pb::audio().active_voice_count(), pb::audio_system::k_instances_per_clip);
    // The two taken over fade out on their mixer channels within a few buffers.
    int playing = -1;
    for (int waited = 0; waited < 1000; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        playing = pb::audio().device_playing_count();
        if (playing == pb::audio_system::k_instances_per_clip) break;
    }
    EXPECT_EQ(playing, pb::audio_system::k_instances_per_clip);
}

TEST_F(AudioDevice, ClipsLoadedWithoutADeviceSoundOnceItOpens) {
    pb::audio_source& fx = source("touch", {.clip = "sound/sfx/touch"});
    ASSERT_EQ(open_with("dummy"), pb::audio_mode::device);
    fx.play();
    EXPECT_EQ(pb::audio().device_playing_count(), 1);
    // And again after the device was closed and opened once more.
    pb::audio().shutdown();
    ASSERT_EQ(open_with("dummy"), pb::audio_mode::device);
    fx.play();
    EXPECT_EQ(pb::audio().device_playing_count(), 1);
}

}  // namespace
}  // namespace audio_test
