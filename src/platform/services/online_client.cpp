/*
 * Keeps a player's scores, achievements and leaderboards in step with a chosen server without
 * making the game wait on the network. The game's calls only change shared state under m_ and put
 * jobs in incoming_; one worker thread, run(), moves those jobs into an SQLite store and, once the
 * player has opted in, signs in, sends the waiting reports oldest first, polls their verdicts and
 * fetches the boards. Results come back through st_, which state() copies. Failures set a back-off
 * in next_contact_ that holds up further contact. The constructor loads the store before it starts
 * the worker, and the destructor joins the worker before it closes the store.
 */
#include "platform/services/online_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/base/log.h"

namespace pb {

namespace {

using json = nlohmann::json;

// Wall-clock seconds, because signed requests carry this time to the server. The back-off in
// next_contact_ is measured on the same clock.
int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// gmtime_r fills a local tm, since plain gmtime shares one buffer between threads and this runs on
// the worker.
std::string utc_now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Back-off after the n-th failure in a row: 1 s doubling up to 5 minutes.
int64_t backoff_seconds(int failures) { return std::min<int64_t>(int64_t(1) << std::min(failures, 9), 300); }

// libcurl's write callback, called once for each piece of an answer as it arrives. Returning a
// count other than the one handed in makes libcurl abort the transfer, so an oversized answer ends
// in request() as an error, not as a cut-off body.
size_t collect(char* data, size_t size, size_t n, void* to) {
    auto* s = static_cast<std::string*>(to);
    // Answers are small; anything past 4 MB is not one of ours.
    if (s->size() + size * n > (4u << 20)) return 0;
    s->append(data, size * n);
    return size * n;
}

// Run at each open, hence IF NOT EXISTS. The settings keys are "server" and, per server address,
// "opted_in:", "registered:" and "boards:" with the address after the colon. AUTOINCREMENT keeps
// pending ids rising, so ordering by id gives the order in which reports were made.
const char* const k_schema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS pending (id INTEGER PRIMARY KEY AUTOINCREMENT, server TEXT NOT NULL,"
    " method TEXT NOT NULL, path TEXT NOT NULL, body TEXT NOT NULL);";

// The board names in addresses, in the order of online::k_boards.
constexpr const char* k_board_paths[] = {"survival", "score", "total"};

// Reads both a fresh answer in fetch() and the cached copy in the constructor, so the two must
// keep one shape. Absent fields become 0, an empty string or false, and list entries that are not
// objects are skipped.
online_board board_from(const json& j, std::string_view id) {
    online_board b;
    b.id = id;
    b.players = j.value("players", int64_t(0));
    const auto rows = [](const json& list, std::vector<online_board_row>& out) {
        if (!list.is_array()) return;
        for (const auto& r : list)
            if (r.is_object())
                out.push_back({r.value("rank", int64_t(0)), r.value("name", std::string()), r.value("value", int64_t(0)),
                               r.value("me", false)});
    };
    if (j.contains("top")) rows(j["top"], b.top);
    if (j.contains("around")) rows(j["around"], b.around);
    // A player without a place on this board has no "me" object; my_rank and my_value then keep
    // their defaults.
    if (j.contains("me") && j["me"].is_object()) {
        b.my_rank = j["me"].value("rank", int64_t(0));
        b.my_value = j["me"].value("value", int64_t(0));
    }
    return b;
}

}  // namespace

result<std::string> check_server_address(std::string_view url) {
    std::string u(url);
    while (!u.empty() && u.back() == '/') u.pop_back();
    const size_t scheme = u.find("://");
    if (scheme == std::string::npos || (u.substr(0, scheme) != "http" && u.substr(0, scheme) != "https"))
        return error{"the server address must start with https:// (or http:// for a server on this machine)"};
    const std::string rest = u.substr(scheme + 3);
    if (rest.empty() || rest[0] == '/' || rest[0] == ':') return error{"the server address has no host"};
    // Plain HTTP only to this machine: anywhere else the boards and names travel over TLS.
    if (u.substr(0, scheme) == "http") {
        const std::string host = rest.substr(0, rest.find_first_of("/"));
        // The port is cut off at the first colon: "localhost:8080" gives "localhost". The IPv6
        // form has colons of its own and would be cut to "[", so it is picked out first.
        const std::string name = host.rfind("[::1]", 0) == 0 ? "[::1]" : host.substr(0, host.find(':'));
        if (name != "127.0.0.1" && name != "localhost" && name != "[::1]")
            return error{"a server on another machine needs https:// (http:// is only for 127.0.0.1 or localhost)"};
    }
    if (u.size() > 200) return error{"the server address is longer than 200 characters"};
    // The "@" matters to the host check above: "localhost:x@other" would pass there as "localhost"
    // although the host is "other". A query or fragment would swallow the path that request()
    // appends. The casts keep bytes from 0x80 up from being compared as negative numbers.
    for (char c : u)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == '?' || c == '#' ||
            c == '@' || static_cast<unsigned char>(c) >= 0x7f)
            return error{"the server address may not hold spaces, a query, a user name or unusual characters"};
    return u;
}

// Runs before the worker exists, so members are filled here without m_. An address given for this
// run takes the place of the stored one in st_ but is not written to the store.
online_client::online_client(std::filesystem::path dir, std::string server_for_run)
    : dir_(std::move(dir)), run_server_(std::move(server_for_run)) {
    // Without a server nothing is made: the folder appears once one is set.
    std::error_code ec;
    if (!run_server_.empty() || std::filesystem::exists(dir_ / "online.db", ec)) open_store();
    stored_server_ = setting("server");
    st_.server = run_server_.empty() ? stored_server_ : run_server_;
    // The answers to the question, one per server.
    if (db_) {
        // The + 9 below skips the nine characters of "opted_in:", leaving the bare server address
        // as the key of answers_.
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT key, value FROM settings WHERE key LIKE 'opted_in:%'", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                answers_[reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + 9] =
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) == "1";
        sqlite3_finalize(st);
    }
    // No entry means the player was not asked about this server yet, which differs from having
    // said no: asked stays unset in the first case and is true in the second.
    if (auto it = answers_.find(st_.server); it != answers_.end()) {
        st_.asked = true;
        st_.opted_in = it->second;
    }
    // The last boards fetched from this server, shown until fresh ones come.
    const json cache = json::parse(setting("boards:" + st_.server), nullptr, false);
    if (cache.is_object()) {
        for (size_t i = 0; i < std::size(online::k_boards); ++i)
            if (cache.contains(k_board_paths[i])) st_.boards.push_back(board_from(cache[k_board_paths[i]], online::k_boards[i]));
        if (cache.contains("achievements") && cache["achievements"].is_array())
            for (const auto& a : cache["achievements"])
                st_.achievements.push_back({a.value("id", std::string()), a.value("share", 0.0), a.value("held", false)});
        st_.fetched = cache.value("fetched", std::string());
    }
    // ensure_signed_in() writes this name after a successful registration. Finding it counts as
    // signed in, so a later run does not register again; a 403 in deliver_pending() undoes that.
    st_.player = setting("registered:" + st_.server);
    st_.pending = count_pending(st_.server);
    st_.signed_in = !st_.player.empty();
    // Global libcurl set-up has to come before the thread that uses it, and its clean-up in the
    // destructor after that thread is joined.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Last on purpose: from here on the worker reads and changes the members set above.
    worker_ = std::thread([this] { run(); });
}

