/*
 * Plays one program run in a throwaway folder and reports how it ended. run_sandboxed makes the
 * folder, lets the caller put input there, forks, and in the child sets up streams, limits and the
 * system-call filter before executing the program. The parent polls until the child ends or the
 * wall-clock deadline passes, then collects status and output, gives the caller a last look at the
 * folder and removes it. Child and parent share no memory after the fork, so a failed setup is
 * reported through the exit codes 125 to 127.
 */
#include "sandbox.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace pbs {

namespace {

// seccomp: refuse new processes (fork, vfork, clone without CLONE_THREAD;
// clone3 reports "not there" so the C library falls back to clone) and
// sockets of any family but AF_UNIX. Threads stay allowed.
bool install_filter() {
#if defined(__x86_64__)
    constexpr uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t arch = AUDIT_ARCH_AARCH64;
#else
    // On another processor there is no filter, so the child leaves with 125 and the game does not
    // run at all.
    return false;
#endif
    const uint32_t eperm = SECCOMP_RET_ERRNO | EPERM;
    const uint32_t enosys = SECCOMP_RET_ERRNO | ENOSYS;
    const uint32_t eaccess = SECCOMP_RET_ERRNO | EACCES;
    // The two last numbers of a jump are how many instructions to skip when the test holds and
    // when it fails. They must be recounted when a line is added: a call other than clone skips 4
    // and lands on the socket test. That test still finds the call number loaded, because the
    // clone branch, which loads an argument over it, always returns.
    sock_filter f[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_fork
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fork, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, eperm),
#endif
#ifdef __NR_vfork
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_vfork, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, eperm),
#endif
#ifdef __NR_clone3
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, enosys),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, eperm),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_UNIX, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, eaccess),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog{static_cast<unsigned short>(std::size(f)), f};
    // The kernel takes a filter from an unprivileged process only once this is set.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

// Soft and hard limit are the same, so the unprivileged game cannot raise its own limit again.
void limit(int what, rlim_t value) {
    rlimit r{value, value};
    setrlimit(what, &r);
}

// Gives at most the first 65536 bytes; a file that is missing or cannot be opened gives an empty
// string.
std::string read_capped(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string s(64 * 1024, '\0');
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

}  // namespace

sandbox_run run_sandboxed(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const sandbox_limits& limits,
                          const std::function<void(const std::filesystem::path& dir)>& inside,
                          const std::function<void(const std::filesystem::path& dir)>& after) {
    sandbox_run run;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) { run.error = "no temporary folder: " + ec.message(); return run; }
    // mkdtemp writes the final name over the X's in this string, which is why `dir` is taken from
    // it afterwards.
    std::string pattern = (base / "pellbrook-validate-XXXXXX").string();
    if (!mkdtemp(pattern.data())) { run.error = "cannot make a sandbox folder: " + std::string(std::strerror(errno)); return run; }
    const std::filesystem::path dir = pattern;
    // The game starts in this empty subfolder. Its input and captured output lie one level up, so
    // a file in `dir` is reached as "../name".
    const std::filesystem::path work = dir / "work";
    std::filesystem::create_directory(work, ec);
    if (inside) inside(dir);

    // Everything the child needs is prepared before fork: after it only
    // async-signal-safe calls are made.
    std::vector<std::string> argv_s{program.string()};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    // This is the whole environment of the game: nothing of the validator's own, such as the
    // database address, is passed on.
    std::vector<std::string> env_s{"HOME=" + work.string(), "TMPDIR=" + work.string(),
                                   "XDG_DATA_HOME=" + work.string(), "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
#ifdef PB_SANITIZED
    // The leak checker's own helper would be a new process, which the sandbox forbids.
    env_s.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    std::vector<char*> envp;
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out_file = (dir / "stdout").string(), err_file = (dir / "stderr").string();
    const std::string work_s = work.string();

    // Taken before the fork so that the child can tell whether its parent ended before the death
    // signal was set.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) { run.error = "cannot start the game: " + std::string(std::strerror(errno)); return run; }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(126);
        // A process group of its own lets the parent kill the whole group, and keeps Ctrl+C in the
        // terminal from reaching the game.
        setpgid(0, 0);
        const int null_in = open("/dev/null", O_RDONLY);
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null_in < 0 || out < 0 || err < 0) _exit(126);
        dup2(null_in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Only the three standard streams go on into the game.
        for (int fd = 3; fd < 4096; ++fd) close(fd);
        if (chdir(work_s.c_str()) != 0) _exit(126);
        // With equal soft and hard limits Linux sends SIGKILL at the limit, which is why
        // judge_replay reads SIGKILL as too much processor time.
        limit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpu_seconds));
        // Shifting by 20 turns megabytes into bytes: 2048 becomes 2147483648. With 0 the limit is
        // left as inherited.
        if (limits.memory_mb > 0) limit(RLIMIT_AS, static_cast<rlim_t>(limits.memory_mb) << 20);
        // Holds for each file the game writes, its captured standard output and error included.
        limit(RLIMIT_FSIZE, static_cast<rlim_t>(limits.file_mb) << 20);
        limit(RLIMIT_NOFILE, static_cast<rlim_t>(limits.open_files));
        limit(RLIMIT_CORE, 0);
        if (!install_filter()) _exit(125);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    run.started = true;
    // The processor limit does not catch a game that sleeps or waits; this deadline does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wall_seconds);
    int status = 0;
    for (;;) {
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > deadline) {
            // The group may not exist yet if the child has not reached setpgid, so the pid is
            // killed by itself as well.
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            run.timed_out = true;
            // Collects the killed child, which would otherwise stay behind as a zombie.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    // These codes are the child's own from before the game ran. A game ending with one of them
    // would be reported the same way.
    if (run.exit_code == 125) run.error = "the sandbox's system-call filter could not be installed";
    if (run.exit_code == 126) run.error = "the sandbox could not be prepared";
    if (run.exit_code == 127) run.error = "the game could not be started (" + program.string() + ")";
    run.out = read_capped(out_file);
    run.err = read_capped(err_file);
    // Called however the run ended, so the file the caller looks for may be missing.
    if (after) after(dir);
    std::filesystem::remove_all(dir, ec);
    return run;
}

}  // namespace pbs
