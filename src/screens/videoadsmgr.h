#pragma once
// The rewarded-video requester ("videoadsmgr"): one per process, surviving
// scene loads. It asks the video service for the placement "rewardedVideo"
// and pays a watched video through globalsingleton::SetAds(). A result that
// arrives after the scene that asked has been left is dropped, so a reward
// never lands on another scene's objects.
#include <cstdint>
#include <memory>

#include "platform/services/services.h"
#include "ui/battlepopups.h"

class videoadsmgr : public videorequesterbase {
public:
    // The app's ad-service identifier (a setting of the desktop build).
    static constexpr const char* k_appid = "pellbrook-desktop";
    static constexpr const char* k_placement = "rewardedVideo";

    // The argument is not used: callers set globalsingleton.rewardtype first.
    void ShowRewardedAd(int placement) override;
    void HandleShowResult(pb::video_result result);
    // The message popup's error notice ("messageCanvas"), when it exists: the
    // video could not be shown.
    void ShowVideoError();

protected:
    void awake() override;
    void on_destroy() override;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Creates "videoadsmgr" once per engine (later calls find the first one), with
// the permission requester on the same object.
videoadsmgr& EnsureVideoRequester(pb::engine& e);
