// Voices of the nine unit kinds and the 32 monster kinds: each kind's attack
// and hurt sound. Units get one hand-made recipe each; monsters are built from
// a table (cry, pitch, missile) so they grow from cute squeaks at tier 0 to
// deep growls and heavy blasts at tier 15.
#include <algorithm>
#include <string>

#include "recipes.h"
#include "sequencer.h"

namespace sfx {

namespace {

// Vowel formants, Hz.
struct vowel {
    float f1, f2;
};
constexpr vowel vowel_a{800, 1200}, vowel_o{500, 900}, vowel_u{350, 800}, vowel_e{500, 1800},
    vowel_i{300, 2300}, vowel_uh{620, 1050};

// A voiced sound: a saw through two vowel formants, pitch sliding by `slide`
// octaves per second; `rough` adds growl (flutter and saturation).
voice_def vocal(float pitch, vowel from, vowel to, float length, float slide, float rough, float gain = 1) {
    // The three length shares add up to `length`, with a fixed 10 ms attack on top. The second saw
    // is 1% sharp: at 200 Hz it runs at 202 Hz, and the two beat twice a second, which thickens
    // the voice. Callers that want another flutter or pitch bend change the returned fields.
    return {.shape = wave::saw, .freq = pitch, .slide = slide, .vibrato_depth = 0.3f, .vibrato_rate = 7,
            .attack = 0.01f, .decay = length * 0.3f, .sustain = 0.7f, .hold = length * 0.4f,
            .release = length * 0.3f,
            .formants = {{.from = from.f1, .to = to.f1, .resonance = 0.85f, .gain = 1.2f},
                         {.from = from.f2, .to = to.f2, .resonance = 0.85f, .gain = 0.8f}},
            .tremolo_depth = rough * 0.7f, .tremolo_rate = 28, .drive = rough,
            .partials = {{.ratio = 1.01f, .level = 0.5f, .shape = wave::saw}}, .gain = gain};
}

voice_def thump(float freq, float length, float gain) {
    // The pitch starts 1.2 octaves up and drops within hundredths of a second, which makes the
    // knock: a 100 Hz thump begins near 230 Hz. With sustain at 0 the decay alone carries the
    // sound to silence, and the short release adds nothing audible.
    return {.shape = wave::sine, .freq = freq, .pitch_drop = 1.2f, .pitch_drop_time = 0.018f, .attack = 0.001f,
            .decay = length, .sustain = 0, .hold = 0, .release = 0.01f, .gain = gain};
}

voice_def noise_burst(float bright_hz, float length, float gain, uint32_t seed) {
    // The low-pass sets how bright the burst is: high values give a click, low ones a dull puff.
    // Bursts layered together need different seeds, or their noise would coincide.
    return {.shape = wave::noise, .freq = 12000, .attack = 0.001f, .decay = length, .sustain = 0, .hold = 0,
            .release = 0.01f, .lowpass = bright_hz, .gain = gain, .seed = seed};
}

// A band of noise swept from `from` to `to` Hz: swishes and whooshes.
voice_def swish(float from, float to, float length, float gain, uint32_t seed) {
    // Attack, decay and release take 30, 40 and 30 percent of the length, so the loudest point
    // comes early in the sweep. The single formant replaces the raw noise, leaving just the moving
    // band.
    return {.shape = wave::noise, .freq = 12000, .attack = length * 0.3f, .decay = length * 0.4f,
            .sustain = 0.3f, .hold = 0, .release = length * 0.3f,
            .formants = {{.from = from, .to = to, .resonance = 0.6f}}, .gain = gain, .seed = seed};
}

voice_def metal(float freq, float length, float gain) {
    // The partials are not whole multiples of the pitch, which makes the ring metallic, and the
    // higher one dies first. At 620 Hz and 0.35 s they sit near 1711 and 3348 Hz and fade by 1/e
    // in about 0.12 and 0.05 s.
    return {.shape = wave::triangle, .freq = freq, .attack = 0.001f, .decay = length, .sustain = 0, .hold = 0,
            .release = 0.02f, .lowpass = 8000,
            .partials = {{.ratio = 2.76f, .level = 0.6f, .decay = length * 0.35f},
                         {.ratio = 5.40f, .level = 0.35f, .decay = length * 0.15f}},
            .gain = gain};
}

voice_def pew(float freq, float length, float gain) {
    // A fast drop lies on top of a steady fall of 3 octaves per second. At 900 Hz and 0.11 s the
    // shot starts near 2070 Hz and is down to about 720 Hz when the decay ends.
    return {.shape = wave::square, .duty = 0.3f, .freq = freq, .slide = -3, .pitch_drop = 1.2f,
            .pitch_drop_time = 0.025f, .attack = 0.001f, .decay = length, .sustain = 0, .hold = 0,
            .release = 0.02f, .lowpass = 4500, .gain = gain};
}

// ---------------------------------------------------------------- Units

clip unit_attack(int k) {
    // In each layer the second value is its start in seconds, and leaving it out means 0. Layers
    // overlap freely, since render_effect mixes them.
    switch (k) {
    case 1:  // hero, slingshot stone: the snap, then the stone's swish
        // The negative drop starts the tone 1.4 octaves below 480 Hz, near 180 Hz, and lets it
        // spring upward.
        return render_effect({.layers = {
            {{.shape = wave::square, .duty = 0.35f, .freq = 480, .pitch_drop = -1.4f, .pitch_drop_time = 0.03f,
              .attack = 0.001f, .decay = 0.09f, .sustain = 0, .hold = 0, .release = 0.01f, .lowpass = 3000,
              .gain = 0.4f}},
            {noise_burst(6000, 0.01f, 0.4f, 42)},
            {swish(600, 3000, 0.14f, 0.7f, 41)},
        }});
    case 2: {  // fox archer, fan of three: three bow twangs a hair apart
        effect_def e{.echo_delay = 0.06f, .echo_feedback = 0.2f, .echo_mix = 0.2f};
        const float pitch[] = {196, 220, 247};
        for (int i = 0; i < 3; ++i) {
            // The strings start at 0, 0.03 and 0.06 s, each with a swish 10 ms behind it. The
            // swish seeds differ, so the three do not merge into one louder noise.
            e.layers.push_back({{.shape = wave::triangle, .freq = pitch[i], .pitch_drop = 0.3f,
                                 .pitch_drop_time = 0.01f, .vibrato_depth = 0.4f, .vibrato_rate = 22,
                                 .attack = 0.001f, .decay = 0.22f, .sustain = 0, .hold = 0, .release = 0.02f,
                                 .partials = {{.ratio = 2, .level = 0.4f, .shape = wave::saw, .decay = 0.04f}},
                                 .gain = 0.45f},
                                0.03f * i});
            e.layers.push_back({swish(2500, 900, 0.12f, 0.25f, 43u + uint32_t(i)), 0.03f * i + 0.01f});
        }
        // The strings are tuned between 196 and 247 Hz, where small speakers play very little, so
        // their harmonics are mixed in at full share.
        e.presence = 1.0f;
        return render_effect(e);
    }
    case 3:  // raccoon, twin pistols: two quick pews
        // Each pew lasts about 0.13 s and the second starts at 0.09 s, so they overlap slightly.
        // Its higher pitch helps the ear count two shots.
        return render_effect({.layers = {
            {pew(900, 0.11f, 0.5f)},
            {noise_burst(7000, 0.03f, 0.35f, 45)},
            {pew(1000, 0.11f, 0.5f), 0.09f},
            {noise_burst(7000, 0.03f, 0.35f, 46), 0.09f},
        }});
    case 4:  // bunny cleric: a twinkling chime
        // The offsets climb a major seventh chord with the ninth on top. At 45 ms a step the last
        // one is reached after 0.18 s and then held, because the arpeggio does not loop. The
        // second layer sits an octave lower as a soft bed.
        return render_effect({.layers = {
            {{.shape = wave::sine, .freq = note_freq(88), .arp = {0, 4, 7, 11, 14}, .arp_step = 0.045f,
              .attack = 0.002f, .decay = 0.1f, .sustain = 0.4f, .hold = 0.15f, .release = 0.25f,
              .partials = {{.ratio = 2.76f, .level = 0.2f, .decay = 0.05f}}, .gain = 0.5f}},
            {{.shape = wave::triangle, .freq = note_freq(76), .attack = 0.01f, .decay = 0.3f, .sustain = 0,
              .hold = 0, .release = 0.05f, .gain = 0.3f}},
        }, .echo_delay = 0.09f, .echo_feedback = 0.3f, .echo_mix = 0.3f, .reverb_mix = 0.2f});
    case 5:  // lancer knight: the spear strikes and rings, its swish trailing
        return render_effect({.layers = {
            {metal(620, 0.35f, 0.35f)},
            {thump(110, 0.08f, 0.4f)},
            {noise_burst(7000, 0.015f, 0.35f, 48)},
            {swish(2600, 600, 0.14f, 0.5f, 47), 0.01f},
        }});
    case 6:  // ninja cat: a spinning shuriken whirr
        // The noise flutter and the tone's vibrato both run at 32 Hz, so the layers spin as one
        // object. Change the two rates together.
        return render_effect({.layers = {
            {{.shape = wave::noise, .freq = 12000, .attack = 0.02f, .decay = 0.1f, .sustain = 0.6f, .hold = 0.15f,
              .release = 0.1f, .formants = {{.from = 2500, .to = 4000, .resonance = 0.7f}}, .tremolo_depth = 0.9f,
              .tremolo_rate = 32, .gain = 0.6f, .seed = 49}},
            {{.shape = wave::triangle, .freq = 880, .slide = 0.6f, .vibrato_depth = 1, .vibrato_rate = 32,
              .attack = 0.01f, .decay = 0.1f, .sustain = 0.4f, .hold = 0.12f, .release = 0.1f, .gain = 0.25f}},
        }});
    case 7:  // bomber mole: the heave, with the lit fuse hissing after it
        // The heave layers start at once, while the fuse enters at 0.05 s and outlasts them. Its
        // high-pass keeps the hiss out of the range of the thump.
        return render_effect({.layers = {
            {thump(150, 0.1f, 0.6f)},
            {noise_burst(4000, 0.02f, 0.4f, 50)},
            {swish(1500, 500, 0.16f, 0.5f, 52)},
            {{.shape = wave::noise, .freq = 12000, .attack = 0.01f, .decay = 0.05f, .sustain = 0.6f, .hold = 0.12f,
              .release = 0.05f, .highpass = 3500, .tremolo_depth = 0.5f, .tremolo_rate = 45, .gain = 0.3f,
              .seed = 51}, 0.05f},
        }});
    case 8:  // storm sprite: a crackling spray of zaps
        // Six offsets of 0.03 s make 0.18 s, exactly the repeat time, so the restart falls on the
        // end of a cycle. Changing the number of offsets or the step calls for a new repeat time,
        // or the run is cut short.
        return render_effect({.layers = {
            {{.shape = wave::noise, .freq = 400, .attack = 0.005f, .decay = 0.1f, .sustain = 0.5f, .hold = 0.2f,
              .release = 0.12f, .highpass = 600, .tremolo_depth = 0.8f, .tremolo_rate = 40, .gain = 0.5f,
              .seed = 53}},
            {{.shape = wave::square, .duty = 0.2f, .freq = 1400, .arp = {0, 12, 7, 19, 5, 17}, .arp_step = 0.03f, .arp_loop = true,
              .repeat = 0.18f, .attack = 0.002f, .decay = 0.1f, .sustain = 0.4f, .hold = 0.22f, .release = 0.1f,
              .lowpass = 6000, .gain = 0.25f}},
        }});
    // Kind 9 lands here, as would any number without a case of its own. The 85 Hz thump needs the
    // added presence on small speakers, and the metal follows 5 ms later.
    default:  // turtle guard: a heavy shield bash
        return render_effect({.layers = {
            {thump(85, 0.2f, 0.8f)},
            {metal(300, 0.4f, 0.45f), 0.005f},
            {noise_burst(3000, 0.06f, 0.4f, 55)},
        }, .reverb_mix = 0.12f, .presence = 0.6f});
    }
}

clip unit_damage(int k) {
    switch (k) {
    case 1:  // hero: "oof"
        // At -1.2 octaves per second the voice falls from 240 Hz to about 200 Hz by its end, while
        // the formants move towards a rounder vowel.
        return render_effect({.layers = {
            {vocal(240, vowel_uh, vowel_o, 0.22f, -1.2f, 0.1f)},
            {thump(100, 0.1f, 0.5f)},
        }});
    case 2:  // fox: a sharp yip
        // Just the upper formants of the two vowels are used, sweeping from 2300 to 1800 Hz, which
        // leaves the yip thin and sharp without a chesty low band.
        return render_effect({.layers = {
            {{.shape = wave::square, .duty = 0.3f, .freq = 950, .slide = -2.5f, .pitch_drop = 0.6f,
              .pitch_drop_time = 0.015f, .attack = 0.002f, .decay = 0.06f, .sustain = 0.5f, .hold = 0.04f,
              .release = 0.06f, .formants = {{.from = vowel_i.f2, .to = vowel_e.f2, .resonance = 0.6f}},
              .gain = 0.9f}},
            {thump(120, 0.08f, 0.4f)},
        }});
    case 3:  // raccoon: a chattering squeak
        // The chatter is a wide vibrato, 1.5 semitones 25 times a second. It takes 0.1 s to reach
        // full depth, so the squeak starts clean and breaks up towards its end.
        return render_effect({.layers = {
            {{.shape = wave::square, .duty = 0.4f, .freq = 1100, .slide = -1.5f, .vibrato_depth = 1.5f,
              .vibrato_rate = 25, .attack = 0.002f, .decay = 0.05f, .sustain = 0.6f, .hold = 0.06f,
              .release = 0.06f, .lowpass = 4000, .gain = 0.55f}},
            {thump(120, 0.08f, 0.4f)},
        }});
    case 4:  // bunny: a tiny squeak
        return render_effect({.layers = {
            {{.shape = wave::sine, .freq = 1700, .slide = -2, .pitch_drop = 0.5f, .pitch_drop_time = 0.02f,
              .attack = 0.002f, .decay = 0.05f, .sustain = 0.5f, .hold = 0.03f, .release = 0.05f,
              .partials = {{.ratio = 2, .level = 0.2f}}, .gain = 0.7f}},
            {thump(140, 0.06f, 0.3f)},
        }});
    case 5:  // knight: armour clank and a low grunt
        // The clank leads and the grunt follows 20 ms later, so the blow is heard before the
        // reaction. In that last layer 0.8 is the voice's gain and 0.02 its start.
        return render_effect({.layers = {
            {metal(520, 0.2f, 0.35f)},
            {noise_burst(6000, 0.04f, 0.3f, 57)},
            {vocal(150, vowel_uh, vowel_o, 0.2f, -0.8f, 0.25f, 0.8f), 0.02f},
        }});
    case 6:  // cat: a startled "mrrow" with a hiss
        // The hiss is cut below 4 kHz so that it lies above the formants of the voice, which top
        // out at 2300 Hz.
        return render_effect({.layers = {
            {vocal(620, vowel_i, vowel_u, 0.25f, -1.0f, 0.05f, 0.8f)},
            {{.shape = wave::noise, .freq = 12000, .attack = 0.01f, .decay = 0.08f, .sustain = 0, .hold = 0,
              .release = 0.02f, .highpass = 4000, .gain = 0.2f, .seed = 59}},
        }});
    case 7:  // mole: a low grunt and thud
        return render_effect({.layers = {
            {vocal(140, vowel_o, vowel_uh, 0.2f, -0.6f, 0.2f)},
            {thump(80, 0.14f, 0.7f)},
        }});
    case 8:  // storm sprite: a glitchy zap
        // The four offsets take 0.08 s, so the pattern runs a little over twice in the 0.18 s of
        // the voice while the slide keeps pulling it down.
        return render_effect({.layers = {
            {{.shape = wave::square, .duty = 0.25f, .freq = 1900, .slide = -3, .arp = {0, -5, 7, -12},
              .arp_step = 0.02f, .arp_loop = true, .attack = 0.001f, .decay = 0.06f, .sustain = 0.5f, .hold = 0.06f,
              .release = 0.06f, .lowpass = 6000, .gain = 0.45f}},
            {{.shape = wave::noise, .freq = 600, .attack = 0.001f, .decay = 0.12f, .sustain = 0, .hold = 0,
              .release = 0.02f, .highpass = 500, .gain = 0.35f, .seed = 61}},
        }});
    default:  // turtle: a hollow shell bonk
        // The partial a fifth above is gone within a few hundredths of a second, leaving a bare
        // triangle that sounds hollow. The small room adds to the impression of a shell.
        return render_effect({.layers = {
            {{.shape = wave::triangle, .freq = 380, .pitch_drop = 0.7f, .pitch_drop_time = 0.012f, .attack = 0.001f,
              .decay = 0.22f, .sustain = 0, .hold = 0, .release = 0.01f,
              .partials = {{.ratio = 1.5f, .level = 0.3f, .decay = 0.03f}}, .gain = 0.6f}},
            {thump(75, 0.15f, 0.7f)},
        }, .reverb_mix = 0.15f, .reverb_room = 0.3f, .presence = 0.6f});
    }
}

// This table and the two below are indexed by kind minus 1 and must follow the case order of
// unit_attack and unit_damage. They feed the descriptions alone and have no effect on the sound.
const char* const unit_looks[9] = {"hero", "fox archer", "twin-pistol raccoon", "cleric bunny", "lancer knight",
                                   "ninja cat", "bomber mole", "storm sprite", "turtle guard"};
const char* const unit_attack_what[9] = {
    "slingshot stretch and snap", "three bow twangs", "two quick pews", "twinkling chime",
    "spear thrust and steel ring", "spinning shuriken whirr", "fuse hiss and heave",
    "crackling spray of zaps", "heavy shield bash"};
const char* const unit_damage_what[9] = {"oof", "sharp yip", "chattering squeak", "tiny squeak",
                                         "armour clank and grunt", "startled mrrow", "low grunt and thud",
                                         "glitchy zap", "hollow shell bonk"};

// ---------------------------------------------------------------- Monsters

enum class cry { squeak, chirp, croak, buzz, grunt, snort, wail, howl, screech, growl, roar, rumble, cackle, hiss,
                 clank, drone };
// Charging monsters carry `none`, since monster_attack does not read the missile for them. A new
// value needs a case in missile_layers, otherwise the attack is a cry with no shot.
enum class missile { none, spit, needle, bubble, beam, shard, bolt, wisp, fire, dark, heave };

struct monster_recipe {
    // Divided by 15 to give the size from 0 to 1 that scales length, pitch, weight and reverb, so
    // a value above 15 would push those formulas out of their range.
    int tier;       // 0..15
    // Just the value 1 is treated apart; 0 and 2 take the same path, and what sets a lob apart is
    // the missile chosen in the row.
    int attacktype; // 0 straight shot, 1 charge, 2 lob
    cry voice;
    // 0 means no voice at all and is handled just by the hiss cry, which then plays claw clacks.
    float pitch;    // Hz of the cry
    missile shot;   // what a shooter or lobber sends off
    // Keep the form "name: sound". The hurt entry takes its name from the part before the colon,
    // and without a colon the whole text would be used.
    const char* what;
};

// Row k-1 is monster kind k.
const monster_recipe monsters[32] = {
    {0, 1, cry::squeak, 900, missile::none, "sprout slime: gloopy squeak"},
    {0, 0, cry::chirp, 1300, missile::spit, "pebble beetle: click and seed spit"},
    {1, 2, cry::cackle, 760, missile::heave, "acorn imp: giggle and toss"},
    {1, 1, cry::squeak, 720, missile::none, "mushroom hopper: boingy squeak"},
    {2, 0, cry::buzz, 240, missile::needle, "bee drone: buzz and stinger"},
    {2, 2, cry::croak, 260, missile::bubble, "frog mortar: croak and water bubble"},
    {3, 1, cry::snort, 520, missile::none, "spiked hedgehog: huff"},
    {3, 0, cry::chirp, 640, missile::bubble, "bubble crab: clack and bubbles"},
    {4, 2, cry::grunt, 330, missile::heave, "snowball yeti cub: hup and throw"},
    {4, 1, cry::snort, 260, missile::none, "horned boar: snort"},
    {5, 0, cry::hiss, 400, missile::needle, "cactus gunner: hiss and needles"},
    {5, 2, cry::cackle, 400, missile::heave, "pumpkin jack: cackle and toss"},
    {6, 1, cry::clank, 190, missile::none, "armoured rhino beetle: shell clank and grunt"},
    {6, 0, cry::wail, 520, missile::wisp, "lantern ghost: wail and wisp"},
    {7, 2, cry::rumble, 85, missile::heave, "stone golem: rumble and boulder heave"},
    {7, 1, cry::howl, 300, missile::none, "dire wolf: howl"},
    {8, 0, cry::screech, 1100, missile::beam, "cyclops bat: screech and eye beam"},
    {8, 2, cry::cackle, 300, missile::heave, "goblin bomber: cackle and throw"},
    {9, 1, cry::roar, 140, missile::none, "minotaur: bellow"},
    {9, 0, cry::wail, 430, missile::shard, "ice wraith: icy wail and shard"},
    {10, 2, cry::croak, 120, missile::fire, "lava toad: deep croak and lava ball"},
    {10, 1, cry::hiss, 0, missile::none, "giant scorpion: hiss and claw clack"},
    {11, 0, cry::cackle, 220, missile::dark, "skull mage: hollow laugh and spell"},
    {11, 2, cry::drone, 110, missile::bubble, "ink kraken: gurgle and ink bomb"},
    {12, 1, cry::clank, 160, missile::none, "iron knight: armour clank and war cry"},
    {12, 0, cry::screech, 800, missile::bolt, "thunderbird: screech and thunderbolt"},
    {13, 2, cry::rumble, 60, missile::fire, "volcano golem: rumble and eruption"},
    {13, 1, cry::growl, 130, missile::none, "shadow panther: snarl"},
    {14, 0, cry::drone, 90, missile::beam, "demon eye: dark drone and beam"},
    {14, 2, cry::roar, 200, missile::fire, "dragon whelp: roar and fireball"},
    {15, 1, cry::roar, 90, missile::none, "bone dragon: huge roar and bone rattle"},
    {15, 0, cry::cackle, 110, missile::dark, "dark sorcerer king: deep laugh and dark blast"},
};

// The monster's own voice. Hurt cries are shorter and start high.
std::vector<layer> cry_layers(cry c, float pitch, float size, bool hurt, uint32_t seed) {
    // An attack cry runs from 0.2 s at tier 0 to 0.75 s at tier 15, a hurt cry from 0.14 to 0.44
    // s. Most cases take their envelope as shares of this, so the true length differs somewhat
    // from cry to cry.
    const float len = hurt ? 0.14f + 0.3f * size : 0.2f + 0.55f * size;
    // Added to a cry's own slide in most cases, so pain makes the pitch fall faster: a growl goes
    // from -0.3 to -1.8 octaves per second. Squeak, wail and howl choose their own hurt slide
    // instead.
    const float hurt_slide = hurt ? -1.5f : 0.0f;
    std::vector<layer> out;
    switch (c) {
    case cry::squeak:
        // The attack squeak rises by an octave per second and the hurt one falls by three, so the
        // direction alone tells them apart.
        out.push_back({{.shape = wave::sine, .freq = pitch, .slide = hurt ? -3.0f : 1.0f, .pitch_drop = -0.5f,
                        .pitch_drop_time = 0.03f, .vibrato_depth = 1, .vibrato_rate = 20, .attack = 0.003f,
                        .decay = len * 0.4f, .sustain = 0.5f, .hold = len * 0.2f, .release = len * 0.4f,
                        .partials = {{.ratio = 2, .level = 0.25f}}, .gain = 0.7f}});
        break;
    case cry::chirp:
        // Two notes of 40 ms, the second held: up a fourth when attacking, down a fourth when
        // hurt. Just the hold grows with size, so the chirp stays short.
        out.push_back({{.shape = wave::square, .duty = 0.25f, .freq = pitch, .slide = hurt_slide,
                        .arp = hurt ? std::vector<float>{0, -5} : std::vector<float>{0, 5}, .arp_step = 0.04f,
                        .attack = 0.002f, .decay = 0.05f, .sustain = 0.4f, .hold = len * 0.3f, .release = 0.05f,
                        .lowpass = 5000, .gain = 0.4f}});
        out.push_back({{noise_burst(8000, 0.015f, 0.35f, seed)}});
        break;
    case cry::croak:
        out.push_back({vocal(pitch, vowel_o, vowel_u, len, -0.4f + hurt_slide, 0.6f, 0.9f)});
        // Overrides the flutter that vocal derived from roughness, 0.42 deep at 28 Hz, with a
        // slower and deeper one that separates the pulses of the croak. The saturation from that
        // roughness stays. Like the other edits through back(), it must directly follow the push
        // it changes.
        out.back().v.tremolo_rate = 24;
        out.back().v.tremolo_depth = 0.85f;
        break;
    case cry::buzz:
        // The tremolo runs at half the vibrato rate, so every second wobble of the pitch is
        // louder, like a wing beat.
        out.push_back({{.shape = wave::saw, .freq = pitch, .slide = hurt_slide, .vibrato_depth = 0.6f,
                        .vibrato_rate = 38, .attack = 0.02f, .decay = 0.05f, .sustain = 0.8f, .hold = len * 0.6f,
                        .release = 0.06f, .lowpass = 2500, .tremolo_depth = 0.4f, .tremolo_rate = 19,
                        .gain = 0.45f}});
        break;
    case cry::grunt:
        out.push_back({vocal(pitch, vowel_uh, vowel_o, len * 0.7f, -0.8f + hurt_slide, 0.3f)});
        break;
    case cry::snort:
        // An attack snorts twice, 0.13 s apart, and a hurt cry once. Each puff pairs noise with a
        // short voiced grunt starting at the same moment, and the second puff has its own seed so
        // it is not a copy.
        for (int i = 0; i < (hurt ? 1 : 2); ++i) {
            out.push_back({{.shape = wave::noise, .freq = 12000, .attack = 0.01f, .decay = 0.07f, .sustain = 0.2f,
                            .hold = 0.02f, .release = 0.05f,
                            .formants = {{.from = 900, .to = 600, .resonance = 0.7f}}, .gain = 0.8f,
                            .seed = seed + uint32_t(i)},
                           0.13f * i});
            out.push_back({vocal(pitch, vowel_uh, vowel_uh, 0.12f, -1.0f + hurt_slide, 0.4f, 0.5f), 0.13f * i});
        }
        break;
    case cry::wail:
        // The negative drop lets the wail glide up into its pitch over about a tenth of a second.
        // The partial at 2.01 is slightly off the octave and makes the tone shimmer.
        out.push_back({{.shape = wave::sine, .freq = pitch, .slide = hurt ? -1.0f : -0.3f, .pitch_drop = -0.3f,
                        .pitch_drop_time = 0.1f, .vibrato_depth = 1.5f, .vibrato_rate = 5, .attack = 0.06f,
                        .decay = len * 0.3f, .sustain = 0.7f, .hold = len * 0.4f, .release = len * 0.4f,
                        .partials = {{.ratio = 2.01f, .level = 0.3f}, {.ratio = 3, .level = 0.1f}}, .gain = 0.6f}});
        break;
    case cry::howl:
        out.push_back({vocal(pitch, vowel_u, vowel_o, len * (hurt ? 0.8f : 1.3f), hurt ? -1.5f : -0.4f, 0.1f)});
        // Starts the howl 0.7 octaves low, so the wolf's 300 Hz begins near 185 Hz and swells up
        // before the slow slide takes it down again.
        out.back().v.pitch_drop = -0.7f;
        out.back().v.pitch_drop_time = 0.12f;
        break;
    case cry::screech:
        // The two filters leave a band from 700 to 5000 Hz, which keeps the screech thin and takes
        // the edge off its top.
        out.push_back({{.shape = wave::square, .duty = 0.2f, .freq = pitch, .slide = -1.2f + hurt_slide,
                        .vibrato_depth = 1.2f, .vibrato_rate = 30, .attack = 0.005f, .decay = 0.1f,
                        .sustain = 0.6f, .hold = len * 0.4f, .release = len * 0.3f, .lowpass = 5000,
                        .highpass = 700, .drive = 0.3f, .gain = 0.4f}});
        break;
    case cry::growl:
        out.push_back({vocal(pitch, vowel_a, vowel_o, len, -0.3f + hurt_slide, 0.7f)});
        // Breath under the voice, kept below 900 Hz. It flutters at 25 Hz against the voice's 28
        // Hz, so the two drift in and out of step about three times a second and the growl stays
        // uneven.
        out.push_back({{.shape = wave::noise, .freq = 3000, .attack = 0.02f, .decay = len * 0.5f, .sustain = 0.3f,
                        .hold = len * 0.2f, .release = len * 0.3f, .lowpass = 900, .tremolo_depth = 0.6f,
                        .tremolo_rate = 25, .gain = 0.4f, .seed = seed}});
        break;
    case cry::roar:
        out.push_back({vocal(pitch, vowel_a, vowel_o, len * 1.1f, -0.6f + hurt_slide, 0.6f)});
        // Starts half an octave low, so a 140 Hz roar opens near 99 Hz and surges upward. The
        // noise layer darkens by an octave per second as the breath runs out.
        out.back().v.pitch_drop = -0.5f;
        out.back().v.pitch_drop_time = 0.08f;
        out.push_back({{.shape = wave::noise, .freq = 6000, .attack = 0.03f, .decay = len * 0.5f, .sustain = 0.3f,
                        .hold = len * 0.3f, .release = len * 0.3f, .lowpass = 1500, .lowpass_sweep = -1,
                        .gain = 0.45f, .seed = seed}});
        break;
    case cry::rumble:
        // The second saw at 1.02 times the pitch beats slowly with the first, 1.7 times a second
        // at 85 Hz. With everything above 400 Hz damped, that beat and the 9 Hz tremolo give the
        // rumble its movement.
        out.push_back({{.shape = wave::saw, .freq = pitch, .slide = -0.3f + hurt_slide, .attack = 0.04f,
                        .decay = len * 0.4f, .sustain = 0.6f, .hold = len * 0.3f, .release = len * 0.4f,
                        .lowpass = 400, .tremolo_depth = 0.6f, .tremolo_rate = 9, .drive = 0.4f,
                        .partials = {{.ratio = 1.02f, .level = 0.8f, .shape = wave::saw}}, .gain = 0.8f}});
        out.push_back({{.shape = wave::noise, .freq = 2000, .attack = 0.02f, .decay = len * 0.6f, .sustain = 0.2f,
                        .hold = 0, .release = len * 0.3f, .lowpass = 350, .gain = 0.6f, .seed = seed}});
        break;
    case cry::cackle: {
        // "ha-ha-ha": the pitch restarts every syllable.
        const float syllable = 0.07f + 0.03f * size;
        out.push_back({vocal(pitch, vowel_a, vowel_a, hurt ? len * 0.6f : len, -1.5f + hurt_slide, 0.2f)});
        // The repeat restarts the downward slide and the tremolo uses the same period, so each
        // "ha" begins at full level and is quietest in its middle. At tier 1 a syllable is 0.072 s
        // and the laugh holds about three and a half. A hurt cry is a single falling yelp, so the
        // repeat is off and the tremolo shallow.
        out.back().v.repeat = hurt ? 0 : syllable;
        out.back().v.tremolo_depth = hurt ? 0.2f : 0.95f;
        out.back().v.tremolo_rate = 1.0f / syllable;
        break;
    }
    case cry::hiss:
        out.push_back({{.shape = wave::noise, .freq = 12000, .attack = 0.03f, .decay = len * 0.4f, .sustain = 0.4f,
                        .hold = len * 0.2f, .release = len * 0.4f, .highpass = 2500, .gain = 0.5f, .seed = seed}});
        // The exact comparison also holds for hurt cries: monster_damage scales the pitch by a
        // factor, and 0 stays 0.
        if (pitch == 0) {  // a scorpion's claws clack instead of a voice
            for (int i = 0; i < 2; ++i) out.push_back({metal(900 + 250 * i, 0.06f, 0.35f), 0.05f + 0.1f * i});
        } else {
            out.push_back({vocal(pitch, vowel_e, vowel_i, len * 0.6f, hurt_slide, 0.1f, 0.4f)});
        }
        break;
    case cry::clank:
        // The metal follows the voice upward, 620 Hz for a pitch of 190 and 560 Hz for 160. The
        // voice starts 30 ms later, so the armour sounds first.
        out.push_back({metal(240 + 2 * pitch, 0.3f, 0.4f)});
        out.push_back({vocal(pitch, vowel_uh, vowel_a, len * 0.8f, -0.5f + hurt_slide, 0.5f, 0.8f), 0.03f});
        break;
    case cry::drone:
        // The partials lie a fifth above and an octave below, so a 90 Hz drone also sounds at 135
        // and 45 Hz. The filter slowly opens on an attack and closes quickly on a hurt cry.
        out.push_back({{.shape = wave::saw, .freq = pitch, .slide = -0.2f + hurt_slide, .vibrato_depth = 0.4f,
                        .vibrato_rate = 3, .attack = 0.08f, .decay = len * 0.3f, .sustain = 0.7f,
                        .hold = len * 0.4f, .release = len * 0.4f, .lowpass = 900, .lowpass_res = 0.5f,
                        .lowpass_sweep = hurt ? -2.0f : 0.5f, .tremolo_depth = 0.5f, .tremolo_rate = 6,
                        .partials = {{.ratio = 1.5f, .level = 0.4f, .shape = wave::sine},
                                     {.ratio = 0.5f, .level = 0.6f, .shape = wave::sine}},
                        .gain = 0.7f}});
        break;
    }
    return out;
}

// What a shooter or lobber sends off; heavier and lower with `size`.
std::vector<layer> missile_layers(missile m, float size, float at, uint32_t seed) {
    // Falls from 1 at tier 0 to 0.4 at tier 15, more than an octave lower. Spit, shard, bolt and
    // wisp do not use it and sound the same at any size.
    const float heavy = 1.0f - 0.6f * size;  // pitch factor
    std::vector<layer> out;
    switch (m) {
    case missile::none:
        break;
    case missile::spit:
        out.push_back({swish(1500, 700, 0.08f, 0.6f, seed), at});
        out.push_back({{.shape = wave::sine, .freq = 500, .pitch_drop = -1, .pitch_drop_time = 0.01f,
                        .attack = 0.001f, .decay = 0.05f, .sustain = 0, .hold = 0, .release = 0.01f, .gain = 0.5f},
                       at});
        break;
    case missile::needle:
        // The repeat of 0.06 s and the tremolo of 16.7 Hz have the same period, so one voice is
        // heard as a quick volley of nearly three needles. Change both together.
        out.push_back({{.shape = wave::triangle, .freq = 2600 * heavy, .slide = -3, .repeat = 0.06f,
                        .attack = 0.001f, .decay = 0.03f, .sustain = 0.3f, .hold = 0.1f, .release = 0.03f,
                        .tremolo_depth = 0.9f, .tremolo_rate = 16.7f, .gain = 0.4f},
                       at});
        break;
    case missile::bubble:
        // Three blips 60 ms apart, each a step higher. At tier 3 the pitch factor is 0.88, which
        // puts them near 334, 414 and 493 Hz; each starts more than an octave lower and pops up to
        // its pitch.
        for (int i = 0; i < 3; ++i)
            out.push_back({{.shape = wave::sine, .freq = (380 + 90 * i) * heavy, .pitch_drop = -1.2f,
                            .pitch_drop_time = 0.02f, .attack = 0.002f, .decay = 0.07f + 0.05f * size, .sustain = 0,
                            .hold = 0, .release = 0.01f, .gain = 0.6f},
                           at + 0.06f * i});
        break;
    case missile::beam:
        out.push_back({{.shape = wave::saw, .freq = 900 * heavy, .slide = -1, .vibrato_depth = 0.8f,
                        .vibrato_rate = 25, .attack = 0.01f, .decay = 0.1f, .sustain = 0.6f, .hold = 0.2f,
                        .release = 0.15f, .lowpass = 3500, .lowpass_res = 0.5f,
                        .partials = {{.ratio = 1.5f, .level = 0.5f, .shape = wave::square}}, .gain = 0.35f},
                       at});
        break;
    case missile::shard:
        // The ratios 2.76 and 1.41 are far from whole numbers and give a glassy ring. They fade
        // sooner than the main tone, which is left alone at the end.
        out.push_back({{.shape = wave::sine, .freq = 2900, .attack = 0.001f, .decay = 0.35f, .sustain = 0,
                        .hold = 0, .release = 0.02f,
                        .partials = {{.ratio = 2.76f, .level = 0.4f, .decay = 0.1f},
                                     {.ratio = 1.41f, .level = 0.3f, .decay = 0.2f}},
                        .gain = 0.35f},
                       at});
        out.push_back({swish(5000, 2500, 0.15f, 0.35f, seed), at});
        break;
    case missile::bolt:
        out.push_back({{.shape = wave::noise, .freq = 350, .attack = 0.002f, .decay = 0.15f, .sustain = 0.3f,
                        .hold = 0.1f, .release = 0.15f, .highpass = 300, .tremolo_depth = 0.7f, .tremolo_rate = 35,
                        .drive = 0.5f, .gain = 0.6f, .seed = seed},
                       at});
        // The crackle above is cut below 300 Hz, and this low thump fills the gap as the weight of
        // the strike.
        out.push_back({thump(70, 0.3f, 0.7f), at});
        break;
    case missile::wisp:
        // The tone climbs 1.5 octaves per second and ends near 1100 Hz, under a wide vibrato that
        // makes it waver.
        out.push_back({{.shape = wave::sine, .freq = 700, .slide = 1.5f, .vibrato_depth = 2, .vibrato_rate = 11,
                        .attack = 0.03f, .decay = 0.1f, .sustain = 0.5f, .hold = 0.15f, .release = 0.15f,
                        .partials = {{.ratio = 1.5f, .level = 0.3f}}, .gain = 0.4f},
                       at});
        break;
    case missile::fire:
        out.push_back({{.shape = wave::noise, .freq = 8000, .attack = 0.04f, .decay = 0.2f + 0.2f * size,
                        .sustain = 0.3f, .hold = 0.05f, .release = 0.2f, .lowpass = 2500, .lowpass_sweep = -2,
                        .drive = 0.3f, .gain = 0.7f, .seed = seed},
                       at});
        // The constant 30 keeps the thump from sinking too low on big monsters: at tier 14 it sits
        // near 70 Hz. Length and gain grow with size as well.
        out.push_back({thump(90 * heavy + 30, 0.25f + 0.2f * size, 0.6f + 0.3f * size), at});
        break;
    case missile::dark:
        // The offsets step down an octave in 0.15 s and stay there, so the spell sinks as it is
        // released.
        out.push_back({{.shape = wave::saw, .freq = 440 * heavy, .arp = {0, -3, -7, -12}, .arp_step = 0.05f,
                        .attack = 0.01f, .decay = 0.1f, .sustain = 0.6f, .hold = 0.2f, .release = 0.2f,
                        .lowpass = 2500, .tremolo_depth = 0.4f, .tremolo_rate = 20, .drive = 0.4f,
                        .partials = {{.ratio = 0.5f, .level = 0.6f, .shape = wave::square}}, .gain = 0.4f},
                       at});
        out.push_back({thump(60, 0.35f, 0.8f), at});
        break;
    case missile::heave:
        // The sweep starts and ends lower for bigger throwers: 584 to 1744 Hz at tier 1, 472 to
        // 1352 Hz at tier 8. The offsets added to both ends keep it from becoming a mere rumble.
        out.push_back({swish(400 * heavy + 200, 1400 * heavy + 400, 0.2f + 0.1f * size, 0.5f, seed), at});
        out.push_back({thump(120 * heavy + 40, 0.1f + 0.1f * size, 0.4f + 0.4f * size), at});
        break;
    }
    return out;
}

// Big monsters are low; their harmonics carry them on a small speaker. The
// deepest voices (under 150 Hz) need the most.
float presence_of(const monster_recipe& m, float size) { return m.pitch > 0 && m.pitch < 150 ? 1.3f : size; }

clip monster_attack(int k) {
    // `k` is not checked and must be 1 to 32.
    const monster_recipe& m = monsters[k - 1];
    const float size = float(m.tier) / 15.0f;
    // Kinds are 13 apart, more than the largest offset added below, so no two attacks share a
    // noise seed.
    const uint32_t seed = 200u + uint32_t(k) * 13u;
    effect_def e{.reverb_mix = 0.08f + 0.2f * size, .reverb_room = 0.4f + 0.3f * size,
                 .presence = presence_of(m, size)};
    e.layers = cry_layers(m.voice, m.pitch, size, false, seed);
    // Shorter than the cry itself, which lasts at least roughly 0.2 to 0.75 s for most voices, so
    // the shot leaves while the monster is still sounding.
    const float cry_len = 0.15f + 0.3f * size;
    if (m.attacktype == 1) {
        // A charge: the cry over a rush of air, then the stamp of the lunge.
        e.layers.push_back({swish(300 + 400 * (1 - size), 1800 - 800 * size, 0.3f + 0.3f * size,
                                  0.35f + 0.25f * size, seed + 1),
                            0.05f});
        // Starts together with the rush of air. At tier 3 it is a light 100 Hz tap, at tier 15 a
        // 60 Hz stamp more than twice as long.
        e.layers.push_back({thump(110 - 50 * size, 0.1f + 0.15f * size, 0.3f + 0.5f * size), 0.05f});
    } else {
        const auto shot = missile_layers(m.shot, size, cry_len, seed + 2);
        e.layers.insert(e.layers.end(), shot.begin(), shot.end());
    }
    // Tied to the row number, so it must move along if the table is reordered. Five clacks cycle
    // through 700, 830 and 960 Hz between 0.1 and 0.38 s.
    if (k == 31) {  // the bone dragon's rattle
        for (int i = 0; i < 5; ++i) e.layers.push_back({metal(700 + 130 * (i % 3), 0.05f, 0.2f), 0.1f + 0.07f * i});
    }
    return render_effect(e);
}

clip monster_damage(int k) {
    const monster_recipe& m = monsters[k - 1];
    const float size = float(m.tier) / 15.0f;
    const uint32_t seed = 600u + uint32_t(k) * 17u;
    effect_def e{.reverb_mix = 0.05f + 0.12f * size, .presence = presence_of(m, size)};
    // Small monsters cry up to 15% higher than when they attack, and the raise shrinks to nothing
    // at tier 15. The presence above still goes by the pitch in the table.
    e.layers = cry_layers(m.voice, m.pitch * (1.0f + 0.15f * (1 - size)), size, true, seed);
    // The blow itself lies under every cry. From tier 0 to 15 the thump falls from 140 to 70 Hz
    // and the burst's cutoff from 5000 to 2000 Hz, while both grow longer.
    e.layers.push_back({thump(140 - 70 * size, 0.06f + 0.12f * size, 0.35f + 0.45f * size)});
    e.layers.push_back({noise_burst(5000 - 3000 * size, 0.03f + 0.04f * size, 0.3f, seed + 1)});
    return render_effect(e);
}

}  // namespace

std::vector<recipe> unit_recipes() {
    std::vector<recipe> out;
    // Nothing is rendered here. The lambdas run after this loop has ended, so they must capture
    // `k` by value. Attacks and hurt cries get different categories and with them different
    // loudness targets.
    for (int k = 1; k <= 9; ++k) {
        const std::string base = "sound/unit/" + std::to_string(k);
        out.push_back({base + "/attack", std::string(unit_looks[k - 1]) + " attack: " + unit_attack_what[k - 1],
                       [k] { return unit_attack(k); }, category::combat});
        out.push_back({base + "/damage", std::string(unit_looks[k - 1]) + " hurt: " + unit_damage_what[k - 1],
                       [k] { return unit_damage(k); }, category::voice});
    }
    return out;
}

std::vector<recipe> monster_recipes() {
    std::vector<recipe> out;
    for (int k = 1; k <= 32; ++k) {
        const std::string base = "sound/monster/" + std::to_string(k);
        const std::string tier = " (tier " + std::to_string(monsters[k - 1].tier) + ")";
        out.push_back({base + "/attack", std::string(monsters[k - 1].what) + tier, [k] { return monster_attack(k); }, category::combat});
        // Cuts the description at its colon and puts the tier in: "sprout slime: gloopy squeak"
        // becomes "sprout slime (tier 0): hurt cry".
        out.push_back({base + "/damage", std::string(monsters[k - 1].what).substr(
                                             0, std::string(monsters[k - 1].what).find(':')) + tier + ": hurt cry",
                       [k] { return monster_damage(k); }, category::voice});
    }
    return out;
}

}  // namespace sfx
