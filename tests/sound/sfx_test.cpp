// Listening proxies for the synthesised sounds: every clip the game can ask for
// exists as a valid WAV, effects are short, audible and unclipped, loops wrap
// without a click, monster voices deepen with tier, and SDL2_mixer loads all.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> channel_names = {
    "touch", "levelup", "newhero", "exp", "cube", "gameover", "heal", "slow", "jump", "portal", "step",
    "bounce", "pop", "hit", "buzz", "rain", "combo", "guard", "win", "attack", "damage"};

// Paths held to the one-shot checks: 20 names from channel_names, 9 * 2 for units and 32 * 2 for
// monsters, 102 in all. Units and monsters are numbered from 1 here, while the data tables count
// rows from 0.
std::vector<std::string> effect_paths() {
    std::vector<std::string> out;
    // Rain is left out because it is checked as a loop: loops_last_a_minute_or_more_at_44_1_khz
    // wants at least 4 seconds of it, while an effect must stay under 3.
    for (const auto& name : channel_names)
        if (name != "rain") out.push_back("sound/sfx/" + name);
    for (int k = 1; k <= 9; ++k)
        for (const char* s : {"attack", "damage"}) out.push_back("sound/unit/" + std::to_string(k) + "/" + s);
    for (int k = 1; k <= 32; ++k)
        for (const char* s : {"attack", "damage"}) out.push_back("sound/monster/" + std::to_string(k) + "/" + s);
    return out;
}

const std::vector<std::string> music_paths = {"sound/bgm/title", "sound/bgm/1", "sound/bgm/2", "sound/bgm/3",
                                              "sound/bgm/4"};

std::vector<std::string> loop_paths() {
    std::vector<std::string> out = music_paths;
    out.push_back("sound/sfx/rain");
    return out;
}

std::vector<std::string> all_paths() {
    std::vector<std::string> out = effect_paths();
    const auto loops = loop_paths();
    out.insert(out.end(), loops.begin(), loops.end());
    return out;
}

// The extension is joined to the string before the path is built, so it lands on the last name and
// not in a folder of its own. The rerun test passes its own root to find the freshly generated
// copy.
fs::path file_of(const std::string& path, const fs::path& root = PB_TEST_ASSET_DIR) {
    return root / (path + ".wav");
}

// One decoded clip. samples and raw have the same length and order; seconds() counts samples, not
// frames, so it is the playing time only for a single channel, which every_clip requires.
struct wav {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<float> samples;  // -1..1
    // Kept beside the floats for exact comparison: as the key that finds duplicate voices and for
    // matching a rerun sample by sample.
    std::vector<int16_t> raw;
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

// Each byte goes through uint8_t first, because a signed char of 0x80 or more would sign-extend
// and fill the upper bits. The bytes 44 AC 00 00 give 0xAC44, which is 44100. The caller makes
// sure that at + 3 lies inside the string.
uint32_t le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// Walks the RIFF chunks; returns nothing unless the file is 16-bit PCM with a
// format chunk before a data chunk that fits in the file.
std::optional<wav> read_wav(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
    // The RIFF size leaves out its own tag and length field, hence the 8. A file cut short or with
    // bytes added at the end fails here.
    if (le32(b, 4) + 8 != b.size()) return std::nullopt;
    wav w;
    bool have_format = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const size_t len = le32(b, at + 4);
        const size_t body = at + 8;
        if (body + len > b.size()) return std::nullopt;
        if (id == "fmt ") {
            if (len < 16 || le16(b, body) != 1) return std::nullopt;  // PCM only
            w.channels = le16(b, body + 2);
            w.rate = int(le32(b, body + 4));
            w.bits = le16(b, body + 14);
            if (le32(b, body + 8) != uint32_t(w.rate * w.channels * w.bits / 8)) return std::nullopt;
            have_format = true;
        } else if (id == "data") {
            if (!have_format || w.bits != 16 || len % 2 != 0) return std::nullopt;
            for (size_t i = 0; i < len; i += 2) {
                const auto v = int16_t(le16(b, body + i));
                w.raw.push_back(v);
                // Dividing by 32768 maps -32768 to exactly -1 and leaves 32767 just below 1.
                w.samples.push_back(float(v) / 32768.0f);
            }
            return w;
        }
        // Chunks start at even offsets, so an odd length is followed by one padding byte: a 5-byte
        // body moves on by 6.
        at = body + len + (len & 1);
    }
    return std::nullopt;
}

