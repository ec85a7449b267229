#include "state/savestore.h"

#include <string>
#include <vector>

#include "state/constants.h"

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
