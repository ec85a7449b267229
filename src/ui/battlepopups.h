#pragma once
// What a battle needs of the screens that end it, pause it and show videos.
// The battle finds them by scene-object name ("questCanvas",
// "alivepopupmgr", "gameoverpopup", "videoadsmgr") and calls them through
// these bases, which the screens derive from; a battle with none of them
// carries on without them.
#include "ui/baseui.h"

// The quest popup, which is also the battle's pause screen.
class pausepopupbase : public baseui {
public:
    bool istitle = true;  // false: opened from a battle as its pause screen
    bool IsPanelShowing() const { return popuppanel && popuppanel->active_self(); }
};

// The result popup ("gameoverpopup"): a defeat or a cleared stage.
class resultpopupbase : public baseui {
public:
    bool isclear = false;
};

// The rewarded-video requester ("videoadsmgr").
class videorequesterbase : public pb::behaviour {
public:
    virtual void ShowRewardedAd(int placement) = 0;
};
