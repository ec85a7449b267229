// The replay reader on arbitrary bytes. Whatever the bytes, reading either
// refuses them with a reason or yields a replay within what a recording can
// hold (frames a run plays, events in order and before the end, at most one
// outside change of a kind a frame, scene names in range), and writing that
// replay out and reading it again gives the same replay.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/automation/replay.h"

namespace {

constexpr std::string_view k_version = "1.0.0";

bool same(const pb::replay& a, const pb::replay& b) {
    if (a.seed != b.seed || a.clock != b.clock || a.language != b.language || a.frames != b.frames ||
        a.hash != b.hash || a.options != b.options || a.texts != b.texts || a.events.size() != b.events.size() ||
        a.progress.size() != b.progress.size())
        return false;
    for (size_t i = 0; i < a.progress.size(); ++i)
        if (a.progress[i].key != b.progress[i].key || a.progress[i].kind != b.progress[i].kind ||
            a.progress[i].value != b.progress[i].value)
            return false;
    for (size_t i = 0; i < a.events.size(); ++i) {
        const pb::replay_event &x = a.events[i], &y = b.events[i];
        if (x.frame != y.frame || x.kind != y.kind || x.input != y.input || x.a != y.a || x.b != y.b || x.c != y.c ||
            x.text != y.text || x.n != y.n)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto r = pb::parse_replay(text, k_version);
    if (!r) {
        fuzz::require(!r.message().empty(), "a refusal gives its reason");
        return 0;
    }
    fuzz::require(r->frames <= 2'147'483'647ull, "no more frames than a run plays");
    uint32_t last = 0;
    unsigned seen = 0;
    for (size_t i = 0; i < r->events.size(); ++i) {
        const pb::replay_event& ev = r->events[i];
        fuzz::require(ev.frame < r->frames, "every event before the end");
        fuzz::require(ev.frame >= last, "events in frame order");
        if (i == 0 || ev.frame != last) seen = 0;
        last = ev.frame;
        if (ev.kind != pb::replay_event_kind::input) {
            const unsigned bit = 1u << static_cast<unsigned>(ev.kind);
            fuzz::require(!(seen & bit), "one outside change of a kind a frame");
            seen |= bit;
        }
        if (ev.kind == pb::replay_event_kind::scene) fuzz::require(ev.text < r->texts.size(), "scene names in range");
    }
    // A replay that was read writes out to one that reads back the same.
    const std::string again = pb::format_replay(*r);
    auto back = pb::parse_replay(again, k_version);
    fuzz::require(static_cast<bool>(back), "a written replay reads back");
    fuzz::require(same(*r, *back), "and reads back the same");
    return 0;
}
