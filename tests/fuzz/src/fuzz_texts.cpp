// The seven text-list loaders on arbitrary text. The first byte picks the list,
// the rest replaces its English file. A list that loads has exactly the
// entries the screens address, each a clean line of valid UTF-8.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "state/data_rules.h"
#include "state/dataloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::shipped_data_root();
    // The index is shared by text_lists, loaders and targets. With ten lists, a first byte of 23
    // gives 3: LoadUIWord, which is checked through state.words.
    const int which = data[0] % static_cast<int>(data_rules::text_lists.size());
    const data_rules::text_list& list = data_rules::text_lists[which];
    const std::string file = std::string("data/en/") + list.name + ".txt";
    // The bytes stay in the file after the run. That does not reach later inputs, since each loads
    // just the one list whose file it has rewritten first.
    fuzz::replace_resource(file, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    // The lists start out empty, so whatever is found in the target below was put there by this
    // load.
    globalsingleton state;
    dataloader loader(state);
    loader.setfisrtlanguage();
    using loader_fn = pb::status (dataloader::*)();
    // Both arrays must follow the order of text_lists and be as long: a list added there needs its
    // loader and its target at the same position here, or the index picks the wrong pair or runs
    // past the end.
    const loader_fn loaders[] = {&dataloader::LoadUnitName, &dataloader::LoadSkillName,
                                 &dataloader::LoadMonsterName, &dataloader::LoadUIWord,
                                 &dataloader::LoadUIMessage, &dataloader::LoadQuestMessages,
                                 &dataloader::LoadSettingWords, &dataloader::LoadBattleWords,
                                 &dataloader::LoadScreenWords, &dataloader::LoadOnlineWords};
    std::vector<std::string>* targets[] = {&state.unitnames, &state.skillnames, &state.monsternames,
                                           &state.words, &state.messages, &state.questmessages,
                                           &state.settingwords, &state.battlewords, &state.screenwords,
                                           &state.onlinewords};
    const pb::status s = (loader.*loaders[which])();
    if (s) {
        const auto& entries = *targets[which];
        fuzz::require(entries.size() == static_cast<size_t>(list.entries), "exactly the addressed entries");
        // The limit counts bytes, not characters, so a Korean syllable takes 3 of them. A carriage
        // return would be left over from a file with Windows line ends.
        for (const std::string& e : entries)
            fuzz::require(!e.empty() && e.size() <= data_rules::max_entry_bytes && e.find('\r') == std::string::npos &&
                              e.find('\0') == std::string::npos && data_rules::valid_utf8(e),
                          "every entry a clean line of valid UTF-8");
    } else {
        // A load that fails partway, say on a bad last line, must not leave the entries it had
        // already read.
        fuzz::require(targets[which]->empty(), "a failed load leaves its list empty");
        fuzz::require(s.message().find('\n') == std::string::npos, "a failure is one line");
    }
    return 0;
}
