#pragma once
// The process-wide audio system: a fixed set of voices, one mixer channel
// each, on which audio sources play their clips, and the clip cache.
//
// Modes:
//   device     SDL2_mixer on the sound device, 44.1 kHz stereo, k_voice_count
//              channels. When the device cannot open, init() logs one warning
//              and falls back to simulated: the game runs silently, unchanged.
//   simulated  no device at all (--headless, tests): nothing is heard.
// In both modes what callers observe (playing, paused, finished, position)
// advances only by the time handed to update(), never by a wall clock or the
// audio thread, so one script gives one state dump with or without a device.
//
// Time: sounds play in real time, not in game time: the global time scale
// (slow motion, a paused battle at scale 0) does not slow or stop them; the
// game pauses the sounds it wants paused. A paused app (set_app_paused) holds
// every sound where it is until the app returns.
//
// Buses: every source plays on the music or the effects bus, and its voice
// sounds at the source's volume times its bus's level. The levels are the
// player's volume settings; they outlive init() and shutdown().
//
// The mix: the mixer sums the channels in 32-bit float, so a loud moment goes
// over full scale without clipping, and a look-ahead limiter (audio_limiter.h)
// brings the sum under -1 dBFS before the device turns it into its own format.
// At most k_instances_per_clip sounds of one clip play at once: one more takes
// over the oldest (faded out in a few milliseconds), so many monsters crying
// together, or an effect fired every frame, cannot flood the mix.
//
// Before init() (and after shutdown()) the system behaves as simulated, so
// code and tests that never open audio still see sources play and finish.
// Everything here runs on the main thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_limiter.h"

namespace pb {

class audio_source;

enum class audio_mode { simulated, device };

enum class audio_bus : uint8_t { music, effects };

// What the mixer has put out since the last look (device mode only).
struct output_level {
    int peak = 0;          // loudest sample after the limiter, in 16-bit steps (full scale 32767)
    float mix_peak = 0;    // loudest sample of the channels' sum before the limiter (1 = full scale)
    uint64_t buffers = 0;  // device buffers mixed
};

class audio_system {
public:
    static constexpr int k_voice_count = 48;    // sounds at once (mixer channels)
    static constexpr int k_sample_rate = 44100;  // Hz, device output
    // Device buffer: 512 frames, 11.6 ms, which a sound may wait after it
    // starts. Desktop drivers (PulseAudio, PipeWire, WASAPI, Core Audio) take
    // this size; a device that wants a larger one gets it from SDL, which
    // then feeds it from a stream of these.
    static constexpr int k_buffer_frames = 512;
    static constexpr int k_instances_per_clip = 3;  // one clip sounding at once, at most

    audio_system() = default;
    audio_system(const audio_system&) = delete;
    audio_system& operator=(const audio_system&) = delete;
    ~audio_system();

    // Opens audio in `requested` mode and returns the mode in effect (simulated
    // when the device fails). Re-initialising shuts the previous mode down first.
    // Registers the "audio" section of the state dump.
    audio_mode init(audio_mode requested);
    // Stops every sound, frees the decoded clips and closes the device.
    // Sources that were playing read as stopped.
    void shutdown();
    bool initialised() const { return initialised_; }
    audio_mode mode() const { return mode_; }

    // Once per frame from the main loop, with the frame's real (unscaled)
    // duration in seconds: advances playing sounds and ends finished ones.
    // Allocates nothing.
    void update(float unscaled_dt);
    // The app lost focus or was minimised (true) or came back (false).
    void set_app_paused(bool paused);
    bool app_paused() const { return app_paused_; }
    // In a process copy made by fork(): the device and its mixer thread belong
    // to the parent (the copy has no mixer thread, and a lock that thread held
    // at the fork stays held), so the copy plays on silently, never touching them.
    void abandon_after_fork() {
        device_open_ = false;
        mode_ = audio_mode::simulated;
    }

