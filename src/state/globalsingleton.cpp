#include "state/globalsingleton.h"
#include "state/saturate.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string>

#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/io/key_value_store.h"
#include "platform/render/display.h"
#include "platform/render/fx/camera_effects.h"
#include "state/reward_targets.h"
#include "state/saved_keys.h"

// ---------------------------------------------------------------------------
// Quests
// ---------------------------------------------------------------------------

namespace {

// Forces a float product through a float so no fused multiply-add skips its rounding.
int32_t trunc_product(float factor, int32_t value, float minus) {
    volatile float product = factor * static_cast<float>(value);
    return static_cast<int32_t>(product - minus);
}

void replace_all(std::string& text, char placeholder, const std::string& with) {
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + with.size()))
        text.replace(at, 1, with);
}

}  // namespace

int32_t globalsingleton::QuestKindOfRoll(int32_t r) {
    // Last roll of each kind, in kind order.
    static constexpr std::array<int32_t, k_questkinds> last = {14, 20, 26, 32, 38, 43, 48, 78, 90, 102, 114, 126, 156};
    for (int32_t kind = 0; kind < k_questkinds; ++kind)
        if (r <= last[kind]) return kind;
    return quest_value(quest_kind::kill_of_kind);
}

void globalsingleton::QuestTargetRange(int32_t kind, int32_t& lowest, int32_t& highest) {
    // In kind order; kinds 7..11 ask for the events of kinds 0..4 with one unit.
    static constexpr std::array<std::array<int32_t, 2>, k_questkinds> ranges = {{
        {3, 10}, {10, 30}, {2, 8}, {1, 3}, {2, 5}, {1, 1}, {1, 1},
        {3, 10}, {10, 30}, {2, 8}, {1, 3}, {2, 5}, {3, 5},
    }};
    const auto& range = ranges[static_cast<size_t>(std::clamp(kind, 0, k_questkinds - 1))];
    lowest = range[0];
    highest = range[1];
}

int32_t globalsingleton::QuestReward(int32_t kind, int32_t target) {
    using enum quest_kind;
    switch (static_cast<quest_kind>(kind)) {
        case kill: return 2 * target - 4;
        case turn_end: return trunc_product(0.4f, target, 0.0f) - 4;
        case battle: return 2 * target - 3;
        case heal_item: return 3 * target - 2;
        case cash_item: return 2 * target - 3;
        case ad_video: return 5;
        case unit_draw: return 5;
        case kill_by_unit: return 4 * target - 8;
        case turn_end_with_unit: return 2 * trunc_product(0.4f, target, 2.0f);
        case battle_with_unit: return 4 * target - 6;
        case heal_item_by_unit: return 6 * target - 4;
        case cash_item_by_unit: return 4 * target - 6;
        case kill_of_kind: return 6 * target - 12;
    }
    return 0;
}

void globalsingleton::CheckQuest(int32_t value1, int32_t value3) {
    for (questdata& quest : myquests)
        if (quest.value1 == value1 && quest.value3 == value3) quest.AddNowvalue();
}

void globalsingleton::CreateQuest(bool isinsert, int32_t num) {
    // Draw order matters for replays: kind, subject, target.
    const int32_t kind = QuestKindOfRoll(pb::rng().range(0, 157));
    int32_t subject = -1;
    if (quest_names_unit(kind)) subject = GetRandMyUnit();
    if (quest_names_monster(kind)) subject = GetRandDeadMonster();
    int32_t lowest = 0, highest = 0;
    QuestTargetRange(kind, lowest, highest);
    const int32_t target = pb::rng().range(lowest, highest + 1);

    questdata quest;
    quest.value1 = kind;
    quest.value2 = target;
    quest.value3 = subject;
    quest.result = QuestReward(kind, target);
    if (isinsert) {
        assert(num >= 0 && num <= static_cast<int32_t>(myquests.size()));
        const auto at = std::clamp<size_t>(static_cast<size_t>(std::max(num, 0)), 0, myquests.size());
        myquests.insert(myquests.begin() + static_cast<std::ptrdiff_t>(at), quest);
    } else {
        myquests.push_back(quest);
    }
}

