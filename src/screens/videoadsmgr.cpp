#include "screens/videoadsmgr.h"

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "screens/messagemgr.h"
#include "screens/permissionmgr.h"
#include "state/data_rules.h"
#include "state/globalsingleton.h"
#include "ui/object_names.h"
#include "ui/timescale.h"

namespace {

// Counts scene loads, so a result can tell whether its scene is still the one loaded.
class scene_load_counter : public pb::engine_system {
public:
    uint64_t loads = 0;
    void on_scene_unloading(pb::engine&) override { ++loads; }
};

scene_load_counter& counter(pb::engine& e) {
    if (auto* c = e.find_system<scene_load_counter>()) return *c;
    return e.add_system(std::make_unique<scene_load_counter>());
}

// The notice for a video that cannot be shown, in the order of data_rules::languages.
const char* const k_videoerror[data_rules::language_count] = {
    "No video can be shown right now. Please try again later.",
    "지금은 영상을 보여 줄 수 없어요. 잠시 후 다시 시도해 주세요.",
    "今は動画を表示できません。しばらくしてからもう一度お試しください。",
    "现在无法播放视频，请稍后再试。",
};

}  // namespace

void videoadsmgr::ShowVideoError() {
    pb::game_object* canvas = eng().find(objectnames::messagecanvas);
    auto* popup = canvas ? canvas->get_component<messagepopupmgr>() : nullptr;
    if (!popup) return;
    const int32_t l = globalsingleton::Instance().ltype;
    popup->errormsg = k_videoerror[data_rules::known_language(l) ? l : 0];
    popup->SetMessageType(messagepopupmgr::error_msg, messagepopupmgr::btn_one, messagepopupmgr::cost_none, 0, 0);
}

void videoadsmgr::awake() {
    eng().dont_destroy_on_load(owner());
    counter(eng());
    if (auto* video = pb::services().video.get()) video->initialise(k_appid);
}

void videoadsmgr::on_destroy() { *alive_ = false; }

void videoadsmgr::ShowRewardedAd(int /*placement*/) {
    pb::rewarded_video* video = pb::services().video.get();
    // Not ready: no video and no reward, but the player is told.
    if (!video || !video->is_ready(k_placement)) {
        ShowVideoError();
        return;
    }
    const uint64_t asked_in = counter(eng()).loads;
    pb::engine* e = &eng();
    // Time stands still under the video; its end gives back whatever the
    // other holds (pause, slow motion, hit-stop) leave, not the scale it found.
    timescale::of(eng()).set(timescale::video, 0.0f);
    video->show(k_placement, [this, alive = alive_, asked_in, e](pb::video_result r) {
        // The hold belongs to the scene that asked: a scene load has dropped it already.
        if (counter(*e).loads == asked_in) timescale::of(*e).release(timescale::video);
        if (!*alive || counter(*e).loads != asked_in) return;
        HandleShowResult(r);
    });
}

void videoadsmgr::HandleShowResult(pb::video_result result) {
    switch (result) {
        case pb::video_result::failed:
            PB_LOG_ERROR("The ad failed to be shown.");
            ShowVideoError();
            break;
        case pb::video_result::skipped: PB_LOG_INFO("The ad was skipped before reaching the end."); break;
        case pb::video_result::finished: globalsingleton::Instance().SetAds(); break;
    }
}

videoadsmgr& EnsureVideoRequester(pb::engine& e) {
    for (pb::game_object* o : e.objects())
        if (o->name() == objectnames::videoadsmgr)
            if (auto* v = o->get_component<videoadsmgr>()) return *v;
    pb::game_object& o = e.create_object(objectnames::videoadsmgr);
    // The permission request rides along: it starts once, as soon as the game runs.
    o.add_component<permissionmgr>();
    return o.add_component<videoadsmgr>();
}
