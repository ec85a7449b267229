#include "state/dataloader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_number.h"
#include "platform/resources.h"

namespace {

using json = nlohmann::json;

constexpr const char* units_resource = "data/common/units";
constexpr const char* monsters_resource = "data/common/monsters";
constexpr const char* stages_resource = "data/common/stages";

// Most kinds of one tier the endless mode's picker has room for.
constexpr int max_kinds_per_tier = 10;

pb::error row_error(const std::string& resource, size_t row, std::string_view key, std::string_view what) {
    return pb::error{resource + ": row " + std::to_string(row) + ": key \"" + std::string(key) + "\": " +
                     std::string(what)};
}

// Entries are the pieces between line feeds, nothing trimmed: a carriage return
// stays on its entry and a final line feed gives a last, empty entry.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> entries;
    size_t start = 0;
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
        entries.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    entries.emplace_back(text.substr(start));
    return entries;
}

pb::status load_list(const std::string& resource, size_t minimum, std::vector<std::string>& target) {
    target.clear();
    auto text = pb::load_text(resource);
    if (!text) return pb::error{text.message()};
    std::vector<std::string> entries = split_lines(*text);
    if (entries.size() < minimum)
        return pb::error{resource + ": expected at least " + std::to_string(minimum) + " entries, found " +
                         std::to_string(entries.size())};
    target = std::move(entries);
    return pb::status::success();
}

using pb::whole_number;

// Reads the rows of one table: its text parsed as a JSON object whose array
// under `key` holds one object per row.
class table {
public:
    explicit table(std::string resource) : name(std::move(resource)) {}

    pb::status open(const char* key) {
        auto text = pb::load_text(name);
        if (!text) return pb::error{text.message()};
        json doc;
        try {
            doc = json::parse(*text);
        } catch (const json::parse_error& e) {
            return pb::error{name + ": not valid JSON (" + e.what() + ")"};
        }
        if (!doc.is_object()) return pb::error{name + ": expected a JSON object"};
        auto it = doc.find(key);
        if (it == doc.end()) return pb::error{name + ": key \"" + key + "\": missing"};
        if (!it->is_array()) return pb::error{name + ": key \"" + key + "\": expected an array of rows"};
        rows = std::move(*it);
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].is_object()) return pb::error{name + ": row " + std::to_string(i) + ": expected an object"};
        return pb::status::success();
    }

    size_t size() const { return rows.size(); }

    pb::status need_rows(size_t minimum) const {
        if (rows.size() >= minimum) return pb::status::success();
        return pb::error{name + ": expected at least " + std::to_string(minimum) + " rows, found " +
                         std::to_string(rows.size())};
    }

    // Every row needs an entry of the name list it takes its name from.
    pb::status need_names(const std::vector<std::string>& names, const std::string& list) const {
        if (rows.size() <= names.size()) return pb::status::success();
        return pb::error{name + ": row " + std::to_string(names.size()) + ": no name for it in " + list + " (" +
                         std::to_string(names.size()) + " entries)"};
    }

    // A numeric key; a row that lacks it reads 0.
    pb::status number(size_t row, const char* key, int32_t& out) const {
        auto it = rows[row].find(key);
        if (it == rows[row].end()) {
            out = 0;
            return pb::status::success();
        }
        auto n = whole_number(*it);
        if (!n) return row_error(name, row, key, "expected a whole number from -2147483648 to 2147483647");
        out = *n;
        return pb::status::success();
    }

    const json& at(size_t row) const { return rows[row]; }

    const std::string name;

private:
    json rows = json::array();
};

// Runs reads in order and keeps the first failure.
struct reads {
    pb::status failure;
    reads& operator<<(pb::status s) {
        if (failure && !s) failure = std::move(s);
        return *this;
    }
};

// One decimal integer, surrounding blanks allowed.
bool parse_int(std::string_view text, int32_t& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && stop == end;
}

// "turn,kind": split at commas, the first two parts parsed, any further ignored.
bool parse_wave(std::string_view text, int32_t& turn, int32_t& kind) {
    const size_t first = text.find(',');
    if (first == std::string_view::npos) return false;
    std::string_view rest = text.substr(first + 1);
    return parse_int(text.substr(0, first), turn) && parse_int(rest.substr(0, rest.find(',')), kind);
}

}  // namespace

