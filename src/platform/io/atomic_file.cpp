#include "platform/io/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <poll.h>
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
        ok = false;
        reason = std::strerror(errno);
    }
    return ok;
}

// A pipe, a terminal or a device: written in place without ever blocking for
// good. A pipe nobody reads is refused at once; a reader that stops taking
// bytes gets `k_stall_ms` before the write gives up.
constexpr int k_stall_ms = 5000;

bool write_in_place(const std::filesystem::path& file, std::string_view bytes, std::string& reason) {
#ifdef _WIN32
    return write_all(file, bytes, false, reason);
#else
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = errno == ENXIO ? "it is a pipe that nothing reads" : std::strerror(errno);
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{.fd = fd, .events = POLLOUT, .revents = 0};
            const int r = ::poll(&p, 1, k_stall_ms);
            if (r > 0 && (p.revents & POLLOUT)) continue;
            reason = r == 0 ? "its reader took nothing for " + std::to_string(k_stall_ms / 1000) + " s"
                            : "its reader went away";
            ok = false;
            continue;
        }
        reason = n < 0 ? std::strerror(errno) : "nothing could be written";
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = std::strerror(errno);
    }
    return ok;
#endif
}

}  // namespace

status write_file_atomically(const std::filesystem::path& file, std::string_view bytes, std::string_view what) {
    const std::string name = std::string(what) + " \"" + file.string() + "\"";
    std::error_code ec;
    const auto kind = std::filesystem::status(file, ec).type();
    if (kind == std::filesystem::file_type::directory) return error{"cannot write " + name + ": it is a folder"};
    if (kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::regular &&
        kind != std::filesystem::file_type::none) {
        std::string reason;
        if (!write_in_place(file, bytes, reason)) return error{"cannot write " + name + ": " + reason};
        return status::success();
    }

    std::filesystem::path temp = file;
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
