#pragma once
// Small 2D maths for the engine and the game. Angles in the API are degrees,
// counter-clockwise, as the game states them.
#include <cmath>

namespace pb {

struct vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr vec2() = default;
    constexpr vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr vec2 operator+(vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr vec2 operator-(vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr vec2 operator-() const { return {-x, -y}; }
    constexpr vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr vec2& operator+=(vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr vec2& operator-=(vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float length_squared() const { return x * x + y * y; }
    // Unit vector; the zero vector (or a non-finite one) stays zero instead of becoming NaN.
    vec2 normalized() const {
        const float len = length();
        if (!(len > 1e-12f) || !std::isfinite(len)) return {};
        return {x / len, y / len};
    }
};

constexpr vec2 operator*(float s, vec2 v) { return v * s; }
constexpr float dot(vec2 a, vec2 b) { return a.x * b.x + a.y * b.y; }
inline float distance(vec2 a, vec2 b) { return (a - b).length(); }
inline bool is_finite(vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

constexpr float k_pi = 3.14159265358979323846f;
constexpr float deg_to_rad(float deg) { return deg * (k_pi / 180.0f); }
constexpr float rad_to_deg(float rad) { return rad * (180.0f / k_pi); }

// Rotates v counter-clockwise by deg degrees.
inline vec2 rotate(vec2 v, float deg) {
    const float r = deg_to_rad(deg);
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

struct rect {
    float x = 0, y = 0, w = 0, h = 0;  // x, y: lower-left (world) or top-left (screen) corner
    constexpr bool contains(vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

}  // namespace pb
