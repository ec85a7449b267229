#pragma once
// The tables' numbers: a JSON number that holds a whole number within 32 bits
// (5 and 5.0 alike). Shared by the game's loaders and the data checker.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace pb {

template <class Json>
std::optional<int32_t> whole_number(const Json& value) {
    constexpr auto lowest = std::numeric_limits<int32_t>::min();
    constexpr auto highest = std::numeric_limits<int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto n = value.template get<uint64_t>();
        if (n > static_cast<uint64_t>(highest)) return std::nullopt;
        return static_cast<int32_t>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.template get<int64_t>();
        if (n < lowest || n > highest) return std::nullopt;
        return static_cast<int32_t>(n);
    }
    if (value.is_number_float()) {
        const double d = value.template get<double>();
        if (!std::isfinite(d) || d != std::trunc(d) || d < lowest || d > highest) return std::nullopt;
        return static_cast<int32_t>(d);
    }
    return std::nullopt;
}

}  // namespace pb
