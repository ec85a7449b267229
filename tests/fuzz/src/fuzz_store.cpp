// The store's open-and-load on arbitrary bytes. The first byte picks where the
// rest goes: odd, as the write-ahead log beside a good store; even, as the
// store file itself. Whatever the bytes, opening yields a working store (the
// file, a fresh one with the damaged file moved aside, or memory), and loading
// and saving progress on it leaves every saved key in place.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/base/log.h"
#include "platform/io/key_value_store.h"
#include "state/dataloader.h"
#include "state/savestore.h"

namespace {

// The bytes of a store as the game leaves it after a first start.
const std::string& good_store() {
    static const std::string bytes = [] {
        const fuzz::fs::path dir = fuzz::work_dir() / "good";
        fuzz::fs::create_directories(dir);
        const fuzz::fs::path file = dir / "progress.db";
        fuzz::require(OpenSaveStore(file).ok(), "a new store opens");
        globalsingleton state;
        fuzz::require(dataloader(state).LoadAll().ok(), "the shipped data loads");
        state.LoadData();
        pb::progress_store().close();
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

const globalsingleton& shipped_state() {
    static globalsingleton state;
    static const bool loaded = [] {
        return dataloader(state).LoadAll().ok();
    }();
    fuzz::require(loaded, "the shipped data loads");
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    pb::set_log_level(pb::log_level::off);  // a damaged store is logged on every run
    fuzz::shipped_data_root();
    const std::string& good = good_store();
    const globalsingleton& base = shipped_state();

    const fuzz::fs::path dir = fuzz::work_dir() / "store";
    std::error_code ec;
    fuzz::fs::remove_all(dir, ec);
    fuzz::fs::create_directories(dir);
    const fuzz::fs::path file = dir / "progress.db";
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2) {
        fuzz::write_file(file, good);
        fuzz::write_file(dir / "progress.db-wal", bytes);
    } else {
        fuzz::write_file(file, bytes);
    }

    const pb::status opened = OpenSaveStore(file);
    pb::key_value_store& store = pb::progress_store();
    fuzz::require(store.is_open(), "opening always leaves a working store");
    if (opened) fuzz::require(store.is_persistent() || store.is_read_only(), "an opened store is the file");

    globalsingleton state;
    state.unitnames = base.unitnames;
    state.defaultunit = base.defaultunit;
    state.defaultmonster = base.defaultmonster;
    state.questmessages = base.questmessages;
    state.monsternames = base.monsternames;
    state.LoadData();
    fuzz::require(state.myquests.size() == 3, "three quests after loading");
    const pb::status saved = state.SaveData();
    fuzz::require(saved.ok(), "progress saves on the opened store");
    for (const char* key : {"totalcash", "isbgm", "unitopen0", "unitlv8", "questvalue10", "questresult2"})
        fuzz::require(store.has(key), "the keys of the progress save are present");
    store.close();
    return 0;
}
