#pragma once
// A temporary asset root with hand-written sound files, and the audio system
// in simulated mode (no device), reset around every test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/automation/harness.h"
#include "platform/io/resources.h"

namespace audio_test {

namespace fs = std::filesystem;

inline void put_u16(std::string& out, uint32_t v) {
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}
inline void put_u32(std::string& out, uint32_t v) {
    put_u16(out, v & 0xffff);
    put_u16(out, v >> 16);
}

// A PCM WAV of `seconds` of a quiet square wave.
inline std::string make_wav(double seconds, int rate = 22050, int channels = 1, int bits = 16) {
    const uint32_t frames = uint32_t(seconds * rate + 0.5);
    const uint32_t block = uint32_t(channels * bits / 8);
    std::string data;
    for (uint32_t f = 0; f < frames; ++f) {
        const int level = (f / 50) % 2 ? 2000 : -2000;
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) data += char(128 + level / 256);
            else put_u16(data, uint32_t(level) & 0xffff);
        }
    }
    std::string out = "RIFF";
    put_u32(out, uint32_t(36 + data.size()));
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, uint32_t(channels));
    put_u32(out, uint32_t(rate));
    put_u32(out, uint32_t(rate) * block);
    put_u16(out, block);
    put_u16(out, uint32_t(bits));
    out += "data";
    put_u32(out, uint32_t(data.size()));
    return out + data;
}

// One Ogg page holding `packet` (no CRC: only the length reader sees it).
inline std::string make_ogg_page(const std::string& packet, uint64_t granule, uint32_t serial, uint32_t sequence) {
    std::string out = "OggS";
    out += char(0);  // version
    out += char(sequence == 0 ? 2 : 4);
    put_u32(out, uint32_t(granule));
    put_u32(out, uint32_t(granule >> 32));
    put_u32(out, serial);
    put_u32(out, sequence);
    put_u32(out, 0);  // CRC
    out += char(1);   // one segment
    out += char(packet.size());
    return out + packet;
}

// An Ogg Vorbis stream's skeleton: the identification header and a last page
// whose granule position says `samples` at `rate`.
inline std::string make_vorbis(uint64_t samples, uint32_t rate) {
    std::string id = "\x01vorbis";
    put_u32(id, 0);  // version
    id += char(2);   // channels
    put_u32(id, rate);
    put_u32(id, 0);
    put_u32(id, 128000);
    put_u32(id, 0);
    id += char(0xb8);
    id += char(1);
    return make_ogg_page(id, 0, 7, 0) + make_ogg_page(std::string(40, 'x'), samples, 7, 1);
}

class audio_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("pb_audio_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        previous_root_ = pb::asset_root();
        pb::set_asset_root(root_);
        pb::audio().init(pb::audio_mode::simulated);
    }
    void TearDown() override {
        pb::audio().shutdown();
        pb::set_asset_root(previous_root_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Writes `bytes` as the asset file `name` (with its extension).
    void write_asset(const std::string& name, const std::string& bytes) {
        const fs::path file = root_ / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    void write_wav(const std::string& path, double seconds) { write_asset(path + ".wav", make_wav(seconds)); }

    // An object carrying one source.
    pb::audio_source& source(const std::string& name, const pb::audio_source_def& def) {
        return h_.eng().create_object(name).add_component<pb::audio_source>(def);
    }

    // Real time passing at 60 frames per second.
    static void advance(double seconds) {
        const int frames = int(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) pb::audio().update(1.0f / 60.0f);
    }

    pb::harness h_;
    fs::path root_;
    fs::path previous_root_;
};

}  // namespace audio_test
