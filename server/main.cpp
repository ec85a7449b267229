// pellbrook-server: the online leaderboards. An HTTP/JSON API over PostgreSQL
// and validator workers that replay every reported battle before it is ranked.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api.h"
#include "database.h"
#include "platform/services/online_protocol.h"
#include "validator.h"

// Turns a command line into one of two long-running roles: the API server with its child
// validators, or one validator alone. parse settles and checks the options, and main picks the
// role from validate_only. As the server it binds the port, drops root, opens the database
// connections, blocks the quit signals, starts the validators and serves until it is stopped.
// validator_set runs this same executable again for its children and replaces those that end. The
// order in main matters: binding may need root, and the threads must start after the signals are
// blocked so that they inherit the mask.
extern char** environ;

namespace {

pbs::sandbox_limits default_limits() {
    pbs::sandbox_limits l;
#ifdef PB_SANITIZED
    // AddressSanitizer reserves terabytes of address space up front: a
    // sanitizer build's game cannot run under an address-space limit.
    l.memory_mb = 0;
#endif
    return l;
}

// Filled by parse and only read afterwards. validator_set keeps a reference to it, so the object
// must outlive the set; main holds it until it returns.
struct options {
    std::string host;
    int port = 0;
    std::string database;
    // Has no effect with --validate-only. With 0 the API runs alone and reports wait for a
    // validator started separately.
    int validators = 1;
    bool validate_only = false;
    std::filesystem::path game;
    std::string user;
    bool behind_proxy = false;
    double rate_address = 600, rate_key = 120;
    int threads = 8;
    pbs::sandbox_limits limits = default_limits();
};

// Defaults and ranges are written out by hand here: a change to options, to sandbox_limits or to
// the number() calls in parse needs the same change in this text.
const char* k_usage =
    "usage: pellbrook-server --listen HOST:PORT --database URL [options]\n"
    "       pellbrook-server --validate-only --database URL [options]\n"
    "  --listen HOST:PORT     serve the API there (behind a TLS proxy; see docs/server.md)\n"
    "  --database URL         the PostgreSQL database (libpq form: postgresql://... or \"host=... dbname=...\");\n"
    "                         PELLBROOK_DATABASE is read when the option is not given (keeps a password\n"
    "                         out of the process list)\n"
    "  --validators N         validator processes started beside the API, 0..64 (default 1)\n"
    "  --validate-only        be one validator only (another machine against the same database)\n"
    "  --game PATH            the game executable that plays replays (default: pellbrook beside this one)\n"
    "  --user NAME            started as root: the unprivileged user to run as once the port is open\n"
    "  --behind-proxy         take the client's address from the proxy's X-Real-IP header\n"
    "  --rate-address N       requests a minute allowed per address (default 600; 0: no limit)\n"
    "  --rate-key N           requests a minute allowed per player key (default 120; 0: no limit)\n"
    "  --threads N            API worker threads and database connections, 1..256 (default 8)\n"
    "  --replay-cpu SECONDS   processor time one replay may take (default 120)\n"
    "  --replay-memory MB     address space of the game playing a replay (default 2048, none in a sanitizer\n"
    "                         build; 0: no limit)\n"
    "  --version              print the version and exit\n";

// Accepts `s` only when strtol used it up to the end and the value lies in lo..hi, both included:
// for 1..65535 "80" passes, while "80x", "" and "70000" do not. `out` keeps its old value on
// failure.
bool whole(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an old error
    // would make a good number fail.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || errno || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Walks the arguments once, a repeated option replacing the earlier value, then fills in what was
// left out and checks the combination. Errors go back as a message for main to print; --help and
// --version end the process right here.
pb::result<options> parse(int argc, char** argv) {
    options o;
    std::string listen;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves `i` past it, so that the loop
        // does not read it as an option. It may be called only once per option, and takes a value
        // that starts with dashes as it stands.
        const auto value = [&]() -> pb::result<std::string> {
            if (i + 1 >= argc) return pb::error{a + " needs a value"};
            return std::string(argv[++i]);
        };
        const auto number = [&](long lo, long hi, long& out) -> pb::status {
            auto v = value();
            if (!v) return pb::error{v.message()};
            if (!whole(*v, lo, hi, out))
                return pb::error{a + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi)};
            return {};
        };
        long n = 0;
        pb::status s;
        if (a == "--help" || a == "-h") { std::fputs(k_usage, stdout); std::exit(0); }
        else if (a == "--version") { std::printf("pellbrook-server %s\n", PB_VERSION); std::exit(0); }
        else if (a == "--listen") { auto v = value(); if (!v) return pb::error{v.message()}; listen = *v; }
        else if (a == "--database") { auto v = value(); if (!v) return pb::error{v.message()}; o.database = *v; }
        else if (a == "--game") { auto v = value(); if (!v) return pb::error{v.message()}; o.game = *v; }
        else if (a == "--user") { auto v = value(); if (!v) return pb::error{v.message()}; o.user = *v; }
        else if (a == "--validate-only") o.validate_only = true;
        else if (a == "--behind-proxy") o.behind_proxy = true;
        else if (a == "--validators") { if (!(s = number(0, 64, n))) return pb::error{s.message()}; o.validators = int(n); }
        else if (a == "--threads") { if (!(s = number(1, 256, n))) return pb::error{s.message()}; o.threads = int(n); }
        else if (a == "--rate-address") { if (!(s = number(0, 10000000, n))) return pb::error{s.message()}; o.rate_address = double(n); }
        else if (a == "--rate-key") { if (!(s = number(0, 10000000, n))) return pb::error{s.message()}; o.rate_key = double(n); }
        else if (a == "--replay-cpu") {
            if (!(s = number(1, 3600, n))) return pb::error{s.message()};
            o.limits.cpu_seconds = int(n);
            // Wall-clock time is twice the processor time, as in the defaults (120 s and 240 s),
            // so a game that waits instead of computing is ended too. Child validators are given
            // only --replay-cpu and derive the same value here.
            o.limits.wall_seconds = int(n) * 2;
        } else if (a == "--replay-memory") { if (!(s = number(0, 1 << 20, n))) return pb::error{s.message()}; o.limits.memory_mb = n; }
        else return pb::error{"unknown option \"" + a + "\" (see --help)"};
    }
    // The option wins over the environment. Child validators depend on this fallback: spawn starts
    // them without --database.
    if (o.database.empty())
        if (const char* env = std::getenv("PELLBROOK_DATABASE")) o.database = env;
    if (o.database.empty()) return pb::error{"--database URL is needed"};
    if (o.validate_only && !listen.empty()) return pb::error{"--validate-only serves no API: leave out --listen"};
    if (!o.validate_only) {
        if (listen.empty()) return pb::error{"--listen HOST:PORT is needed (or --validate-only)"};
        long n = 0;
        // The last colon splits host from port, since an IPv6 address has colons of its own:
        // "[::1]:8080" gives host "[::1]" and port 8080, and the brackets come off below.
        const size_t colon = listen.rfind(':');
        if (colon == std::string::npos || colon == 0 || !whole(listen.substr(colon + 1), 1, 65535, n))
            return pb::error{"--listen needs HOST:PORT, such as 127.0.0.1:8080, not \"" + listen + "\""};
        o.host = listen.substr(0, colon);
        if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']') o.host = o.host.substr(1, o.host.size() - 2);
        o.port = int(n);
    }
    if (o.game.empty()) {
        std::error_code ec;
        // The kernel's link to the running executable is used because argv[0] may be a bare name
        // that was found through PATH.
        o.game = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "pellbrook";
    }
    // Only a process that plays replays, itself or through its children, needs the game; an API
    // with --validators 0 starts without it.
    if (o.validate_only || o.validators > 0) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(o.game, ec) || access(o.game.c_str(), X_OK) != 0)
            return pb::error{"the game that plays replays is not at " + o.game.string() + " (give --game PATH)"};
        // run_sandboxed changes folder before it executes the game, so a relative path would no
        // longer lead there.
        o.game = std::filesystem::absolute(o.game, ec);
    }
    return o;
}