void dataloader::setfisrtlanguage() {
    switch (gstate.ltype) {
        case globalsingleton::lng_kr: lng = "data/kr/"; break;
        case globalsingleton::lng_jp: lng = "data/jp/"; break;
        case globalsingleton::lng_cn: lng = "data/cn/"; break;
        default: lng = "data/en/"; break;
    }
}

pb::status dataloader::LoadUnitName() { return load_list(lng + "unit", Constants::TOTALUNIT, gstate.unitnames); }
pb::status dataloader::LoadSkillName() { return load_list(lng + "skill", Constants::TOTALUNIT, gstate.skillnames); }
pb::status dataloader::LoadMonsterName() {
    return load_list(lng + "monster", Constants::TOTALMON, gstate.monsternames);
}
pb::status dataloader::LoadUIWord() { return load_list(lng + "words", 33, gstate.words); }
pb::status dataloader::LoadUIMessage() { return load_list(lng + "message", 7, gstate.messages); }
pb::status dataloader::LoadQuestMessages() { return load_list(lng + "questmessage", 13, gstate.questmessages); }

pb::status dataloader::LoadDefaultUnitData() {
    gstate.defaultunit.clear();
    table rows(units_resource);
    reads r;
    r << rows.open("units") << rows.need_rows(Constants::TOTALUNIT) << rows.need_names(gstate.unitnames, lng + "unit")
      << rows.need_names(gstate.skillnames, lng + "skill");
    if (!r.failure) return r.failure;

    std::vector<unitdata> units;
    for (size_t i = 0; i < rows.size(); ++i) {
        unitdata unit;
        unit.index = static_cast<int32_t>(i);
        unit.name = gstate.unitnames[i];
        unit.atktype = gstate.skillnames[i];
        int32_t rot = 0;
        r << rows.number(i, "defaulthp", unit.defaulthp) << rows.number(i, "defaultatk", unit.defaultatk)
          << rows.number(i, "defaultrot", rot) << rows.number(i, "defaultforcus", unit.defaultforcus);
        if (!r.failure) return r.failure;
        // The spin is stored with its sign inverted; the lowest int has no negation.
        if (rot == std::numeric_limits<int32_t>::min())
            return row_error(rows.name, i, "defaultrot", "expected a whole number from -2147483647 to 2147483647");
        unit.defaultlot = -rot;
        unit.LevelCalcu();
        if (i == 0) unit.isopen = true;  // the first unit is always owned
        units.push_back(std::move(unit));
    }
    gstate.defaultunit = std::move(units);
    return pb::status::success();
}

pb::status dataloader::LoadDefaultMonsterData() {
    gstate.defaultmonster.clear();
    table rows(monsters_resource);
    reads r;
    r << rows.open("monsters") << rows.need_rows(Constants::TOTALMON)
      << rows.need_names(gstate.monsternames, lng + "monster");
    if (!r.failure) return r.failure;

    std::vector<monsterdata> monsters;
    for (size_t i = 0; i < rows.size(); ++i) {
        monsterdata monster;
        monster.index = static_cast<int32_t>(i);
        monster.name = gstate.monsternames[i];
        int32_t xpower = 0, ypower = 0;
        r << rows.number(i, "defaulthp", monster.defaulthp) << rows.number(i, "defaultatk", monster.defaultatk)
          << rows.number(i, "defaultcool", monster.defaultcool) << rows.number(i, "tear", monster.defaulttear)
          << rows.number(i, "score", monster.defaultscore) << rows.number(i, "atktype", monster.attacktype)
          << rows.number(i, "xpower", xpower) << rows.number(i, "ypower", ypower);
        if (!r.failure) return r.failure;
        monster.xpower = static_cast<float>(xpower);
        monster.ypower = static_cast<float>(ypower);
        if (i == 0) monster.isdead = true;  // kind 0 counts as killed for the quests

        int32_t same_tier = 1;
        for (const monsterdata& other : monsters)
            if (other.defaulttear == monster.defaulttear) ++same_tier;
        if (same_tier > max_kinds_per_tier)
            return row_error(rows.name, i, "tear",
                             "tier " + std::to_string(monster.defaulttear) + " has more than " +
                                 std::to_string(max_kinds_per_tier) + " kinds");
        monsters.push_back(std::move(monster));
    }
    gstate.defaultmonster = std::move(monsters);
    return pb::status::success();
}

