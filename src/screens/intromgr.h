#pragma once
// The intro ("intromgr"): picks the language on the very first start, loads the
// texts and tables of the language, creates the objects that live for the
// whole process (once), restores the saved progress and, after the logo
// sequence (0.5 s shown pixelated, 1.0 s sharpening, a 0.25 s fade), loads the
// title. A language change loads the intro again: that pass reloads texts,
// tables and progress and creates nothing.
#include <cstdint>
#include <string>

#include "platform/base/system.h"
#include "platform/core/engine.h"
#include "state/globalsingleton.h"
#include "ui/baseui.h"

namespace pb {
class sprite;
class sprite_pixelation;
}  // namespace pb

class intromgr : public baseui {
public:
    static constexpr float k_showtime = 0.5f;      // state 1: the pixelated logo stands
    static constexpr float k_sharpentime = 1.0f;   // state 2: the pixelation rises
    static constexpr float k_pixelstep = 5.0f;     // pixelation added per frame in state 2
    static constexpr float k_sharpamount = 128.0f; // from here on the effect is off
    static constexpr float k_fadespeed = 4.0f;     // alpha per second in state 3

    // Templates of the persistent objects, set by the scene.
    pb::prefab soundtotal;    // "SoundMgr"
    pb::prefab massagepopup;  // "messageCanvas"
    pb::prefab questpopup;    // "questCanvas"

    pb::sprite_pixelation* pixel = nullptr;
    int32_t state = 1;  // 1 shown, 2 sharpening, 3 fading, 4 done
    float tick = 0.0f;
    pb::sprite* logorender = nullptr;
    std::string lng;  // language folder of the texts, "data/kr/" etc.

    // The language of a device on the first start: Japanese, simplified
    // Chinese and Korean have their own; anything else (traditional or plain
    // Chinese too) plays in English.
    static globalsingleton::LANGUAGETYPE LanguageOf(pb::system_language device);
    // On the first start (no "ltype" stored) saves the device's language; then
    // ltype = the stored value. A stored value outside 0..3 (a damaged or
    // foreign file) reads as English.
    static void ChooseLanguage(pb::system_language device);
    // Loads the texts and the tables for ltype, unless they are loaded for it
    // already (the front door loads them once before the first scene).
    // Fails with the first bad resource.
    static pb::status LoadLanguageData();
    // Forgets which language is loaded, so the next LoadLanguageData loads.
    static void ForgetLoadedLanguage();
    // The scene after the intro: "title", or the battle while the game has no title.
    static std::string NextScene(const pb::engine& e);

    void update() override;

protected:
    void awake() override;
    // The intro binds no controls and sets no fonts of its own: no baseui::start().
    void start() override;

private:
    void CreateDontCanvas();
    void FinishIntro();
};
