/*
 * Runs a batch of callbacks in forked children, each writing its result string into a pipe of its
 * own, while the parent gathers the strings by trial index. The parent keeps the running children
 * in starting order, drains the oldest whenever the job limit is reached, and drains the rest
 * after the loop. Where fork is not available, the same two functions compile to a plain refusal.
 */
#include "bot/forked_trials.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/io/key_value_store.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#define PB_HAVE_FORK 1
#else
#define PB_HAVE_FORK 0
#endif

namespace pb {

#if PB_HAVE_FORK

namespace {

struct running_copy {
    pid_t pid = -1;
    int fd = -1;
    int index = 0;
};

void write_all(int fd, const std::string& bytes) {
    // A pipe may take only part of a long string, so each round goes on from the bytes already
    // written.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string read_all(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero means end of file, which comes only when no process holds the write end open any
        // more; this is why the parent closes its own copy right after the fork.
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// Collects one copy: its bytes (read to the end, so it never blocks on a full
// pipe) and its exit; a copy that did not end normally gives nothing.
std::string collect(const running_copy& c) {
    std::string bytes = read_all(c.fd);
    ::close(c.fd);
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return bytes;
}

}  // namespace

bool forked_trials_supported() { return true; }

result<std::vector<std::string>> run_forked_trials(int count, int jobs, const std::function<std::string(int)>& trial) {
    std::vector<std::string> results(static_cast<size_t>(std::max(count, 0)));
    jobs = std::max(1, jobs);
    std::vector<running_copy> running;
    int started = 0;
    std::string failure;
    for (int i = 0; i < count; ++i) {
        // The oldest copy is awaited, not the first to end: with jobs 2, trial 2 starts only after
        // trial 0 is collected, even if trial 1 ended sooner.
        if (static_cast<int>(running.size()) >= jobs) {
            const running_copy c = running.front();
            running.erase(running.begin());
            results[static_cast<size_t>(c.index)] = collect(c);
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            failure = std::string("cannot make a pipe: ") + std::strerror(errno);
            break;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            failure = std::string("cannot fork: ") + std::strerror(errno);
            ::close(fds[0]);
            ::close(fds[1]);
            break;
        }
        if (pid == 0) {
            ::close(fds[0]);
            // A fork inherits the read ends of the copies still running; this child has no use for
            // them.
            for (const running_copy& other : running) ::close(other.fd);
            set_log_level(log_level::off);
            progress_store().abandon_after_fork();
            audio().abandon_after_fork();
            write_all(fds[1], trial(i));
            ::_exit(0);
        }
        ::close(fds[1]);
        running.push_back({pid, fds[0], i});
        ++started;
    }
    for (const running_copy& c : running) results[static_cast<size_t>(c.index)] = collect(c);
    if (started == 0 && count > 0) return error{failure};
    // A failure part of the way is only logged: the copies already started were collected above,
    // and trials that never started keep their empty strings.
    if (!failure.empty()) PB_LOG_WARN("trials: %s", failure.c_str());
    return results;
}

#else

bool forked_trials_supported() { return false; }

result<std::vector<std::string>> run_forked_trials(int, int, const std::function<std::string(int)>&) {
    return error{"trials need a process copy (fork), which this platform does not have"};
}

#endif

}  // namespace pb
