#include "screens/messagemgr.h"

#include "platform/base/log.h"
#include "platform/base/system.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "state/globalsingleton.h"
#include "ui/battlepopups.h"
#include "ui/object_names.h"

namespace {

// Entry n of a text list, or empty when the list is shorter (texts not loaded).
const std::string& entry(const std::vector<std::string>& list, size_t n) {
    static const std::string none;
    return n < list.size() ? list[n] : none;
}

pb::ui_rect* rect_of(pb::ui_button* b) { return b ? b->owner().get_component<pb::ui_rect>() : nullptr; }

}  // namespace

void messagepopupmgr::awake() { eng().dont_destroy_on_load(owner()); }

void messagepopupmgr::start() {
    baseui::start();
    SaveButtonPlace();
}

void messagepopupmgr::SaveButtonPlace() {
    if (hassavedpos) return;
    if (pb::ui_rect* r = rect_of(btns.empty() ? nullptr : btns[0])) {
        savebtnpos = r->anchored_position();
        hassavedpos = true;
    }
}

void messagepopupmgr::SetLanguage() {
    const globalsingleton& g = globalsingleton::Instance();
    if (texts.size() > 1 && texts[1]) texts[1]->set_text(entry(g.words, 0));
    if (texts.size() > 2 && texts[2]) texts[2]->set_text(entry(g.words, 1));
}

void messagepopupmgr::SetMessageType(MESSAGETYPE type, MESSAGEBTNTYPE btype, MESSAGECOSTTYPE /*ctype*/, int nvalue,
                                     int value) {
    // A message asked for in the popup's first frame comes before its start.
    SaveButtonPlace();
    mtype = type;
    numvalue = nvalue;
    costvalue = value;

    pb::ui_button* ok = btns.empty() ? nullptr : btns[0];
    pb::ui_button* cancel = btns.size() > 1 ? btns[1] : nullptr;
    if (btype == btn_two) {
        if (cancel) cancel->owner().set_active(true);
        if (pb::ui_rect* r = rect_of(ok)) r->set_anchored_position(savebtnpos);
    } else if (btype == btn_one) {
        if (cancel) cancel->owner().set_active(false);
        if (pb::ui_rect* r = rect_of(ok)) r->set_anchored_position({0.0f, r->anchored_position().y});
    }

    const globalsingleton& g = globalsingleton::Instance();
    const std::string* text = nullptr;
    switch (type) {
        case game_exit: text = &entry(g.messages, 1); break;
        case cube_lack: text = &entry(g.messages, 0); break;
        case unit_unselect: text = &entry(g.messages, 3); break;
        case energy_lack: text = &entry(g.messages, 2); break;
        case error_msg: text = &errormsg; break;
        case review_msg: text = &entry(g.messages, 4); break;
    }
    if (text && !texts.empty() && texts[0]) texts[0]->set_text(*text);

    if (closing) reopen = true;
    else SetOpenPopUp();
}

void messagepopupmgr::SetOpenPopUp() {
    ++opencount;
    baseui::SetOpenPopUp();
    OnReset();
}

void messagepopupmgr::update() {
    if (!closing || (popuppanel && popuppanel->active_self())) return;
    closing = false;
    if (reopen) {
        reopen = false;
        SetOpenPopUp();
    }
}

void messagepopupmgr::Close() {
    if (touchlocked()) return;  // a press or a close is under way: that one wins
    SetClosePopUp(0);
    closing = touchlocked();
}

void messagepopupmgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    if (btnname == "okbtn") {
        // An action that put up a new message (a video that cannot be shown
        // says so here) leaves it showing.
        const int before = opencount;
        MessageOkFuntion();
        if (opencount == before) Close();
    } else if (btnname == "canclebtn") {
        Close();
    }
}

bool messagepopupmgr::MessageOkFuntion() {
    globalsingleton& g = globalsingleton::Instance();
    switch (mtype) {
        case game_exit:
            // Nothing earned since the last save is lost with the process.
            // Quits all the same: the player asked to, and the session's end
            // says when no save reached the disk.
            globalsingleton::NoteUnsaved(g.SaveData(), "the progress at quitting");
            eng().request_quit();
            break;
        case energy_lack:
            g.rewardtype = 3;
            if (pb::game_object* v = pb::find_object(objectnames::videoadsmgr))
                if (auto* req = v->get_component<videorequesterbase>()) req->ShowRewardedAd(0);
            break;
        case review_msg:
            if (pb::status s = pb::open_url(storelink); !s) PB_LOG_WARN("%s", s.message().c_str());
            break;
        case cube_lack:
        case unit_unselect:
        case error_msg:
            break;
    }
    return true;
}
