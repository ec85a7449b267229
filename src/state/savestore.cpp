#include "state/savestore.h"

#include <string>
#include <vector>

#include "platform/base/log.h"
#include "state/constants.h"
#include "state/globalsingleton.h"

namespace {

std::vector<pb::key_rule> build_rules() {
    using pb::value_kind;
    std::vector<pb::key_rule> rules = {
        {"totalmonsterkill", value_kind::int32}, {"totalcombook", value_kind::int32},
        {"totalquestok", value_kind::int32},     {"bestturncount", value_kind::int32},
        {"totalscore", value_kind::int32},       {"totalcash", value_kind::int32},
        {"nowunit", value_kind::int32},          {"bestscore", value_kind::int32},
        {"isbgm", value_kind::boolean},          {"issfx", value_kind::boolean},
        {"ishighquality", value_kind::boolean},
        {"bgmvolume", value_kind::int32},        {"sfxvolume", value_kind::int32},
        {"isshake", value_kind::boolean},        {"isflash", value_kind::boolean},
        {"isfullscreen", value_kind::boolean},  {"framerate", value_kind::int32},
        {"windowx", value_kind::int32},          {"windowy", value_kind::int32},
        {"windoww", value_kind::int32},          {"windowh", value_kind::int32},
    };
    for (int i = 0; i < Constants::TOTALUNIT; ++i) {
        const std::string n = std::to_string(i);
        rules.push_back({"unitopen" + n, value_kind::boolean});
        rules.push_back({"unitlv" + n, value_kind::int32});
        rules.push_back({"unitexp" + n, value_kind::int32});
    }
    for (int q = 0; q < Constants::TOTALQUEST; ++q) {
        const std::string n = std::to_string(q);
        for (const char* prefix : {"questvalue1", "questvalue2", "questvalue3", "questnowvalue", "questresult"})
            rules.push_back({prefix + n, value_kind::int32});
    }
    rules.insert(rules.end(), {
                                  {"nowstage", value_kind::int32},
                                  {"isreview", value_kind::boolean},
                                  {"wstate", value_kind::int32},
                                  {"totalenergy", value_kind::int32},
                                  {"energynowtime", value_kind::int64},
                                  {"energyaddtime", value_kind::int32},
                                  {"ltype", value_kind::int32},
                              });
    return rules;
}

}  // namespace

std::span<const pb::key_rule> SavedKeyTypes() {
    static const std::vector<pb::key_rule> rules = build_rules();
    return rules;
}

pb::status OpenSaveStore(const std::filesystem::path& file) {
    return pb::progress_store().open({.path = file, .expected = SavedKeyTypes()});
}

std::optional<pb::window_placement> LoadWindowPlacement() {
    pb::key_value_store& store = pb::progress_store();
    pb::window_placement p;
    // Fullscreen is an option of its own, kept even before a window was placed.
    p.fullscreen = store.get_bool("isfullscreen", false);
    if (!store.has("windoww") || !store.has("windowh") || !store.has("windowx") || !store.has("windowy")) {
        if (!p.fullscreen) return std::nullopt;
        return p;
    }
    p.x = store.get_int("windowx");
    p.y = store.get_int("windowy");
    p.width = store.get_int("windoww");
    p.height = store.get_int("windowh");
    return p;
}

void KeepWindowPlacement(const pb::window_placement& p) {
    // F11 and Alt+Enter change fullscreen behind the options' back.
    globalsingleton::Instance().isfullscreen = p.fullscreen;
    pb::key_value_store& store = pb::progress_store();
    if (!store.is_open()) return;
    pb::status s = store.begin();
    if (s) s = store.set_int("windowx", p.x);
    if (s) s = store.set_int("windowy", p.y);
    if (s) s = store.set_int("windoww", p.width);
    if (s) s = store.set_int("windowh", p.height);
    if (s) s = store.set_bool("isfullscreen", p.fullscreen);
    if (s) s = store.commit();
    else store.rollback();
    if (!s) PB_LOG_ERROR("window placement not saved: %s", s.message().c_str());
}
