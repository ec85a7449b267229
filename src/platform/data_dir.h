#pragma once
// The folder that holds the player's saved progress.
#include <filesystem>

#include "platform/result.h"

namespace pb {

// $XDG_DATA_HOME/pellbrook/ when that variable holds an absolute path, else
// ~/.local/share/pellbrook/ ($HOME; %APPDATA%\pellbrook on Windows). The folder is
// created when missing. Fails with a message when no home is known or the folder
// cannot be created.
result<std::filesystem::path> default_data_dir();

// Creates dir (and its parents) when missing; fails when it cannot be created or
// is not a folder. For --data-dir.
result<std::filesystem::path> prepare_data_dir(const std::filesystem::path& dir);

}  // namespace pb
