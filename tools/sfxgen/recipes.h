// The catalogue: every file sfxgen writes, each made by one recipe.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "clip.h"
#include "levels.h"
#include "voice.h"

namespace sfx {

// One voice of an effect, starting `at` seconds in.
struct layer {
    voice_def v{};
    float at = 0;
};

struct effect_def {
    std::vector<layer> layers{};
    float echo_delay = 0;      // seconds, 0 = no echo
    float echo_feedback = 0.3f;
    float echo_mix = 0.35f;
    float reverb_mix = 0;      // 0 = dry
    float reverb_room = 0.5f;
    // Harmonics of the low end (saturated, kept to 0.9-3.5 kHz) mixed in with
    // their peak at this share of the low band's: what lets a phone or laptop
    // speaker, which plays next to nothing under 300 Hz, give a thud its
    // pitch and weight. 0 = none.
    float presence = 0;
};

// Mixes the layers, adds echo and reverb with room for their tails, and
// finishes the clip as an effect.
clip render_effect(const effect_def& e);

struct recipe {
    std::string path;  // resource path without ".wav", relative to the asset root
    std::string what;  // one line for the README and --list
    std::function<clip()> make;
    category cat = category::combat;  // its loudness target
};

std::vector<recipe> channel_recipes();  // the sound object's channels
std::vector<recipe> unit_recipes();     // sound/unit/1..9
std::vector<recipe> monster_recipes();  // sound/monster/1..32
std::vector<recipe> music_recipes();    // sound/bgm/*

}  // namespace sfx