// Leaves root for `user` (all groups dropped); refuses to go on as root.
pb::status drop_privileges(const std::string& user) {
    // Without root there is nothing to drop. --user is then accepted only if it names the user the
    // process already runs as.
    if (geteuid() != 0) {
        if (!user.empty()) {
            const passwd* pw = getpwnam(user.c_str());
            if (!pw || pw->pw_uid != geteuid()) return pb::error{"--user " + user + " needs the server to be started as root"};
        }
        return {};
    }
    if (user.empty()) return pb::error{"the server does not run as root: give --user NAME (an unprivileged user)"};
    const passwd* pw = getpwnam(user.c_str());
    if (!pw) return pb::error{"no user \"" + user + "\""};
    if (pw->pw_uid == 0) return pb::error{"--user must name an unprivileged user, not root"};
    // The groups go before the user: once setuid has given up root, setgroups and setgid would be
    // refused.
    if (setgroups(0, nullptr) != 0 || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0)
        return pb::error{"cannot become user \"" + user + "\""};
    // This call has to fail; success would mean that root is still within reach, and the start is
    // broken off.
    if (setuid(0) == 0) return pb::error{"root could be regained after dropping it"};
    return {};
}

// The validator processes: this executable again with --validate-only, restarted when one ends.
class validator_set {
public:
    validator_set(const options& o, char* self) : o_(o), self_(self) {}
    void start() {
        // The watcher thread does not exist yet, so pids_ is filled without the lock.
        for (int i = 0; i < o_.validators; ++i) pids_.push_back(spawn());
        watcher_ = std::thread([this] { watch(); });
    }
    void stop() {
        // Set before the lock is taken: watch either sees the flag and starts no replacement, or
        // has stored the replacement's pid by the time the loop below signals the list.
        stopping_ = true;
        {
            std::lock_guard lock(m_);
            for (pid_t p : pids_)
                if (p > 0) kill(p, SIGTERM);
        }
        if (watcher_.joinable()) watcher_.join();
    }

private:
    // Returns the child's pid, or -1 when it could not be started. --user is not passed on, since
    // main has dropped root before any validator starts and the child inherits the unprivileged
    // user.
    pid_t spawn() {
        std::vector<std::string> args{self_, "--validate-only", "--game", o_.game.string(),
                                      "--replay-cpu", std::to_string(o_.limits.cpu_seconds),
                                      "--replay-memory", std::to_string(o_.limits.memory_mb)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The database address goes by the environment, never the process list.
        std::vector<std::string> env_s;
        // An inherited PELLBROOK_DATABASE is left out: with two entries of the same name the child
        // could read the old one instead of the one added below.
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("PELLBROOK_DATABASE=", 0) != 0) env_s.emplace_back(*e);
        env_s.push_back("PELLBROOK_DATABASE=" + o_.database);
        // main in the child compares this pid with its parent's to notice a server that is already
        // gone.
        env_s.push_back("PELLBROOK_VALIDATOR_OF=" + std::to_string(getpid()));
        std::vector<char*> envp;
        for (auto& e : env_s) envp.push_back(e.data());
        envp.push_back(nullptr);
        // The API blocks SIGTERM for its own waiter; a validator takes it as usual.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr, &none);
        // Without this flag the empty mask would be ignored and the child would inherit the
        // blocked SIGTERM, so stop could not end it.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, "/proc/self/exe", nullptr, &attr, argv.data(), envp.data());
        posix_spawnattr_destroy(&attr);
        if (rc != 0) {
            std::fprintf(stderr, "pellbrook-server: cannot start a validator\n");
            return -1;
        }
        std::fprintf(stderr, "pellbrook-server: validator %d started\n", static_cast<int>(pid));
        return pid;
    }
    void watch() {
        while (true) {
            int status = 0;
            // -1 collects whichever child ends. Code added elsewhere in this process that waits
            // for a child of its own could lose the status to this call.
            const pid_t done = waitpid(-1, &status, 0);
            if (done < 0) {
                if (errno == EINTR) continue;
                if (stopping_) return;
                // With no children left waitpid fails at once, as with --validators 0; the pause
                // keeps the loop from spinning until stopping_ is set.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                continue;
            }
            std::lock_guard lock(m_);
            for (pid_t& p : pids_) {
                if (p != done) continue;
                if (stopping_) { p = 0; break; }
                std::fprintf(stderr, "pellbrook-server: validator %d ended; starting another\n", static_cast<int>(done));
                // The lock stays held through the pause and the spawn, so stop waits until the new
                // pid is in the list. The second also slows the restarts of a validator that ends
                // as soon as it starts.
                std::this_thread::sleep_for(std::chrono::seconds(1));
                p = spawn();
            }
            // 0 marks a validator that ended while stopping and -1 one that could not be started;
            // both count as gone.
            if (stopping_ && std::all_of(pids_.begin(), pids_.end(), [](pid_t p) { return p <= 0; })) return;
        }
    }
    const options& o_;
    std::string self_;
    std::mutex m_;
    std::vector<pid_t> pids_;
    std::thread watcher_;
    std::atomic<bool> stopping_{false};
};

}  // namespace

