#pragma once
// What the game asks of the device: its language, the local date and time,
// the application's version, and opening a web page (the store link).
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace pb {

// Languages as the phone platforms number them (the numbering saved games and
// the game's language choice use).
enum class system_language : int {
    chinese = 6,
    english = 10,
    japanese = 22,
    korean = 23,
    chinese_simplified = 40,
    chinese_traditional = 41,
    unknown = 42,
};

// The device's preferred language (SDL's preferred locales; $LANG on Linux).
system_language device_language();
// Makes device_language() answer `language` from now on (a replay plays in the
// language its recording's device had).
void override_device_language(system_language language);
// The numbering for one locale: language "ja", "zh"…, country "CN", "TW"… (may be empty).
system_language language_for_locale(std::string_view language, std::string_view country);

// Date-times as 64-bit values: bit 63 set marks a local time, bit 62 clear,
// bits 0..61 the instant as 100-nanosecond ticks since 0001-01-01 00:00 UTC.
using clock_time = std::chrono::system_clock::time_point;
int64_t encode_local_datetime(clock_time t);
// The instant of an encoded date-time; fails for a value that is not one (0, negative, bit 62 set).
result<clock_time> decode_datetime(int64_t value);
// Now (the wall clock below), encoded.
int64_t local_datetime_now();

// 100-ns ticks per second of the encoding.
inline constexpr int64_t k_datetime_ticks_per_second = 10000000;
// The instant of an encoded date-time as ticks since 0001-01-01 00:00 UTC, for
// arithmetic over any stored value (no clock_time range limit): 0, "never
// set", is tick 0; fails for a value with bit 62 set.
result<int64_t> datetime_ticks(int64_t value);
// Ticks since 0001-01-01 UTC (0 .. 2^62 - 1), encoded as a local time.
int64_t encode_datetime_ticks(int64_t ticks);
// "2026-12-24T06:00:00Z" for an encoded date-time (any year the encoding holds); "" for 0 (never set) or a value that is none.
std::string format_datetime_utc(int64_t value);

// The wall clock the game reads: the system's, unless fixed for the run (--now,
// PELLBROOK_NOW). A fixed clock starts at its instant and advances with the
// engines' unscaled frame time (virtual in headless runs; across engines one
// after another, as in tests), so what the game counts and what the clock says
// stay together. advance_wall_clock moves either kind by whole seconds (scripts
// move it by minutes; negative sets it back).
clock_time wall_clock_now();
void fix_wall_clock(clock_time start);
// Each engine frame reports its unscaled time here (a fixed clock runs on by it).
void wall_clock_frame(float unscaled_seconds);
void advance_wall_clock(std::chrono::seconds by);
// Back to the system's clock with no advance (tests).
void reset_wall_clock();
// Whether the wall clock is fixed for this run.
bool wall_clock_fixed();
// A recorded run's clock: it starts at `start` and runs on as a fixed one
// does, so a replay reads the same times, but it counts as the machine's
// (wall_clock_fixed() stays false). Replays take it from the recording.
void anchor_wall_clock(clock_time start);
// The sum of every advance_wall_clock so far.
std::chrono::seconds wall_clock_advance();
// A recorded windowed run keeps its clock on the machine's: frames are capped
// and stop in the background or while the machine sleeps, so when the two
// drift `tolerance` apart the clock moves by whole seconds to the machine's
// (a move a recording keeps). Does nothing to a clock fixed by --now.
void follow_system_clock(std::chrono::seconds tolerance);
// A wall-clock setting: an ISO-8601 UTC time ("2026-12-24T06:00:00Z",
// "2026-12-24T06:00Z", "2026-12-24"; an offset "+09:00" instead of "Z" is
// converted) or whole seconds since 1970-01-01 UTC ("1798092000"). Years
// 1970..2199.
result<clock_time> parse_wall_clock(std::string_view text);
// "2026-12-24T06:00:00Z"
std::string format_utc(clock_time t);
// The instant in the device's time zone, by a strftime format; "" when it cannot be written.
std::string format_local_time(clock_time t, const std::string& format);

// "0.1.0"
const char* app_version();

// Opens an http or https address in the browser; any other scheme is refused.
status open_url(std::string_view url);

}  // namespace pb
