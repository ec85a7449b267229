// The generator's loudness meter and limiter against figures known from the
// standard: a 1 kHz sine's loudness, gating of silence, inter-sample peaks,
// and the extra measures (onset, small-speaker loss) on signals whose answer
// is plain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "loudness.h"

namespace {

constexpr double k_pi = 3.14159265358979;

std::vector<float> sine(double hz, double amplitude, double seconds, int rate, double phase = 0) {
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(amplitude * std::sin(2 * k_pi * hz * double(i) / rate + phase));
    return s;
}

TEST(LoudnessMeter, ASineOf1KhzReadsAsTheStandardSaysAtEitherRate) {
    // BS.1770: a 1 kHz sine in one channel at amplitude A reads 20 log10(A) - 3.01 LUFS.
    struct row {
        double amplitude;
        int rate;
    };
    for (const row r : {row{0.1, 44100}, row{0.5, 44100}, row{0.1, 22050}, row{0.1, 48000}}) {
        const auto s = sine(1000, r.amplitude, 5.0, r.rate);
        const sfx::loudness l = sfx::measure(s, r.rate);
        const double expected = 20 * std::log10(r.amplitude) - 3.01;
        EXPECT_NEAR(l.integrated, expected, 0.1) << r.amplitude << " at " << r.rate;
        EXPECT_NEAR(l.momentary_max, expected, 0.1) << r.amplitude << " at " << r.rate;
    }
}

TEST(LoudnessMeter, IntegratedLoudnessGatesOutSilenceAndQuietStretches) {
    // Ungated, 4 s of tone and 8 s of silence would read 4.8 LU lower; only
    // the few blocks that straddle the tone's end pull it down at all.
    auto s = sine(1000, 0.1, 4.0, 44100);
    const double alone = sfx::integrated_lufs(s, 44100);
    s.resize(s.size() * 3, 0.0f);
    EXPECT_NEAR(sfx::integrated_lufs(s, 44100), alone, 0.25);
    // 30 dB quieter is under the relative gate (-10 LU) and does not count either.
    const auto quiet = sine(1000, 0.1 / 31.6, 4.0, 44100);
    s.insert(s.end(), quiet.begin(), quiet.end());
    EXPECT_NEAR(sfx::integrated_lufs(s, 44100), alone, 0.25);
    // The momentary max of a short blip counts the silence in its window.
    const auto blip = sine(1000, 0.1, 0.1, 44100);
    EXPECT_NEAR(sfx::momentary_max_lufs(blip, 44100), alone - 10 * std::log10(4.0), 0.1);
}

TEST(LoudnessMeter, TruePeakFindsThePeakBetweenSamples) {
    // A quarter of the sample rate at 45 degrees: every sample sits at 0.707
    // of the wave's peak, which the reconstruction reaches between them.
    const auto s = sine(11025, 0.5, 0.5, 44100, k_pi / 4);
    float sample_peak = 0;
    for (float x : s) sample_peak = std::max(sample_peak, std::fabs(x));
    EXPECT_NEAR(20 * std::log10(sample_peak), 20 * std::log10(0.5) - 3.01, 0.05);
    EXPECT_NEAR(sfx::true_peak_db(s), 20 * std::log10(0.5), 0.3);
}

TEST(LoudnessMeter, OnsetAndSmallSpeakerLossReadTheirSignals) {
    std::vector<float> s(441 * 3, 0.0f);  // 30 ms of silence, then a tone
    const auto tone = sine(1000, 0.5, 0.2, 44100);
    s.insert(s.end(), tone.begin(), tone.end());
    EXPECT_NEAR(sfx::measure(s, 44100).onset_ms, 30.0, 0.2);

    EXPECT_GT(sfx::measure(sine(80, 0.5, 0.5, 44100), 44100).small_speaker_loss, 15.0);
    EXPECT_LT(sfx::measure(sine(2000, 0.5, 0.5, 44100), 44100).small_speaker_loss, 0.5);
}

TEST(LoudnessMeter, TheLimiterHoldsItsCeilingAndLeavesQuietPartsAlone) {
    auto s = sine(440, 0.2, 1.0, 44100);
    const auto loud = sine(440, 1.6, 0.1, 44100);
    std::copy(loud.begin(), loud.end(), s.begin() + 22050);
    const auto before = s;
    sfx::limit(s, 44100, 0.7f);
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, 0.7f * 1.0001f);
    EXPECT_GT(peak, 0.68f);
    for (size_t i = 0; i < 20000; ++i) ASSERT_FLOAT_EQ(s[i], before[i]) << "changed long before the burst, at " << i;
    EXPECT_NEAR(s[44000] / before[44000], 1.0f, 0.02f) << "not released by the end";
}

}  // namespace
