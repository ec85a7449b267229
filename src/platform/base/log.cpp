#include "platform/base/log.h"

#include <cstdio>

namespace pb {

namespace {
log_level g_level = log_level::info;

const char* level_name(log_level level) {
    switch (level) {
        case log_level::debug: return "debug";
        case log_level::info: return "info";
        case log_level::warn: return "warn";
        case log_level::error: return "error";
        case log_level::off: break;
    }
    return "";
}
}  // namespace

void set_log_level(log_level level) { g_level = level; }
log_level get_log_level() { return g_level; }

void log_message_v(log_level level, const char* fmt, va_list args) {
    if (level < g_level || level == log_level::off) return;
    // One fprintf per line so lines from a crash handler or a child process don't interleave mid-line.
    char line[1024];
    std::vsnprintf(line, sizeof line, fmt, args);
    std::fprintf(stderr, "[pellbrook] %s: %s\n", level_name(level), line);
}

void log_message(log_level level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    log_message_v(level, fmt, args);
    va_end(args);
}

}  // namespace pb
