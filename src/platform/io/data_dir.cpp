#include "platform/io/data_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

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

void remove_stale_files(const std::filesystem::path& dir) {
    // Only names the game itself makes: `prefix` then anything.
    const auto remove_named = [](const std::filesystem::path& folder, std::string_view prefix, std::string_view inside) {
        std::error_code ec;
        std::vector<std::filesystem::path> found;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!name.starts_with(prefix) || name.find(inside, prefix.size()) == std::string::npos) continue;
            std::error_code kind;
            if (it->is_symlink(kind) || it->is_regular_file(kind)) found.push_back(it->path());
        }
        for (const auto& p : found) std::filesystem::remove(p, ec);
    };
    // A store under construction, linked into place only once complete (and its log files).
    remove_named(dir, "progress.db.new-", "");
    // A kept replay being written, renamed into place once complete.
    remove_named(dir / "replays", "battle-", ".pbreplay.tmp-");
}

bool folder_is_writable(const std::filesystem::path& dir) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
#else
    return access(dir.c_str(), W_OK | X_OK) == 0;
#endif
}

result<lock_outcome> lock_data_dir(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / data_dir_lock_file;
#ifdef _WIN32
    // A handle opened without sharing is the lock; it is never closed, so it
    // lasts as long as the process.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return lock_outcome::held;
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) return lock_outcome::taken;
    if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT) return lock_outcome::read_only;
    return error{"cannot open " + file.string() + ": error " + std::to_string(code)};
#else
    // The descriptor is never closed: the lock lasts as long as the process and
    // the kernel drops it when the process ends, whatever way it ends.
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A read-only folder or lock file: a lock held on a read-only descriptor
        // still keeps out a second copy, where the file exists.
        fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return lock_outcome::read_only;
    }
    if (fd < 0) return error{"cannot open " + file.string() + ": " + std::strerror(errno)};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        close(fd);
        if (code == EWOULDBLOCK) return lock_outcome::taken;
        return error{"cannot lock " + file.string() + ": " + std::strerror(code)};
    }
    return lock_outcome::held;
#endif
}

}  // namespace pb