void globalsingleton::CreateQuestMessage() {
    for (questdata& quest : myquests) {
        // A stored quest of an unknown kind or subject gets no text rather than a
        // read past the lists.
        if (quest.value1 < 0 || quest.value1 >= static_cast<int32_t>(questmessages.size())) {
            quest.content.clear();
            continue;
        }
        std::string text = questmessages[quest.value1];
        replace_all(text, '#', std::to_string(quest.value2));
        const int32_t subject = quest.value3;
        if (quest_names_unit(quest.value1) && subject >= 0 &&
            subject < static_cast<int32_t>(defaultunit.size()))
            replace_all(text, '@', defaultunit[subject].name);
        if (quest_names_monster(quest.value1) && subject >= 0 && subject < static_cast<int32_t>(defaultmonster.size()))
            replace_all(text, '@', defaultmonster[subject].name);
        quest.content = std::move(text);
    }
}

int32_t globalsingleton::GetMyUnitNum() const {
    int32_t count = 0;
    const int32_t units = std::min<int32_t>(Constants::TOTALUNIT, static_cast<int32_t>(defaultunit.size()));
    for (int32_t i = 0; i < units; ++i)
        if (defaultunit[i].isopen) ++count;
    return count;
}

int32_t globalsingleton::GetRandMyUnit() const {
    std::array<int32_t, Constants::TOTALUNIT> owned{};
    int32_t count = 0;
    const int32_t units = std::min<int32_t>(Constants::TOTALUNIT, static_cast<int32_t>(defaultunit.size()));
    for (int32_t i = 0; i < units; ++i)
        if (defaultunit[i].isopen) owned[count++] = i;
    // Unit 0 is always owned; a store that says otherwise still gets unit 0.
    return count == 0 ? 0 : owned[pb::rng().range(0, count)];
}

int32_t globalsingleton::GetDeadMonsterNum() const {
    int32_t count = 0;
    const int32_t kinds = std::min<int32_t>(Constants::TOTALMON, static_cast<int32_t>(defaultmonster.size()));
    for (int32_t i = 0; i < kinds; ++i)
        if (defaultmonster[i].isdead) ++count;
    return count;
}

int32_t globalsingleton::GetRandDeadMonster() const {
    std::array<int32_t, Constants::TOTALMON> dead{};
    int32_t count = 0;
    const int32_t kinds = std::min<int32_t>(Constants::TOTALMON, static_cast<int32_t>(defaultmonster.size()));
    for (int32_t i = 0; i < kinds; ++i)
        if (defaultmonster[i].isdead) dead[count++] = i;
    return count == 0 ? 0 : dead[pb::rng().range(0, count)];
}

int32_t globalsingleton::GetMobnum(int32_t tear) const {
    // Room for 10: the monster loader refuses a table with more kinds per tier.
    std::array<int32_t, 10> found{};
    int32_t count = 0;
    for (const monsterdata& monster : defaultmonster)
        if (monster.defaulttear == tear && count < static_cast<int32_t>(found.size())) found[count++] = monster.index;
    return count == 0 ? 0 : found[pb::rng().range(0, count)];
}

// ---------------------------------------------------------------------------
// Saved progress
// ---------------------------------------------------------------------------

// Collects the first failure of a run of writes.
struct save_batch {
    pb::key_value_store& store;
    pb::status failure;

    void keep(pb::status s) {
        if (failure && !s) failure = std::move(s);
    }
    void put(const std::string& key, int32_t value) { keep(store.set_int(key, value)); }
    void put(const std::string& key, bool value) { keep(store.set_bool(key, value)); }
    void put64(const std::string& key, int64_t value) { keep(store.set_int64(key, value)); }
};

namespace {

using saved_keys::numbered;

// Highest unit level a load accepts (shown as 1000): far past what draws reach,
// and past where the derived stats stop growing.
constexpr int32_t k_maxunitlevel = 999;

// The last save failure logged, shared by every kind of save.
std::string& last_save_failure() {
    static std::string message;
    return message;
}

// Runs writes as one transaction; logs and returns the failure, which leaves the
// previous save in place.
template <class Writes>
pb::status transact(const char* what, Writes&& writes) {
    pb::key_value_store& store = pb::progress_store();
    pb::status s = store.begin();
    if (s) {
        save_batch b{store, {}};
        writes(b);
        s = b.failure;
        if (s) s = store.commit();
        else store.rollback();
    }
    if (!s) {
        // Said once: the same failure again (no store, a full disk) tells nothing new.
        std::string& last_failure = last_save_failure();
        if (s.message() == last_failure)
            PB_LOG_DEBUG("%s not saved: %s", what, s.message().c_str());
        else
            PB_LOG_ERROR("%s not saved: %s", what, s.message().c_str());
        last_failure = s.message();
    } else {
        last_save_failure().clear();  // a failure after a save that worked is news again
    }
    return s;
}

}  // namespace

