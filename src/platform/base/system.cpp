/*
 * Keeps the program's wall clock, converts between clock times, encoded 64-bit date-times and
 * text, and wraps a few host services such as the preferred language and opening a web address.
 * wall_clock_now starts from the system clock, or from a fixed start plus accumulated frame time,
 * and then adds a signed advance. The functions that fix, anchor, step, advance or reset the clock
 * all work on the one g_clock. Encoded date-times carry flag bits above a tick count, so the flags
 * are masked off before any arithmetic.
 */
#include "platform/base/system.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string>


namespace pb {

namespace {
// 100-ns ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t k_unix_epoch_ticks = 621355968000000000LL;
constexpr uint64_t k_local_flag = 1ull << 63;
constexpr uint64_t k_reserved_flag = 1ull << 62;
// The low 62 bits, everything below the two flags.
constexpr uint64_t k_ticks_mask = k_reserved_flag - 1;

struct wall_clock {
    bool fixed = false;
    bool anchored = false;  // fixed by a recording, not by the run's options
    clock_time start{};
    double run = 0.0;  // seconds of frames since it was fixed
    // Added to the system clock as well as to a fixed one.
    std::chrono::seconds advance{0};
};
wall_clock g_clock;

// Rounds towards minus infinity, where plain division rounds towards zero. For -1 / 86400 it gives
// -1, so one second before 1970 falls on the previous day with 86399 seconds left over, not on day
// 0 with a negative time.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// "YYYY-MM-DDTHH:MM:SSZ" for seconds since 1970 (years before 1 or past 9999 as the calendar gives them).
std::string format_unix_seconds(int64_t s) {
    const int64_t days = floor_div(s, 86400);
    const int64_t rest = s - days * 86400;
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return buf;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for negative char values, which bytes above 127 can
    // be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

// The country only decides between the Chinese variants; without a known one the result is the
// general chinese value.
system_language language_for_locale(std::string_view language, std::string_view country) {
    const std::string lang = lower(language), where = lower(country);
    if (lang == "ja") return system_language::japanese;
    if (lang == "ko") return system_language::korean;
    if (lang == "en") return system_language::english;
    if (lang == "zh") {
        if (where == "cn" || where == "sg") return system_language::chinese_simplified;
        if (where == "tw" || where == "hk" || where == "mo") return system_language::chinese_traditional;
        return system_language::chinese;
    }
    return system_language::unknown;
}

namespace {
bool g_language_overridden = false;
system_language g_language_override = system_language::unknown;
}  // namespace

void override_device_language(system_language language) {
    g_language_overridden = true;
    g_language_override = language;
}

system_language device_language() {
    // An override wins even when it is set to unknown, hence the separate flag.
    if (g_language_overridden) return g_language_override;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return system_language::unknown;
    system_language result = system_language::unknown;
    // Only the first, most preferred locale counts. Its country may be null, which must not reach
    // the string_view.
    if (locales[0].language) result = language_for_locale(locales[0].language, locales[0].country ? locales[0].country : "");
    SDL_free(locales);
    return result;
}

int64_t encode_local_datetime(clock_time t) {
    // Anything finer than 100 ns is cut off, so a decoded time can differ slightly from the one
    // encoded.
    const auto ticks_since_unix = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(t.time_since_epoch()).count();
    const uint64_t ticks = static_cast<uint64_t>(ticks_since_unix + k_unix_epoch_ticks) & k_ticks_mask;
    return static_cast<int64_t>(k_local_flag | ticks);
}

result<clock_time> decode_datetime(int64_t value) {
    const uint64_t v = static_cast<uint64_t>(value);
    // Zero is refused as well as the reserved flag. The local flag is masked off without being
    // required.
    if (value == 0 || (v & k_reserved_flag)) return error{"not an encoded date-time: " + std::to_string(value)};
    const int64_t ticks = static_cast<int64_t>(v & k_ticks_mask);
    const std::chrono::duration<int64_t, std::ratio<1, 10000000>> since_unix(ticks - k_unix_epoch_ticks);
    // clock_time counts finer than ticks and spans about 1678..2262: a date
    // outside would overflow the conversion.
    using tick_duration = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    // The limits are converted to the coarser tick unit for the comparison, since converting the
    // value to the finer unit is the step that could overflow.
    if (since_unix < std::chrono::duration_cast<tick_duration>(clock_time::duration::min()) ||
        since_unix > std::chrono::duration_cast<tick_duration>(clock_time::duration::max()))
        return error{"date-time outside the clock's range: " + std::to_string(value)};
    return clock_time(std::chrono::duration_cast<clock_time::duration>(since_unix));
}

int64_t local_datetime_now() { return encode_local_datetime(wall_clock_now()); }

// Unlike decode_datetime this accepts zero and makes no range check, because the ticks are never
// converted to clock_time.
result<int64_t> datetime_ticks(int64_t value) {
    const uint64_t v = static_cast<uint64_t>(value);
    if (v & k_reserved_flag) return error{"not an encoded date-time: " + std::to_string(value)};
    return static_cast<int64_t>(v & k_ticks_mask);
}

int64_t encode_datetime_ticks(int64_t ticks) {
    // Masking keeps a negative or oversized tick count from spilling into the flag bits.
    return static_cast<int64_t>(k_local_flag | (static_cast<uint64_t>(ticks) & k_ticks_mask));
}

// Works on ticks rather than clock_time, so it can print dates that decode_datetime refuses. Zero
// and values with the reserved flag give an empty string.
std::string format_datetime_utc(int64_t value) {
    const auto ticks = datetime_ticks(value);
    if (!ticks || value == 0) return "";
    return format_unix_seconds(floor_div(*ticks - k_unix_epoch_ticks, k_datetime_ticks_per_second));
}

// ---------------------------------------------------------------------------
// The wall clock

clock_time wall_clock_now() {
    clock_time base = std::chrono::system_clock::now();
    if (g_clock.fixed)
        base = g_clock.start + std::chrono::duration_cast<clock_time::duration>(std::chrono::duration<double>(g_clock.run));
    // The clock type spans about 1678..2262: moves beyond it (a late --now
    // moved on by a script, a replay's clock) stop at its ends instead of
    // overflowing into a wrapped date.
    // Summed in whole seconds: the advance alone may lie beyond what the clock
    // type can hold (a script moving it back centuries), so it is never
    // converted on its own, only the sum, once it is known to fit.
    using std::chrono::seconds;
    const seconds at = std::chrono::floor<seconds>(base.time_since_epoch());
    // The second taken off here, and the one added to lowest, leave room for the fraction of a
    // second that is put back at the end.
    const int64_t highest = std::chrono::floor<seconds>(clock_time::duration::max()).count() - 1;
    const int64_t lowest = std::chrono::ceil<seconds>(clock_time::duration::min()).count() + 1;
    const int64_t moved = g_clock.advance.count();
    // Compares against the remaining distance instead of adding first, so the sum is only formed
    // once it is known to fit.
    if (moved >= highest - at.count()) return clock_time::max();
    if (moved <= lowest - at.count()) return clock_time::min();
    // Restores the part below a second that the floor took away.
    return clock_time(seconds(at.count() + moved)) + (base.time_since_epoch() - at);
}

// Frame time starts again from zero, but an advance made earlier stays in force.
void fix_wall_clock(clock_time start) {
    g_clock.fixed = true;
    g_clock.anchored = false;
    g_clock.start = start;
    g_clock.run = 0.0;
}

void wall_clock_frame(float unscaled_seconds) {
    // Zero, negative and NaN steps are ignored, so frames never move a fixed clock backwards.
    if (g_clock.fixed && unscaled_seconds > 0.0f) g_clock.run += unscaled_seconds;
}

void advance_wall_clock(std::chrono::seconds by) {
    // Saturating: a total beyond these ends already reads as the clock's first or last moment.
    constexpr int64_t far = int64_t{1} << 60;
    // Each side is held to 2^60, so the sum stays within 2^61 and cannot overflow 64 bits.
    g_clock.advance = std::chrono::seconds(std::clamp<int64_t>(g_clock.advance.count(), -far, far) +
                                           std::clamp<int64_t>(by.count(), -far, far));
}

// Clears the advance too, which fixing the clock again does not.
void reset_wall_clock() { g_clock = {}; }

// False for an anchored clock, although that one also runs on frame time.
bool wall_clock_fixed() { return g_clock.fixed && !g_clock.anchored; }

void anchor_wall_clock(clock_time start) {
    fix_wall_clock(start);
    // Must follow fix_wall_clock, which clears this flag.
    g_clock.anchored = true;
}

std::chrono::seconds wall_clock_advance() { return g_clock.advance; }

// Pulls an anchored clock back to the system time once it has drifted by at least the tolerance.
// With a tolerance of 5 s, a clock 8 s behind has a drift of 8 and is advanced by 8; one 3 s
// behind is left alone.
void follow_system_clock(std::chrono::seconds tolerance) {
    if (!g_clock.fixed || !g_clock.anchored) return;
    const clock_time ours = wall_clock_now();
    // A clock stopped at either end has no meaningful drift to correct.
    if (ours == clock_time::max() || ours == clock_time::min()) return;
    const auto drift = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now() - ours);
    if (drift >= tolerance || drift <= -tolerance) advance_wall_clock(drift);
}

// Accepts plain seconds or a calendar date, reading the latter left to right with the cursor "at".
// Malformed text and times outside the range get different messages.
result<clock_time> parse_wall_clock(std::string_view text) {
    const std::string t(text);
    const auto bad = [&] {
        return error{"\"" + t + "\" is not a time: use UTC like 2026-12-24T06:00:00Z or seconds since 1970 like 1798092000"};
    };
    const auto out_of_range = [&] { return error{"\"" + t + "\" is outside the years 1970 to 2199"}; };
    const int64_t top = 7258118400;  // 2200-01-01T00:00:00Z
    if (t.empty()) return bad();
    // Text made only of digits is always seconds, so "2026" means 2026 seconds after 1970, not a
    // year.
    if (std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int64_t s = 0;
        const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), s);
        // With only digits present, the conversion can fail only by overflow, so this is a range
        // error rather than a format error.
        if (ec != std::errc() || p != t.data() + t.size()) return out_of_range();
        if (s >= top) return out_of_range();
        return clock_time(std::chrono::seconds(s));
    }
    // YYYY-MM-DD[THH:MM[:SS]](Z|±HH:MM), or the date alone (midnight UTC).
    size_t at = 0;
    // Reads exactly n digits and moves the cursor only on success.
    const auto digits = [&](size_t n, int& out) {
        if (at + n > t.size()) return false;
        out = 0;
        for (size_t i = 0; i < n; ++i) {
            const char c = t[at + i];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        at += n;
        return true;
    };
    // Leaves the cursor alone on a mismatch, so it can also probe for an optional character such
    // as the Z below.
    const auto expect = [&](char c) {
        if (at >= t.size() || t[at] != c) return false;
        ++at;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!digits(4, y) || !expect('-') || !digits(2, mo) || !expect('-') || !digits(2, d)) return bad();
    int64_t offset = 0;
    if (at < t.size()) {
        if (!expect('T') || !digits(2, h) || !expect(':') || !digits(2, mi)) return bad();
        // Seconds are optional, but once the colon is there two digits must follow; the comma
        // expression steps over the colon first.
        if (at < t.size() && t[at] == ':' && (++at, !digits(2, sec))) return bad();
        if (expect('Z')) {
        } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
            const int sign = t[at++] == '-' ? -1 : 1;
            int oh = 0, om = 0;
            if (!digits(2, oh) || !expect(':') || !digits(2, om) || oh > 23 || om > 59) return bad();
            // Positive east of UTC and subtracted below: 08:00:00+02:00 has offset 7200 and
            // becomes 06:00:00Z.
            offset = sign * (oh * 3600 + om * 60);
        } else {
            return bad();  // a time without a zone would be read in whatever zone the machine has
        }
        // Rejects trailing text, and also hour 24 and a leap second written as 60.
        if (at != t.size() || h > 23 || mi > 59 || sec > 59) return bad();
    }
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                           std::chrono::day(static_cast<unsigned>(d))};
    // Catches days the month does not have, such as 2026-02-30.
    if (!date.ok()) return bad();
    const int64_t s = static_cast<int64_t>(std::chrono::sys_days(date).time_since_epoch().count()) * 86400 + h * 3600 +
                      mi * 60 + sec - offset;
    // Checked after the offset is applied, which can cross a limit: 1970-01-01T00:00:00+01:00
    // comes to -3600 and is refused.
    if (s < 0 || s >= top) return out_of_range();
    return clock_time(std::chrono::seconds(s));
}

