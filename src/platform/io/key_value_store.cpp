#include "platform/io/key_value_store.h"

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <random>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/base/log.h"

namespace pb {

// ---------------------------------------------------------------------------
// Internal
// ---------------------------------------------------------------------------

namespace {

// "Pell" in ASCII: marks a database file as a progress store.
constexpr int application_id = 0x50656c6c;
constexpr int schema_version = 1;
constexpr int busy_timeout_ms = 2000;
// Opening again while another process sets a new store up: 100 x 20 ms.
constexpr int busy_retries = 100;
constexpr int busy_retry_ms = 20;

const char* const create_schema_sql =
    "PRAGMA application_id = 1348824172;"  // application_id in decimal
    "PRAGMA user_version = 1;"
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL);";
static_assert(application_id == 1348824172);
static_assert(schema_version == 1);

// A row that no writer of this store produces: a key that is not text, an
// unknown kind, a value that is not an integer or does not fit its kind.
const char* const bad_row_sql =
    "SELECT 1 FROM kv WHERE typeof(key) <> 'text' OR kind NOT IN (0, 1, 2) OR typeof(value) <> 'integer'"
    " OR (kind = 0 AND value NOT BETWEEN -2147483648 AND 2147483647)"
    " OR (kind = 1 AND value NOT IN (0, 1)) LIMIT 1";

const char* kind_name(int kind) {
    switch (kind) {
        case 0: return "a 32-bit int";
        case 1: return "a bool";
        case 2: return "a 64-bit int";
    }
    return "an unknown kind";
}

bool is_damage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// UTC, so the name sorts in time order and needs no time-zone database.
std::string timestamp_now() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss hms{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                  int(hms.seconds().count()));
    return text;
}

std::filesystem::path with_suffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path out = path;
    out += std::string(suffix);
    return out;
}

// SQLite keeps a write-ahead log and a lock index beside the file; they belong to
// it and move with it, so a fresh file never picks up the old one's log.
constexpr std::string_view companions[] = {"-wal", "-shm", "-journal"};

// Renames the file and its companions to a name that does not exist yet.
result<std::filesystem::path> move_aside(const std::filesystem::path& path) {
    const std::string base = ".damaged-" + timestamp_now();
    std::filesystem::path aside;
    std::error_code ec;
    for (int n = 0;; ++n) {
        aside = with_suffix(path, n == 0 ? base : base + "-" + std::to_string(n));
        if (!std::filesystem::exists(aside, ec) && !std::filesystem::exists(with_suffix(aside, "-wal"), ec)) break;
        if (n > 1000) return error{"no free name beside " + path.string()};
    }
    std::filesystem::rename(path, aside, ec);
    if (ec) return error{"cannot rename " + path.string() + ": " + ec.message()};
    for (std::string_view suffix : companions) {
        const auto from = with_suffix(path, suffix);
        if (!std::filesystem::exists(from, ec)) continue;
        std::filesystem::rename(from, with_suffix(aside, suffix), ec);
        if (ec) return error{"cannot rename " + from.string() + ": " + ec.message()};
    }
    return aside;
}

// True when this process may write path (a file or a folder).
bool writable(const std::filesystem::path& path) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY);
#else
    return access(path.c_str(), W_OK) == 0;
#endif
}

