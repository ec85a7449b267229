// Small SVG writer for the art generator: builds documents from shapes,
// gradients and groups, restricted to what nanosvg (SDL2_image) draws.
#pragma once

#include <string>
#include <vector>

namespace art {

// Outline colour of the house style.
inline constexpr const char* ink = "#2a1f3d";

struct rgb {
    double r = 0, g = 0, b = 0;  // 0..255
};

rgb hex(const std::string& text);        // "#rrggbb"
std::string hex(rgb c);                  // back to "#rrggbb"
rgb mix(rgb a, rgb b, double t);         // t = 0 gives a, 1 gives b
std::string shade(const std::string& colour, double amount);  // < 0 darker, > 0 lighter
std::string num(double v);               // compact decimal for attributes

// Paint of one shape; empty fill/stroke means "none".
struct paint {
    std::string fill;
    std::string stroke;
    double width = 0;          // stroke width in user units
    double opacity = 1;        // whole-shape opacity
    double fill_opacity = 1;
    double stroke_opacity = 1;
};

paint fill(const std::string& colour, double opacity = 1);
paint outlined(const std::string& colour, double width, const std::string& line = ink);
paint stroke_only(const std::string& colour, double width, double opacity = 1);

std::string rect(double x, double y, double w, double h, double r, const paint& p);
std::string circle(double cx, double cy, double r, const paint& p);
std::string ellipse(double cx, double cy, double rx, double ry, const paint& p);
std::string path(const std::string& d, const paint& p);
std::string line(double x1, double y1, double x2, double y2, const paint& p);
std::string group(const std::string& transform, const std::string& body, double opacity = 1);

// Path data builder with absolute commands.
class pathd {
public:
    pathd& M(double x, double y);
    pathd& L(double x, double y);
    pathd& Q(double x1, double y1, double x, double y);
    pathd& C(double x1, double y1, double x2, double y2, double x, double y);
    pathd& A(double rx, double ry, double rot, bool large, bool sweep, double x, double y);
    pathd& Z();
    // Closed polygon through points given as x0, y0, x1, y1, ...
    pathd& poly(const std::vector<double>& xy);
    // Closed smooth curve through points (Catmull-Rom converted to cubics).
    pathd& smooth(const std::vector<double>& xy);
    const std::string& str() const { return d_; }
    operator const std::string&() const { return d_; }

private:
    std::string d_;
};

// Regular star / burst polygon centred at (cx, cy).
std::string star_d(double cx, double cy, double outer, double inner, int points, double turn_deg = -90);
// Rounded rectangle as path data (for shapes that need a path, e.g. highlights).
std::string round_rect_d(double x, double y, double w, double h, double r);

struct stop {
    double offset;
    std::string colour;
    double opacity = 1;
};

// One SVG document; width and height are both the viewBox and the pixel size.
class document {
public:
    document(double width, double height);

    // Gradients return "url(#id)" for use as a fill.
    std::string linear(double x1, double y1, double x2, double y2, const std::vector<stop>& stops);
    std::string radial(double cx, double cy, double r, const std::vector<stop>& stops);

    document& add(const std::string& element);
    document& operator<<(const std::string& element) { return add(element); }

    double width() const { return width_; }
    double height() const { return height_; }
    std::string str() const;

private:
    double width_, height_;
    int next_id_ = 0;
    std::string defs_, body_;
};

}  // namespace art
