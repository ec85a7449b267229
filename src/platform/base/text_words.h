#pragma once
// Small readers for the engine's line-based text files (scripts, the picture
// list): words split on blanks, and whole-word numbers.
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <vector>

namespace pb {

// The words of a line, split on spaces, tabs and carriage returns.
inline std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word as an int (nothing before or after it).
inline bool parse_int(std::string_view s, int& out) {
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// The whole word as a finite float; std::from_chars does not depend on the locale.
inline bool parse_float(std::string_view s, float& out) {
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace pb