// A file path inside an SQLite URI: the characters that URIs give a meaning escaped.
std::string uri_path(const std::filesystem::path& path) {
    std::string out;
    for (char c : std::filesystem::absolute(path).generic_string()) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// API
// ---------------------------------------------------------------------------

key_value_store::~key_value_store() { close(); }

namespace {
std::function<void(key_value_store&)> g_progress_observer;
}  // namespace

void set_progress_store_observer(std::function<void(key_value_store&)> observer) {
    g_progress_observer = std::move(observer);
}

status key_value_store::open(const key_value_store_def& def) {
    status s = open_unobserved(def);
    if (this == &progress_store() && g_progress_observer) g_progress_observer(*this);
    return s;
}

status key_value_store::open_unobserved(const key_value_store_def& def) {
    close();
    path_ = def.path;
    moved_aside_.clear();

    std::string reason;
    open_outcome outcome = open_file(def.expected, reason);
    for (int attempt = 0; outcome == open_outcome::busy && attempt < busy_retries; ++attempt) {
        close();
        std::this_thread::sleep_for(std::chrono::milliseconds(busy_retry_ms));
        outcome = open_file(def.expected, reason);
    }
    // A whole store that cannot be opened for writing (a full disk, something
    // other than a log or lock index in their place, no file descriptors to
    // spare) is still the player's progress: read it as a read-only one rather
    // than showing a fresh game whose saves would go nowhere.
    std::error_code ec;
    if (outcome == open_outcome::failed && std::filesystem::is_regular_file(path_, ec))
        outcome = open_outcome::read_only;
    if (outcome == open_outcome::read_only) {
        close();
        outcome = open_read_only(def.expected, reason);
        if (outcome == open_outcome::ok) {
            PB_LOG_WARN("saved progress %s is read-only (%s): it is loaded, but progress will not be saved",
                        path_.string().c_str(), reason.c_str());
            return status::success();
        }
    }
    if (outcome == open_outcome::damaged) {
        close();
        auto aside = move_aside(path_);
        if (!aside) {
            PB_LOG_ERROR("saved progress %s is damaged (%s) and cannot be moved aside (%s); playing without saving",
                         path_.string().c_str(), reason.c_str(), aside.message().c_str());
            if (status memory = open_memory(); !memory)
                PB_LOG_ERROR("no store in memory either (%s): nothing is kept or read back", memory.message().c_str());
            return error{"saved progress " + path_.string() + " is damaged and cannot be moved aside: " +
                         aside.message()};
        }
        moved_aside_ = *aside;
        PB_LOG_WARN("saved progress %s was damaged (%s); kept as %s, starting fresh", path_.string().c_str(),
                    reason.c_str(), moved_aside_.string().c_str());
        outcome = open_file(def.expected, reason);
    }
    if (outcome == open_outcome::ok) {
        persistent_ = true;
        return status::success();
    }
    close();
    PB_LOG_ERROR("cannot open saved progress %s (%s); playing without saving", path_.string().c_str(),
                 reason.c_str());
    if (status memory = open_memory(); !memory)
        PB_LOG_ERROR("no store in memory either (%s): nothing is kept or read back", memory.message().c_str());
    return error{"cannot open saved progress " + path_.string() + ": " + reason};
}

void key_value_store::close() {
    if (db_ && in_transaction_) rollback();
    finalize_statements();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    persistent_ = false;
    read_only_ = false;
    in_transaction_ = false;
}

void key_value_store::abandon_after_fork() {
    db_ = nullptr;
    select_ = nullptr;
    upsert_ = nullptr;
    persistent_ = false;
    in_transaction_ = false;
}

bool key_value_store::has(std::string_view key) {
    if (!select_) return false;
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(select_) == SQLITE_ROW;
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return found;
}

int32_t key_value_store::get_int(std::string_view key, int32_t fallback) {
    int64_t value = 0;
    return read(key, value_kind::int32, value) ? static_cast<int32_t>(value) : fallback;
}

bool key_value_store::get_bool(std::string_view key, bool fallback) {
    int64_t value = 0;
    return read(key, value_kind::boolean, value) ? value != 0 : fallback;
}

int64_t key_value_store::get_int64(std::string_view key, int64_t fallback) {
    int64_t value = 0;
    return read(key, value_kind::int64, value) ? value : fallback;
}

status key_value_store::set_int(std::string_view key, int32_t value) { return write(key, value_kind::int32, value); }
status key_value_store::set_bool(std::string_view key, bool value) {
    return write(key, value_kind::boolean, value ? 1 : 0);
}
status key_value_store::set_int64(std::string_view key, int64_t value) {
    return write(key, value_kind::int64, value);
}

status key_value_store::begin() {
    ++saves_tried_;
    if (!db_) return error{"saved progress is not open"};
    if (in_transaction_) return error{"saved progress: transaction already open"};
    // IMMEDIATE takes the write lock now, so a second game process cannot
    // interleave its own save halfway through ours.
    if (status s = exec("BEGIN IMMEDIATE"); !s) return s;
    in_transaction_ = true;
    return status::success();
}

status key_value_store::commit() {
    if (!in_transaction_) return error{"saved progress: no transaction to commit"};
    if (sqlite3_get_autocommit(db_)) {
        // SQLite already rolled back after an I/O or full-disk error.
        in_transaction_ = false;
        return error{"saved progress " + path_.string() + ": transaction was rolled back"};
    }
    // At debug level each commit to the file names the state it makes (a
    // digest of every entry) before and after, so a kill test can tell which
    // commit a store holds after the process died anywhere in between.
    const bool trace = persistent_ && get_log_level() == log_level::debug;
    const int serial = ++commit_serial_;
    if (trace) {
        uint64_t digest = 0xcbf29ce484222325ull;
        for (const entry& e : entries()) {
            const std::string line = e.key + ' ' + std::to_string(static_cast<int>(e.kind)) + ' ' + std::to_string(e.value) + '\n';
            for (const char c : line) digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        }
        PB_LOG_DEBUG("progress commit %d begins: %016llx", serial, static_cast<unsigned long long>(digest));
    }
    status s = exec("COMMIT");
    if (!s) {
        rollback();
        return s;
    }
    in_transaction_ = false;
    if (persistent_) ++saves_kept_;
    if (trace) PB_LOG_DEBUG("progress commit %d done", serial);
    return status::success();
}

void key_value_store::rollback() {
    if (!in_transaction_) return;
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    in_transaction_ = false;
}

key_value_store& progress_store() {
    static key_value_store store;
    return store;
}

// ---------------------------------------------------------------------------
// Internal
// ---------------------------------------------------------------------------

key_value_store::open_outcome key_value_store::open_file(std::span<const key_rule> expected, std::string& reason) {
    // A store that exists but cannot be written, or sits in a folder where its
    // journal cannot be made, is read as it is instead of failing on the first save.
    std::error_code ec;
    const bool exists = std::filesystem::exists(path_, ec);
    if (exists && std::filesystem::is_regular_file(path_, ec)) {
        if (!writable(path_)) {
            reason = "the file cannot be written";
            return open_outcome::read_only;
        }
        if (!writable(path_.parent_path().empty() ? std::filesystem::path(".") : path_.parent_path())) {
            reason = "its folder cannot be written";
            return open_outcome::read_only;
        }
    }
    if (!exists) {
        if (open_outcome made = create_new_file(reason); made != open_outcome::ok) return made;
    }
    const std::string file = path_.string();
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return open_outcome::failed;
    }
    if (sqlite3_db_readonly(db_, "main") == 1) {
        // SQLite falls back to reading a file it may not write.
        reason = "the file cannot be written";
        return open_outcome::read_only;
    }
    return validate(expected, true, reason);
}

