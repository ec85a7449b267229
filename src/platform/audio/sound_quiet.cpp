#include "platform/audio/sound_quiet.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "platform/base/log.h"

namespace pb {
namespace {

// ALSA's error handler type (alsa/error.h), declared here so the game needs
// neither ALSA's headers nor a link to it: SDL already loads the library.
using alsa_error_handler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using alsa_set_handler = int (*)(alsa_error_handler);

void alsa_to_debug_log(const char* file, int line, const char* function, int, const char* fmt, ...) {
    if (get_log_level() > log_level::debug) return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    PB_LOG_DEBUG("ALSA %s:%d (%s): %s", file ? file : "?", line, function ? function : "?", text);
}

}  // namespace

void quiet_sound_library_messages() {
    static bool done = false;
    if (done) return;
    done = true;
    // The same library SDL uses, whether SDL links it or opens it later: a
    // library opened twice is one copy, and this handle is never closed, so
    // the handler stays in place.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    if (auto set = reinterpret_cast<alsa_set_handler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&alsa_to_debug_log);
}

}  // namespace pb