int main(int argc, char** argv) {
    auto parsed = parse(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "pellbrook-server: %s\n", parsed.message().c_str());
        // Exit code 2 stands for wrong options or a failed change of user, 1 for any other failure
        // to start.
        return 2;
    }
    const options& o = *parsed;
    if (!pb::online::crypto_ready()) {
        std::fprintf(stderr, "pellbrook-server: libsodium cannot start\n");
        return 1;
    }
    // Writing to a connection the other side has closed would otherwise end the process; now the
    // write just returns an error.
    signal(SIGPIPE, SIG_IGN);

    if (o.validate_only) {
        if (pb::status s = drop_privileges(o.user); !s) {
            std::fprintf(stderr, "pellbrook-server: %s\n", s.message().c_str());
            return 2;
        }
        // A validator started beside the API ends with it.
        if (const char* parent = std::getenv("PELLBROOK_VALIDATOR_OF")) {
            // Ctrl+C reaches the whole process group: the server ends its validators itself.
            signal(SIGINT, SIG_IGN);
            // Comes after drop_privileges because Linux clears this setting when a process changes
            // its user.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the server ended before prctl took effect, no signal would ever come. The process
            // then has a new parent, so the pids differ and it leaves.
            if (std::to_string(getppid()) != parent) return 0;
        }
        // Stays false here: SIGTERM ends the process by its default action. PostgreSQL then rolls
        // back the open transaction, and the report is still queued.
        std::atomic<bool> stop{false};
        return pbs::run_validator({.database = o.database, .game = o.game, .limits = o.limits}, stop);
    }

    httplib::Server server;
    // Bound while the process may still be root, which ports below 1024 usually need; requests are
    // served only from listen_after_bind on.
    if (!server.bind_to_port(o.host, o.port)) {
        std::fprintf(stderr, "pellbrook-server: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    if (pb::status s = drop_privileges(o.user); !s) {
        std::fprintf(stderr, "pellbrook-server: %s\n", s.message().c_str());
        return 2;
    }
    // The first connection migrates the schema; the rest find it done.
    std::vector<std::unique_ptr<pqxx::connection>> connections;
    for (int i = 0; i < o.threads; ++i) {
        auto c = pbs::open_database(o.database, i == 0);
        if (!c) {
            std::fprintf(stderr, "pellbrook-server: %s\n", c.message().c_str());
            return 1;
        }
        connections.push_back(std::move(*c));
    }
    pbs::connection_pool pool(o.database, std::move(connections));

    // SIGTERM and SIGINT end the server cleanly; every thread leaves them to one waiter.
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    // New threads inherit this mask, so it has to be set before those below are started: SIGTERM
    // reaching a thread that does not block it would end the process without any cleanup. A
    // blocked signal stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);

    validator_set validators(o, argv[0]);
    validators.start();

    const int threads = o.threads;
    // As many workers as there are connections in the pool. httplib takes ownership of the queue
    // and deletes it.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server.set_payload_max_length(pb::online::k_max_body_bytes);
    server.set_read_timeout(30, 0);
    server.set_write_timeout(30, 0);
    pbs::install_api(server, pool,
                     {.game_version = PB_VERSION, .per_address_per_minute = o.rate_address,
                      .per_key_per_minute = o.rate_key, .behind_proxy = o.behind_proxy});
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&quit, &sig);
        server.stop();
    });
    std::fprintf(stderr, "pellbrook-server %s: listening on %s:%d, %d validator(s)\n", PB_VERSION, o.host.c_str(),
                 o.port, o.validators);
    // Blocks until the waiter calls server.stop() or the server ends by itself; only then are the
    // validators told to end.
    server.listen_after_bind();
    validators.stop();
    // The waiter may still be waiting when the server stopped for another reason.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // The waiter uses `server` and `quit` by reference, so it must end before main returns. If it
    // had already taken a signal, the extra SIGTERM is blocked and changes nothing.
    waiter.join();
    return 0;
}