key_value_store::open_outcome key_value_store::create_new_file(std::string& reason) {
    // The store is made complete under a name of its own and then linked into
    // place, which fails if a file got there first: a process that opens the
    // path always finds a whole store in write-ahead mode, never one that
    // another process is halfway through creating.
    std::random_device seed;
    const auto temp = with_suffix(path_, ".new-" + std::to_string(seed()) + std::to_string(seed()));
    auto remove_temp = [&] {
        std::error_code ignored;
        for (std::string_view suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(with_suffix(temp, suffix), ignored);
    };
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, create_schema_sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Closing the only connection folds the log into the file and removes it.
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        reason = "cannot close the new store";
    }
    if (rc != SQLITE_OK) {
        remove_temp();
        return open_outcome::failed;
    }
    std::error_code ec;
    std::filesystem::create_hard_link(temp, path_, ec);
    remove_temp();
    if (ec && ec != std::errc::file_exists) {
        reason = "cannot create " + path_.string() + ": " + ec.message();
        return open_outcome::failed;
    }
    return open_outcome::ok;
}

key_value_store::open_outcome key_value_store::open_read_only(std::span<const key_rule> expected,
                                                              std::string& reason) {
    // Read as unchanging, which it is while this copy holds the data folder and
    // cannot write: SQLite then creates nothing beside it. Only a write-ahead log
    // left by a killed run holds saves beyond the file; reading it needs the
    // lock index beside it, so that case is opened read-only first.
    const std::string why = reason;
    open_outcome outcome = open_outcome::failed;
    std::error_code ec;
    const bool has_log = std::filesystem::exists(with_suffix(path_, "-wal"), ec);
    for (const char* mode : {"mode=ro", "immutable=1"}) {
        if (!has_log && std::string_view(mode) == "mode=ro") continue;
        close();
        const std::string uri = "file:" + uri_path(path_) + "?" + mode;
        int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) {
            reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            continue;
        }
        outcome = validate(expected, false, reason);
        if (outcome != open_outcome::failed) break;
    }
    if (outcome != open_outcome::ok) return outcome;

    // Play on a copy in memory: the game's saves work for the session, and the
    // file stays exactly as it is.
    sqlite3* memory = nullptr;
    if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(memory);
        reason = "cannot open an in-memory copy";
        return open_outcome::failed;
    }
    sqlite3_backup* copy = sqlite3_backup_init(memory, "main", db_, "main");
    const int rc = copy ? sqlite3_backup_step(copy, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(copy);
    finalize_statements();
    sqlite3_close_v2(db_);
    db_ = memory;
    if (rc != SQLITE_DONE) {
        reason = std::string("cannot copy it into memory: ") + sqlite3_errstr(rc);
        return open_outcome::failed;
    }
    if (status s = prepare_statements(); !s) {
        reason = s.message();
        return open_outcome::failed;
    }
    read_only_ = true;
    persistent_ = false;
    reason = why;
    return open_outcome::ok;
}

