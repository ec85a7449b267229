#pragma once
// Resources are addressed by a path without extension under the asset root
// ("data/common/units", "char/1/1", "sound/bgm/1"), as the game names them.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace pb {

// The asset root: --assets DIR, else $PELLBROOK_ASSETS, else "assets" next to the executable.
void set_asset_root(const std::filesystem::path& root);
const std::filesystem::path& asset_root();

// The file behind a resource path, trying each extension (".svg", ".png", ...) in order.
std::optional<std::filesystem::path> find_resource(std::string_view path,
                                                   std::initializer_list<std::string_view> extensions);

// A text resource (".json", ".txt" or no extension), read whole and cached.
// Fails with a message naming the resource path when it is missing or unreadable.
result<std::string> load_text(std::string_view path);

// Drops every cached text (tests that write resources, a language switch).
void clear_text_cache();

}  // namespace pb