float peak(const std::vector<float>& s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::fabs(x));
    return p;
}

// The sum is kept in double, since a track of a minute adds up millions of small squares. An empty
// clip gives 0 instead of dividing by zero.
float rms(const std::vector<float>& s) {
    double sum = 0;
    for (float x : s) sum += double(x) * x;
    return s.empty() ? 0.0f : float(std::sqrt(sum / double(s.size())));
}

// Takes its own copy because nth_element reorders it. With 1000 values and q = 0.99 the index is
// 990, which leaves 9 values after the result; the min keeps q = 1 inside the range.
float percentile(std::vector<float> v, double q) {
    if (v.empty()) return 0;
    const size_t i = std::min(v.size() - 1, size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(i), v.end());
    return v[i];
}

// How far the wrap from the last sample to the first stands out from the
// clip's own sample-to-sample motion: step and change of slope at the seam,
// each as a fraction of the clip's 99th percentile. Above 1 is a click.
struct seam_report {
    float step_ratio;
    float slope_ratio;
};
// Needs at least two samples, as it reads s[n - 2]. The seam is measured as if s[0] followed s[n -
// 1], with the same two formulas used inside the clip, so the ratios compare like with like.
seam_report seam_of(const std::vector<float>& s) {
    const size_t n = s.size();
    std::vector<float> steps, bends;
    for (size_t i = 1; i < n; ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
    for (size_t i = 1; i + 1 < n; ++i) bends.push_back(std::fabs(s[i + 1] - 2 * s[i] + s[i - 1]));
    const float step = std::fabs(s[0] - s[n - 1]);
    const float bend = std::fabs(s[0] - 2 * s[n - 1] + s[n - 2]);
    // The floor of 1e-6 avoids a division by zero on a constant clip.
    return {step / std::max(percentile(steps, 0.99), 1e-6f), bend / std::max(percentile(bends, 0.99), 1e-6f)};
}

// "sound/monster/3/attack" -> "monster_3_attack".
std::string test_name(const ::testing::TestParamInfo<std::string>& param_info) {
    // Cuts off the leading "sound/", 6 characters; the slashes must go as well because googletest
    // accepts only letters, digits and underscores in these names.
    std::string name = param_info.param.substr(6);
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

class every_clip : public ::testing::TestWithParam<std::string> {};

TEST_P(every_clip, exists_as_16_bit_mono_pcm_without_clipping_or_dc) {
    const auto w = read_wav(file_of(GetParam()));
    ASSERT_TRUE(w) << file_of(GetParam()) << " is missing or not a 16-bit PCM WAV";
    EXPECT_EQ(w->channels, 1);
    EXPECT_TRUE(w->rate == 22050 || w->rate == 44100) << w->rate;
    ASSERT_FALSE(w->samples.empty());

    // Levelled by loudness with headroom: the peak falls where the clip's
    // loudness puts it, but never near full scale.
    const float p = peak(w->samples);
    EXPECT_GT(p, 0.1f) << "peaks under -20 dBFS";
    EXPECT_LT(p, 0.9f) << "less than 1 dB of headroom";
    const auto full = std::count_if(w->raw.begin(), w->raw.end(), [](int16_t v) { return v >= 32767 || v <= -32767; });
    EXPECT_EQ(full, 0) << "samples at full scale";

    // The start value 0.0 makes accumulate add in double; a plain 0 would cut each partial sum to
    // an integer.
    const double mean = std::accumulate(w->samples.begin(), w->samples.end(), 0.0) / double(w->samples.size());
    EXPECT_LT(std::fabs(mean), 0.005) << "DC offset";
}

INSTANTIATE_TEST_SUITE_P(sound, every_clip, ::testing::ValuesIn(all_paths()), test_name);

class effect_clip : public ::testing::TestWithParam<std::string> {};

TEST_P(effect_clip, is_short_audible_and_starts_and_ends_at_silence) {
    const auto w = read_wav(file_of(GetParam()));
    ASSERT_TRUE(w);
    EXPECT_LT(w->seconds(), 3.0);
    EXPECT_GT(w->seconds(), 0.02);
    EXPECT_GT(rms(w->samples), 0.03f) << "barely audible";
    EXPECT_LT(std::fabs(w->samples.front()), 0.01f) << "starts with a click";
    EXPECT_LT(std::fabs(w->samples.back()), 0.01f) << "ends with a click";
}

INSTANTIATE_TEST_SUITE_P(sound, effect_clip, ::testing::ValuesIn(effect_paths()), test_name);

class loop_clip : public ::testing::TestWithParam<std::string> {};

TEST_P(loop_clip, wraps_from_end_to_start_without_a_click) {
    const auto w = read_wav(file_of(GetParam()));
    ASSERT_TRUE(w);
    ASSERT_GT(w->samples.size(), 3u);
    EXPECT_LT(std::fabs(w->samples.front()), 0.03f) << "does not start near a zero crossing";
    EXPECT_LT(std::fabs(w->samples.back()), 0.03f) << "does not end near a zero crossing";
    const seam_report seam = seam_of(w->samples);
    EXPECT_LE(seam.step_ratio, 1.0f);
    EXPECT_LE(seam.slope_ratio, 1.0f);
    // Audible all the way round: no silent stretch of a second anywhere.
    const size_t second = size_t(w->rate);
    // Steps through whole seconds only: a loop of 4.5 seconds gives 4 windows, and the last half
    // second is not measured on its own.
    for (size_t at = 0; at + second <= w->samples.size(); at += second) {
        const std::vector<float> part(w->samples.begin() + std::ptrdiff_t(at),
                                      w->samples.begin() + std::ptrdiff_t(at + second));
        EXPECT_GT(rms(part), 0.02f) << "quiet second at " << at / second << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(sound, loop_clip, ::testing::ValuesIn(loop_paths()), test_name);

TEST(sound_loops, seam_check_catches_a_loop_cut_mid_wave) {
    // A 440 Hz tone cut after a non-whole number of periods jumps at the wrap;
    // the same tone cut after whole periods does not.
    auto tone = [](size_t n) {
        std::vector<float> s(n);
        // At 441 Hz and 44100 samples a second one period is exactly 100 samples. 44100 samples
        // are then 441 whole periods, while 37 more end near 0.7 * sin(0.36 * 2 * pi), about 0.54;
        // the wrap to 0 is some twelve times the tone's largest step of 0.044.
        for (size_t i = 0; i < n; ++i) s[i] = 0.7f * std::sin(2.0f * 3.14159265f * 441.0f * float(i) / 44100.0f);
        return s;
    };
    const seam_report whole = seam_of(tone(44100));
    EXPECT_LE(whole.step_ratio, 1.0f);
    EXPECT_LE(whole.slope_ratio, 1.0f);
    const seam_report cut = seam_of(tone(44100 + 37));
    EXPECT_GT(cut.step_ratio, 1.0f);
}

TEST(sound_music, loops_last_a_minute_or_more_at_44_1_khz) {
    for (const auto& path : music_paths) {
        const auto w = read_wav(file_of(path));
        ASSERT_TRUE(w) << path;
        EXPECT_EQ(w->rate, 44100) << path;
        EXPECT_GE(w->seconds(), 60.0) << path;
        EXPECT_LE(w->seconds(), 90.0) << path;
    }
    const auto rain = read_wav(file_of("sound/sfx/rain"));
    ASSERT_TRUE(rain);
    EXPECT_GE(rain->seconds(), 4.0) << "a short rain loop repeats audibly";
}

// How alike two stretches of a track are: 0 for the same samples, about 1
// for unrelated music of the same loudness.
double difference(const std::vector<float>& s, size_t a, size_t b, size_t n) {
    double diff = 0, energy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = s[a + i], y = s[b + i];
        diff += (x - y) * (x - y);
        energy += x * x + y * y;
    }
    return energy > 0 ? diff / energy : 0.0;
}

TEST(sound_music, no_quarter_of_a_track_repeats_another) {
    // A loop that plays its first half twice holds half the music it seems
    // to. A theme may come back, but re-scored: more than a copy with new
    // noise grains in its drums.
    for (const auto& path : music_paths) {
        const auto w = read_wav(file_of(path));
        ASSERT_TRUE(w) << path;
        const size_t quarter = w->samples.size() / 4;
        for (size_t a = 0; a < 4; ++a)
            for (size_t b = a + 1; b < 4; ++b)
                EXPECT_GT(difference(w->samples, a * quarter, b * quarter, quarter), 0.2)
                    << path << ": quarters " << a + 1 << " and " << b + 1 << " are nearly the same";
    }
}

TEST(sound_music, the_repeat_check_catches_a_track_that_plays_its_half_twice) {
    const auto w = read_wav(file_of("sound/bgm/1"));
    ASSERT_TRUE(w);
    std::vector<float> doubled(w->samples.begin(), w->samples.begin() + std::ptrdiff_t(w->samples.size() / 2));
    doubled.insert(doubled.end(), doubled.begin(), doubled.end());
    // If the half has an odd length, say 5 samples, quarter is 10 / 4 = 2 and offset 4 lies one
    // sample before the copy, so the result need not be exactly 0.
    const size_t quarter = doubled.size() / 4;
    EXPECT_LT(difference(doubled, 0, 2 * quarter, quarter), 0.01);
}

TEST(sound_voices, every_unit_and_monster_sound_is_its_own) {
    std::map<std::vector<int16_t>, std::string> seen;
    for (const auto& path : effect_paths()) {
        if (path.rfind("sound/sfx/", 0) == 0) continue;
        const auto w = read_wav(file_of(path));
        ASSERT_TRUE(w) << path;
        // emplace leaves an existing entry alone, so on a duplicate it->second still names the
        // clip that came first.
        const auto [it, fresh] = seen.emplace(w->raw, path);
        EXPECT_TRUE(fresh) << path << " is the same sound as " << it->second;
    }
}

// Zero crossings per second: a rough measure of how high a sound sits.
double crossing_rate(const wav& w) {
    size_t crossings = 0;
    for (size_t i = 1; i < w.samples.size(); ++i)
        if ((w.samples[i - 1] < 0) != (w.samples[i] < 0)) ++crossings;
    return double(crossings) / w.seconds();
}

TEST(sound_voices, monsters_of_the_top_tiers_sound_deeper_and_bigger_than_the_first) {
    // Results go out through references because ASSERT_TRUE needs a function that returns void.
    // Each of the four clips adds a quarter of its own rate, so a long clip weighs no more than a
    // short one.
    auto measure = [](int first, int last, double& crossings, double& seconds) {
        crossings = seconds = 0;
        for (int k = first; k <= last; ++k) {
            const auto w = read_wav(file_of("sound/monster/" + std::to_string(k) + "/attack"));
            ASSERT_TRUE(w) << k;
            crossings += crossing_rate(*w) / (last - first + 1);
            seconds += w->seconds() / (last - first + 1);
        }
    };
    double low_crossings, low_seconds, high_crossings, high_seconds;
    measure(1, 4, low_crossings, low_seconds);      // tiers 0 and 1
    measure(29, 32, high_crossings, high_seconds);  // tiers 14 and 15
    EXPECT_LT(high_crossings, low_crossings * 0.8);
    EXPECT_GT(high_seconds, low_seconds);
}

TEST(sound_generator, rerunning_it_reproduces_the_built_files) {
    const fs::path out = fs::path(PB_TEST_BINARY_DIR) / "sfxgen_rerun";
    // Clears what an aborted run left, so old files cannot pass for fresh output.
    fs::remove_all(out);
    const std::string command = std::string("\"") + PB_SFXGEN_EXE + "\" \"" + out.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const auto& path : all_paths()) {
        const auto built = read_wav(file_of(path));
        const auto again = read_wav(file_of(path, out));
        ASSERT_TRUE(built && again) << path;
        EXPECT_EQ(built->raw, again->raw) << path << " differs from a fresh run: stale or not deterministic";
    }
    fs::remove_all(out);
}

TEST(sound_mixer, loads_every_clip_as_a_chunk_and_the_loops_as_music) {
    // Must be set before SDL_Init picks its audio driver; the dummy driver lets the test run on
    // machines without a sound device.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // The device must be open before clips are loaded, since Mix_LoadWAV converts them to its
    // format.
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    for (const auto& path : all_paths()) {
        Mix_Chunk* chunk = Mix_LoadWAV(file_of(path).string().c_str());
        EXPECT_NE(chunk, nullptr) << path << ": " << Mix_GetError();
        if (chunk) {
            EXPECT_GT(chunk->alen, 0u) << path;
            Mix_FreeChunk(chunk);
        }
    }
    for (const auto& path : loop_paths()) {
        Mix_Music* music = Mix_LoadMUS(file_of(path).string().c_str());
        EXPECT_NE(music, nullptr) << path << ": " << Mix_GetError();
        if (music) Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
