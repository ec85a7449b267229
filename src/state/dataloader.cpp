/*
 * Loads the text lists of the current language and the shared unit, monster and stage tables into
 * gstate, each checked by data_rules first. Each loader empties its target, reads and checks the
 * text, and fills the target only when the report is empty, so a failure leaves an empty list and
 * never half a table. Order matters: the language folder comes first, the name lists before the
 * unit and monster tables, whose records take names by row number, and monsters before stages.
 * LoadAll keeps that order and stops at the first failure.
 */
#include "state/dataloader.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <vector>

#include "platform/io/resources.h"
#include "state/data_rules.h"

namespace {

// The tables are shared by the languages, so these paths do not start with lng; the names that
// differ by language are joined in by row number.
constexpr const char* units_resource = "data/common/units";
constexpr const char* monsters_resource = "data/common/monsters";
constexpr const char* stages_resource = "data/common/stages";

// The first problem as one line, "resource: row 4: key \"mob2\": ...", with a
// count of the others: the data checker lists them all.
pb::error first_problem(const data_rules::report& problems) {
    // front() needs a non-empty report, so callers test problems.empty() first.
    const data_rules::problem& p = problems.front();
    std::string line = p.file;
    // Row -1 means the resource as a whole and prints no row; row 0 is a real row, hence >= 0.
    if (p.row >= 0) line += ": row " + std::to_string(p.row);
    if (!p.key.empty()) line += ": key \"" + p.key + "\"";
    line += ": " + p.message;
    if (problems.size() > 1)
        line += " (and " + std::to_string(problems.size() - 1) + " more; tools/datacheck lists them all)";
    return pb::error{line};
}

const data_rules::text_list& list_rule(std::string_view name) {
    for (const data_rules::text_list& list : data_rules::text_lists)
        if (name == list.name) return list;
    // Reached only when a loader passes a name that text_lists lacks, a mistake in code and not in
    // data. With NDEBUG the assert is gone and the first rule is returned, so a new list needs its
    // own entry in text_lists.
    assert(false && "unknown text list");
    return data_rules::text_lists[0];
}

// Loads the text of resource, or fails naming it.
pb::result<std::string> resource_text(const std::string& resource) {
    auto text = pb::load_text(resource);
    if (!text) return pb::error{text.message()};
    return *text;
}

// Runs loaders in order and keeps the first failure.
struct reads {
    // Tests true while nothing has failed, despite its name, and turns false once a failed status
    // is stored.
    pb::status failure;
    reads& operator<<(pb::status s) {
        // A failure already held is not overwritten, so the first cause is the one reported.
        if (failure && !s) failure = std::move(s);
        return *this;
    }
};

// The rules and the game state agree on the sizes they address the data by.
static_assert(data_rules::total_units == Constants::TOTALUNIT);
static_assert(data_rules::total_monsters == Constants::TOTALMON);
static_assert(data_rules::total_stages == Constants::TOTALSTAGE);
static_assert(data_rules::highest_tier == Constants::MOBTEAR);
// The stage loader uses one index for both the row arrays and the stagedata arrays, so these
// limits must agree.
static_assert(data_rules::max_waves == stagedata::MAXWAVES);
static_assert(data_rules::max_allowed_units == stagedata::MAXUNITS);

// Clearing first means a failed reload leaves the list empty and not in the previous language. The
// path is plain concatenation, so lng must end in a slash: "data/en/" and "unit" give
// "data/en/unit".
pb::status load_list(const std::string& lng, const char* name, std::vector<std::string>& target) {
    target.clear();
    const std::string resource = lng + name;
    auto text = resource_text(resource);
    if (!text) return pb::error{text.message()};
    data_rules::report problems;
    // The rule carries the expected entry count. Every line feed ends an entry, so a "unit" file
    // with 9 entries has 8 line feeds; one more at the end would count as a tenth, empty entry.
    std::vector<std::string> entries = data_rules::check_text_list(resource, list_rule(name), *text, problems);
    if (!problems.empty()) return first_problem(problems);
    target = std::move(entries);
    return pb::status::success();
}

}  // namespace

void dataloader::setfisrtlanguage() {
    // Language value 2 gives "data/jp/", and a value outside the list gives "data/en/". This sets
    // only the path; lists already loaded keep their text until their loaders run again.
    lng = std::string("data/") + data_rules::language_code(gstate.ltype) + "/";
}

pb::status dataloader::LoadUnitName() { return load_list(lng, "unit", gstate.unitnames); }
pb::status dataloader::LoadSkillName() { return load_list(lng, "skill", gstate.skillnames); }
pb::status dataloader::LoadMonsterName() { return load_list(lng, "monster", gstate.monsternames); }
pb::status dataloader::LoadUIWord() { return load_list(lng, "words", gstate.words); }
pb::status dataloader::LoadUIMessage() { return load_list(lng, "message", gstate.messages); }
pb::status dataloader::LoadQuestMessages() { return load_list(lng, "questmessage", gstate.questmessages); }
pb::status dataloader::LoadSettingWords() { return load_list(lng, "settings", gstate.settingwords); }
pb::status dataloader::LoadBattleWords() { return load_list(lng, "battle", gstate.battlewords); }
pb::status dataloader::LoadScreenWords() { return load_list(lng, "screens", gstate.screenwords); }

pb::status dataloader::LoadOnlineWords() { return load_list(lng, "online", gstate.onlinewords); }

