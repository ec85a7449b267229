/*
 * Answers the game's questions to the device through SDL and std::chrono: preferred language,
 * date-time as one 64-bit value, application version, and opening a web page. No state is kept
 * between calls. Encoding and decoding share the flag and tick constants below, so the two must
 * change together.
 */
#include "platform/system.h"

#include <SDL.h>

#include <cctype>
#include <string>

namespace pb {

namespace {
// 100-ns ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t k_unix_epoch_ticks = 621355968000000000LL;
constexpr uint64_t k_local_flag = 1ull << 63;
constexpr uint64_t k_reserved_flag = 1ull << 62;
// Bit 62 minus one sets bits 0 to 61, the room left for ticks.
constexpr uint64_t k_ticks_mask = k_reserved_flag - 1;

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

system_language language_for_locale(std::string_view language, std::string_view country) {
    const std::string lang = lower(language), where = lower(country);
    if (lang == "ja") return system_language::japanese;
    if (lang == "ko") return system_language::korean;
    if (lang == "en") return system_language::english;
    // "zh" with "HK" gives traditional; with an empty or unlisted country it gives plain chinese.
    if (lang == "zh") {
        if (where == "cn" || where == "sg") return system_language::chinese_simplified;
        if (where == "tw" || where == "hk" || where == "mo") return system_language::chinese_traditional;
        return system_language::chinese;
    }
    return system_language::unknown;
}

system_language device_language() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return system_language::unknown;
    system_language result = system_language::unknown;
    if (locales[0].language) result = language_for_locale(locales[0].language, locales[0].country ? locales[0].country : "");
    // SDL hands the list over to be freed, strings included, so the result is worked out first.
    SDL_free(locales);
    return result;
}

int64_t encode_local_datetime(clock_time t) {
    const auto ticks_since_unix = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(t.time_since_epoch()).count();
    const uint64_t ticks = static_cast<uint64_t>(ticks_since_unix + k_unix_epoch_ticks) & k_ticks_mask;
    // Bit 63 is the sign bit, so encoded values are negative as int64_t.
    return static_cast<int64_t>(k_local_flag | ticks);
}

result<clock_time> decode_datetime(int64_t value) {
    const uint64_t v = static_cast<uint64_t>(value);
    if (value == 0 || (v & k_reserved_flag)) return error{"not an encoded date-time: " + std::to_string(value)};
    const int64_t ticks = static_cast<int64_t>(v & k_ticks_mask);
    const std::chrono::duration<int64_t, std::ratio<1, 10000000>> since_unix(ticks - k_unix_epoch_ticks);
    return clock_time(std::chrono::duration_cast<clock_time::duration>(since_unix));
}

int64_t local_datetime_now() { return encode_local_datetime(std::chrono::system_clock::now()); }

const char* app_version() { return PB_VERSION; }

status open_url(std::string_view url) {
    // SDL needs a null-terminated string, which a string_view does not promise.
    const std::string u(url);
    const std::string scheme = lower(u.substr(0, u.find(':')));
    if (scheme != "http" && scheme != "https") return error{"refusing to open \"" + u + "\": only http and https addresses are opened"};
    if (SDL_OpenURL(u.c_str()) != 0) return error{"cannot open \"" + u + "\": " + SDL_GetError()};
    return {};
}

}  // namespace pb
