#pragma once
// The player's saved progress: named entries holding a typed value (32-bit int,
// bool or 64-bit int) in one SQLite file.
//
// Writes between begin() and commit() land together or not at all: a crash or a
// kill in the middle leaves the previous complete state. A file that is damaged,
// not one of ours, or holds an expected key with the wrong type is moved aside
// (kept as "<file>.damaged-<UTC time>") with one warning line, and the store
// starts empty, as on a first start. The file is never overwritten in place.
//
// A store that cannot be written (a read-only file, or a read-only folder where
// SQLite cannot keep its journal) is read into memory: the game plays with it,
// its saves last for the session only, the file stays as it is, and one warning
// line says that progress will not be saved. Two processes creating the same new
// file at once get one store, never "table already exists".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pb {

// File name of the progress store inside the data folder.
inline constexpr std::string_view progress_store_file = "progress.db";

enum class value_kind : int { int32 = 0, boolean = 1, int64 = 2 };

// A key the caller knows, with the kind it must hold when present.
struct key_rule {
    std::string key;
    value_kind kind = value_kind::int32;
};

struct key_value_store_def {
    std::filesystem::path path;
    // Present keys of another kind make the file count as damaged.
    std::span<const key_rule> expected = {};
};

class key_value_store {
public:
    key_value_store() = default;
    ~key_value_store();
    key_value_store(const key_value_store&) = delete;
    key_value_store& operator=(const key_value_store&) = delete;

    // Opens (or creates) the file; closes a previously open file first. A damaged
    // file is moved aside and a fresh one created: that is still success. When the
    // file can be neither opened nor moved aside (permissions, locked, disk), the
    // store runs in memory so the game can play, nothing touches the file, and the
    // error is returned.
    status open(const key_value_store_def& def);
    void close();
    // Forgets the connection without closing it or touching the file: in a
    // forked copy of the process, which must leave the parent's file alone.
    // Reads then give their fallbacks and writes fail.
    void abandon_after_fork();

    bool is_open() const { return db_ != nullptr; }
    // True while backed by a file (false after a failed open's in-memory fallback
    // and for a read-only store).
    bool is_persistent() const { return persistent_; }
    // True when the last open loaded a store that cannot be written into memory.
    bool is_read_only() const { return read_only_; }
    const std::filesystem::path& path() const { return path_; }
    // Transactions asked for in this process (begin, whether it worked; a lone
    // write outside one is not counted) and
    // those committed to the file: none kept out of some tried means no save
    // of the session reached the disk.
    int saves_tried() const { return saves_tried_; }
    int saves_kept() const { return saves_kept_; }
    // Where the last open moved a damaged file; empty when nothing was moved.
    const std::filesystem::path& moved_aside() const { return moved_aside_; }
    // The open connection, for tables of their own that other parts keep in the
    // same file (the validator checks only this store's table); null when closed.
    sqlite3* connection() const { return db_; }

    bool has(std::string_view key);

    // Every stored entry, by key (replays carry the progress they started from).
    struct entry {
        std::string key;
        value_kind kind = value_kind::int32;
        int64_t value = 0;
    };
    std::vector<entry> entries();

    // The stored value, or fallback when the key is missing or holds another kind.
    int32_t get_int(std::string_view key, int32_t fallback = 0);
    bool get_bool(std::string_view key, bool fallback = false);
    int64_t get_int64(std::string_view key, int64_t fallback = 0);

    // Writing a key replaces its value and kind.
    status set_int(std::string_view key, int32_t value);
    status set_bool(std::string_view key, bool value);
    status set_int64(std::string_view key, int64_t value);

    // One transaction: begin, writes, then commit, or rollback to drop them.
    // Transactions do not nest.
    status begin();
    status commit();
    void rollback();
    bool in_transaction() const { return in_transaction_; }

private:
    // busy: another process is setting the same new file up; try again.
    enum class open_outcome { ok, damaged, failed, read_only, busy };

    status open_unobserved(const key_value_store_def& def);
    open_outcome open_file(std::span<const key_rule> expected, std::string& reason);
    // Puts a new, empty store at path_ unless a file is already there.
    open_outcome create_new_file(std::string& reason);
    open_outcome open_read_only(std::span<const key_rule> expected, std::string& reason);
    // Checks the open file; creates the layout in an empty one when writable_file.
    open_outcome validate(std::span<const key_rule> expected, bool writable_file, std::string& reason);
    status open_memory();
    status prepare_statements();
    void finalize_statements();
    status exec(const char* sql);
    status write(std::string_view key, value_kind kind, int64_t value);
    bool read(std::string_view key, value_kind kind, int64_t& value);
    status fail(const char* what);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::filesystem::path path_;
    std::filesystem::path moved_aside_;
    bool persistent_ = false;
    int saves_tried_ = 0;
    int saves_kept_ = 0;
    int commit_serial_ = 0;
    bool read_only_ = false;
    bool in_transaction_ = false;
};

// The process-wide store of the player's progress. The engine opens it at
// start-up; tests point it at a temporary file.
key_value_store& progress_store();

// Called each time the progress store has been opened, before anyone reads or
// writes it (a recording takes the progress the run starts from); empty to stop.
void set_progress_store_observer(std::function<void(key_value_store&)> observer);

}  // namespace pb
