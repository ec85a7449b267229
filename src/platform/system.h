#pragma once
// What the game asks of the device: its language, the local date and time,
// the application's version, and opening a web page (the store link).
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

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
// The numbering for one locale: language "ja", "zh"…, country "CN", "TW"… (may be empty).
system_language language_for_locale(std::string_view language, std::string_view country);

// Date-times as 64-bit values: bit 63 set marks a local time, bit 62 clear,
// bits 0..61 the instant as 100-nanosecond ticks since 0001-01-01 00:00 UTC.
using clock_time = std::chrono::system_clock::time_point;
int64_t encode_local_datetime(clock_time t);
// The instant of an encoded date-time; fails for a value that is not one (0, negative, bit 62 set).
result<clock_time> decode_datetime(int64_t value);
// Now, encoded.
int64_t local_datetime_now();

// "0.1.0"
const char* app_version();

// Opens an http or https address in the browser; any other scheme is refused.
status open_url(std::string_view url);

}  // namespace pb