    // The clip behind a resource path, ".ogg" tried before ".wav"; cached by path
    // and asset root. A missing or unreadable clip returns null and logs one
    // error naming the path, once per path.
    std::shared_ptr<const audio_clip> load_clip(std::string_view path);
    // Forgets the cache (and the paths that failed); clips still held by sources stay usable.
    void unload_clips();

    // The level of a bus, 0 (silent) to 1 (each source at its own volume);
    // clamped, NaN reads as 0. Applies to the sounds playing on it at once.
    void set_bus_level(audio_bus bus, float level);
    float bus_level(audio_bus bus) const { return bus_levels_[static_cast<size_t>(bus)]; }

    // Voices playing or paused.
    int active_voice_count() const;
    // Mixer channels sounding on the device right now (always 0 when simulated).
    int device_playing_count() const;
    // The output as the device receives it since the last call, read from the
    // mixer's final stream (always zero when simulated). Tests and tools use it
    // to hear what the player would.
    output_level take_output_level();
    // Every active voice: object, clip, position, loop, paused.
    nlohmann::ordered_json dump() const;

private:
    friend class audio_source;

    struct voice_handle {
        int index = -1;
        uint32_t generation = 0;
    };
    struct voice {
        const audio_source* owner = nullptr;  // null while free
        const audio_clip* clip = nullptr;     // kept alive by the owner
        double position = 0.0;                // seconds into the clip
        bool loop = false;
        bool paused = false;
        float volume = 1.0f;  // the source's, before the bus level
        audio_bus bus = audio_bus::effects;
        uint32_t generation = 1;  // bumped whenever the voice is freed or taken over
        uint64_t sequence = 0;    // when it started, or when it was freed (if free)
    };

    // Voice operations for audio_source. A stale handle (its sound ended, was
    // stopped, or its voice was taken over) does nothing and reads as idle.
    voice_handle start(const audio_source& owner, const audio_clip& clip, bool loop, float volume, audio_bus bus);
    void stop(voice_handle& h);
    void pause(voice_handle h);
    void resume(voice_handle h);
    void set_volume(voice_handle h, float volume);
    const voice* find(voice_handle h) const;
    voice* find(voice_handle h);

    int pick_voice();
    // The oldest one-shot voice playing `clip` once it already sounds
    // k_instances_per_clip times; -1 while there is room for another.
    int voice_over_instance_cap(const audio_clip& clip) const;
    void free_voice(int index, bool halt = true);
    bool ensure_chunk(const audio_clip& clip);
    void load_chunk(const audio_clip& clip);
    void free_chunks();
    // Sets a device channel to volume × its bus level.
    void apply_volume(int index) const;
    static void measure_output(void* self, uint8_t* stream, int bytes);

    bool initialised_ = false;
    bool device_open_ = false;
    audio_mode mode_ = audio_mode::simulated;
    bool app_paused_ = false;
    bool warned_no_voice_ = false;
    uint64_t sequence_ = 0;
    float bus_levels_[2] = {1.0f, 1.0f};
    // Written by the mixer's thread, read on the main thread.
    bool float_mix_ = false;  // the mixer sums in float and the limiter runs
    int mix_channels_ = 2;
    audio_limiter limiter_{0.891f, 0.08f, k_sample_rate};  // -1 dBFS ceiling; mixer thread only
    std::atomic<int> output_peak_{0};
    std::atomic<float> mix_peak_{0.0f};
    std::atomic<uint64_t> output_buffers_{0};
    voice voices_[k_voice_count];
    // Keyed by asset root and path; null marks a path that failed (logged once).
    std::map<std::string, std::shared_ptr<audio_clip>, std::less<>> clips_;
    // Every clip handed out, so closing the device can free their chunks.
    std::vector<std::weak_ptr<audio_clip>> loaded_;
};

// The process's audio system.
audio_system& audio();

}  // namespace pb
