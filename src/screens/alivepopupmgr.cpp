#include "screens/alivepopupmgr.h"

#include <utility>

#include "battle/gamemgr.h"
#include "platform/core/game_object.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "screens/gameoverpopup.h"
#include "screens/messagemgr.h"
#include "state/globalsingleton.h"
#include "ui/battlepopups.h"
#include "ui/object_names.h"

namespace {

// Stands in the video slot while the requester is asked for a video, so the
// popup learns whether a video was shown and when its result came, whatever
// the requester does with it.
class observed_video : public pb::rewarded_video {
public:
    observed_video(std::unique_ptr<pb::rewarded_video> real, std::shared_ptr<alivepopupmgr::video_watch> w)
        : inner(std::move(real)), watch(std::move(w)) {}
    void initialise(std::string_view app_id) override { inner->initialise(app_id); }
    bool is_ready(std::string_view placement) const override { return inner->is_ready(placement); }
    void show(std::string_view placement, std::function<void(pb::video_result)> on_result) override {
        watch->shown = true;
        std::weak_ptr<alivepopupmgr::video_watch> w = watch;
        inner->show(placement, [cb = std::move(on_result), w](pb::video_result r) {
            if (cb) cb(r);
            if (auto s = w.lock()) s->answered = true;
        });
    }

    std::unique_ptr<pb::rewarded_video> inner;
    std::shared_ptr<alivepopupmgr::video_watch> watch;
};

gamemgr* find_battle() {
    pb::game_object* o = pb::find_object(objectnames::gamemgr);
    return o ? o->get_component<gamemgr>() : nullptr;
}

}  // namespace

bool alivepopupmgr::ResultOpen() {
    pb::game_object* o = pb::find_object(objectnames::gameoverpopup);
    auto* result = o ? o->get_component<gameoverpopup>() : nullptr;
    return result && result->isopened();
}

bool alivepopupmgr::UnitDead() {
    gamemgr* gm = find_battle();
    return gm && gm->UnitDead();
}

void alivepopupmgr::OpenDefeat() {
    if (pb::game_object* o = pb::find_object(objectnames::gameoverpopup))
        if (auto* result = o->get_component<resultpopupbase>()) {
            result->isclear = false;
            result->SetOpenPopUp();
        }
}

void alivepopupmgr::SetLanguage() {
    const auto& words = globalsingleton::Instance().words;
    for (const auto& [index, w] : {std::pair<size_t, size_t>{0, 17}, {1, 17}, {2, 0}})
        if (index < texts.size() && texts[index] && w < words.size()) texts[index]->set_text(words[w]);
}

void alivepopupmgr::SetOpenPopUp() {
    if (ResultOpen()) return;
    baseui::SetOpenPopUp();
}

void alivepopupmgr::Close() {
    if (popuppanel && popuppanel->active_self()) SetClosePopUp(0);
}

void alivepopupmgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    // A press that lands after the battle ended (the result opened meanwhile) does nothing.
    if (ResultOpen()) {
        Close();
        return;
    }
    if (btnname == "cashbtn") {
        ReviveByCash();
    } else if (btnname == "addbtn") {
        ReviveByVideo();
    } else if (btnname == "endbtn") {
        OpenDefeat();
        Close();
    }
}

void alivepopupmgr::ReviveByCash() {
    globalsingleton& g = globalsingleton::Instance();
    if (g.totalcash < k_revivecost) {
        PlaySFX(sfxmgr::buzz);
        // Say why nothing happened; the offer stays open under the notice.
        if (pb::game_object* o = pb::find_object(objectnames::messagecanvas))
            if (auto* m = o->get_component<messagepopupmgr>())
                m->SetMessageType(messagepopupmgr::cube_lack, messagepopupmgr::btn_one, messagepopupmgr::cost_none, 0, 0);
        return;
    }
    g.totalcash -= k_revivecost;
    if (gamemgr* gm = find_battle()) {
        gm->ReviveUnit();
        gm->ResetCashText();
    }
    Close();
}

void alivepopupmgr::ReviveByVideo() {
    if (videowatch) return;  // one request at a time
    globalsingleton::Instance().rewardtype = 2;
    pb::game_object* o = pb::find_object(objectnames::videoadsmgr);
    auto* requester = o ? o->get_component<videorequesterbase>() : nullptr;
    Close();
    if (!requester) {
        OpenDefeat();
        return;
    }
    auto watch = std::make_shared<video_watch>();
    std::unique_ptr<pb::rewarded_video>& slot = pb::services().video;
    observed_video* observer = nullptr;
    if (slot) {
        auto wrapped = std::make_unique<observed_video>(std::move(slot), watch);
        observer = wrapped.get();
        slot = std::move(wrapped);
    }
    requester->ShowRewardedAd(0);
    // Put the service back as it was (unless the requester replaced it meanwhile).
    if (observer && slot.get() == observer) slot = std::move(observer->inner);
    videowatch = std::move(watch);
    start_routine(VideoResultE());
}

pb::routine alivepopupmgr::VideoResultE() {
    // Real time throughout: the battle may stand still while a video plays.
    const std::shared_ptr<video_watch> watch = videowatch;
    // The wait captures a plain pointer (the local above keeps it alive):
    // nothing with a destructor lives in the awaited expression.
    const video_watch* w = watch.get();
    if (w->shown) co_await pb::wait_until([w] { return w->answered; });
    const double until = eng().time().unscaled_time + k_videograce;
    co_await pb::wait_until([this, until] { return eng().time().unscaled_time >= until; });
    videowatch.reset();
    if (UnitDead() && !ResultOpen()) OpenDefeat();
}