key_value_store::open_outcome key_value_store::validate(std::span<const key_rule> expected, bool writable_file,
                                                        std::string& reason) {
    int rc = SQLITE_OK;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busy_timeout_ms);

    // Classifies a failed step: corruption means "move aside", anything else
    // (locked, permissions, I/O) leaves the file alone.
    auto failure = [&](int code) {
        reason = sqlite3_errmsg(db_);
        return is_damage(code) ? open_outcome::damaged : open_outcome::failed;
    };
    auto single_int = [&](const char* sql, int64_t& out) -> int {
        sqlite3_stmt* stmt = nullptr;
        int code = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(stmt);
            if (code == SQLITE_ROW) {
                out = sqlite3_column_int64(stmt, 0);
                code = SQLITE_OK;
            } else if (code == SQLITE_DONE) {
                out = 0;
                code = SQLITE_OK;
            }
        }
        sqlite3_finalize(stmt);
        return code;
    };

    // Reading the header is where a file that is not a database fails.
    int64_t app_id = 0;
    if (rc = single_int("PRAGMA application_id", app_id); rc != SQLITE_OK) return failure(rc);

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    rc = sqlite3_step(check);
    std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return failure(rc);
    if (verdict != "ok") {
        // The report can run to many lines; its first finding is enough for the log.
        constexpr std::string_view banner = "*** in database main ***\n";
        if (verdict.starts_with(banner)) verdict.erase(0, banner.size());
        reason = "integrity check: " + verdict.substr(0, verdict.find('\n'));
        return open_outcome::damaged;
    }

    int64_t tables = 0;
    if (rc = single_int("SELECT count(*) FROM sqlite_master", tables); rc != SQLITE_OK) return failure(rc);

    if (app_id == 0 && tables == 0) {
        if (!writable_file) {
            // An empty file we may not write holds no progress and can take none.
            reason = "an empty file that cannot be written";
            return open_outcome::failed;
        }
        // A new (or empty) file: give it the store's layout. Another process may
        // be creating the same file at this moment, so the test is repeated
        // under the write lock and only the first to get it creates the table.
        status s = exec("BEGIN IMMEDIATE");
        if (s) {
            if (rc = single_int("PRAGMA application_id", app_id); rc == SQLITE_OK)
                rc = single_int("SELECT count(*) FROM sqlite_master", tables);
            if (rc != SQLITE_OK) s = error{sqlite3_errmsg(db_)};
        }
        if (s && app_id == 0 && tables == 0) s = exec(create_schema_sql);
        if (s) s = exec("COMMIT");
        if (!s) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            reason = s.message();
            return open_outcome::failed;
        }
        if (app_id == 0 && tables == 0) app_id = application_id;
    }
    if (app_id != application_id) {
        reason = "not a progress store";
        return open_outcome::damaged;
    }

    // Rows must be what this store writes.
    sqlite3_stmt* rows = nullptr;
    rc = sqlite3_prepare_v2(db_, bad_row_sql, -1, &rows, nullptr);
    if (rc != SQLITE_OK) {
        // Our id without our table: a file damaged by hand or by another tool.
        reason = sqlite3_errmsg(db_);
        return rc == SQLITE_ERROR || is_damage(rc) ? open_outcome::damaged : open_outcome::failed;
    }
    rc = sqlite3_step(rows);
    sqlite3_finalize(rows);
    if (rc == SQLITE_ROW) {
        reason = "a value that does not fit its kind";
        return open_outcome::damaged;
    }
    if (rc != SQLITE_DONE) return failure(rc);

    if (status s = prepare_statements(); !s) {
        reason = s.message();
        return open_outcome::failed;
    }
    for (const key_rule& rule : expected) {
        sqlite3_bind_text(select_, 1, rule.key.data(), static_cast<int>(rule.key.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(select_);
        const int kind = rc == SQLITE_ROW ? sqlite3_column_int(select_, 0) : -1;
        sqlite3_reset(select_);
        sqlite3_clear_bindings(select_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure(rc);
        if (rc == SQLITE_ROW && kind != static_cast<int>(rule.kind)) {
            reason = "key \"" + rule.key + "\" holds " + kind_name(kind) + ", expected " +
                     kind_name(static_cast<int>(rule.kind));
            return open_outcome::damaged;
        }
    }
    if (!writable_file) return open_outcome::ok;

    // The write-ahead log keeps the last committed save intact through a crash;
    // FULL syncs it at every commit so a power cut loses at most the save in flight.
    // The mode is stored in the file, so only the first open switches it; a
    // process that opens the store while another switches it may fail to, and
    // then opens again (switching takes a lock SQLite does not wait for).
    // Both pragmas answer with the mode in force afterwards.
    auto journal_mode = [&](const char* sql, std::string& mode) {
        sqlite3_stmt* stmt = nullptr;
        int code = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (code == SQLITE_OK) code = sqlite3_step(stmt);
        if (code == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(stmt, 0);
            mode = text ? reinterpret_cast<const char*>(text) : "";
            code = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        return code;
    };
    std::string mode;
    rc = journal_mode("PRAGMA journal_mode", mode);
    if (rc == SQLITE_OK && mode != "wal") rc = journal_mode("PRAGMA journal_mode = WAL", mode);
    const bool in_wal = mode == "wal";
    if (rc != SQLITE_OK || !in_wal) {
        reason = rc == SQLITE_OK ? "cannot switch to write-ahead logging" : sqlite3_errmsg(db_);
        return open_outcome::busy;
    }
    if (status s = exec("PRAGMA synchronous = FULL"); !s) {
        reason = s.message();
        return open_outcome::failed;
    }
    return open_outcome::ok;
}

status key_value_store::open_memory() {
    int rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        close();
        return error{"cannot open an in-memory store"};
    }
    if (status s = exec(create_schema_sql); !s) {
        close();
        return s;
    }
    if (status s = prepare_statements(); !s) {
        close();
        return s;
    }
    persistent_ = false;
    return status::success();
}

status key_value_store::prepare_statements() {
    finalize_statements();
    if (sqlite3_prepare_v2(db_, "SELECT kind, value FROM kv WHERE key = ?1", -1, &select_, nullptr) != SQLITE_OK)
        return fail("prepare");
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &upsert_, nullptr) != SQLITE_OK)
        return fail("prepare");
    return status::success();
}

