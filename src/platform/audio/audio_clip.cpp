#include "platform/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cctype>
#include <cstring>
#include <fstream>
#include <vector>

namespace pb {

audio_clip::audio_clip(std::string path, std::filesystem::path file, double duration)
    : path_(std::move(path)), file_(std::move(file)), duration_(duration) {}

audio_clip::~audio_clip() {
    // Only set while the device is open (closing it frees every chunk first).
    if (chunk_) Mix_FreeChunk(chunk_);
}

namespace {

uint32_t read_u32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t read_u64(const unsigned char* p) { return uint64_t(read_u32(p)) | uint64_t(read_u32(p + 4)) << 32; }

result<double> wav_length(const std::filesystem::path& file) {
    // SDL's loader understands every WAV flavour (PCM, float, ADPCM) and rejects broken files.
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &length))
        return error{file.string() + ": " + SDL_GetError()};
    SDL_FreeWAV(buffer);
    const uint32_t frame_bytes = uint32_t(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (frame_bytes == 0 || spec.freq <= 0) return error{file.string() + ": bad sample format"};
    return double(length / frame_bytes) / double(spec.freq);
}

// Ogg: the first page carries the codec's identification header; the granule
// position of the stream's last page is its length in samples.
result<double> ogg_length(const std::filesystem::path& file) {
    const auto bad = [&](const char* why) { return error{file.string() + ": " + why}; };
    std::ifstream in(file, std::ios::binary);
    if (!in) return bad("cannot open");
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t header = 27;  // fixed part of a page header
    if (data.size() < header || std::memcmp(data.data(), "OggS", 4) != 0) return bad("not an Ogg stream");
    const size_t segments = data[26];
    const size_t packet = header + segments;
    if (data.size() < packet + 19) return bad("truncated first page");
    const uint32_t serial = read_u32(&data[14]);
    const unsigned char* id = &data[packet];
    double rate = 0.0;
    uint64_t skip = 0;
    if (id[0] == 1 && std::memcmp(id + 1, "vorbis", 6) == 0) {
        rate = read_u32(id + 12);
    } else if (std::memcmp(id, "OpusHead", 8) == 0) {
        rate = 48000.0;  // Opus granules always count 48 kHz samples
        skip = uint64_t(id[10]) | uint64_t(id[11]) << 8;
    } else {
        return bad("not Vorbis or Opus");
    }
    if (rate <= 0.0) return bad("bad sample rate");
    for (size_t i = data.size() - header + 1; i-- > 0;) {
        if (std::memcmp(&data[i], "OggS", 4) != 0 || read_u32(&data[i + 14]) != serial) continue;
        const uint64_t granule = read_u64(&data[i + 6]);
        if (granule == ~uint64_t(0)) continue;  // a page on which no packet ends
        return double(granule > skip ? granule - skip : 0) / rate;
    }
    return bad("no final page");
}

}  // namespace

result<double> read_clip_length(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ogg" ? ogg_length(file) : wav_length(file);
}

}  // namespace pb