std::string format_utc(clock_time t) {
    // Floors rather than truncates, so a fraction of a second before 1970 still belongs to the
    // earlier second.
    return format_unix_seconds(std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count());
}

std::string format_local_time(clock_time t, const std::string& format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
#if defined(_WIN32)
    // The Windows function takes its arguments in the opposite order to localtime_r and returns
    // zero on success.
    if (localtime_s(&local, &seconds) != 0) return {};
#else
    if (!localtime_r(&seconds, &local)) return {};
#endif
    char out[128];
    // strftime returns 0 when the text does not fit in the buffer, so an overlong result comes
    // back empty, not cut short.
    const size_t n = format.empty() ? 0 : std::strftime(out, sizeof out, format.c_str(), &local);
    return std::string(out, n);
}

const char* app_version() { return PB_VERSION; }

status open_url(std::string_view url) {
    const std::string u(url);
    // Lowercased before the check because schemes ignore case, so "HTTPS:" passes too.
    const std::string scheme = lower(u.substr(0, u.find(':')));
    if (scheme != "http" && scheme != "https") return error{"refusing to open \"" + u + "\": only http and https addresses are opened"};
    if (SDL_OpenURL(u.c_str()) != 0) return error{"cannot open \"" + u + "\": " + SDL_GetError()};
    return {};
}

}  // namespace pb
