/*
 * Turns the saved_keys tables into one list of keys with their kinds, opens the progress store
 * with that list, and reads and writes the window's placement in the same store. The list is built
 * on first use and kept for the rest of the process, so the span handed out stays valid. A
 * placement reaches the store only once it is open; before that, keeping one changes just the
 * option in memory.
 */
#include "state/savestore.h"

#include <string>
#include <vector>

#include "platform/base/log.h"
#include "state/constants.h"
#include "state/globalsingleton.h"
#include "state/saved_keys.h"

namespace {

std::vector<pb::key_rule> build_rules() {
    using namespace saved_keys;
    std::vector<pb::key_rule> rules;
    for (const scalar& k : scalars) rules.push_back({k.key, k.kind});
    // Each unit adds three keys, so unit 3 gives "unitopen3", "unitlv3" and "unitexp3".
    for (int i = 0; i < Constants::TOTALUNIT; ++i) {
        rules.push_back({numbered(k_unitopen, i), pb::value_kind::boolean});
        rules.push_back({numbered(k_unitlv, i), pb::value_kind::int32});
        rules.push_back({numbered(k_unitexp, i), pb::value_kind::int32});
    }
    for (int q = 0; q < Constants::TOTALQUEST; ++q)
        for (const quest_field& f : quest_fields) rules.push_back({numbered(f.prefix, q), pb::value_kind::int32});
    for (const scalar& k : later_scalars) rules.push_back({k.key, k.kind});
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

std::optional<pb::window_placement> LoadWindowPlacement() {
    pb::key_value_store& store = pb::progress_store();
    pb::window_placement p;
    // Fullscreen is an option of its own, kept even before a window was placed.
    p.fullscreen = store.get_bool("isfullscreen", false);
    // The four numbers count only together: with one missing, the result is empty, or in
    // fullscreen a default placement carrying just the flag.
    if (!store.has("windoww") || !store.has("windowh") || !store.has("windowx") || !store.has("windowy")) {
        if (!p.fullscreen) return std::nullopt;
        return p;
    }
    p.x = store.get_int("windowx");
    p.y = store.get_int("windowy");
    p.width = store.get_int("windoww");
    p.height = store.get_int("windowh");
    return p;
}

void KeepWindowPlacement(const pb::window_placement& p) {
    // F11 and Alt+Enter change fullscreen behind the options' back.
    globalsingleton::Instance().isfullscreen = p.fullscreen;
    pb::key_value_store& store = pb::progress_store();
    if (!store.is_open()) return;
    // Each write runs only if the one before it succeeded; a failure skips the rest and rolls
    // back, so a new position is not stored beside an old size.
    pb::status s = store.begin();
    if (s) s = store.set_int("windowx", p.x);
    if (s) s = store.set_int("windowy", p.y);
    if (s) s = store.set_int("windoww", p.width);
    if (s) s = store.set_int("windowh", p.height);
    if (s) s = store.set_bool("isfullscreen", p.fullscreen);
    if (s) s = store.commit();
    else store.rollback();
    if (!s) PB_LOG_ERROR("window placement not saved: %s", s.message().c_str());
}
