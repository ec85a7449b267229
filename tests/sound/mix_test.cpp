// The mix as the player hears it: the built clips at the sound object's own
// volumes, measured with the generator's meter, and the loudest moment the
// game can make played through the real mixer on SDL's dummy driver.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "loudness.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "ui/sfxmgr.h"

namespace {

namespace fs = std::filesystem;

struct mono {
    int rate = 0;
    std::vector<float> samples;
};

// A built 16-bit mono clip, as floats.
mono load(const std::string& path, const fs::path& root = PB_TEST_ASSET_DIR) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    mono out;
    const fs::path file = root / (path + ".wav");
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &bytes)) {
        ADD_FAILURE() << file << ": " << SDL_GetError();
        return out;
    }
    EXPECT_EQ(spec.format, AUDIO_S16LSB);
    EXPECT_EQ(spec.channels, 1);
    out.rate = spec.freq;
    const auto* s = reinterpret_cast<const int16_t*>(buffer);
    for (Uint32 i = 0; i < bytes / 2; ++i) out.samples.push_back(float(s[i]) / 32768.0f);
    SDL_FreeWAV(buffer);
    return out;
}

void save(const fs::path& file, const mono& m) {
    fs::create_directories(file.parent_path());
    std::ofstream f(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };  // little-endian host
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto data = uint32_t(m.samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(m.rate));
    u32(uint32_t(m.rate) * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    for (float x : m.samples) u16(uint16_t(int16_t(std::lround(x * 32767.0f))));
}

double db(double x) { return 20.0 * std::log10(x); }

// The sound object as the game builds it, for its channels' volumes.
class SoundMix : public ::testing::Test {
protected:
    void SetUp() override {
        previous_root_ = pb::asset_root();
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        sound_ = &h_.eng().instantiate(soundmgr_template, "SoundMgr");
    }
    void TearDown() override { pb::set_asset_root(previous_root_); }
    float volume_of(const char* channel) { return sfxmgr::Channel(sound_, channel)->volume(); }

    pb::harness h_;
    pb::game_object* sound_ = nullptr;
    fs::path previous_root_;
};

TEST_F(SoundMix, MusicPlaysAroundMinus20LufsAndTheRainEightUnderIt) {
    double music_sum = 0;
    int tracks = 0;
    for (const char* track : {"title", "1", "2", "3", "4"}) {
        const mono m = load(std::string("sound/bgm/") + track);
        ASSERT_FALSE(m.samples.empty()) << track;
        const float volume = volume_of(std::string(track) == "title" ? "titlebgm" : "gamebgm");
        const double in_game = sfx::measure(m.samples, m.rate).integrated + db(volume);
        EXPECT_NEAR(in_game, -20.0, 1.0) << "bgm " << track;
        music_sum += in_game;
        ++tracks;
    }
    const mono rain = load("sound/sfx/rain");
    const double rain_in_game = sfx::measure(rain.samples, rain.rate).integrated + db(volume_of("rain"));
    EXPECT_NEAR(music_sum / tracks - rain_in_game, 8.0, 1.5);
}

// Measured from the files as written (16-bit), apart from the generator's
// own check: headroom for the device's converter, attacks on time, and one
// kind of sound at one loudness (a cube 9 LU over the hit that earns it, or
// hurt cries 9 LU apart, was the fault this guards against).
TEST(SoundFiles, EveryClipKeepsTheMixLimits) {
    struct group {
        std::string name;
        std::vector<std::string> paths;
    };
    std::vector<group> groups = {{"unit attacks", {}}, {"unit hurts", {}}, {"monster attacks", {}}, {"monster hurts", {}}};
    for (int k = 1; k <= 9; ++k) {
        groups[0].paths.push_back("sound/unit/" + std::to_string(k) + "/attack");
        groups[1].paths.push_back("sound/unit/" + std::to_string(k) + "/damage");
    }
    for (int k = 1; k <= 32; ++k) {
        groups[2].paths.push_back("sound/monster/" + std::to_string(k) + "/attack");
        groups[3].paths.push_back("sound/monster/" + std::to_string(k) + "/damage");
    }
    groups.push_back({"contacts", {"sound/sfx/step", "sound/sfx/bounce", "sound/sfx/hit", "sound/sfx/pop",
                                   "sound/sfx/guard", "sound/sfx/jump"}});
    for (const group& g : groups) {
        double quietest = 100, loudest = -100;
        for (const auto& path : g.paths) {
            const mono m = load(path);
            ASSERT_FALSE(m.samples.empty()) << path;
            const sfx::loudness l = sfx::measure(m.samples, m.rate);
            EXPECT_LE(l.true_peak, -1.0) << path;
            EXPECT_LE(l.onset_ms, 5.0) << path << ": the attack comes late";
            quietest = std::min(quietest, l.momentary_max);
            loudest = std::max(loudest, l.momentary_max);
        }
        EXPECT_LE(loudest - quietest, 4.0) << g.name << " span " << loudest - quietest << " LU";
    }
    for (const char* path : {"sound/bgm/title", "sound/bgm/1", "sound/bgm/2", "sound/bgm/3", "sound/bgm/4", "sound/sfx/rain"})
        EXPECT_LE(sfx::true_peak_db(load(path).samples), -1.0) << path;
}

// The effects the game can fire in one moment (a combo strike on a big monster
// as a shot lands and a pickup drops), all at once over the loudest 400 ms of
// the loudest track, at full volume: the channels' sum goes over full scale,
// and what reaches the device stays under it.
TEST_F(SoundMix, TheLoudestMomentReachesTheDeviceUnderFullScale) {
    // The loudest stretch of the loudest track, as a clip of its own.
    std::string loudest;
    double loudest_lufs = -100, loudest_at = 0;
    for (const char* track : {"title", "1", "2", "3", "4"}) {
        const mono m = load(std::string("sound/bgm/") + track);
        const sfx::loudness l = sfx::measure(m.samples, m.rate);
        if (l.momentary_max > loudest_lufs) loudest = track, loudest_lufs = l.momentary_max, loudest_at = l.loudest_at;
    }
    const mono track = load("sound/bgm/" + loudest);
    mono bar{track.rate, {}};
    const size_t from = size_t(std::max(0.0, loudest_at) * track.rate);
    for (size_t i = 0; i < size_t(track.rate) * 2; ++i) bar.samples.push_back(track.samples[(from + i) % track.samples.size()]);

    const fs::path root = fs::temp_directory_path() / ("pb_mix_" + std::to_string(::getpid()));
    fs::remove_all(root);
    save(root / "sound/bgm/loudest.wav", bar);
    const std::vector<std::string> effects = {"sound/sfx/hit",  "sound/sfx/combo", "sound/sfx/cube",
                                              "sound/sfx/guard", "sound/sfx/step", "sound/monster/31/damage",
                                              "sound/monster/32/attack", "sound/unit/9/attack"};
    for (const auto& e : effects) {
        fs::create_directories((root / e).parent_path());
        fs::copy_file(fs::path(PB_TEST_ASSET_DIR) / (e + ".wav"), root / (e + ".wav"));
    }
    const float music_volume = volume_of("gamebgm");
    pb::set_asset_root(root);

    const char* saved_driver = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = saved_driver ? saved_driver : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(pb::audio().init(pb::audio_mode::device), pb::audio_mode::device);
    pb::audio().set_bus_level(pb::audio_bus::music, 1.0f);
    pb::audio().set_bus_level(pb::audio_bus::effects, 1.0f);
    std::vector<pb::audio_source*> sources;
    sources.push_back(&h_.eng().create_object("music").add_component<pb::audio_source>(pb::audio_source_def{
        .clip = "sound/bgm/loudest", .loop = true, .volume = music_volume, .bus = pb::audio_bus::music}));
    for (const auto& e : effects)
        sources.push_back(&h_.eng().create_object(e).add_component<pb::audio_source>(pb::audio_source_def{.clip = e}));
    pb::audio().take_output_level();
    for (auto* s : sources) s->play();

    // Real time on the dummy device: 1.5 s of output.
    pb::output_level seen;
    const uint64_t buffers = uint64_t(1.5 * pb::audio_system::k_sample_rate / pb::audio_system::k_buffer_frames);
    for (int waited = 0; waited < 10000 && seen.buffers < buffers; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const pb::output_level l = pb::audio().take_output_level();
        seen.peak = std::max(seen.peak, l.peak);
        seen.mix_peak = std::max(seen.mix_peak, l.mix_peak);
        seen.buffers += l.buffers;
    }
    pb::audio().shutdown();
    if (saved_driver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    fs::remove_all(root);

    ASSERT_GE(seen.buffers, buffers) << "the dummy device stopped mixing";
    EXPECT_GT(seen.mix_peak, 1.0f) << "the case is not loud enough to test the limiter (bgm " << loudest << ")";
    EXPECT_LT(seen.peak, 32767) << "a sample at full scale";
    EXPECT_LE(seen.peak, int(0.891f * 32767) + 1) << "over the limiter's -1 dBFS ceiling";
    std::printf("worst case over bgm %s: channels' sum peaks at %+.1f dBFS, the output at %+.1f dBFS\n",
                loudest.c_str(), db(seen.mix_peak), db(seen.peak / 32767.0));
}

}  // namespace
