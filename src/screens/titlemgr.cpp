/*
 * Runs the title screen: it shows the player's unit, cash and marks, opens the popups and handles
 * the back key. start fills everything once through OnReset; later a popup can ask for a single
 * part by its state number, as the quest popup does after a collect. Other screens are found by
 * object name at the moment they are needed, and one that is absent is skipped. What is shown
 * comes from globalsingleton.
 */
#include "screens/titlemgr.h"

#include <charconv>
#include <fstream>
#include <regex>

#include "platform/base/log.h"
#include "platform/base/system.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/io/resources.h"
#include "platform/render/sprite.h"
#include "platform/services/desktop_services.h"
#include "platform/ui/ui.h"
#include "screens/messagemgr.h"
#include "state/constants.h"
#include "state/data_rules.h"
#include "state/globalsingleton.h"
#include "ui/battlepopups.h"
#include "ui/object_names.h"

namespace {

baseui* screen_on(const char* name) {
    pb::game_object* o = pb::find_object(name);
    return o ? o->get_component<baseui>() : nullptr;
}

// A screen without a panel counts as closed.
bool panel_showing(const baseui& s) { return s.popuppanel && s.popuppanel->active_self(); }

template <class T>
T* at(std::vector<T*>& v, size_t i) {
    return i < v.size() ? v[i] : nullptr;
}

}  // namespace

std::string titlemgr::TitlePicture(int32_t ltype) {
    return std::string("image/") + data_rules::language_code(ltype) + "/title";
}

std::string titlemgr::CashText(int32_t n) {
    // Widened first, because the lowest int32_t has no positive counterpart in 32 bits.
    const int64_t wide = n;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string out;
    const size_t len = digits.size();
    for (size_t i = 0; i < len; ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 has 7 digits, so
        // commas come before i = 1 and i = 4, giving "1,234,567". The sign is added at the end and
        // does not disturb the count.
        if (i > 0 && (len - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return wide < 0 ? "-" + out : out;
}

// Reads the size from the file's text without drawing it. A file that is not found, a tag that
// does not match or a zero size returns the fallback.
pb::vec2 titlemgr::PictureSize(const std::string& picture, pb::vec2 fallback) {
    // The pictures are SVG: the size is the root element's width and height.
    const auto file = pb::find_resource(picture, {".svg"});
    if (!file) return fallback;
    std::ifstream in(*file, std::ios::binary);
    std::string head(1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than 1024 bytes leaves zero bytes at the end, which are cut off before the
    // search.
    head.resize(static_cast<size_t>(in.gcount()));
    // Matches only when width stands before height and both are bare numbers in double quotes;
    // "100px" gives the fallback.
    static const std::regex svg(R"re(<svg[^>]*?\swidth="([0-9.]+)"[^>]*?\sheight="([0-9.]+)")re");
    std::smatch m;
    if (!std::regex_search(head, m, svg)) return fallback;
    const float w = std::stof(m[1].str()), h = std::stof(m[2].str());
    return w > 0 && h > 0 ? pb::vec2{w, h} : fallback;
}

void titlemgr::start() {
    baseui::start();
    OnReset();
    PlayBGM(sfxmgr::titlebgm);
    globalsingleton& g = globalsingleton::Instance();
    if (g.isfirstexcute)
        if (baseui* first = screen_on("firstoptionmgr")) first->SetOpenPopUp();
    if (pb::ui_image* title = at(images, 2)) {
        title->set_picture(TitlePicture(g.ltype));
        // The rectangle takes the size of the language's picture; its present size is the
        // fallback, so an unreadable picture changes nothing.
        if (auto* r = title->owner().get_component<pb::ui_rect>()) r->def().size = PictureSize(title->picture(), r->def().size);
    }
}

void titlemgr::OnReset() {
    for (int s = 0; s < 4; ++s) OnReset(s);
}

// Each state redraws one part, so a caller refreshes just what it changed: 0 the unit, 1 the cash,
// 2 the mark for enough cash to unlock, 3 the mark for a cleared quest.
void titlemgr::OnReset(int state) {
    const globalsingleton& g = globalsingleton::Instance();
    switch (state) {
        case 0:
            // nowunit counts from 0 and the picture folders from 1, so unit 0 shows "char/1/1".
            if (pb::sprite* s = at(sprites, 0)) s->set_picture("char/" + std::to_string(g.nowunit + 1) + "/1");
            break;
        case 1:
            if (pb::ui_text* t = at(texts, 0)) t->set_text(CashText(g.totalcash));
            break;
        case 2:
            if (pb::ui_image* b = at(images, 0)) b->owner().set_active(g.totalcash >= Constants::UNLOCKCOST);
            break;
        case 3: {
            bool cleared = false;
            for (size_t i = 0; i < 3 && i < g.myquests.size(); ++i) cleared = cleared || g.myquests[i].iscelar;
            if (pb::ui_image* b = at(images, 1)) b->owner().set_active(cleared);
            break;
        }
        default: break;
    }
}

void titlemgr::SetLanguage() {
    const auto& words = globalsingleton::Instance().words;
    if (pb::ui_text* t = at(texts, 1); t && words.size() > 28) t->set_text(words[28]);
    if (pb::ui_text* t = at(texts, 2); t && words.size() > 27) t->set_text(words[27]);
    if (pb::ui_text* t = at(texts, 3)) t->set_text(std::string("Version : ") + pb::app_version());
}

void titlemgr::update() {
    if (eng().input().back_pressed()) OnBack();
}

// Closes one thing per press: first a service list, then the first showing popup in the order of
// k_backorder. Only when nothing is open does it ask about leaving the game.
void titlemgr::OnBack() {
    // The leaderboard and achievement lists draw over every popup: they close first.
    if (pb::close_service_screen()) return;
    for (const char* name : k_backorder) {
        baseui* s = screen_on(name);
        if (s && panel_showing(*s)) {
            s->SetClosePopUp(0);
            return;
        }
    }
    if (pb::game_object* o = pb::find_object(objectnames::messagecanvas))
        if (auto* m = o->get_component<messagepopupmgr>())
            m->SetMessageType(messagepopupmgr::game_exit, messagepopupmgr::btn_two, messagepopupmgr::cost_none, 0, 0);
}

void titlemgr::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    if (btnname == "centerbtn" || btnname == "settingbtn" || btnname == "unitbtn") {
        const char* target = btnname == "centerbtn" ? "gamecentermgr" : btnname == "settingbtn" ? "optionpopupmgr" : "unitpopupmgr";
        if (baseui* s = screen_on(target)) s->SetOpenPopUp();
    } else if (btnname == "questbtn") {
        pb::game_object* o = pb::find_object(objectnames::questcanvas);
        if (auto* q = o ? o->get_component<pausepopupbase>() : nullptr) {
            // Set before opening, because the quest popup's opening reads it to choose between its
            // title and battle parts.
            q->istitle = true;
            q->SetOpenPopUp();
        }
    } else if (btnname == "infinitybtn") {
        eng().load_scene("game");
        globalsingleton::Instance().gmode = globalsingleton::infinity_mode;
    } else if (btnname == "campainbtn") {
        if (eng().has_scene("campainmap")) eng().load_scene("campainmap");
        else PB_LOG_INFO("the campaign map is not part of this build");
    }
}
