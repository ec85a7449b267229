/*
 * Controls one voice of the audio system through a handle: each request goes to voice_, and
 * position and paused state are looked up there on demand, not stored here. Starting first stops
 * the previous voice, and so do changing the clip, deactivation, detaching and destruction.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"

namespace pb {

audio_source::audio_source(const audio_source_def& def) : loop_(def.loop), bus_(def.bus) {
    set_volume(def.volume);
    if (!def.clip.empty()) set_clip(def.clip);
}

audio_source::~audio_source() { audio().stop(voice_); }

bool audio_source::set_clip(std::string_view path) {
    set_clip(audio().load_clip(path));
    return clip_ != nullptr;
}

void audio_source::set_clip(std::shared_ptr<const audio_clip> clip) {
    // Setting the clip it already has leaves the sound playing.
    if (clip == clip_) return;
    stop();
    clip_ = std::move(clip);
}

void audio_source::set_volume(float volume) {
    // std::clamp would let NaN through, so a volume that is not finite becomes 0, infinity
    // included.
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    audio().set_volume(voice_, volume_);
}

void audio_source::play() {
    stop();
    if (!clip_ || !owner().active_in_hierarchy()) return;
    voice_ = audio().start(*this, *clip_, loop_, volume_, bus_);
}

void audio_source::play_if_not_playing() {
    if (!is_playing()) play();
}

void audio_source::pause() { audio().pause(voice_); }

void audio_source::resume() { audio().resume(voice_); }

void audio_source::stop() { audio().stop(voice_); }

bool audio_source::is_playing() const {
    const auto* v = audio().find(voice_);
    return v && !v->paused;
}

bool audio_source::is_paused() const {
    const auto* v = audio().find(voice_);
    return v && v->paused;
}

double audio_source::time() const {
    const auto* v = audio().find(voice_);
    return v ? v->position : 0.0;
}

void audio_source::on_hierarchy_active_changed(bool active) {
    if (!active) stop();
}

void audio_source::on_detached() { stop(); }

}  // namespace pb
