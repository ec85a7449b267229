// Arbitrary values under the game's saved keys, then a scripted session on
// them: the title, the campaign map and a battle with a pull, then the
// result's totals. The first bytes pick the battle's mode and the pull; then
// each 5 bytes put a value (4 bytes) under one saved key (1 byte). Whatever
// the values, loading clamps them to what their use can carry, and the session
// neither overflows (the sanitizers abort on it) nor leaves a total negative
// or the unit with more hit points than it can have.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "battle/unit/unitcontrol.h"
#include "fuzz_support.h"
#include "platform/automation/harness.h"
#include "platform/base/log.h"
#include "platform/io/key_value_store.h"
#include "scenes/campaign_scene.h"
#include "scenes/game_scene.h"
#include "scenes/title_scene.h"
#include "screens/gameoverpopup.h"
#include "state/dataloader.h"
#include "state/savestore.h"

namespace {

// One store for the whole run, unsynced: each input rewrites every key.
pb::key_value_store& store() {
    static const bool opened = [] {
        const fuzz::fs::path file = fuzz::work_dir() / "values.db";
        fuzz::require(OpenSaveStore(file).ok(), "the store opens");
        sqlite3_exec(pb::progress_store().connection(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        return true;
    }();
    (void)opened;
    return pb::progress_store();
}

globalsingleton& state() {
    static const bool loaded = [] {
        fuzz::shipped_data_root();
        return dataloader(globalsingleton::Instance()).LoadAll().ok();
    }();
    fuzz::require(loaded, "the shipped data loads");
    return globalsingleton::Instance();
}

void check_totals(const globalsingleton& g, const char* when) {
    for (int32_t v : {g.totalcash, g.totalmonsterkill, g.totalcombook, g.totalscore, g.bestscore, g.totalquestok,
                      g.bestturncount, g.totalenergy})
        fuzz::require(v >= 0, when);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    pb::set_log_level(pb::log_level::off);
    globalsingleton& g = state();
    pb::key_value_store& s = store();
    const auto keys = SavedKeyTypes();

    // A first start's progress, then the input's values over it.
    g.myquests.clear();
    g.isloaded = false;
    fuzz::require(s.begin().ok(), "a transaction begins");
    for (const pb::key_rule& k : keys) {
        const pb::status put = k.kind == pb::value_kind::boolean ? s.set_bool(k.key, false)
                             : k.kind == pb::value_kind::int64  ? s.set_int64(k.key, 0)
                                                                : s.set_int(k.key, 0);
        fuzz::require(put.ok(), "a key is written");
    }
    for (size_t at = 3; at + 5 <= size; at += 5) {
        const pb::key_rule& k = keys[data[at] % keys.size()];
        int32_t v = 0;
        std::memcpy(&v, data + at + 1, 4);
        if (k.kind == pb::value_kind::boolean) (void)s.set_bool(k.key, v & 1);
        else if (k.kind == pb::value_kind::int64) (void)s.set_int64(k.key, static_cast<int64_t>(v) * 977);
        else (void)s.set_int(k.key, v);
    }
    fuzz::require(s.commit().ok(), "the values are committed");

    g.LoadData();
    fuzz::require(g.nowunit >= 0 && g.nowunit < Constants::TOTALUNIT, "the stored unit is a unit");
    fuzz::require(g.nowstage >= 0 && g.nowstage < Constants::TOTALSTAGE, "the stored stage is a stage");
    check_totals(g, "no total loads negative");
    for (const unitdata& u : g.defaultunit) fuzz::require(u.maxhp > 0 && u.nowatk > 0, "units have hit points and attack");

    pb::harness h(data[0]);
    titlescene::register_scene(h.eng());
    campaignscene::register_scene(h.eng());
    gamescene::register_scene(h.eng());
    fuzz::require(h.load_scene("title"), "the title loads");
    h.frames(20);
    h.tap({static_cast<float>(data[1]) * 5.0f, static_cast<float>(data[2]) * 2.8f});
    h.frames(5);
    fuzz::require(h.load_scene("campainmap"), "the map loads");
    h.frames(20);
    g.gmode = data[0] & 1 ? globalsingleton::campain_mode : globalsingleton::infinity_mode;
    g.tstate = globalsingleton::game_myturn;
    fuzz::require(h.load_scene("game"), "the battle loads");
    h.frames(30);
    if (pb::game_object* u = h.find("unit")) {
        const pb::vec2 from = u->position();
        const pb::vec2 to{from.x - (data[1] % 16) * 0.1f, from.y - (data[2] % 16) * 0.1f};
        h.world_drag(from, to, 8);
        h.frames(240);
        if (auto* unit = u->get_component<unitcontrol>()) {
            fuzz::require(unit->myhp <= unit->maxmyhp, "never more hit points than the unit has");
            unit->AddUnitHP(data[0] % 3);
            fuzz::require(unit->myhp <= unit->maxmyhp, "a heal stops at the unit's hit points");
        }
    }
    if (pb::game_object* o = h.find("gameoverpopup"))
        if (auto* result = o->get_component<gameoverpopup>()) result->OnReset();
    check_totals(g, "no total turns negative in a session");
    fuzz::require(g.SaveDataAndState().ok(), "the session saves");
    return 0;
}
