#pragma once
// The title screen's manager ("titlemgr", scene "title"): the current unit,
// the currency, two badges and the title picture; it opens the title scene's
// popups, starts the endless mode or goes to the campaign map, and handles the
// back key (the open popup closes first, the quit question comes last).
//
// Controls: sprites[0] the unit (a world sprite); texts[0] the currency,
// texts[1] word 28, texts[2] word 27, texts[3] the version; images[0] the
// draw badge, images[1] the quest badge, images[2] the title picture.
// Buttons: "centerbtn", "settingbtn", "unitbtn", "questbtn", "infinitybtn",
// "campainbtn".
#include <cstdint>
#include <string>

#include "platform/base/math.h"
#include "ui/baseui.h"

class titlemgr : public baseui {
public:
    // The popups the back key closes, in the order it looks at them.
    static constexpr const char* k_backorder[] = {"messageCanvas", "gamecentermgr", "optionpopupmgr", "unitpopupmgr",
                                                  "questCanvas"};

    // 0 the unit, 1 the currency, 2 the draw badge, 3 the quest badge; other values do nothing.
    void OnReset(int state) override;
    // All four, in order.
    void OnReset() override;

    // The title picture of a language value; unknown values read as English.
    static std::string TitlePicture(int32_t ltype);
    // A whole number with group separators: 1234567 -> "1,234,567".
    static std::string CashText(int32_t n);
    // A picture's own size in pixels, from its file; `fallback` when unreadable.
    static pb::vec2 PictureSize(const std::string& picture, pb::vec2 fallback);

    // Watches the back key.
    void update() override;

protected:
    void start() override;
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;
    void SetLanguage() override;

private:
    // Closes the first open popup of k_backorder, else asks whether to quit.
    void OnBack();
};
