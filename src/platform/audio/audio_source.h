#pragma once
// One voice on a scene object: a clip, a loop flag and a volume, played from
// the start, paused, resumed and stopped. Several sources sound at once, each
// on its own mixer channel. The source stops when its object is deactivated
// or destroyed. See audio.h for modes and timing.
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace pb {

struct audio_source_def {
    std::string clip;     // resource path ("sound/sfx/touch"); empty for none
    bool loop = false;    // start again at the end, seamlessly
    float volume = 1.0f;  // 0 (silent) to 1 (full)
    audio_bus bus = audio_bus::effects;  // whose level scales it (the player's volume setting)
};

class audio_source : public component {
public:
    audio_source() = default;
    explicit audio_source(const audio_source_def& def);
    ~audio_source() override;

    // Sets the clip by resource path; returns whether it loaded. A missing clip
    // leaves the source without one (it then plays nothing). Changing the clip
    // stops the current sound.
    bool set_clip(std::string_view path);
    void set_clip(std::shared_ptr<const audio_clip> clip);
    const audio_clip* clip() const { return clip_.get(); }

    // Read when play starts; a sound already playing keeps the setting it began with.
    bool loop() const { return loop_; }
    void set_loop(bool loop) { loop_ = loop; }
    // Clamped to 0..1; applies to the current sound at once.
    float volume() const { return volume_; }
    void set_volume(float volume);
    // Read when play starts, like loop.
    audio_bus bus() const { return bus_; }
    void set_bus(audio_bus bus) { bus_ = bus; }

    // Plays the clip from its start, restarting it if it is playing or paused.
    // Does nothing without a clip or while the object is inactive.
    void play();
    // Plays from the start only when not playing (idle, finished or paused).
    void play_if_not_playing();
    // Holds the position; no-op unless playing.
    void pause();
    // Continues from the held position; no-op unless paused.
    void resume();
    // Ends the sound; the next play starts from the beginning.
    void stop();

    // Sounding now: false when paused, stopped or finished; a looping sound stays playing.
    bool is_playing() const;
    bool is_paused() const;
    // Seconds into the clip; 0 when idle.
    double time() const;

protected:
    void on_hierarchy_active_changed(bool active) override;
    void on_detached() override;

private:
    std::shared_ptr<const audio_clip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    audio_bus bus_ = audio_bus::effects;
    audio_system::voice_handle voice_;
};

}  // namespace pb
