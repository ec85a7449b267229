#pragma once
// Runs the real executable for tests that judge it from outside: exit code and
// standard error, optionally as an unprivileged user (so file permissions hold
// even when the tests run as root) or under a file-size limit (a disk that
// fills up at that size).
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace run_exe {

namespace fs = std::filesystem;

struct options {
    bool unprivileged = false;  // run as "nobody" when the tests run as root
    long file_size_limit = 0;   // bytes; 0 for none
    int timeout_seconds = 0;    // killed (exit 128 + SIGKILL) when it runs longer; 0 for no limit
};

struct outcome {
    int code = -1;  // exit code, or 128 + signal
    std::string err;
};

// The user id an unprivileged run uses; -1 when the tests do not run as root
// (permissions already hold for them).
inline uid_t nobody() { return geteuid() == 0 ? 65534 : static_cast<uid_t>(-1); }

// Lets the unprivileged user reach and change path (and everything under it).
inline void hand_over(const fs::path& path) {
    if (nobody() == static_cast<uid_t>(-1)) return;
    if (chown(path.c_str(), nobody(), nobody()) != 0) return;
    if (fs::is_directory(path))
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (chown(entry.path().c_str(), nobody(), nobody()) != 0) return;
}

inline std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// True when the unprivileged user can run exe and read the assets beside it.
inline bool reachable_by_nobody(const fs::path& exe) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(nobody()) != 0 || setuid(nobody()) != 0) _exit(1);
        _exit(access(exe.c_str(), X_OK) == 0 && access((exe.parent_path() / "assets").c_str(), R_OK | X_OK) == 0
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The executable as the unprivileged user can run it: the build's own when its
// folder is reachable, else a copy with its assets in a temp folder (a build
// under a private home folder), made once per test process.
inline const fs::path& unprivileged_exe() {
    static const fs::path exe = [] {
        const fs::path built = PB_TEST_EXE;
        if (nobody() == static_cast<uid_t>(-1) || reachable_by_nobody(built)) return built;
        static const fs::path mirror = fs::temp_directory_path() / ("pb_exe_" + std::to_string(getpid()));
        fs::create_directories(mirror);
        std::error_code ec;
        // Hard links where the temp folder shares the build's file system, copies otherwise.
        fs::copy(built.parent_path() / "assets", mirror / "assets",
                 fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
        if (ec) fs::copy(built.parent_path() / "assets", mirror / "assets", fs::copy_options::recursive);
        fs::copy_file(built, mirror / built.filename());
        for (const auto& entry : fs::recursive_directory_iterator(mirror))
            fs::permissions(entry.path(),
                            entry.is_directory() ? fs::perms::others_read | fs::perms::others_exec : fs::perms::others_read,
                            fs::perm_options::add);
        fs::permissions(mirror, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(mirror, ignored);
        });
        return mirror / built.filename();
    }();
    return exe;
}

// Runs PB_TEST_EXE with args; stderr goes to err_file, stdout is dropped.
inline outcome run(const std::vector<std::string>& args, const fs::path& err_file, const options& o = {}) {
    const std::string exe = o.unprivileged ? unprivileged_exe().string() : std::string(PB_TEST_EXE);
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int null = open("/dev/null", O_WRONLY);
        if (err < 0 || null < 0) _exit(126);
        dup2(err, STDERR_FILENO);
        dup2(null, STDOUT_FILENO);
        if (o.file_size_limit > 0) {
            // Writes past the limit fail with EFBIG instead of killing the process.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(o.file_size_limit), static_cast<rlim_t>(o.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (o.unprivileged && nobody() != static_cast<uid_t>(-1)) {
            if (setgroups(0, nullptr) != 0 || setgid(nobody()) != 0 || setuid(nobody()) != 0) _exit(125);
        }
        std::vector<char*> argv;
        std::string name = exe;
        argv.push_back(name.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (o.timeout_seconds > 0) {
        bool ended = false;
        for (int waited = 0; waited < o.timeout_seconds * 20 && !ended; ++waited) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) usleep(50000);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    } else {
        waitpid(pid, &status, 0);
    }
    outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = read(err_file);
    return r;
}

}  // namespace run_exe
