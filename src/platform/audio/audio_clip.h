#pragma once
// A sound loaded by resource path ("sound/sfx/touch", "sound/bgm/1"): the file
// behind it (".ogg" tried before ".wav") and its length. Clips are shared by
// every source that plays them and cached by the audio system; load them
// through audio_system::load_clip or audio_source::set_clip.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/result.h"

struct Mix_Chunk;

namespace pb {

class audio_clip {
public:
    audio_clip(std::string path, std::filesystem::path file, double duration);
    ~audio_clip();
    audio_clip(const audio_clip&) = delete;
    audio_clip& operator=(const audio_clip&) = delete;

    // The resource path it was loaded by.
    const std::string& path() const { return path_; }
    const std::filesystem::path& file() const { return file_; }
    // Length in seconds, the same with and without a sound device.
    double duration() const { return duration_; }

private:
    friend class audio_system;
    std::string path_;
    std::filesystem::path file_;
    double duration_ = 0.0;
    // Decoded samples for the mixer; only while a device is open. Loaded at the
    // first load or play with a device, freed when the device closes.
    mutable Mix_Chunk* chunk_ = nullptr;
    mutable bool chunk_failed_ = false;  // the mixer could not decode it; it plays silently
};

// Reads a clip file's length in seconds (WAV through SDL's loader, which checks
// the whole file; Ogg Vorbis and Opus from their headers and last page).
// Fails with a message naming the file when it is unreadable.
result<double> read_clip_length(const std::filesystem::path& file);

}  // namespace pb