void key_value_store::finalize_statements() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    select_ = nullptr;
    upsert_ = nullptr;
}

status key_value_store::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return status::success();
    std::string text = "saved progress " + path_.string() + ": " + (message ? message : "error");
    sqlite3_free(message);
    return error{text};
}

status key_value_store::write(std::string_view key, value_kind kind, int64_t value) {
    if (!upsert_) return error{"saved progress is not open"};
    if (!in_transaction_) {
        // A write on its own is a transaction of its own, like any other, but
        // not one of the saves counted for the session (the language choice
        // is written even by runs that never restore progress).
        const int tried = saves_tried_, kept = saves_kept_;
        status s = begin();
        if (s) s = write(key, kind, value);
        if (s) s = commit();
        else rollback();
        saves_tried_ = tried;
        saves_kept_ = kept;
        return s;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
    sqlite3_bind_int64(upsert_, 3, value);
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_DONE) return fail(("write \"" + std::string(key) + "\"").c_str());
    return status::success();
}

bool key_value_store::read(std::string_view key, value_kind kind, int64_t& value) {
    if (!select_) return false;
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = false;
    if (sqlite3_step(select_) == SQLITE_ROW && sqlite3_column_int(select_, 0) == static_cast<int>(kind)) {
        value = sqlite3_column_int64(select_, 1);
        found = true;
    }
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return found;
}

std::vector<key_value_store::entry> key_value_store::entries() {
    std::vector<entry> out;
    if (!db_) return out;
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM kv ORDER BY key", -1, &all, nullptr) != SQLITE_OK) {
        sqlite3_finalize(all);
        return out;
    }
    while (sqlite3_step(all) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        const int kind = sqlite3_column_int(all, 1);
        if (!key || kind < 0 || kind > 2) continue;
        out.push_back({key, static_cast<value_kind>(kind), sqlite3_column_int64(all, 2)});
    }
    sqlite3_finalize(all);
    return out;
}

status key_value_store::fail(const char* what) {
    return error{"saved progress " + path_.string() + ": " + what + ": " + sqlite3_errmsg(db_)};
}

}  // namespace pb
