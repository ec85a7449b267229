#pragma once
// The base of every screen and popup manager. It binds the screen's controls
// to one hook per kind (a button reports its object's name to ButtonFuntion),
// debounces presses with one touch lock per screen, opens and closes the
// popup panel with its "bg" child's animations, sizes scroll content, groups
// buttons into part lists, applies the language font and forwards sound
// requests to "SoundMgr" under the music and sound options.
//
// Screens derive from it; a screen that overrides start() calls baseui::start().
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "ui/sfxmgr.h"

namespace pb {
class game_object;
class ui_button;
class ui_image;
class ui_rect;
class ui_slider;
class ui_text;
class ui_toggle;
class sprite;
}  // namespace pb

class baseui : public pb::behaviour {
public:
    // Press delay of a button with a press animation, and the closing wait of a
    // popup with a "bg" child; seconds of real time, so they also run while a
    // battle is paused at time scale 0.
    static constexpr float k_pressdelay = 0.1f;
    static constexpr float k_closewait = 0.1f;

    baseui();
    ~baseui() override;

    // Set by the scene; a screen's own code names what each index holds.
    std::vector<pb::ui_image*> images;
    std::vector<pb::ui_button*> btns;  // grown at run time by CreateButtonInit
    std::vector<pb::ui_toggle*> toggles;
    std::vector<pb::ui_slider*> sliders;
    std::vector<pb::sprite*> sprites;
    std::vector<pb::ui_text*> texts;
    pb::game_object* popuppanel = nullptr;  // its direct child "bg" carries the animations
    pb::ui_rect* scrollcontent = nullptr;   // may be absent
    pb::prefab slotpre;                     // template of slots made at run time

    // Shows or hides the panel at once and sets the touch lock to isactive.
    virtual void SetActivePopUpPanel(bool isactive);
    // Shows the panel, scrolls its list to the top and pops the "bg" child in.
    // Does not touch the lock. Overrides call the base, then refresh.
    virtual void SetOpenPopUp();
    // Dropped while the lock is held. Otherwise locks, shrinks "bg" and hides
    // the panel after the closing wait (one frame without "bg"), then unlocks.
    virtual void SetClosePopUp(int state);
    // Whole display / one part of it. A screen that overrides only one of the
    // two adds `using baseui::OnReset;` so callers still reach the other.
    virtual void OnReset() {}
    virtual void OnReset(int /*state*/) {}

    // Loads the language font (by globalsingleton.ltype) into every text, makes
    // the texts ignore touches, then calls SetLanguage().
    void SetFontLanguage();
    // The font resource for a language value; unknown values read as English.
    static const char* FontOf(int32_t ltype);
    const std::string& languagefont() const { return languefont; }

    // Sound wrappers: PlaySFX only with issfx, PlayBGM plays without overlap
    // with isbgm and stops the channel without it; the others always act.
    void LoadSFX(sfxmgr::SFXTYPE type, int num);
    void PlayBGM(sfxmgr::SFXTYPE type);
    void PlaySFX(sfxmgr::SFXTYPE type);
    void PauseSFX(sfxmgr::SFXTYPE type);
    void UnPauseSFX(sfxmgr::SFXTYPE type);
    void StopSFX(sfxmgr::SFXTYPE type);

    // The touch lock: true while a press is pending or the popup is closing.
    bool touchlocked() const { return istouch; }
    // A close has begun and its panel is not hidden yet.
    bool IsClosing() const { return closing_ > 0; }

protected:
    // Binds the controls, then SetFontLanguage().
    void start() override;
    // Releases a lock whose routine the deactivation dropped.
    void on_disable() override;

    // Hooks, empty here. Names are the controls' object names; tags their tags.
    virtual void ButtonFuntion(const std::string& /*btnname*/, const std::string& /*tagname*/) {}
    virtual void ToggleFuntion(const std::string& /*togglename*/, const std::string& /*tagname*/, bool /*ison*/) {}
    virtual void SliderClicked(pb::game_object& /*slider*/) {}
    virtual void SetLanguage() {}

    // Binding adds a listener; a control bound twice reports each event twice.
    void CustomStartBtnPart(pb::ui_button* btn);
    void CustomStartTogglePart(pb::ui_toggle* toggle);
    void CustomStartSliderPart(pb::ui_slider* sl);
    void CustomStartBtnAll();
    void CustomStartToggleAll();

    // Binds the buttons now in btns, sets btncount to their number and makes
    // room for btntotalcount more (empty entries after them).
    void CreateButtonInit(int btntotalcount);
    // Content height = rows x yposgap with rows = (count - 1) / xgapcount + 1,
    // only when count >= minscrollcount; defaultypos is not used.
    void ResetScrollViewXGap(int count, int minscrollcount, int xgapcount, float defaultypos, float yposgap);
    // Content height = count x yposgap.
    void ResetScrollView(int count, float yposgap);
    // num 0..7 appends to partlist1..partlist8; other values do nothing.
    void AddTrimPartButton(pb::ui_button* btn, int num);
    // num 0..7 replaces that list by the buttons of btns tagged parttag.
    void CreateTrimPartButton(int num, const std::string& parttag);

    // A bound button was pressed / a bound toggle changed.
    void ButtonClicked(pb::game_object& btnobj);
    void ToggleClicked(pb::game_object& toggleobj);

    // The part list of a number 0..7 (partlist1..partlist8), or null.
    std::optional<std::vector<pb::ui_button*>>* PartList(int num);

    int32_t slotcount = 0;
    int32_t btncount = 0;
    // Button groups, absent until a screen creates them.
    std::optional<std::vector<pb::ui_button*>> partlist1, partlist2, partlist3, partlist4, partlist5, partlist6,
        partlist7, partlist8;

private:
    pb::routine TouchButton(std::string btnname, std::string tagname, float delaytime);
    pb::routine ClosePopUpIE(float time);
    void SetContentHeight(float height);

    bool istouch = false;
    std::string languefont;
    int pending_ = 0;  // touch and close routines under way
    int closing_ = 0;  // close routines under way
    // Listeners hold this; it turns false when the screen goes away, so a
    // control that outlives its screen calls nothing.
    std::shared_ptr<baseui*> self_;
};

// Whether a screen on the object NAME shows its popup panel (scripts' "popup
// NAME", the dump, the bot).
bool PanelOpen(const pb::engine& e, std::string_view name);