online_client::~online_client() {
    {
        // The flag is set under m_ so the worker cannot miss it between testing its wait condition
        // and going to sleep.
        std::lock_guard lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Jobs handed over after the worker's last pass are still in incoming_. With the worker gone,
    // this thread may use the store, and it must do so before the close.
    persist_incoming();
    if (db_) sqlite3_close(db_);
    curl_global_cleanup();
}

// Leaves db_ null on failure; the store's other methods test for that and then do nothing or
// return empty values.
void online_client::open_store() {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    ::chmod(dir_.c_str(), 0700);
    const std::string file = (dir_ / "online.db").string();
    // SQLite usually hands back a handle even when opening fails. It carries the error text and
    // still has to be closed, so the message is read before the close.
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK || sqlite3_exec(db_, k_schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        PB_LOG_WARN("online services: cannot keep reports in %s: %s", file.c_str(), db_ ? sqlite3_errmsg(db_) : "no memory");
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // If another connection holds the database lock, statements wait up to two seconds before they
    // give up.
    sqlite3_busy_timeout(db_, 2000);
}

// --- the game's side ---------------------------------------------------------------------

void online_client::set_server(std::string url) {
    {
        std::lock_guard lock(m_);
        // A job with an empty method is a setting: path holds the key and body the value.
        // persist_incoming() tells settings from reports by this.
        incoming_.push_back({"", "server", url});
        // When an address was given for this run, the new one is only stored and the current
        // session goes on unchanged. Setting the address already in use resets nothing either.
        if (run_server_.empty() && url != st_.server) {
            st_.server = url;
            st_.boards.clear();
            st_.achievements.clear();
            st_.reports.clear();
            st_.signed_in = false;
            st_.player.clear();
            st_.last_error.clear();
            st_.offline = false;
            const auto it = answers_.find(url);
            st_.asked = it != answers_.end();
            st_.opted_in = st_.asked && it->second;
            st_.pending = 0;  // counted again from the store for this server by the worker
            recount_ = true;
            want_fetch_ = true;
            fetched_since_change_ = false;
            // Back-off belongs to the old server; zero lets the worker contact the new one on its
            // next pass.
            next_contact_ = 0;
            failures_ = 0;
        }
    }
    notify();
}

std::string online_client::stored_server() const {
    std::lock_guard lock(m_);
    // The worker may not have written a new address yet, so waiting jobs are searched from the
    // newest back before the stored value is used.
    for (auto it = incoming_.rbegin(); it != incoming_.rend(); ++it)
        if (it->method.empty() && it->path == "server") return it->body;
    return stored_server_;
}

void online_client::set_opted_in(bool yes) {
    {
        std::lock_guard lock(m_);
        st_.opted_in = yes;
        st_.asked = true;
        // answers_ remembers the choice for this run, so switching to another server and back with
        // set_server() does not ask again. The job below keeps it for later runs.
        answers_[st_.server] = yes;
        incoming_.push_back({"", "opted_in:" + st_.server, yes ? "1" : "0"});
        want_fetch_ = true;
        fetched_since_change_ = false;
        next_contact_ = 0;
    }
    notify();
}

// Returns without touching disk or network. "REPORT" is not an HTTP method but a mark for
// deliver_pending(), which signs the replay and then sends the job as a POST.
void online_client::report(const online::claim& said, std::string replay_text) {
    std::lock_guard lock(m_);
    online::score_report r;
    r.said = said;
    r.replay = std::move(replay_text);
    // The replay is signed by the worker (it holds the key); here it only waits.
    incoming_.push_back({"REPORT", "/v1/reports", online::format_score_report(r)});
    // Counted at once, before the job reaches the store, so settled() cannot report true in
    // between. deliver_pending() takes it off again after the server has judged it.
    ++st_.pending;
    fetched_since_change_ = false;
    cv_.notify_all();
}

void online_client::unlock(std::string achievement) {
    std::lock_guard lock(m_);
    incoming_.push_back({"POST", "/v1/achievements", json{{"id", achievement}}.dump()});
    ++st_.pending;
    fetched_since_change_ = false;
    cv_.notify_all();
}

void online_client::refresh() {
    {
        std::lock_guard lock(m_);
        want_fetch_ = true;
    }
    notify();
}

online_status online_client::state() const {
    std::lock_guard lock(m_);
    return st_;
}

// True when there is nothing left to wait for: no job in memory, none in the store, none being
// validated, and a board fetch completed since the last change. Without a server or consent
// nothing will be sent, so that counts as settled too.
bool online_client::settled() const {
    std::lock_guard lock(m_);
    if (st_.server.empty() || !st_.opted_in) return true;
    return incoming_.empty() && st_.pending == 0 && st_.queued == 0 && fetched_since_change_;
}

void online_client::wait_for_change(int ms) const {
    std::unique_lock lock(m_);
    // There is no condition on this wait: it can end early, on the time limit, or without a
    // visible change, so callers must look at state() again.
    changed_.wait_for(lock, std::chrono::milliseconds(ms));
}

void online_client::notify() {
    cv_.notify_all();
    changed_.notify_all();
}

// Copies the key file byte for byte. A file already at the target is replaced, which is why it is
// removed first: O_EXCL refuses a name that exists.
status export_player_key(const std::filesystem::path& data_dir, const std::filesystem::path& to) {
    const std::filesystem::path from = data_dir / "online" / "player.key";
    std::error_code ec;
    if (!std::filesystem::exists(from, ec))
        return error{"there is no player key in " + data_dir.string() + " (it is made when you first agree to use a server)"};
    std::filesystem::remove(to, ec);
    // Made readable by its owner only before the key goes in.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return error{"cannot write " + to.string()};
    std::ifstream in(from, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // A source that cannot be opened reads as empty text, so an empty copy counts as a failure as
    // well.
    if (!ok || text.empty()) return error{"cannot copy the player key to " + to.string()};
    return {};
}

// --- the worker ---------------------------------------------------------------------------------

std::string online_client::setting(const std::string& key) const {
    if (!db_) return {};
    sqlite3_stmt* st = nullptr;
    std::string v;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    // Finalizing a null statement does nothing, so this also holds when the prepare failed.
    sqlite3_finalize(st);
    return v;
}

void online_client::set_setting(const std::string& key, const std::string& value) {
    if (!db_) return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) PB_LOG_WARN("online services: %s not kept: %s", key.c_str(), sqlite3_errmsg(db_));
    }
    sqlite3_finalize(st);
}

// Moves what the game handed over into the store, where it survives a quit.
void online_client::persist_incoming() {
    std::deque<job> jobs;
    std::string server;
    {
        // The queue is taken in one swap, so m_ is free during the disk work and the game's calls
        // do not wait for SQLite.
        std::lock_guard lock(m_);
        jobs.swap(incoming_);
        server = st_.server;
    }
    if (jobs.empty()) return;
    // The constructor makes no store while no server is set; the first job to be kept makes it
    // here.
    if (!db_) open_store();
    if (!db_) {
        PB_LOG_WARN("online services: %zu report(s) lost: there is no store", jobs.size());
        return;
    }
    // One transaction for the batch: the jobs are committed together instead of each with a disk
    // sync of its own.
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const job& j : jobs) {
        if (j.method.empty()) {
            set_setting(j.path, j.body);
            if (j.path == "server") stored_server_ = j.body;
            continue;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "INSERT INTO pending (server, method, path, body) VALUES (?1, ?2, ?3, ?4)", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, server.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, j.method.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, j.path.c_str(), -1, SQLITE_TRANSIENT);
            // The length is given so that the body is kept whole; deliver_pending() reads it back
            // by byte count in the same way.
            sqlite3_bind_text(st, 4, j.body.c_str(), static_cast<int>(j.body.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE) PB_LOG_WARN("online services: a report is not kept: %s", sqlite3_errmsg(db_));
        }
        sqlite3_finalize(st);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

int online_client::count_pending(const std::string& server) const {
    int n = 0;
    sqlite3_stmt* st = nullptr;
    if (db_ && sqlite3_prepare_v2(db_, "SELECT count(*) FROM pending WHERE server = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, server.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    return n;
}

// Loads or makes the player's key pair and keeps it in keys_ for the rest of the run. A damaged
// file stops here with an error and is not overwritten, because a new key would be a new identity
// to the server.
bool online_client::ensure_key() {
    if (keys_) return true;
    if (!online::crypto_ready()) return false;
    const std::filesystem::path file = dir_ / "player.key";
    std::ifstream in(file);
    if (in) {
        std::string magic, text;
        std::getline(in, magic);
        std::getline(in, text);
        const auto secret = online::from_base64<64>(text);
        if (magic != "pellbrook-player-key 1" || !secret) {
            std::lock_guard lock(m_);
            st_.last_error = "the player key " + file.string() + " is damaged; move it away to make a new identity";
            return false;
        }
        online::key_pair k;
        k.secret = *secret;
        // The last 32 bytes of the 64-byte secret are the public key, so the file needs to hold
        // only the secret.
        std::copy(k.secret.begin() + 32, k.secret.end(), k.pub.begin());
        keys_ = k;
        return true;
    }
    // A new identity: the file is made only readable by its owner, never replaced.
    const online::key_pair k = online::make_key_pair();
    // A key file that exists but could not be opened above also ends here: O_EXCL fails and the
    // old identity stays in place.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        std::lock_guard lock(m_);
        st_.last_error = "cannot make the player key " + file.string();
        return false;
    }
    const std::string text = "pellbrook-player-key 1\n" + online::to_base64(k.secret) + "\n";
    // The key is used only once it is fully on disk; otherwise the player could register with an
    // identity that is gone at the next start.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        // A half-written file would be read as damaged next time, so it is removed and a later
        // pass can try afresh.
        std::filesystem::remove(file);
        return false;
    }
    keys_ = k;
    return true;
}

// Sends one blocking request from the worker. A transfer that fails returns with error set and no
// HTTP status, and note_failure() takes status 0 as being offline.
online_client::http_answer online_client::request(const std::string& method, const std::string& path,
                                                  const std::string& body, bool sign) {
    http_answer a;
    std::string server;
    {
        std::lock_guard lock(m_);
        server = st_.server;
    }
    CURL* c = static_cast<CURL*>(curl_);
    if (!c) curl_ = c = curl_easy_init();
    if (!c) { a.error = "cannot start libcurl"; return a; }
    // Clears the options of the previous request but keeps the handle's open connections, so
    // requests to the same server can reuse them.
    curl_easy_reset(c);
    const std::string url = server + path;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time limits, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "pellbrook/" PB_VERSION);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (sign && keys_) {
        // The signature is made over this method, path and body, so they must be the very ones
        // sent below.
        const online::signed_headers h = online::sign_request(*keys_, method, path, body, unix_now());
        headers = curl_slist_append(headers, (std::string(online::k_header_key) + ": " + h.key).c_str());
        headers = curl_slist_append(headers, (std::string(online::k_header_time) + ": " + h.time).c_str());
        headers = curl_slist_append(headers, (std::string(online::k_header_nonce) + ": " + h.nonce).c_str());
        headers = curl_slist_append(headers, (std::string(online::k_header_signature) + ": " + h.signature).c_str());
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer. The body belongs to the caller and outlives
        // curl_easy_perform(), as does the header list, which is freed after it.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) {
        a.error = std::string("cannot reach ") + server + ": " + curl_easy_strerror(rc);
        return a;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
    return a;
}

void online_client::note_failure(const http_answer& a) {
    std::lock_guard lock(m_);
    ++failures_;
    // failures_ is already raised, hence the - 1: the first failure waits 1 s, the fourth 8 s, the
    // ninth 256 s, and from the tenth on 512 is capped to 300 s.
    next_contact_ = unix_now() + backoff_seconds(failures_ - 1);
    st_.offline = a.status == 0;
    if (!a.error.empty()) st_.last_error = a.error;
    else {
        const json j = json::parse(a.body, nullptr, false);
        st_.last_error = j.is_object() && j.contains("error") && j["error"].is_string()
                             ? j["error"].get<std::string>()
                             : "the server answered " + std::to_string(a.status);
    }
    changed_.notify_all();
}

// Ends the back-off after a useful answer. Like note_failure() it takes m_ itself, so it is called
// before the caller locks.
void online_client::note_contact() {
    std::lock_guard lock(m_);
    failures_ = 0;
    next_contact_ = 0;
    // "Cannot reach" is over once the server answers; a refusal stays until the next one.
    if (st_.offline) st_.last_error.clear();
    st_.offline = false;
}

// Registers the public key under a generated name unless that was done before. On true, keys_ is
// set, which deliver_pending() relies on when it signs.
bool online_client::ensure_signed_in() {
    if (!ensure_key()) return false;
    {
        std::lock_guard lock(m_);
        if (st_.signed_in) return true;
    }
    std::string server;
    {
        std::lock_guard lock(m_);
        server = st_.server;
    }
    // A name made from the key; a longer part of it when a name is taken.
    const std::string hex = online::to_hex(keys_->pub.data(), keys_->pub.size());
    // Three tries with 6, 10 and 14 hex digits: a key starting ab12cd34ef5678 asks for
    // Slinger-ab12cd, then Slinger-ab12cd34ef, then Slinger-ab12cd34ef5678. Only 409, name taken,
    // leads to the next try.
    for (size_t digits = 6; digits <= 14; digits += 4) {
        const std::string name = "Slinger-" + hex.substr(0, digits);
        const http_answer a = request("POST", "/v1/players", json{{"name", name}}.dump(), true);
        if (a.status == 200 || a.status == 201) {
            const json j = json::parse(a.body, nullptr, false);
            // The name in the server's answer wins over the one asked for.
            const std::string got = j.is_object() ? j.value("name", name) : name;
            set_setting("registered:" + server, got);
            note_contact();
            std::lock_guard lock(m_);
            st_.signed_in = true;
            st_.player = got;
            st_.last_error.clear();
            changed_.notify_all();
            return true;
        }
        if (a.status != 409) {
            note_failure(a);
            return false;
        }
    }
    // The made-up 409 starts the back-off without marking the server as offline.
    note_failure({409, "", "every name made from the player key is taken on " + server});
    return false;
}

// Sends the stored jobs one at a time, oldest first, and stops at the first one that has to wait,
// so later jobs do not overtake it.
void online_client::deliver_pending() {
    if (!db_) return;
    std::string server;
    {
        std::lock_guard lock(m_);
        server = st_.server;
    }
    for (;;) {
        sqlite3_stmt* st = nullptr;
        int64_t id = 0;
        std::string method, path, body;
        if (sqlite3_prepare_v2(db_, "SELECT id, method, path, body FROM pending WHERE server = ?1 ORDER BY id LIMIT 1", -1,
                               &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, server.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                id = sqlite3_column_int64(st, 0);
                method = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                path = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                body.assign(reinterpret_cast<const char*>(sqlite3_column_blob(st, 3)),
                            static_cast<size_t>(sqlite3_column_bytes(st, 3)));
            }
        }
        sqlite3_finalize(st);
        // Row ids start at 1, so 0 means that no row is left or that the query failed.
        if (id == 0) return;
        if (method == "REPORT") {
            // Signed now, by this player's key: the server refuses a replay signed by another.
            auto r = online::parse_score_report(body);
            if (r) {
                r->replay_key = keys_->pub;
                r->replay_sig = online::sign(keys_->secret, online::replay_signing_message(r->replay));
                body = online::format_score_report(*r);
            }
            method = "POST";
        }
        const http_answer a = request(method, path, body, true);
        if (a.status == 403) {
            // The server no longer knows the key (a reset server): sign in again, then retry.
            note_failure(a);
            std::lock_guard lock(m_);
            st_.signed_in = false;
            return;
        }
        // Kept and tried again later unless the server judged the request itself
        // (a refusal that sending it again cannot change).
        const bool judged = a.status >= 200 && a.status < 500 && a.status != 401 && a.status != 408 && a.status != 429;
        // For example 201 and 422 are judged and the row is deleted below; 429, 503 or no answer
        // at all keep it for a later pass.
        if (!judged) {
            note_failure(a);
            return;
        }
        note_contact();
        const json j = json::parse(a.body, nullptr, false);
        {
            std::lock_guard lock(m_);
            if (a.status >= 400) {
                st_.last_error = j.is_object() && j.contains("error") ? j.value("error", std::string()) : "refused";
            } else if (path == "/v1/reports" && j.is_object() && j.contains("report")) {
                ++st_.queued;  // until the next poll says how it went
            }
        }
        // Deleted only after the answer, so a report is not lost if the program ends while it is
        // being sent; it is then sent again in the next run.
        sqlite3_stmt* del = nullptr;
        if (sqlite3_prepare_v2(db_, "DELETE FROM pending WHERE id = ?1", -1, &del, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(del, 1, id);
            sqlite3_step(del);
        }
        sqlite3_finalize(del);
        {
            std::lock_guard lock(m_);
            // Kept from going below zero, because set_server() may have reset the count while this
            // request was under way.
            st_.pending = std::max(0, st_.pending - 1);
            want_fetch_ = true;
        }
        changed_.notify_all();
    }
}

void online_client::poll_reports() {
    const http_answer a = request("GET", "/v1/reports", "", true);
    if (a.status != 200) {
        // Only a missing answer, 429 and server errors start the back-off; other refusals of this
        // poll are left without effect.
        if (a.status == 0 || a.status == 429 || a.status >= 500) note_failure(a);
        return;
    }
    const json j = json::parse(a.body, nullptr, false);
    if (!j.is_object() || !j.contains("reports") || !j["reports"].is_array()) return;
    std::vector<online_report> list;
    int queued = 0;
    for (const auto& r : j["reports"]) {
        online_report o{r.value("report", int64_t(0)), r.value("state", std::string()), r.value("reason", std::string()),
                        r.value("score", int64_t(0)), r.value("turns", 0)};
        if (o.state == "queued") ++queued;
        list.push_back(std::move(o));
    }
    std::lock_guard lock(m_);
    // Compares the server's count with the last known one, which deliver_pending() raises with
    // each accepted report. Known 2, now 1: one was settled, and run() fetches the boards in the
    // same pass.
    const bool moved = queued != st_.queued;
    if (moved) {
        // A report was settled: the boards change, fetch them again.
        want_fetch_ = true;
        fetched_since_change_ = false;
    }
    // Compares with the previous list, so it must run before that list is replaced. A refusal
    // already listed there in the same state is not announced a second time.
    for (const auto& r : list)
        if (r.state == "refused" && (st_.reports.empty() || st_.reports.front().id < r.id || moved))
            if (std::none_of(st_.reports.begin(), st_.reports.end(),
                             [&](const online_report& o) { return o.id == r.id && o.state == r.state; }))
                st_.last_error = "report " + std::to_string(r.id) + " refused: " + r.reason;
    st_.reports = std::move(list);
    st_.queued = queued;
    changed_.notify_all();
}

// Gathers the boards and achievements in local variables and publishes them together at the end,
// so a failure halfway leaves the earlier boards on show.
void online_client::fetch() {
    std::vector<online_board> boards;
    json cache;
    // A fetch that fails is asked for again, after the back-off.
    const auto again = [this] {
        std::lock_guard lock(m_);
        want_fetch_ = true;
    };
    for (size_t i = 0; i < std::size(online::k_boards); ++i) {
        const http_answer a = request("GET", std::string("/v1/boards/") + k_board_paths[i], "", true);
        if (a.status != 200) { note_failure(a); again(); return; }
        const json j = json::parse(a.body, nullptr, false);
        if (!j.is_object()) { note_failure({a.status, "", "the server's board is not JSON"}); again(); return; }
        boards.push_back(board_from(j, online::k_boards[i]));
        // The raw answer is cached under the board's path name, where the constructor looks for it
        // at the next start.
        cache[k_board_paths[i]] = j;
    }
    const http_answer a = request("GET", "/v1/achievements", "", true);
    if (a.status != 200) { note_failure(a); again(); return; }
    const json j = json::parse(a.body, nullptr, false);
    std::vector<online_achievement> achs;
    if (j.is_object() && j.contains("achievements") && j["achievements"].is_array())
        for (const auto& x : j["achievements"])
            achs.push_back({x.value("id", std::string()), x.value("share", 0.0), x.value("held", false)});
    cache["achievements"] = j.is_object() && j.contains("achievements") ? j["achievements"] : json::array();
    const std::string when = utc_now();
    cache["fetched"] = when;
    note_contact();
    std::string server;
    {
        std::lock_guard lock(m_);
        st_.boards = std::move(boards);
        st_.achievements = std::move(achs);
        st_.fetched = when;
        server = st_.server;
        // Stays false if the game handed something over during the fetch, since these boards may
        // not include it yet; settled() then goes on waiting.
        fetched_since_change_ = incoming_.empty() && st_.pending == 0;
    }
    set_setting("boards:" + server, cache.dump());
    changed_.notify_all();
}

void online_client::run() {
    // m_ is held at the top of the loop and during the wait, and released around disk and network
    // work, whose helpers take it themselves.
    std::unique_lock lock(m_);
    while (!stop_) {
        lock.unlock();
        persist_incoming();
        lock.lock();
        if (recount_) {
            // Another server: what waits for it (from an earlier run) counts now.
            recount_ = false;
            const std::string server = st_.server;
            lock.unlock();
            const int n = count_pending(server);
            lock.lock();
            // The server may have changed again during the count; a count for the old one is
            // dropped, and recount_ is set again for the new one.
            if (server == st_.server) st_.pending = n;
        }
        const bool on = !st_.server.empty() && st_.opted_in;
        const bool may = on && unix_now() >= next_contact_;
        if (may) {
            lock.unlock();
            if (ensure_signed_in()) {
                deliver_pending();
                bool fetch_now = false, poll = false;
                {
                    std::lock_guard l(m_);
                    poll = st_.queued > 0 || want_fetch_;
                }
                // deliver_pending() may just have failed and set a back-off, so the time is
                // checked again before the poll and before the fetch.
                if (poll && unix_now() >= next_contact_) poll_reports();
                {
                    std::lock_guard l(m_);
                    fetch_now = want_fetch_ && unix_now() >= next_contact_;
                    // Cleared before the fetch starts, so a refresh() made meanwhile is kept for
                    // the next pass. fetch() sets it again if it fails.
                    if (fetch_now) want_fetch_ = false;
                }
                if (fetch_now) fetch();
            }
            lock.lock();
        }
        // Wake for new work, the back-off's end, or every half second while reports are being validated.
        const int64_t wait_ms = !on ? 1000 : st_.queued > 0 ? 500 : 1000;
        // (A fetch asked for during the back-off waits for its end.)
        cv_.wait_for(lock, std::chrono::milliseconds(wait_ms), [this] {
            // Worked out afresh at each wake-up, because the server, the consent and the back-off
            // can change while the worker sleeps.
            const bool can = !st_.server.empty() && st_.opted_in && unix_now() >= next_contact_;
            return stop_ || !incoming_.empty() || (want_fetch_ && can);
        });
    }
    lock.unlock();
    // The handle is used only by this thread, so it is released here before the destructor shuts
    // libcurl down.
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
    curl_ = nullptr;
}

}  // namespace pb
