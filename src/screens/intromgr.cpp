#include "screens/intromgr.h"

#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/io/key_value_store.h"
#include "platform/render/fx/fx_pixelation.h"
#include "platform/render/sprite.h"
#include "platform/services/services.h"
#include "screens/progresssaver.h"
#include "screens/videoadsmgr.h"
#include "state/data_rules.h"
#include "state/dataloader.h"
#include "ui/object_names.h"

namespace {

// The language the texts and tables in memory were loaded for; -1 for none.
int32_t loadedltype = -1;

}  // namespace

globalsingleton::LANGUAGETYPE intromgr::LanguageOf(pb::system_language device) {
    switch (device) {
        case pb::system_language::japanese: return globalsingleton::lng_jp;
        case pb::system_language::chinese_simplified: return globalsingleton::lng_cn;
        case pb::system_language::korean: return globalsingleton::lng_kr;
        default: return globalsingleton::lng_en;
    }
}

void intromgr::ChooseLanguage(pb::system_language device) {
    globalsingleton& g = globalsingleton::Instance();
    pb::key_value_store& store = pb::progress_store();
    if (!store.has("ltype")) {
        g.ltype = LanguageOf(device);
        // A store that never opened was reported when it failed to open.
        if (pb::status saved = store.set_int("ltype", g.ltype); !saved && store.is_open())
            PB_LOG_WARN("the language choice is not kept: %s", saved.message().c_str());
    }
    const int32_t stored = store.get_int("ltype", g.ltype);
    // Out of range the language pictures and fonts would be indexed past their end.
    g.ltype = data_rules::known_language(stored)
                  ? static_cast<globalsingleton::LANGUAGETYPE>(stored)
                  : globalsingleton::lng_en;
}

pb::status intromgr::LoadLanguageData() {
    globalsingleton& g = globalsingleton::Instance();
    if (loadedltype == g.ltype) return {};
    loadedltype = -1;
    dataloader loader;
    if (pb::status loaded = loader.LoadAll(); !loaded) return loaded;
    loadedltype = g.ltype;
    return {};
}

void intromgr::ForgetLoadedLanguage() { loadedltype = -1; }

std::string intromgr::NextScene(const pb::engine& e) {
    if (e.has_scene("title")) return "title";
    PB_LOG_INFO("intro: the game has no title scene yet; the battle follows the intro");
    return "game";
}

void intromgr::awake() {
    // The rewarded-video requester initialises the ad service as it is created.
    if (globalsingleton::Instance().isfirstapp) EnsureVideoRequester(eng());
}

void intromgr::start() {
    globalsingleton& g = globalsingleton::Instance();
    ChooseLanguage(pb::device_language());

    logorender = sprites.empty() ? nullptr : sprites[0];
    pixel = logorender ? logorender->owner().get_component<pb::sprite_pixelation>() : nullptr;

    dataloader folder;
    folder.setfisrtlanguage();
    lng = folder.lng;
    if (pb::status loaded = LoadLanguageData(); !loaded) {
        // The shipped data is checked at build time; a broken install cannot play.
        PB_LOG_ERROR("%s", loaded.message().c_str());
        eng().request_quit();
        return;
    }

    if (g.isfirstapp) {
        CreateDontCanvas();
        g.isfirstapp = false;
    } else {
        // The persistent popups take the new language's font and texts.
        for (const char* name : {"messageCanvas", "questCanvas"})
            if (pb::game_object* o = pb::find_object(name))
                if (auto* screen = o->get_component<baseui>()) screen->SetFontLanguage();
    }

    // Sign-in goes on without the intro waiting for it.
    if (auto* games = pb::services().games.get()) games->initialise();
}

void intromgr::CreateDontCanvas() {
    pb::engine& e = eng();
    // Each marks itself to survive scene loads in its own set-up.
    if (!e.find(objectnames::soundmgr) && soundtotal) e.instantiate(soundtotal, objectnames::soundmgr);
    if (!e.find("messageCanvas") && massagepopup) e.instantiate(massagepopup, "messageCanvas");
    if (!e.find("questCanvas") && questpopup) e.instantiate(questpopup, "questCanvas");
    EnsureVideoRequester(e);
    EnsureProgressSaver(e);
}

void intromgr::update() {
    const float dt = eng().time().delta;
    switch (state) {
        case 1:
            tick += dt;
            if (tick >= k_showtime) {
                state = 2;
                tick = 0.0f;
            }
            break;
        case 2:
            tick += dt;
            if (pixel) {
                pixel->amount += k_pixelstep;
                if (pixel->amount >= k_sharpamount) pixel->set_enabled(false);
            }
            if (tick >= k_sharpentime) {
                state = 3;
                tick = 0.0f;
            }
            break;
        case 3: {
            pb::color c = logorender ? logorender->tint() : pb::color::clear();
            c.a -= k_fadespeed * dt;
            if (logorender) logorender->set_tint(c);
            if (c.a <= 0.0f) FinishIntro();
            break;
        }
        default: break;
    }
}

void intromgr::FinishIntro() {
    globalsingleton& g = globalsingleton::Instance();
    // The very first start writes the campaign keys before loading them.
    if (!pb::progress_store().has("nowstage"))
        globalsingleton::NoteUnsaved(g.StateSaveData(), "a first start's campaign state");
    state = 4;
    g.LoadData();
    eng().load_scene(NextScene(eng()));
}