pb::status dataloader::LoadDefaultStageData() {
    gstate.defaultstage.clear();
    table rows(stages_resource);
    reads r;
    r << rows.open("stages") << rows.need_rows(Constants::TOTALSTAGE);
    if (!r.failure) return r.failure;

    const int32_t kinds = gstate.defaultmonster.empty() ? Constants::TOTALMON
                                                        : static_cast<int32_t>(gstate.defaultmonster.size());
    std::vector<stagedata> stages;
    for (size_t i = 0; i < rows.size(); ++i) {
        stagedata stage;
        stage.index = static_cast<int32_t>(i);
        r << rows.number(i, "bg", stage.bgkind) << rows.number(i, "worldbg", stage.worldbgkind)
          << rows.number(i, "weather", stage.weatherkind) << rows.number(i, "mobcount", stage.mobcount);
        for (int k = 0; k < stagedata::MAXUNITS; ++k)
            r << rows.number(i, ("unit" + std::to_string(k + 1)).c_str(), stage.useunits[k]);
        if (!r.failure) return r.failure;

        if (stage.mobcount < 0 || stage.mobcount > stagedata::MAXWAVES)
            return row_error(rows.name, i, "mobcount",
                             "expected 0 to 10 waves, found " + std::to_string(stage.mobcount));
        for (int k = 0; k < stagedata::MAXUNITS; ++k) {
            const std::string key = "unit" + std::to_string(k + 1);
            if (stage.useunits[k] < 0 || stage.useunits[k] > Constants::TOTALUNIT)
                return row_error(rows.name, i, key,
                                 "expected a unit number 1 to 9, or 0 for none, found " +
                                     std::to_string(stage.useunits[k]));
        }
        // With unit1 = 0 the stage allows every owned unit whatever the others hold;
        // otherwise the campaign screen reads the first useunitcount entries.
        if (stage.useunits[0] != 0) {
            for (int k = 0; k < stagedata::MAXUNITS; ++k)
                if (stage.useunits[k] != 0) ++stage.useunitcount;
            if (stage.useunits[1] == 0 && stage.useunits[2] != 0)
                return row_error(rows.name, i, "unit3", "allowed units must be listed from unit1 on without gaps");
        }

        for (int32_t w = 0; w < stage.mobcount; ++w) {
            const std::string key = "mob" + std::to_string(w + 1);
            auto it = rows.at(i).find(key);
            if (it == rows.at(i).end())
                return row_error(rows.name, i, key,
                                 "missing; the stage has " + std::to_string(stage.mobcount) +
                                     " waves, expected \"turn,kind\"");
            if (!it->is_string() ||
                !parse_wave(it->get_ref<const std::string&>(), stage.mobturns[w], stage.mobkinds[w]))
                return row_error(rows.name, i, key, "expected \"turn,kind\"");
            if (stage.mobkinds[w] < 1 || stage.mobkinds[w] > kinds)
                return row_error(rows.name, i, key,
                                 "monster kind " + std::to_string(stage.mobkinds[w]) + " is not in 1 to " +
                                     std::to_string(kinds));
        }
        stages.push_back(stage);
    }
    gstate.defaultstage = std::move(stages);
    return pb::status::success();
}

pb::status dataloader::LoadAll() {
    setfisrtlanguage();
    reads r;
    // Each loader runs only while the previous ones succeeded.
    for (auto step : {&dataloader::LoadUnitName, &dataloader::LoadSkillName, &dataloader::LoadMonsterName,
                      &dataloader::LoadUIWord, &dataloader::LoadUIMessage, &dataloader::LoadQuestMessages,
                      &dataloader::LoadDefaultUnitData, &dataloader::LoadDefaultMonsterData,
                      &dataloader::LoadDefaultStageData}) {
        r << (this->*step)();
        if (!r.failure) return r.failure;
    }
    return pb::status::success();
}
