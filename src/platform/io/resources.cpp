/*
 * Maps resource paths to files under one process-wide root and remembers the text already read.
 * load_text looks in the cache first, and only on a miss asks find_resource for a file, reads it
 * whole and stores it. Cache keys hold the path without the root, so changing the root has to
 * empty the cache too.
 */
#include "platform/io/resources.h"

#include <fstream>
#include <map>
#include <sstream>

namespace pb {

namespace {
std::filesystem::path g_root = "assets";
// The transparent std::less<> lets find() take a string_view without building a string.
std::map<std::string, std::string, std::less<>> g_text_cache;
}  // namespace

void set_asset_root(const std::filesystem::path& root) {
    g_root = root;
    g_text_cache.clear();
}

const std::filesystem::path& asset_root() { return g_root; }

std::optional<std::filesystem::path> find_resource(std::string_view path,
                                                   std::initializer_list<std::string_view> extensions) {
    // A resource path is relative and stays inside the asset root.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos) return std::nullopt;
    for (std::string_view ext : extensions) {
        std::filesystem::path file = g_root / (std::string(path) + std::string(ext));
        std::error_code ec;
        // With an error_code, a failed file query counts as no match and does not throw.
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

result<std::string> load_text(std::string_view path) {
    if (auto it = g_text_cache.find(path); it != g_text_cache.end()) return it->second;
    auto file = find_resource(path, {".json", ".txt", ""});
    if (!file) return error{"missing text resource \"" + std::string(path) + "\" under " + g_root.string()};
    std::ifstream in(*file, std::ios::binary);
    if (!in) return error{"cannot read text resource \"" + std::string(path) + "\" (" + file->string() + ")"};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Failures return before this point, so a missing file is looked for again on the next call.
    auto [it, inserted] = g_text_cache.emplace(std::string(path), buffer.str());
    return it->second;
}

void clear_text_cache() { g_text_cache.clear(); }

}  // namespace pb
