/*
 * Picks the per-user folder for saved progress from environment variables and makes sure it
 * exists. default_data_dir only builds the path; prepare_data_dir does the creating and checking,
 * so a folder passed in directly meets the same tests.
 */
#include "platform/data_dir.h"

#include <cstdlib>
#include <system_error>

namespace pb {

namespace {
// An unset or empty variable counts as missing.
const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}
}  // namespace

result<std::filesystem::path> prepare_data_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    // A folder that already exists is no error: create_directories then returns false but leaves
    // ec clear, which is why ec is tested and not the return value.
    std::filesystem::create_directories(dir, ec);
    if (ec) return error{"cannot create data folder " + dir.string() + ": " + ec.message()};
    if (!std::filesystem::is_directory(dir, ec)) return error{"data folder " + dir.string() + " is not a folder"};
    return dir;
}

result<std::filesystem::path> default_data_dir() {
#ifdef _WIN32
    if (const char* appdata = env("APPDATA")) return prepare_data_dir(std::filesystem::path(appdata) / "pellbrook");
    return error{"no data folder: APPDATA is not set"};
#else
    // The XDG base-directory rules ignore relative values.
    if (const char* xdg = env("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
        return prepare_data_dir(std::filesystem::path(xdg) / "pellbrook");
    if (const char* home = env("HOME"))
        return prepare_data_dir(std::filesystem::path(home) / ".local" / "share" / "pellbrook");
    return error{"no data folder: neither XDG_DATA_HOME nor HOME is set"};
#endif
}

}  // namespace pb