pb::status dataloader::LoadDefaultUnitData() {
    gstate.defaultunit.clear();
    auto text = resource_text(units_resource);
    if (!text) return pb::error{text.message()};
    // The loop below indexes both name lists by row, so the shorter one sets the limit: 9 unit
    // names and 8 skill names can name 8 rows.
    const int names = static_cast<int>(std::min(gstate.unitnames.size(), gstate.skillnames.size()));
    data_rules::report problems;
    const auto rows = data_rules::check_units(units_resource, *text, names, problems);
    if (!problems.empty()) return first_problem(problems);

    std::vector<unitdata> units;
    for (size_t i = 0; i < rows.size(); ++i) {
        unitdata unit;
        // The row's position is the unit's identity: row 3 becomes index 3 and takes entry 3 of
        // both lists, so reordering one of them alone would mix up the units.
        unit.index = static_cast<int32_t>(i);
        unit.name = gstate.unitnames[i];
        unit.atktype = gstate.skillnames[i];
        unit.defaulthp = rows[i].hp;
        unit.defaultatk = rows[i].atk;
        unit.defaultlot = -rows[i].rot;  // the spin is stored with its sign inverted
        unit.defaultforcus = rows[i].focus;
        unit.LevelCalcu();
        if (i == 0) unit.isopen = true;  // the first unit is always owned
        units.push_back(std::move(unit));
    }
    gstate.defaultunit = std::move(units);
    return pb::status::success();
}

pb::status dataloader::LoadDefaultMonsterData() {
    gstate.defaultmonster.clear();
    auto text = resource_text(monsters_resource);
    if (!text) return pb::error{text.message()};
    data_rules::report problems;
    const auto rows = data_rules::check_monsters(monsters_resource, *text,
                                                 static_cast<int>(gstate.monsternames.size()), problems);
    // With an empty report no row broke a rule, so the loop need not test each row's ok flag.
    if (!problems.empty()) return first_problem(problems);

    std::vector<monsterdata> monsters;
    for (size_t i = 0; i < rows.size(); ++i) {
        const data_rules::monster_row& row = rows[i];
        monsterdata monster;
        monster.index = static_cast<int32_t>(i);
        monster.name = gstate.monsternames[i];
        monster.defaulthp = row.hp;
        monster.defaultatk = row.atk;
        monster.defaultcool = row.cool;
        monster.defaulttear = row.tier;
        monster.defaultscore = row.score;
        monster.attacktype = row.atktype;
        monster.xpower = static_cast<float>(row.xpower);
        monster.ypower = static_cast<float>(row.ypower);
        if (i == 0) monster.isdead = true;  // kind 0 counts as killed for the quests
        monsters.push_back(std::move(monster));
    }
    gstate.defaultmonster = std::move(monsters);
    return pb::status::success();
}

pb::status dataloader::LoadDefaultStageData() {
    gstate.defaultstage.clear();
    auto text = resource_text(stages_resource);
    if (!text) return pb::error{text.message()};
    // The wave kinds and the attack-type mix are checked against the loaded monsters.
    std::vector<data_rules::monster_row> monsters;
    // Only the fields given here are filled; the others stay 0. Setting ok is needed because it
    // defaults to false, and the attack-type mix is checked only when every monster is sound. It
    // holds here since defaultmonster is filled only after a check without problems.
    for (const monsterdata& m : gstate.defaultmonster)
        monsters.push_back({.hp = m.defaulthp, .tier = m.defaulttear, .atktype = m.attacktype, .ok = true});
    data_rules::report problems;
    const auto rows = data_rules::check_stages(stages_resource, *text, monsters, problems);
    if (!problems.empty()) return first_problem(problems);

    std::vector<stagedata> stages;
    for (size_t i = 0; i < rows.size(); ++i) {
        const data_rules::stage_row& row = rows[i];
        stagedata stage;
        stage.index = static_cast<int32_t>(i);
        stage.bgkind = row.bg;
        stage.worldbgkind = row.worldbg;
        stage.weatherkind = row.weather;
        stage.mobcount = row.mobcount;
        // With unit1 = 0 the stage allows every owned unit; otherwise the
        // campaign screen reads the first useunitcount entries.
        for (int k = 0; k < stagedata::MAXUNITS; ++k) {
            stage.useunits[k] = row.units[k];
            // Units 2, 5, 0 give a count of 2; a 0 in first place keeps the count from rising at
            // all.
            if (row.units[0] != 0 && row.units[k] != 0) ++stage.useunitcount;
        }
        // The count must not exceed max_waves, the length of turns and kinds. With a mobcount of
        // 3, waves 0 to 2 are copied and the later ones keep stagedata's defaults.
        for (int32_t w = 0; w < row.mobcount; ++w) {
            stage.mobturns[w] = row.turns[w];
            stage.mobkinds[w] = row.kinds[w];
        }
        stages.push_back(stage);
    }
    gstate.defaultstage = std::move(stages);
    return pb::status::success();
}

// After a failure, the lists loaded before it hold new data, the failing one is empty, and those
// after it still hold what they had before the call.
pb::status dataloader::LoadAll() {
    setfisrtlanguage();
    reads r;
    // Each loader runs only while the previous ones succeeded.
    for (auto step : {&dataloader::LoadUnitName, &dataloader::LoadSkillName, &dataloader::LoadMonsterName,
                      &dataloader::LoadUIWord, &dataloader::LoadUIMessage, &dataloader::LoadQuestMessages,
                      &dataloader::LoadSettingWords, &dataloader::LoadBattleWords,
                      &dataloader::LoadScreenWords, &dataloader::LoadOnlineWords,
                      &dataloader::LoadDefaultUnitData, &dataloader::LoadDefaultMonsterData,
                      &dataloader::LoadDefaultStageData}) {
        r << (this->*step)();
        if (!r.failure) return r.failure;
    }
    return pb::status::success();
}
