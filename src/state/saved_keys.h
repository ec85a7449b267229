#pragma once
// Every key of the saved progress, in one table: SaveData, StateSaveData and
// LoadData write and read the game state through it, and opening the store
// checks each key's kind by it (SavedKeyTypes).
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/io/key_value_store.h"
#include "state/constants.h"
#include "state/globalsingleton.h"
#include "state/questdata.h"

namespace saved_keys {

// Who writes a key: SaveData, StateSaveData, the window's moves, the intro's language choice.
enum class writer { progress, campaign, window, language };

inline constexpr int32_t k_lowest = std::numeric_limits<int32_t>::min();
inline constexpr int32_t k_highest = std::numeric_limits<int32_t>::max();

// One value under its own key. An int32 member is clamped into lo..hi when
// loaded, so a damaged or edited file cannot push it past what play produces.
// Keys without a member are read and written by their owners (the window's
// placement, the language).
struct scalar {
    const char* key;
    pb::value_kind kind;
    writer by;
    int32_t globalsingleton::*i32 = nullptr;
    bool globalsingleton::*flag = nullptr;
    int64_t globalsingleton::*i64 = nullptr;
    int32_t lo = k_lowest;
    int32_t hi = k_highest;
    // Written on its own into a store that lacks "totalscore" (statistics added later).
    bool statistic = false;
};

// The campaign map's states: none, walk to the next stage, stay before it.
inline constexpr int32_t k_maxwstate = 2;

using gs = globalsingleton;
using pb::value_kind;
// The progress values and the window's placement, in the order the saves write them.
inline constexpr std::array<scalar, 21> scalars = {{
    {.key = "totalmonsterkill", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::totalmonsterkill, .lo = 0, .statistic = true},
    {.key = "totalcombook", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::totalcombook, .lo = 0, .statistic = true},
    {.key = "totalquestok", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::totalquestok, .lo = 0, .statistic = true},
    {.key = "bestturncount", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::bestturncount, .lo = 0, .statistic = true},
    {.key = "totalscore", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::totalscore, .lo = 0, .statistic = true},
    {.key = "totalcash", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::totalcash, .lo = 0},
    {.key = "nowunit", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::nowunit, .lo = 0, .hi = Constants::TOTALUNIT - 1},
    {.key = "bestscore", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::bestscore, .lo = 0},
    {.key = "isbgm", .kind = value_kind::boolean, .by = writer::progress, .flag = &gs::isbgm},
    {.key = "issfx", .kind = value_kind::boolean, .by = writer::progress, .flag = &gs::issfx},
    {.key = "ishighquality", .kind = value_kind::boolean, .by = writer::progress, .flag = &gs::ishighquality},
    {.key = "bgmvolume", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::bgmvolume, .lo = 0, .hi = 100},
    {.key = "sfxvolume", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::sfxvolume, .lo = 0, .hi = 100},
    {.key = "isshake", .kind = value_kind::boolean, .by = writer::progress, .flag = &gs::isshake},
    {.key = "isflash", .kind = value_kind::boolean, .by = writer::progress, .flag = &gs::isflash},
    {.key = "isfullscreen", .kind = value_kind::boolean, .by = writer::progress, .flag = &gs::isfullscreen},
    // Checked against k_framerates after loading.
    {.key = "framerate", .kind = value_kind::int32, .by = writer::progress, .i32 = &gs::framerate},
    {.key = "windowx", .kind = value_kind::int32, .by = writer::window},
    {.key = "windowy", .kind = value_kind::int32, .by = writer::window},
    {.key = "windoww", .kind = value_kind::int32, .by = writer::window},
    {.key = "windowh", .kind = value_kind::int32, .by = writer::window},
}};
// The campaign state and the language; SavedKeyTypes lists them after the unit and quest families.
inline constexpr std::array<scalar, 7> later_scalars = {{
    {.key = "nowstage", .kind = value_kind::int32, .by = writer::campaign, .i32 = &gs::nowstage, .lo = 0, .hi = Constants::TOTALSTAGE - 1},
    {.key = "isreview", .kind = value_kind::boolean, .by = writer::campaign, .flag = &gs::isreview},
    {.key = "wstate", .kind = value_kind::int32, .by = writer::campaign, .i32 = &gs::wstate, .lo = 0, .hi = k_maxwstate},
    {.key = "totalenergy", .kind = value_kind::int32, .by = writer::campaign, .i32 = &gs::totalenergy, .lo = 0},
    {.key = "energynowtime", .kind = value_kind::int64, .by = writer::campaign, .i64 = &gs::energynowtime},
    {.key = "energyaddtime", .kind = value_kind::int32, .by = writer::campaign, .i32 = &gs::energyaddtime, .lo = 0, .hi = Constants::ENERGYTIME},
    // Chosen and checked by the intro.
    {.key = "ltype", .kind = value_kind::int32, .by = writer::language},
}};

// Key families, one key per unit (0..TOTALUNIT-1) or quest slot (0..TOTALQUEST-1):
// the prefix and the number ("unitlv3", "questvalue12").
inline constexpr const char* k_unitopen = "unitopen";
inline constexpr const char* k_unitlv = "unitlv";
inline constexpr const char* k_unitexp = "unitexp";

struct quest_field {
    const char* prefix;
    int32_t questdata::*value;
    int32_t lo;  // a loaded value below is raised to it
};
// Kind and subject out of range only lose the quest's text; the target,
// progress and reward are counts (a target at least 1).
inline constexpr std::array<quest_field, 5> quest_fields = {{
    {"questvalue1", &questdata::value1, k_lowest},
    {"questvalue2", &questdata::value2, 1},
    {"questvalue3", &questdata::value3, k_lowest},
    {"questnowvalue", &questdata::nowvalue, 0},
    {"questresult", &questdata::result, 0},
}};

inline std::string numbered(const char* prefix, int32_t n) { return prefix + std::to_string(n); }

}  // namespace saved_keys
