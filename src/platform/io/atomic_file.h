#pragma once
// Files the game writes for others to read (screenshots, state dumps, shared
// pictures, replays) appear whole or not at all: the bytes go to a temporary
// name beside the target, are flushed to the disk, and are renamed over the
// target only when complete. A failure (a full disk, no permission) removes the
// temporary file, leaves any earlier target as it was, and returns the reason.
//
// A target that exists and is not a regular file (/dev/stdout, a pipe) is
// written in place, since a rename would replace the device itself; its write
// errors are still reported, and it never blocks for good: a pipe that nothing
// reads is refused at once, a reader that stops reading fails the write after
// a few seconds. A folder is refused.
#include <filesystem>
#include <string_view>

#include "platform/base/result.h"

namespace pb {

// `what` names the file in messages ("screenshot", "state dump").
status write_file_atomically(const std::filesystem::path& file, std::string_view bytes, std::string_view what);

}  // namespace pb
