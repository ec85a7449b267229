#pragma once
// The leaderboard popup ("gamecentermgr", title scene): texts[0] word 10,
// texts[1] word 11; buttons "acbtn" (achievements), "lbbtn" (leaderboards)
// and "closebtn". Each button closes the popup; the first two show the game
// services' screen first when signed in.
#include "ui/baseui.h"

class gamecentermgr : public baseui {
public:
    void OpenLeaderboard();
    void OpenAchivment();

protected:
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;
    void SetLanguage() override;
};
