// The leaderboard server's reading of a request on arbitrary bytes: the first
// six lines are the method, path and the four signature headers, the rest the
// body. The checks refuse with a reason or accept; an accepted report reads
// back the same after writing it out, and an accepted name keeps its rules.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/services/online_protocol.h"

namespace ol = pb::online;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> part;
    size_t at = 0;
    while (part.size() < 6) {
        const size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) break;
        part.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    const std::string_view body = at <= text.size() ? text.substr(at) : std::string_view{};
    part.resize(6);
    fuzz::require(ol::crypto_ready(), "libsodium starts");

    auto auth = ol::check_request(part[0], part[1], body, part[2], part[3], part[4], part[5], 1798092000);
    if (auth) {
        fuzz::require(auth->nonce.size() == 32, "an accepted nonce has 32 digits");
        fuzz::require(ol::verify(auth->key, ol::signing_message(part[0], part[1], part[3], part[4], body), auth->sig),
                      "an accepted request's signature verifies");
    } else {
        fuzz::require(!auth.message().empty() && auth.message().find('\n') == std::string::npos, "a refusal is one line");
    }

    auto report = ol::parse_score_report(body);
    if (report) {
        auto again = ol::parse_score_report(ol::format_score_report(*report));
        fuzz::require(again && again->said == report->said && again->replay == report->replay &&
                          again->replay_key == report->replay_key && again->replay_sig == report->replay_sig,
                      "a report reads back the same");
        fuzz::require(report->replay.size() <= ol::k_max_replay_bytes, "a replay within its limit");
    } else {
        fuzz::require(report.message().find('\n') == std::string::npos, "a refusal is one line");
    }
    (void)ol::replay_game_version(body);

    const std::string_view name = part[0];
    if (ol::check_display_name(name)) {
        fuzz::require(!name.empty() && name.front() != ' ' && name.back() != ' ', "a name without outer spaces");
        fuzz::require(name.size() >= ol::k_name_min && name.size() <= 4 * ol::k_name_max, "a name of bounded length");
    }
    return 0;
}
