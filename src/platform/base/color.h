/*
 * Holds a float RGBA colour and turns it to and from 8-bit channels.
 */
#pragma once
// RGBA colour with components 0..1, as the game states tints and alphas.
#include <cstdint>

namespace pb {

struct color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr bool operator==(const color&) const = default;
    static constexpr color rgb(uint32_t hex, float alpha = 1.0f) {
        // Bits above the low 24 are ignored, so alpha comes only from the parameter; 0xff8000
        // gives 1, 128/255, 0.
        return {float((hex >> 16) & 0xff) / 255.0f, float((hex >> 8) & 0xff) / 255.0f, float(hex & 0xff) / 255.0f, alpha};
    }
    static constexpr color white() { return {1, 1, 1, 1}; }
    static constexpr color black() { return {0, 0, 0, 1}; }
    static constexpr color clear() { return {0, 0, 0, 0}; }
};

// Adding 0.5 makes the cast round to nearest: 0.5 gives 128.
constexpr uint8_t to_byte(float v) { return v <= 0.0f ? 0 : v >= 1.0f ? 255 : static_cast<uint8_t>(v * 255.0f + 0.5f); }

}  // namespace pb
