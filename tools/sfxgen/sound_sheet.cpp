// sound_sheet: draws the generated sounds as one PNG to look at: for each clip
// its name, its waveform and its spectrogram (40 Hz to 16 kHz on a log axis,
// -90 to 0 dBFS), laid out in a grid. It also prints, per clip, the share of
// its energy above 2 kHz and in 2-5 kHz, the band where the ear is most
// sensitive and where a bed like the rain competes with the music.
//
//   sound_sheet <asset dir> <out.png> <columns> <cell width> <path>...
//
// Paths are resource paths ("sound/sfx/hit"); ".wav" is added.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "bitmap_font.h"

namespace {

constexpr double pi = 3.14159265358979;
constexpr int fft_size = 2048;
constexpr int label_h = 14, wave_h = 44, spec_h = 110, pad = 6;

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * pi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn = 1;
            for (size_t k = 0; k < len / 2; ++k, wn *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Power per bin of the Hann-windowed frame centred on `centre`, scaled so a
// full-scale sine reads 0 dB in its bin.
std::vector<double> spectrum(const std::vector<float>& s, long centre) {
    std::vector<std::complex<double>> a(fft_size);
    for (int i = 0; i < fft_size; ++i) {
        const long j = centre - fft_size / 2 + i;
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * i / fft_size);
        a[size_t(i)] = j >= 0 && j < long(s.size()) ? double(s[size_t(j)]) * w : 0.0;
    }
    fft(a);
    std::vector<double> p(fft_size / 2);
    for (int k = 0; k < fft_size / 2; ++k) p[size_t(k)] = std::norm(a[size_t(k)]) / (fft_size * fft_size / 16.0);
    return p;
}

uint32_t ramp(SDL_PixelFormat* f, double db) {
    // Black, violet, red, orange, pale yellow.
    const double t = std::clamp((db + 90.0) / 90.0, 0.0, 1.0);
    const double stops[5][3] = {{0, 0, 0}, {70, 20, 120}, {200, 40, 60}, {250, 150, 30}, {255, 250, 200}};
    const double x = t * 4.0;
    const int i = std::min(3, int(x));
    const double u = x - i;
    auto c = [&](int k) { return Uint8(stops[i][k] + (stops[i + 1][k] - stops[i][k]) * u); };
    return SDL_MapRGB(f, c(0), c(1), c(2));
}

void fill(SDL_Surface* s, int x, int y, int w, int h, uint32_t colour) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, colour);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: sound_sheet <asset dir> <out.png> <columns> <cell width> <path>...\n");
        return 2;
    }
    const std::string root = argv[1], out = argv[2];
    const int columns = std::max(1, std::atoi(argv[3]));
    const int cell_w = std::max(64, std::atoi(argv[4]));
    const std::vector<std::string> paths(argv + 5, argv + argc);
    const int rows = (int(paths.size()) + columns - 1) / columns;
    const int cell_h = label_h + wave_h + spec_h + pad;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, columns * (cell_w + pad) + pad, rows * cell_h + pad, 32,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return 1;
    SDL_PixelFormat* f = sheet->format;
    fill(sheet, 0, 0, sheet->w, sheet->h, SDL_MapRGB(f, 24, 24, 28));

    std::printf("| file | s | energy above 2 kHz | energy in 2-5 kHz |\n|---|---|---|---|\n");
    int failures = 0;
    for (size_t n = 0; n < paths.size(); ++n) {
        SDL_AudioSpec spec{};
        Uint8* buffer = nullptr;
        Uint32 bytes = 0;
        const std::string file = root + "/" + paths[n] + ".wav";
        if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &bytes) || spec.format != AUDIO_S16LSB || spec.channels != 1) {
            std::fprintf(stderr, "sound_sheet: %s: not a 16-bit mono WAV (%s)\n", file.c_str(), SDL_GetError());
            ++failures;
            continue;
        }
        std::vector<float> s(bytes / 2);
        for (size_t i = 0; i < s.size(); ++i) s[i] = float(reinterpret_cast<const int16_t*>(buffer)[i]) / 32768.0f;
        SDL_FreeWAV(buffer);
        const int rate = spec.freq;
        const int x0 = pad + int(n % size_t(columns)) * (cell_w + pad);
        const int y0 = pad + int(n / size_t(columns)) * cell_h;
        char label[160];
        std::snprintf(label, sizeof label, "%s %.2fS", paths[n].substr(paths[n].find('/') + 1).c_str(),
                      double(s.size()) / rate);
        sheet::draw_text(sheet, x0, y0 + 2, label, SDL_MapRGB(f, 230, 230, 230));

        // Waveform: each column's lowest and highest sample.
        const int wy = y0 + label_h;
        fill(sheet, x0, wy, cell_w, wave_h, SDL_MapRGB(f, 10, 10, 14));
        const double per_col = double(s.size()) / cell_w;
        for (int x = 0; x < cell_w; ++x) {
            const size_t a = size_t(x * per_col), b = std::max(a + 1, size_t((x + 1) * per_col));
            float lo = 0, hi = 0;
            for (size_t i = a; i < std::min(b, s.size()); ++i) lo = std::min(lo, s[i]), hi = std::max(hi, s[i]);
            const int top = wy + int((1.0f - hi) * 0.5f * float(wave_h - 1));
            const int bottom = wy + int((1.0f - lo) * 0.5f * float(wave_h - 1));
            fill(sheet, x0 + x, top, 1, std::max(1, bottom - top + 1), SDL_MapRGB(f, 120, 200, 255));
        }
        // Spectrogram, and the energy shares from the same frames.
        const int sy = wy + wave_h;
        double total = 0, above2k = 0, band = 0;
        for (int x = 0; x < cell_w; ++x) {
            const auto p = spectrum(s, long((x + 0.5) * per_col));
            for (size_t k = 1; k < p.size(); ++k) {
                const double hz = double(k) * rate / fft_size;
                total += p[k];
                if (hz >= 2000) above2k += p[k];
                if (hz >= 2000 && hz < 5000) band += p[k];
            }
            for (int y = 0; y < spec_h; ++y) {
                const double hz = 40.0 * std::pow(16000.0 / 40.0, double(spec_h - 1 - y) / (spec_h - 1));
                const double bin = hz * fft_size / rate;
                const size_t k = std::min(p.size() - 1, size_t(bin));
                const double db = 10.0 * std::log10(std::max(p[k], 1e-12));
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(sheet->pixels) + (sy + y) * sheet->pitch)[x0 + x] =
                    ramp(f, db);
            }
        }
        // Ticks at 100 Hz, 1 kHz and 10 kHz on the left edge.
        for (double hz : {100.0, 1000.0, 10000.0}) {
            const int y = sy + int((spec_h - 1) * (1.0 - std::log(hz / 40.0) / std::log(16000.0 / 40.0)));
            fill(sheet, x0, y, 6, 1, SDL_MapRGB(f, 255, 255, 255));
        }
        std::printf("| %s | %.1f | %.1f %% | %.1f %% |\n", paths[n].c_str(), double(s.size()) / rate,
                    total > 0 ? 100.0 * above2k / total : 0.0, total > 0 ? 100.0 * band / total : 0.0);
    }
    const int saved = IMG_SavePNG(sheet, out.c_str());
    SDL_FreeSurface(sheet);
    if (saved != 0) {
        std::fprintf(stderr, "sound_sheet: cannot write %s: %s\n", out.c_str(), IMG_GetError());
        return 1;
    }
    return failures ? 1 : 0;
}
