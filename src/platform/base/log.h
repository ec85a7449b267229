#pragma once
// Levelled log lines to stderr: "[pellbrook] warn: message".
#include <cstdarg>

namespace pb {

enum class log_level { debug = 0, info = 1, warn = 2, error = 3, off = 4 };

// Lines below this level are dropped. Default: info.
void set_log_level(log_level level);
log_level get_log_level();

void log_message(log_level level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void log_message_v(log_level level, const char* fmt, va_list args);

#define PB_LOG_DEBUG(...) ::pb::log_message(::pb::log_level::debug, __VA_ARGS__)
#define PB_LOG_INFO(...) ::pb::log_message(::pb::log_level::info, __VA_ARGS__)
#define PB_LOG_WARN(...) ::pb::log_message(::pb::log_level::warn, __VA_ARGS__)
#define PB_LOG_ERROR(...) ::pb::log_message(::pb::log_level::error, __VA_ARGS__)

}  // namespace pb
