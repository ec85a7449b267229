#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/audio/sound_quiet.h"
#include "platform/base/dump_sections.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/io/resources.h"

namespace pb {

namespace {
constexpr int k_cap_fade_ms = 8;  // the fade of a sound over the instance cap
}  // namespace

audio_system& audio() {
    static audio_system system;
    return system;
}

audio_system::~audio_system() { shutdown(); }

// ---------------------------------------------------------------------------
// Modes
// ---------------------------------------------------------------------------

audio_mode audio_system::init(audio_mode requested) {
    if (initialised_) shutdown();
    initialised_ = true;
    mode_ = audio_mode::simulated;
    register_dump_section("audio", [] { return audio().dump(); });
    if (requested == audio_mode::simulated) return mode_;

    quiet_sound_library_messages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        PB_LOG_WARN("no sound device (%s); playing silently", SDL_GetError());
        return mode_;
    }
    // Ogg support is optional: without it .ogg clips fail to load and say so.
    Mix_Init(MIX_INIT_OGG);
    // Float: the mixer's sum is not clipped at full scale, the limiter is the
    // only thing that decides what a loud moment sounds like. SDL converts the
    // result to whatever the device takes.
    if (Mix_OpenAudio(k_sample_rate, AUDIO_F32SYS, 2, k_buffer_frames) != 0) {
        PB_LOG_WARN("cannot open the sound device (%s); playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return mode_;
    }
    Mix_AllocateChannels(k_voice_count);
    output_peak_ = 0;
    mix_peak_ = 0.0f;
    output_buffers_ = 0;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    float_mix_ = format == AUDIO_F32SYS;
    mix_channels_ = std::max(channels, 1);  // asked for two; a mono device may give one
    if (!float_mix_) PB_LOG_WARN("the sound device mixes in format 0x%x, not float; playing without the limiter", format);
    limiter_ = audio_limiter(0.891f, 0.08f, rate > 0 ? rate : k_sample_rate);
    Mix_SetPostMix(&audio_system::measure_output, this);
    // The mixer marks a paused channel with the tick count of the pause, and a
    // count of 0 reads as "not paused": a pause within the first millisecond
    // after SDL started would be lost. Let the clock pass 0 first.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    device_open_ = true;
    mode_ = audio_mode::device;
    PB_LOG_DEBUG("sound device open (%s)", SDL_GetCurrentAudioDriver());
    return mode_;
}

void audio_system::shutdown() {
    for (int i = 0; i < k_voice_count; ++i)
        if (voices_[i].owner) free_voice(i);
    app_paused_ = false;
    if (device_open_) {
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        free_chunks();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_open_ = false;
    }
    // Clips keep their lengths but are decoded again by the next device.
    clips_.clear();
    initialised_ = false;
    mode_ = audio_mode::simulated;
}

// ---------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------

void audio_system::update(float unscaled_dt) {
    if (app_paused_ || !std::isfinite(unscaled_dt) || unscaled_dt <= 0.0f) return;
    for (int i = 0; i < k_voice_count; ++i) {
        voice& v = voices_[i];
        if (!v.owner || v.paused) continue;
        v.position += unscaled_dt;
        const double length = v.clip->duration();
        if (v.position < length) continue;
        if (!v.loop) {
            // The device may still be mixing the last few milliseconds: let the
            // channel run out on its own rather than cut the tail.
            free_voice(i, false);
        } else {
            v.position = length > 0.0 ? std::fmod(v.position, length) : 0.0;
        }
    }
}

void audio_system::set_app_paused(bool paused) {
    if (paused == app_paused_) return;
    app_paused_ = paused;
    if (!device_open_) return;
    for (int i = 0; i < k_voice_count; ++i) {
        if (!voices_[i].owner || voices_[i].paused) continue;
        if (paused) Mix_Pause(i);
        else Mix_Resume(i);
    }
}

// ---------------------------------------------------------------------------
// Clips
// ---------------------------------------------------------------------------

std::shared_ptr<const audio_clip> audio_system::load_clip(std::string_view path) {
    // The root is part of the key: tests and tools point the game at other asset folders.
    std::string key = asset_root().string();
    key += '\n';
    key += path;
    if (auto it = clips_.find(key); it != clips_.end()) {
        if (it->second && device_open_) ensure_chunk(*it->second);
        return it->second;
    }
    std::shared_ptr<audio_clip> clip;
    if (auto file = find_resource(path, {".ogg", ".wav"})) {
        if (auto length = read_clip_length(*file)) {
            clip = std::make_shared<audio_clip>(std::string(path), *file, *length);
            if (device_open_) load_chunk(*clip);
            if (clip->chunk_failed_) clip.reset();
        } else {
            PB_LOG_ERROR("unreadable sound \"%.*s\": %s", int(path.size()), path.data(), length.message().c_str());
        }
    } else {
        PB_LOG_ERROR("missing sound \"%.*s\" under %s", int(path.size()), path.data(), asset_root().string().c_str());
    }
    if (clip) {
        std::erase_if(loaded_, [](const std::weak_ptr<audio_clip>& w) { return w.expired(); });
        loaded_.push_back(clip);
    }
    clips_.emplace(std::move(key), clip);
    return clip;
}

void audio_system::unload_clips() { clips_.clear(); }

bool audio_system::ensure_chunk(const audio_clip& clip) {
    if (!clip.chunk_ && !clip.chunk_failed_) load_chunk(clip);
    return clip.chunk_ != nullptr;
}

void audio_system::load_chunk(const audio_clip& clip) {
    // The whole clip is decoded to the device format, music too: a chunk loops
    // sample-exactly, and one code path serves every channel.
    clip.chunk_ = Mix_LoadWAV(clip.file().string().c_str());
    if (!clip.chunk_) {
        clip.chunk_failed_ = true;
        PB_LOG_ERROR("sound \"%s\": the mixer cannot decode %s (%s)", clip.path().c_str(), clip.file().string().c_str(),
                     Mix_GetError());
    }
}

void audio_system::free_chunks() {
    for (auto& w : loaded_) {
        if (auto clip = w.lock()) {
            if (clip->chunk_) Mix_FreeChunk(clip->chunk_);
            clip->chunk_ = nullptr;
            clip->chunk_failed_ = false;
        }
    }
}

// ---------------------------------------------------------------------------
// Voices
// ---------------------------------------------------------------------------

int audio_system::pick_voice() {
    // The free voice that has been free longest, so a channel still mixing the
    // tail of its last sound is reused last.
    int best = -1;
    for (int i = 0; i < k_voice_count; ++i)
        if (!voices_[i].owner && (best < 0 || voices_[i].sequence < voices_[best].sequence)) best = i;
    if (best >= 0) return best;
    // All busy: take over the oldest one-shot sound; music and paused sounds are kept.
    for (int i = 0; i < k_voice_count; ++i) {
        const voice& v = voices_[i];
        if (!v.loop && !v.paused && (best < 0 || v.sequence < voices_[best].sequence)) best = i;
    }
    return best;
}

void audio_system::free_voice(int index, bool halt) {
    voice& v = voices_[index];
    if (halt && device_open_) Mix_HaltChannel(index);
    v.owner = nullptr;
    v.clip = nullptr;
    v.position = 0.0;
    v.paused = false;
    ++v.generation;
    v.sequence = ++sequence_;
}

int audio_system::voice_over_instance_cap(const audio_clip& clip) const {
    int count = 0, oldest = -1;
    for (int i = 0; i < k_voice_count; ++i) {
        const voice& v = voices_[i];
        if (v.owner && v.clip == &clip && !v.loop && !v.paused) {
            ++count;
            if (oldest < 0 || v.sequence < voices_[oldest].sequence) oldest = i;
        }
    }
    return count >= k_instances_per_clip ? oldest : -1;
}

audio_system::voice_handle audio_system::start(const audio_source& owner, const audio_clip& clip, bool loop,
                                               float volume, audio_bus bus) {
    if (!loop) {
        if (const int oldest = voice_over_instance_cap(clip); oldest >= 0) {
            // Fade rather than cut: a sound halted mid-wave clicks. The channel
            // mixes its fade on its own; the voice is free at once, and being
            // the most recently freed it is the last one picked again.
            if (device_open_) Mix_FadeOutChannel(oldest, k_cap_fade_ms);
            free_voice(oldest, false);
        }
    }
    const int index = pick_voice();
    if (index < 0) {
        if (!warned_no_voice_) {
            PB_LOG_WARN("all %d sound channels are busy with music or paused sounds; \"%s\" not played",
                        k_voice_count, clip.path().c_str());
            warned_no_voice_ = true;
        }
        return {};
    }
    if (voices_[index].owner) free_voice(index);
    voice& v = voices_[index];
    v.owner = &owner;
    v.clip = &clip;
    v.position = 0.0;
    v.loop = loop;
    v.paused = false;
    v.volume = volume;
    v.bus = bus;
    v.sequence = ++sequence_;
    if (device_open_) {
        // Playing on the channel replaces whatever tail it was still mixing.
        // An empty clip stays off the mixer, which refuses it with an error each time.
        if (ensure_chunk(clip) && clip.chunk_->alen > 0) {
            apply_volume(index);
            if (Mix_PlayChannel(index, clip.chunk_, loop ? -1 : 0) < 0)
                PB_LOG_WARN("sound \"%s\" did not start: %s", clip.path().c_str(), Mix_GetError());
            else if (app_paused_)
                Mix_Pause(index);
        }
    }
    return {index, v.generation};
}

const audio_system::voice* audio_system::find(voice_handle h) const {
    if (h.index < 0 || h.index >= k_voice_count) return nullptr;
    const voice& v = voices_[h.index];
    return v.owner && v.generation == h.generation ? &v : nullptr;
}

audio_system::voice* audio_system::find(voice_handle h) {
    return const_cast<voice*>(static_cast<const audio_system*>(this)->find(h));
}

void audio_system::stop(voice_handle& h) {
    if (find(h)) free_voice(h.index);
    h = {};
}

void audio_system::pause(voice_handle h) {
    voice* v = find(h);
    if (!v || v->paused) return;
    v->paused = true;
    if (device_open_ && !app_paused_) Mix_Pause(h.index);
}

void audio_system::resume(voice_handle h) {
    voice* v = find(h);
    if (!v || !v->paused) return;
    v->paused = false;
    if (device_open_ && !app_paused_) Mix_Resume(h.index);
}

void audio_system::set_volume(voice_handle h, float volume) {
    voice* v = find(h);
    if (!v) return;
    v->volume = volume;
    apply_volume(h.index);
}

void audio_system::apply_volume(int index) const {
    if (!device_open_) return;
    const voice& v = voices_[index];
    const float level = v.volume * bus_levels_[static_cast<size_t>(v.bus)];
    Mix_Volume(index, int(std::lround(level * MIX_MAX_VOLUME)));
}

void audio_system::set_bus_level(audio_bus bus, float level) {
    bus_levels_[static_cast<size_t>(bus)] = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    for (int i = 0; i < k_voice_count; ++i)
        if (voices_[i].owner && voices_[i].bus == bus) apply_volume(i);
}

// ---------------------------------------------------------------------------
// Inspection
// ---------------------------------------------------------------------------

int audio_system::active_voice_count() const {
    return int(std::count_if(std::begin(voices_), std::end(voices_), [](const voice& v) { return v.owner != nullptr; }));
}

int audio_system::device_playing_count() const {
    if (!device_open_) return 0;
    int n = 0;
    for (int i = 0; i < k_voice_count; ++i)
        if (Mix_Playing(i) && !Mix_Paused(i)) ++n;
    return n;
}

void audio_system::measure_output(void* self, uint8_t* stream, int bytes) {
    auto* system = static_cast<audio_system*>(self);
    int peak = 0;
    float mix_peak = 0.0f;
    if (system->float_mix_) {
        const int channels = system->mix_channels_;
        auto* samples = reinterpret_cast<float*>(stream);
        const size_t count = size_t(bytes) / sizeof(float);
        system->limiter_.process(samples, count / size_t(channels), channels);
        mix_peak = system->limiter_.take_input_peak();
        float out = 0.0f;
        for (size_t i = 0; i < count; ++i) out = std::max(out, std::fabs(samples[i]));
        peak = int(std::lround(std::min(out, 1.0f) * 32767.0f));
    } else {
        // MIX_DEFAULT_FORMAT: 16-bit samples in the machine's order.
        const auto* samples = reinterpret_cast<const int16_t*>(stream);
        for (int i = 0; i < bytes / 2; ++i) peak = std::max(peak, std::abs(int(samples[i])));
        mix_peak = float(peak) / 32767.0f;
    }
    int seen = system->output_peak_.load(std::memory_order_relaxed);
    while (peak > seen && !system->output_peak_.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
    }
    float seen_mix = system->mix_peak_.load(std::memory_order_relaxed);
    while (mix_peak > seen_mix &&
           !system->mix_peak_.compare_exchange_weak(seen_mix, mix_peak, std::memory_order_relaxed)) {
    }
    system->output_buffers_.fetch_add(1, std::memory_order_release);
}

output_level audio_system::take_output_level() {
    if (!device_open_) return {};
    const uint64_t buffers = output_buffers_.exchange(0, std::memory_order_acquire);
    return {output_peak_.exchange(0), mix_peak_.exchange(0.0f), buffers};
}

nlohmann::ordered_json audio_system::dump() const {
    nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
    for (const voice& v : voices_) {
        if (!v.owner) continue;
        sounds.push_back({{"object", v.owner->owner().name()},
                          {"clip", v.clip->path()},
                          {"time", dump_number(v.position)},
                          {"loop", v.loop},
                          {"paused", v.paused}});
    }
    return sounds;
}

}  // namespace pb
