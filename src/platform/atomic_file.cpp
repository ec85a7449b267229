/*
 * Writes the bytes to a temporary sibling and renames it over the target, so a failed write leaves
 * the old contents in place. Pipes, terminals and other special targets are written directly, and
 * folders are refused. Both routes share one helper, which hands back its failure reason as text
 * for the returned error.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace pb {

namespace {

int process_id() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// Writes all bytes and flushes them to the device; the reason on failure.
bool write_all(const std::filesystem::path& file, std::string_view bytes, bool sync, std::string& reason) {
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    // Taken before fclose, which may overwrite errno.
    if (!ok) reason = std::strerror(errno);
#ifndef _WIN32
    // fsync fails on pipes and terminals, which have nothing to sync.
    if (ok && sync && fsync(fileno(out)) != 0) {
        ok = false;
        reason = std::strerror(errno);
    }
#else
    (void)sync;
#endif
    // Buffered bytes are written by fclose at the latest: its failure counts too.
    if (std::fclose(out) != 0 && ok) {
        // Reached only if the earlier steps succeeded, so the first failure's reason is kept.
        ok = false;
        reason = std::strerror(errno);
    }
    return ok;
}

}  // namespace

status write_file_atomically(const std::filesystem::path& file, std::string_view bytes, std::string_view what) {
    const std::string name = std::string(what) + " \"" + file.string() + "\"";
    std::error_code ec;
    const auto kind = std::filesystem::status(file, ec).type();
    if (kind == std::filesystem::file_type::directory) return error{"cannot write " + name + ": it is a folder"};
    // Renaming over a device or pipe would replace it with a regular file. A type of none means
    // the query failed; that case goes on to the temporary file.
    if (kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::regular &&
        kind != std::filesystem::file_type::none) {
        std::string reason;
        if (!write_all(file, bytes, false, reason)) return error{"cannot write " + name + ": " + reason};
        return status::success();
    }

    std::filesystem::path temp = file;
    // Keeps the target's folder, so the rename need not cross filesystems: save.dat in process
    // 4321 becomes save.dat.tmp-4321.
    temp += ".tmp-" + std::to_string(process_id());
    std::string reason;
    if (!write_all(temp, bytes, true, reason)) {
        std::filesystem::remove(temp, ec);
        return error{"cannot write " + name + ": " + reason};
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return error{"cannot write " + name + ": " + ec.message()};
    }
    return status::success();
}

}  // namespace pb