pb::status globalsingleton::SaveData() {
    return transact("progress", [&](save_batch& b) { WriteData(b); });
}

namespace {

// Writes the scalars of one writer.
template <size_t N>
void write_scalars(save_batch& b, const globalsingleton& g, const std::array<saved_keys::scalar, N>& keys,
                   saved_keys::writer by) {
    for (const saved_keys::scalar& k : keys) {
        if (k.by != by) continue;
        if (k.i32) b.put(k.key, g.*k.i32);
        else if (k.flag) b.put(k.key, g.*k.flag);
        else if (k.i64) b.put64(k.key, g.*k.i64);
    }
}

// Reads the scalars with a member; a key missing keeps the value in memory.
template <size_t N>
void read_scalars(pb::key_value_store& store, globalsingleton& g, const std::array<saved_keys::scalar, N>& keys) {
    for (const saved_keys::scalar& k : keys) {
        if (k.by != saved_keys::writer::progress && k.by != saved_keys::writer::campaign) continue;
        if (k.i32) g.*k.i32 = std::clamp(store.get_int(k.key, g.*k.i32), k.lo, k.hi);
        else if (k.flag) g.*k.flag = store.get_bool(k.key, g.*k.flag);
        else if (k.i64) g.*k.i64 = store.get_int64(k.key, g.*k.i64);
    }
}

}  // namespace

void globalsingleton::WriteData(save_batch& b) const {
    using namespace saved_keys;
    write_scalars(b, *this, scalars, writer::progress);
    assert(defaultunit.size() >= Constants::TOTALUNIT);
    const int32_t units = std::min<int32_t>(Constants::TOTALUNIT, static_cast<int32_t>(defaultunit.size()));
    for (int32_t i = 0; i < units; ++i) {
        b.put(numbered(k_unitopen, i), defaultunit[i].isopen);
        b.put(numbered(k_unitlv, i), defaultunit[i].level);
        b.put(numbered(k_unitexp, i), defaultunit[i].nowexp);
    }
    assert(myquests.size() >= Constants::TOTALQUEST);
    const int32_t quests = std::min<int32_t>(Constants::TOTALQUEST, static_cast<int32_t>(myquests.size()));
    for (int32_t q = 0; q < quests; ++q)
        for (const quest_field& f : quest_fields) b.put(numbered(f.prefix, q), myquests[q].*f.value);
}

void globalsingleton::WriteStateData(save_batch& b) const {
    write_scalars(b, *this, saved_keys::later_scalars, saved_keys::writer::campaign);
}

pb::status globalsingleton::StateSaveData() {
    return transact("campaign state", [&](save_batch& b) { WriteStateData(b); });
}

pb::status globalsingleton::SaveDataAndState() {
    return transact("progress", [&](save_batch& b) {
        WriteData(b);
        WriteStateData(b);
    });
}

