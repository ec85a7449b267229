// The three table loaders on arbitrary text. The first byte picks the table
// (units, monsters, stages), the rest replaces its file. Whatever the text,
// a loader either fails with one line naming the table or yields records
// within the limits the game addresses them by.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "state/dataloader.h"

namespace {

// The game state with the shipped texts and tables, loaded once.
const globalsingleton& shipped_state() {
    static globalsingleton state;
    static const bool loaded = [] {
        // The asset root has to point at the private copy before LoadAll runs, and the first call
        // to shipped_data_root() is what sets it.
        fuzz::shipped_data_root();
        return dataloader(state).LoadAll().ok();
    }();
    fuzz::require(loaded, "the shipped data loads");
    return state;
}

// The resource is the table's path without its .json ending, matched as a substring, so the
// message may hold other words around it. One newline anywhere fails the check, a trailing one
// included.
bool one_line_naming(const pb::status& s, const std::string& resource) {
    return s.message().find('\n') == std::string::npos && s.message().find(resource) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // This has to come before the replacement below: the shared state is filled on the first
    // input, and must be read from the intact tables rather than from the input's bytes.
    const globalsingleton& base = shipped_state();
    const char* files[] = {"data/common/units.json", "data/common/monsters.json", "data/common/stages.json"};
    const char* resources[] = {"data/common/units", "data/common/monsters", "data/common/stages"};
    // One index picks the file, the resource name and the branch below, so the three must agree in
    // order. A first byte of 7 gives 7 % 3 = 1, the monsters.
    const int which = data[0] % 3;
    // Taken before the file is overwritten, so that the end of the run can put it back.
    const std::string original = [&] {
        std::ifstream in(fuzz::shipped_data_root() / files[which], std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    fuzz::replace_resource(files[which], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    // A new state for each input keeps records of an earlier one out of the checks. Only one table
    // loader runs on it, so the names and monsters come from the shared state.
    globalsingleton state;
    state.unitnames = base.unitnames;
    state.skillnames = base.skillnames;
    state.monsternames = base.monsternames;
    state.defaultmonster = base.defaultmonster;
    dataloader loader(state);
    loader.setfisrtlanguage();
    pb::status s;
    if (which == 0) {
        s = loader.LoadDefaultUnitData();
        if (s) {
            fuzz::require(state.defaultunit.size() == 9, "nine units");
            for (const unitdata& u : state.defaultunit)
                fuzz::require(u.defaulthp >= 1 && u.defaultatk >= 1 && u.defaultforcus >= 1, "unit strengths >= 1");
        }
    } else if (which == 1) {
        s = loader.LoadDefaultMonsterData();
        if (s) {
            // The list already held the shipped monsters, so the count also shows that a load
            // replaces them instead of adding to them.
            fuzz::require(state.defaultmonster.size() == 32, "32 monsters");
            for (const monsterdata& m : state.defaultmonster)
                fuzz::require(m.defaulttear >= 0 && m.defaulttear <= 15 && m.attacktype >= 0 && m.attacktype <= 2 &&
                                  m.defaultcool >= 1 && m.defaulthp >= 1,
                              "monster tier, attack type, cool time and hit points in range");
        }
    } else {
        s = loader.LoadDefaultStageData();
        if (s) {
            fuzz::require(state.defaultstage.size() == 200, "200 stages");
            for (const stagedata& st : state.defaultstage) {
                // Checked before the loop because mobcount bounds its index: with 3 waves only
                // entries 0 to 2 are looked at.
                fuzz::require(st.mobcount >= 1 && st.mobcount <= 10, "1..10 waves");
                for (int w = 0; w < st.mobcount; ++w)
                    fuzz::require(st.mobkinds[w] >= 1 && st.mobkinds[w] <= 32 && st.mobturns[w] >= 1,
                                  "wave kinds and turns in range");
                fuzz::require(st.useunitcount >= 0 && st.useunitcount <= 3, "0..3 allowed units");
            }
        }
    }
    if (!s) fuzz::require(one_line_naming(s, resources[which]), "a failure is one line naming the table");
    // The copied file outlives this call, so without this the next input would start from this
    // one's bytes.
    fuzz::replace_resource(files[which], original);
    return 0;
}
