#pragma once
// The revive popup ("alivepopupmgr"), offered once when the unit dies with
// its revival still available: revive for currency ("cashbtn"), revive by a
// rewarded video ("addbtn") or give up ("endbtn", the defeat result).
//
// A video that is not shown, is skipped or fails leaves the unit dead; the
// popup then opens the defeat result, so the battle always has a way on.
#include <memory>
#include <string>

#include "platform/core/routine.h"
#include "ui/baseui.h"

class alivepopupmgr : public baseui {
public:
    static constexpr int32_t k_revivecost = 30;
    // Real seconds after the video's result before a unit still dead counts as
    // not revived: the reward may land a little after the result.
    static constexpr float k_videograce = 0.2f;
    static constexpr const char* k_placement = "rewardedVideo";

    // Opens unless the result popup is already open: the battle has ended.
    void SetOpenPopUp() override;
    // A video revive is under way (requested, its result not yet handled).
    bool waitingvideo() const { return static_cast<bool>(videowatch); }

    // What the video service reported for the requested video.
    struct video_watch {
        bool shown = false;     // the service was asked to show it
        bool answered = false;  // its result arrived
    };

protected:
    void SetLanguage() override;
    void ButtonFuntion(const std::string& btnname, const std::string& tagname) override;

private:

    static bool ResultOpen();
    static bool UnitDead();
    static void OpenDefeat();
    void ReviveByCash();
    void ReviveByVideo();
    void Close();
    pb::routine VideoResultE();  // settles the video in videowatch

    std::shared_ptr<video_watch> videowatch;
};
