#pragma once
// The folder that holds the player's saved progress.
#include <filesystem>

#include "platform/base/result.h"

namespace pb {

// $XDG_DATA_HOME/pellbrook/ when that variable holds an absolute path, else
// ~/.local/share/pellbrook/ ($HOME; %APPDATA%\pellbrook on Windows). The folder is
// created when missing. Fails with a message when no home is known or the folder
// cannot be created.
result<std::filesystem::path> default_data_dir();

// Creates dir (and its parents) when missing; fails when it cannot be created or
// is not a folder. For --data-dir.
result<std::filesystem::path> prepare_data_dir(const std::filesystem::path& dir);

// File name of the lock that keeps one copy of the game per data folder.
inline constexpr const char* data_dir_lock_file = "pellbrook.lock";

enum class lock_outcome {
    held,       // this process holds the folder until it exits
    taken,      // another running process holds it
    read_only,  // the folder cannot be written, so no copy can change it: not locked
};

// Takes the data folder for this process, so two copies of the game never
// share one store. The lock is an OS file lock on dir/pellbrook.lock: it ends
// with the process however that ends (even a kill), and the file itself stays.
// A symbolic link in its place is never followed (its target may lie outside
// the folder): that is a failure, reported, and the folder is not locked.
// Fails only when the lock file cannot be opened for another reason.
result<lock_outcome> lock_data_dir(const std::filesystem::path& dir);

// Removes what a killed run of the game can leave in a data folder that this
// process now holds (lock_outcome::held): a store being created
// (progress.db.new-*) and replays being written (replays/*.pbreplay.tmp-*).
// Nothing else is touched.
void remove_stale_files(const std::filesystem::path& dir);

// True when a file can be created in dir (permissions, a read-only mount).
bool folder_is_writable(const std::filesystem::path& dir);

}  // namespace pb
