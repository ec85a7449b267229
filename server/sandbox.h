#pragma once
// Runs a program (the game, replaying a battle) in a sandbox: an empty
// temporary folder as its working, home and temporary folder, a cleared
// environment, limits on CPU time, memory, file size and open files, no new
// processes and no network sockets (a seccomp filter), and a wall-clock limit
// after which it is killed. The folder is removed afterwards.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pbs {

struct sandbox_limits {
    int cpu_seconds = 120;
    int64_t memory_mb = 2048;  // address space; 0: no limit (sanitizer builds need it so)
    int64_t file_mb = 64;
    int open_files = 256;
    int wall_seconds = 240;
};

struct sandbox_run {
    bool started = false;     // false: the sandbox could not be made (see `error`)
    std::string error;
    int exit_code = -1;       // when it exited
    int signal = 0;           // when a signal ended it
    bool timed_out = false;   // killed at the wall-clock limit
    std::string out, err;     // its standard output and error, up to 64 KB each
};

// `args` without the program itself; `inside` runs once the folder exists and
// before the program starts (to write its input), `after` before the folder goes.
sandbox_run run_sandboxed(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const sandbox_limits& limits,
                          const std::function<void(const std::filesystem::path& dir)>& inside,
                          const std::function<void(const std::filesystem::path& dir)>& after);

}  // namespace pbs
