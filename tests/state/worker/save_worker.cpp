// Saves the game state over and over into the store named on the command line,
// every field derived from one counter, until it is killed. Continues from the
// counter it finds, and prints "ready" once the store is open.
#include <cstdio>
#include <string>

#include "state/globalsingleton.h"
#include "state/savestore.h"

namespace {

// Every saved field of one SaveData from n, of one StateSaveData from n.
void fill(globalsingleton& state, int32_t n) {
    state.totalmonsterkill = state.totalcombook = state.totalquestok = n;
    state.bestturncount = state.totalscore = state.totalcash = n;
    state.nowunit = state.bestscore = n;
    state.isbgm = state.issfx = state.ishighquality = n % 2 == 1;
    for (unitdata& unit : state.defaultunit) {
        unit.isopen = n % 2 == 1;
        unit.level = unit.nowexp = n;
    }
    for (questdata& quest : state.myquests) quest.value1 = quest.value2 = quest.value3 = quest.nowvalue = quest.result = n;
    state.nowstage = state.wstate = state.totalenergy = state.energyaddtime = n;
    state.isreview = n % 2 == 1;
    state.energynowtime = (int64_t{n} << 32) | n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s STORE\n", argv[0]);
        return 2;
    }
    if (!OpenSaveStore(argv[1]).ok()) return 1;
    globalsingleton& state = globalsingleton::Instance();
    state.defaultunit.resize(Constants::TOTALUNIT);
    state.myquests.resize(Constants::TOTALQUEST);
    int32_t n = pb::progress_store().get_int("totalcash", 0);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        fill(state, ++n);
        if (!state.SaveData().ok() || !state.StateSaveData().ok()) return 1;
    }
}
