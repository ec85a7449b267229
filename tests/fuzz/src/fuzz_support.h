#pragma once
// Shared by the fuzz targets: a private asset root holding a copy of the
// shipped data, and a check that stops the run when a property fails.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "platform/io/resources.h"

namespace fuzz {

namespace fs = std::filesystem;

// A failed property is a finding, reported like a crash.
inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

// A folder of its own under the temp folder, removed at exit.
inline const fs::path& work_dir() {
    static const fs::path dir = [] {
        std::random_device seed;
        fs::path d;
        do d = fs::temp_directory_path() / ("pb_fuzz_" + std::to_string(seed()));
        while (fs::exists(d));
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(work_dir(), ec);
        });
        return d;
    }();
    return dir;
}

inline void write_file(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The shipped data copied under work_dir()/assets and made the asset root.
inline const fs::path& shipped_data_root() {
    static const fs::path root = [] {
        const fs::path r = work_dir() / "assets";
        fs::create_directories(r);
        fs::copy(fs::path(PB_FUZZ_SOURCE_DIR) / "assets" / "data", r / "data", fs::copy_options::recursive);
        pb::set_asset_root(r);
        return r;
    }();
    return root;
}

// Puts bytes in place of one resource file (relative to the asset root).
inline void replace_resource(const std::string& file, std::string_view bytes) {
    write_file(shipped_data_root() / file, bytes);
    pb::clear_text_cache();
}

}  // namespace fuzz
