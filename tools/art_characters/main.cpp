// art_characters: writes the characters' pictures (units, campaign figures,
// monsters and every projectile) as SVG into an asset folder.
//
//   art_characters <asset_root>
//
// Resource paths written (each + ".svg"): char/<unit>/<pose>, campainunit/<unit>,
// monsters/<monster>/<frame>, bullet/unit/<unit>, bullet/monster/<monster>.

#include "recipes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Writes one picture; false with a message naming the file on failure.
bool write_picture(const fs::path& root, const std::string& resource, const std::string& svg) {
    // The resource may contain slashes; they become subfolders below the root, which are created
    // next.
    const fs::path file = root / (resource + ".svg");
    std::error_code ec;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is no error.
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "art_characters: cannot create %s: %s\n", file.parent_path().c_str(),
                     ec.message().c_str());
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << svg;
    // Closing flushes the buffer, so the test below also catches errors that appear only when the
    // last bytes are written. A failed open leaves the stream in a failed state too and ends up at
    // the same message.
    out.close();
    if (!out) {
        std::fprintf(stderr, "art_characters: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: art_characters <asset_root>\n");
        return 1;
    }
    const fs::path root = argv[1];
    int written = 0;
    // Counts successful writes only. The callers return 1 on the first false, which stops the run;
    // pictures written before that stay on disk.
    const auto put = [&](const std::string& resource, const std::string& svg) {
        if (!write_picture(root, resource, svg)) return false;
        ++written;
        return true;
    };
    using namespace chars;
    for (int k = 1; k <= unit_kinds; ++k) {
        const std::string n = std::to_string(k);
        // Kinds and frames count from 1, both in the paths and in the picture functions: unit 2,
        // frame 3 goes to char/2/3.svg.
        for (int f = 1; f <= frames; ++f) {
            if (!put("char/" + n + "/" + std::to_string(f), unit_picture(k, f))) return 1;
        }
        if (!put("campainunit/" + n, campaign_figure(k))) return 1;
        if (!put("bullet/unit/" + n, unit_projectile(k))) return 1;
    }
    for (int k = 1; k <= monster_kinds; ++k) {
        const std::string n = std::to_string(k);
        for (int f = 1; f <= frames; ++f) {
            if (!put("monsters/" + n + "/" + std::to_string(f), monster_picture(k, f))) return 1;
        }
        if (!put("bullet/monster/" + n, monster_projectile(k))) return 1;
    }
    // Reached only when nothing failed, so the count covers the whole set.
    std::printf("art_characters: %d pictures written to %s\n", written, root.c_str());
    return 0;
}
