#pragma once
// The sound object "SoundMgr": one child per channel, each with one audio
// source. sfxmgr's operations are static and act on the child named for the
// requested sound kind; screens reach them through baseui's wrappers, which
// add the music and sound options.
#include <cstdint>
#include <string>

#include "platform/core/behaviour.h"

namespace pb {
class game_object;
class audio_source;
}  // namespace pb

class sfxmgr : public pb::behaviour {
public:
    enum SFXTYPE : int32_t {
        titlebgm = 0,
        gamebgm = 1,
        touch = 2,
        levelup = 3,
        newhero = 4,
        exp = 5,
        cube = 6,
        gameover = 7,
        heal = 8,
        slow = 9,
        jump = 10,
        portal = 11,
        step = 12,
        bounce = 13,
        pop = 14,
        hit = 15,
        attack = 16,
        damage = 17,
        buzz = 18,
        rain = 19,
        combo = 20,
        guard = 21,
        gamewin = 22,
    };

    // The object survives scene loads, so music goes on across scene changes.
    void start() override;

    // Puts the clip chosen by num (0-based) into the channel: attack and damage
    // take "sound/unit/<num + 1>/attack|damage", gamebgm "sound/bgm/<num + 1>".
    // Other kinds keep their fixed clips.
    static void LoadSFX(pb::game_object* sfxtransform, SFXTYPE type, int num);
    // overlap true plays from the start (restarting the channel); false plays
    // only when the channel is not playing, so running music goes on.
    static void PlaySound(pb::game_object* sfxtransform, SFXTYPE type, bool overlap);
    // Pause, resume and stop know titlebgm, gamebgm, touch and rain; every
    // other kind acts on "touch".
    static void PauseSound(pb::game_object* sfxtransform, SFXTYPE type);
    static void UnPauseSound(pb::game_object* sfxtransform, SFXTYPE type);
    static void StopSound(pb::game_object* sfxtransform, SFXTYPE type);

    // The channel (child name) that plays a kind; unknown kinds play "touch".
    static const char* ChannelName(SFXTYPE type);
    // The channel pause, resume and stop act on.
    static const char* ControlChannelName(SFXTYPE type);
    // The resource LoadSFX puts into the channel; empty for kinds it leaves alone.
    static std::string LoadPath(SFXTYPE type, int num);

    // The audio source of a channel, or null when the object lacks it.
    static pb::audio_source* Channel(pb::game_object* sfxtransform, const char* name);
};

// The "SoundMgr" template: sfxmgr on the root and one child per channel with
// its clip; "titlebgm", "gamebgm" and "rain" loop. The two music channels play
// on the music bus, the others on the effects bus (the player's two volumes).
void soundmgr_template(pb::game_object& root);
