#include "ui/sfxmgr.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace {

// Channel names by kind, in SFXTYPE order; the kind gamewin plays "win".
constexpr const char* k_channels[] = {
    "titlebgm", "gamebgm", "touch", "levelup", "newhero", "exp",    "cube",  "gameover",
    "heal",     "slow",    "jump",  "portal",  "step",    "bounce", "pop",   "hit",
    "attack",   "damage",  "buzz",  "rain",    "combo",   "guard",  "win",
};
constexpr int k_channel_count = static_cast<int>(sizeof(k_channels) / sizeof(k_channels[0]));

// Audio source settings of the template (volume 0..1). The generator levels
// music to -16 LUFS integrated and the rain bed to -20; these put the music
// at -20 in the game, under effects levelled to -20..-14 momentary, and the
// rain 8 LU under the music, a bed that leaves the tune on top.
constexpr float k_music_volume = 0.63f;   // -4 dB
constexpr float k_rain_volume = 0.4f;     // -8 dB
constexpr float k_effect_volume = 1.0f;

}  // namespace

void sfxmgr::start() { eng().dont_destroy_on_load(owner()); }

const char* sfxmgr::ChannelName(SFXTYPE type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < k_channel_count ? k_channels[i] : "touch";
}

const char* sfxmgr::ControlChannelName(SFXTYPE type) {
    switch (type) {
        case titlebgm: return "titlebgm";
        case gamebgm: return "gamebgm";
        case rain: return "rain";
        default: return "touch";
    }
}

std::string sfxmgr::LoadPath(SFXTYPE type, int num) {
    const std::string number = std::to_string(static_cast<long long>(num) + 1);
    switch (type) {
        case attack: return "sound/unit/" + number + "/attack";
        case damage: return "sound/unit/" + number + "/damage";
        case gamebgm: return "sound/bgm/" + number;
        default: return {};
    }
}

pb::audio_source* sfxmgr::Channel(pb::game_object* sfxtransform, const char* name) {
    if (!sfxtransform) return nullptr;
    pb::game_object* child = sfxtransform->find_child(name);
    return child ? child->get_component<pb::audio_source>() : nullptr;
}

void sfxmgr::LoadSFX(pb::game_object* sfxtransform, SFXTYPE type, int num) {
    const std::string path = LoadPath(type, num);
    if (path.empty()) return;
    if (pb::audio_source* s = Channel(sfxtransform, ChannelName(type))) s->set_clip(path);
}

void sfxmgr::PlaySound(pb::game_object* sfxtransform, SFXTYPE type, bool overlap) {
    pb::audio_source* s = Channel(sfxtransform, ChannelName(type));
    if (!s) return;
    if (overlap)
        s->play();
    else
        s->play_if_not_playing();
}

void sfxmgr::PauseSound(pb::game_object* sfxtransform, SFXTYPE type) {
    if (pb::audio_source* s = Channel(sfxtransform, ControlChannelName(type))) s->pause();
}

void sfxmgr::UnPauseSound(pb::game_object* sfxtransform, SFXTYPE type) {
    if (pb::audio_source* s = Channel(sfxtransform, ControlChannelName(type))) s->resume();
}

void sfxmgr::StopSound(pb::game_object* sfxtransform, SFXTYPE type) {
    if (pb::audio_source* s = Channel(sfxtransform, ControlChannelName(type))) s->stop();
}

void soundmgr_template(pb::game_object& root) {
    root.add_component<sfxmgr>();
    pb::engine& e = root.eng();
    for (const char* name : k_channels) {
        const std::string channel = name;
        pb::audio_source_def def;
        if (channel == "titlebgm") {
            def = {.clip = "sound/bgm/title", .loop = true, .volume = k_music_volume, .bus = pb::audio_bus::music};
        } else if (channel == "gamebgm") {
            // Replaced at every battle start by LoadSFX with the map's track.
            def = {.clip = "sound/bgm/1", .loop = true, .volume = k_music_volume, .bus = pb::audio_bus::music};
        } else if (channel == "rain") {
            def = {.clip = "sound/sfx/rain", .loop = true, .volume = k_rain_volume};
        } else {
            def = {.clip = "sound/sfx/" + channel, .loop = false, .volume = k_effect_volume};
        }
        e.create_object(channel, &root).add_component<pb::audio_source>(def);
    }
}
