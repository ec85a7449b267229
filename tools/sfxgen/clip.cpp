#include "clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "dsp.h"

namespace sfx {

namespace {

float peak_of(const std::vector<float>& s) {
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    return peak;
}

void normalise(std::vector<float>& s) {
    const float peak = peak_of(s);
    if (peak <= 0) return;
    const float scale = target_peak / peak;
    for (float& x : s) x *= scale;
}

void put_u32(std::ofstream& f, uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    f.write(b, 4);
}
void put_u16(std::ofstream& f, uint16_t v) {
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    f.write(b, 2);
}

}  // namespace

void finish_effect(clip& c) {
    auto& s = c.samples;
    remove_dc(s, c.rate);
    const float peak = peak_of(s);
    if (peak <= 0) return;
    // Cut where the tail has fallen 60 dB below the peak.
    size_t end = s.size();
    while (end > 0 && std::fabs(s[end - 1]) < peak * 0.001f) --end;
    s.resize(end);
    // No pre-roll: a sound starts where it is heard. The part before the
    // attack (a swell, a wind-up) is cut to 1 ms before the first sample
    // within 10 dB of the peak (the meter's onset, 12 dB down, comes sooner).
    size_t onset = 0;
    while (onset < s.size() && std::fabs(s[onset]) < peak * 0.316f) ++onset;
    const size_t lead = size_t(c.rate / 1000);
    if (onset > lead) s.erase(s.begin(), s.begin() + std::ptrdiff_t(onset - lead));
    const size_t fade_in = std::min(s.size(), size_t(c.rate / 2000));  // 0.5 ms
    const size_t fade_out = std::min(s.size(), size_t(c.rate / 200));  // 5 ms
    for (size_t i = 0; i < fade_in; ++i) s[i] *= float(i) / float(fade_in);
    for (size_t i = 0; i < fade_out; ++i) s[s.size() - 1 - i] *= float(i) / float(fade_out);
    normalise(s);
}

clip finish_loop(std::vector<float> rendered, size_t loop_len, int rate) {
    rendered.resize(std::max(rendered.size(), 2 * loop_len), 0.0f);
    remove_dc(rendered, rate);
    clip c{rate, std::vector<float>(rendered.begin() + std::ptrdiff_t(loop_len),
                                    rendered.begin() + std::ptrdiff_t(2 * loop_len)),
           true};
    normalise(c.samples);

    // Start on the quietest sign change within the first 30 ms;
    // rotating keeps the seam continuous, as the clip is one period.
    auto& s = c.samples;
    const size_t n = s.size();
    const size_t search = std::min(n, size_t(rate * 3 / 100));
    size_t best = 0;
    float best_level = 2.0f;
    for (size_t i = 0; i < search; ++i) {
        const float prev = s[(i + n - 1) % n];
        if ((prev <= 0) != (s[i] <= 0) || s[i] == 0) {
            const float level = std::max(std::fabs(prev), std::fabs(s[i]));
            if (level < best_level) {
                best_level = level;
                best = i;
            }
        }
    }
    std::rotate(s.begin(), s.begin() + std::ptrdiff_t(best), s.end());
    return c;
}

std::string write_wav(const std::string& path, const clip& c) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return "cannot create the folder of " + path + ": " + ec.message();
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return "cannot open " + path + " for writing";

    const uint32_t data_bytes = uint32_t(c.samples.size() * 2);
    f.write("RIFF", 4);
    put_u32(f, 36 + data_bytes);
    f.write("WAVEfmt ", 8);
    put_u32(f, 16);
    put_u16(f, 1);  // PCM
    put_u16(f, 1);  // mono
    put_u32(f, uint32_t(c.rate));
    put_u32(f, uint32_t(c.rate) * 2);
    put_u16(f, 2);
    put_u16(f, 16);
    f.write("data", 4);
    put_u32(f, data_bytes);
    std::vector<char> pcm(c.samples.size() * 2);
    for (size_t i = 0; i < c.samples.size(); ++i) {
        const float x = std::clamp(c.samples[i], -1.0f, 1.0f);
        const auto v = int16_t(std::lround(x * 32767.0f));
        pcm[2 * i] = char(uint16_t(v) & 0xff);
        pcm[2 * i + 1] = char(uint16_t(v) >> 8);
    }
    f.write(pcm.data(), std::streamsize(pcm.size()));
    if (!f) return "cannot write " + path;
    return {};
}

}  // namespace sfx
