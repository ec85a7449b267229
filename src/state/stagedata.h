#pragma once
// One campaign stage: map, weather, allowed units and monster waves.
#include <array>
#include <cstdint>

class stagedata {
public:
    static constexpr int MAXUNITS = 3;  // allowed units a stage can list
    static constexpr int MAXWAVES = 10; // waves a stage can hold

    int32_t index = 0;         // row in the stage table
    int32_t bgkind = 0;        // battle map, 1-based
    int32_t worldbgkind = 0;   // picture of the stage's campaign map tile
    int32_t weatherkind = 0;   // 0..5
    int32_t useunitcount = 0;  // allowed units; 0 = any owned unit
    std::array<int32_t, MAXUNITS> useunits{};  // 1-based unit numbers, 0 = empty
    int32_t mobcount = 0;                      // waves, at most MAXWAVES
    std::array<int32_t, MAXWAVES> mobturns{};  // turn at which wave i's portal opens
    std::array<int32_t, MAXWAVES> mobkinds{};  // monster kind of wave i, 1-based
};