void globalsingleton::LoadData() {
    pb::key_value_store& store = pb::progress_store();

    if (!store.has("totalcash")) {
        isfirstexcute = true;
        for (int32_t q = 0; q < Constants::TOTALQUEST; ++q) CreateQuest(false, 0);
        NoteUnsaved(SaveData(), "a first start's progress");
    }
    if (!store.has("totalscore")) {
        NoteUnsaved(transact("statistics",
                             [&](save_batch& b) {
                                 for (const saved_keys::scalar& k : saved_keys::scalars)
                                     if (k.statistic) b.put(k.key, this->*k.i32);
                             }),
                    "the statistics");
    }

    // A key missing from a known store (an older or hand-edited file) keeps the
    // value in memory; the next save writes it.
    // Every number is clamped to the range play can produce, so a damaged or
    // edited file cannot push a total, a stage or an index past what the game
    // computes with (totals then saturate as they grow).
    read_scalars(store, *this, saved_keys::scalars);
    read_scalars(store, *this, saved_keys::later_scalars);
    // A rate the options do not offer (an edited file) reads as the default.
    if (std::find(std::begin(k_framerates), std::end(k_framerates), framerate) == std::end(k_framerates)) framerate = 60;

    assert(defaultunit.size() >= Constants::TOTALUNIT);
    const int32_t units = std::min<int32_t>(Constants::TOTALUNIT, static_cast<int32_t>(defaultunit.size()));
    for (int32_t i = 0; i < units; ++i) {
        unitdata& unit = defaultunit[i];
        unit.isopen = store.get_bool(numbered(saved_keys::k_unitopen, i), unit.isopen);
        // A damaged or edited file may hold any number: levels stay in the
        // range play can reach, experience below the next level.
        unit.level = std::clamp(store.get_int(numbered(saved_keys::k_unitlv, i), unit.level), 0, k_maxunitlevel);
        unit.nowexp = std::clamp(store.get_int(numbered(saved_keys::k_unitexp, i), unit.nowexp), 0, unit.level);
        unit.LevelCalcu();
    }

    if (myquests.empty()) {
        for (int32_t q = 0; q < Constants::TOTALQUEST; ++q) {
            std::array<std::string, saved_keys::quest_fields.size()> keys;
            for (size_t f = 0; f < keys.size(); ++f) keys[f] = numbered(saved_keys::quest_fields[f].prefix, q);
            // A slot the store lacks gets a fresh quest instead of an all-zero one.
            if (!std::all_of(std::begin(keys), std::end(keys), [&](const std::string& k) { return store.has(k); })) {
                CreateQuest(false, 0);
                continue;
            }
            questdata quest;
            for (size_t f = 0; f < keys.size(); ++f) {
                const saved_keys::quest_field& field = saved_keys::quest_fields[f];
                quest.*field.value = std::max(field.lo, store.get_int(keys[f]));
            }
            quest.CheckClear();
            myquests.push_back(quest);
        }
    }
    isloaded = true;
    ApplySettings();
}

void globalsingleton::ApplySettings() const {
    pb::audio().set_bus_level(pb::audio_bus::music, static_cast<float>(std::clamp(bgmvolume, 0, 100)) / 100.0f);
    pb::audio().set_bus_level(pb::audio_bus::effects, static_cast<float>(std::clamp(sfxvolume, 0, 100)) / 100.0f);
    pb::set_motion_settings({.shake = isshake, .flashes = isflash});
    pb::set_fullscreen(isfullscreen);
    pb::set_target_frame_rate(framerate);
}

void globalsingleton::NoteUnsaved(const pb::status& saved, const char* what) {
    if (!saved) PB_LOG_DEBUG("%s stays in memory until a save works: %s", what, saved.message().c_str());
}

pb::status globalsingleton::SaveAll() {
    // Without a restore the values in memory are defaults, not the player's.
    if (!isloaded) return {};
    return SaveDataAndState();
}

// ---------------------------------------------------------------------------
// Rewarded videos
// ---------------------------------------------------------------------------

namespace {

template <class T>
T* FindLoaded(const char* name) {
    if (!pb::engine::exists()) return nullptr;
    pb::game_object* o = pb::engine::current().find(name);
    return o ? o->get_component<T>() : nullptr;
}

}  // namespace

void globalsingleton::SetAds() {
    switch (rewardtype) {
        case 0:
            if (auto* roster = FindLoaded<reward_free_draw>("unitpopupmgr")) roster->GetUnit();
            break;
        case 1:
            totalcash = sat_add(totalcash, 20);
            CheckQuest(quest_kind::ad_video, -1);
            if (auto* gm = FindLoaded<reward_cash_view>("gamemgr")) gm->ResetCashText();
            // Saved at once: a game closed before the battle's end keeps it.
            NoteUnsaved(SaveData(), "the video's currency");
            break;
        case 2:
            if (auto* unit = FindLoaded<reward_revive>("unit")) unit->AliveUnit();
            break;
        case 3:
            totalenergy = sat_add(totalenergy, 10);
            if (auto* map = FindLoaded<reward_energy_view>("campainmgr")) map->OnEnergyReward();
            NoteUnsaved(StateSaveData(), "the video's energy");
            break;
        default:
            break;
    }
}
