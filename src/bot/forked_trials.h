#pragma once
// Trying things against the running game without changing it: each trial runs
// in a copy of this process (POSIX fork), plays on from the exact present
// state, sends back a few bytes and ends. The caller's process goes on as if
// nothing had happened. The bot chooses its pull this way.
#include <functional>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace pb {

// Whether this platform can copy the running process.
bool forked_trials_supported();

// Runs trial(i) for each i in [0, count), each in its own copy of the process,
// at most `jobs` copies at a time, and returns what each trial returned, in
// order. In a copy the progress store is dropped without touching its file
// and logging is off, so a copy never writes the player's data; it ends with
// _exit, so no buffered output or exit handler of this process runs twice.
// A copy that dies gives an empty string. Fails where there is no fork, or
// when no copy can be started.
result<std::vector<std::string>> run_forked_trials(int count, int jobs, const std::function<std::string(int)>& trial);

}  // namespace pb
