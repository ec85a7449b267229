/*
 * Builds one SVG picture as text. Drawing calls append elements to body_, while gradients go to
 * defs_ and are referred to by id; str() joins both into a finished document. Colours passed in
 * are #rrggbb strings, blended with the current tint at the moment a shape is added, so tint and
 * outline width must be set before the shapes they should affect. Elements paint in call order,
 * later ones on top, and groups must be balanced before str(). The path builder and point helpers
 * at the end supply the geometry that path() and polygon() take.
 */
#include "canvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace chars {

//------------------------------------------------------------------------------
// Colours and numbers
//------------------------------------------------------------------------------

rgb parse_hex(const std::string& text) {
    unsigned r = 0, g = 0, b = 0;
    // %02x takes at most two hex digits per channel, so #ff8000 reads as 255, 128, 0. A channel
    // that is not matched keeps its initial 0.
    const int read = std::sscanf(text.c_str(), "#%02x%02x%02x", &r, &g, &b);
    assert(read == 3 && "colours are written as #rrggbb");
    (void)read;
    return {double(r), double(g), double(b)};
}

std::string to_hex(rgb c) {
    // Clamping before rounding keeps a channel within two hex digits, so the text is seven
    // characters long and fits buf with its terminator.
    const auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

// Blends each channel linearly. A t outside 0..1 runs past the end colours until to_hex() clamps
// it. Black and white at 0.5 give 127.5 per channel, which rounds to #808080.
std::string mix(const std::string& a, const std::string& b, double t) {
    const rgb x = parse_hex(a), y = parse_hex(b);
    return to_hex({x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t});
}

// Darker tones lean slightly towards the ink's violet so shading stays cool and
// coherent across palettes instead of turning muddy grey.
std::string darker(const std::string& c, double amount) {
    // With the default amount of 0.22 the colour moves 27.5 % of the way to the violet: white
    // becomes #c9c4d2.
    return mix(c, "#3a2a5a", amount * 1.25);
}

std::string lighter(const std::string& c, double amount) { return mix(c, "#ffffff", amount); }

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Zeros are stripped first and stop at the decimal point, so 100.00 becomes 100 and not 1;
    // 12.50 becomes 12.5.
    if (!s.empty() && s.back() == '.') s.pop_back();
    // Small negative values and negative zero print as -0.00, which the stripping turns into -0.
    if (s == "-0") s = "0";
    return s;
}

point polar(point centre, double radius, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

//------------------------------------------------------------------------------
// Canvas
//------------------------------------------------------------------------------

canvas::canvas(double size, double outline_width) : size_(size), outline_(outline_width) {}

void canvas::set_tint(const std::string& colour, double amount) {
    tint_colour_ = colour;
    tint_amount_ = amount;
}

std::string canvas::tinted(const std::string& colour) const {
    // Values that are not hex colours pass through unchanged, because mix() can parse nothing but
    // #rrggbb.
    if (tint_amount_ <= 0 || colour.empty() || colour[0] != '#') return colour;
    return mix(colour, tint_colour_, tint_amount_);
}

void canvas::add(const std::string& element) {
    body_ += element;
    body_ += '\n';
}

std::string canvas::paint_attrs(const look& l) {
    std::string a;
    if (l.fill.empty()) {
        a += " fill=\"none\"";
    } else if (l.fill.starts_with("url(")) {
        a += " fill=\"" + l.fill + "\"";
    } else {
        a += " fill=\"" + tinted(l.fill) + "\"";
    }
    if (l.outline) {
        // Width 0 picks up the canvas default at the time of the call, so set_outline() does not
        // alter shapes added earlier.
        const double w = l.width > 0 ? l.width : outline_;
        // The default ink is written untinted, while an explicit stroke colour goes through the
        // tint.
        a += " stroke=\"" + (l.stroke.empty() ? std::string(ink) : tinted(l.stroke)) +
             "\" stroke-width=\"" + num(w) + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
    }
    if (l.opacity < 1) a += " opacity=\"" + num(l.opacity) + "\"";
    return a;
}

void canvas::circle(double cx, double cy, double r, const look& l) {
    add("<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\"" +
        paint_attrs(l) + "/>");
}

void canvas::ellipse(double cx, double cy, double rx, double ry, const look& l) {
    add("<ellipse cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" rx=\"" + num(rx) + "\" ry=\"" +
        num(ry) + "\"" + paint_attrs(l) + "/>");
}

void canvas::path(const std::string& d, const look& l) {
    add("<path d=\"" + d + "\"" + paint_attrs(l) + "/>");
}

void canvas::polygon(const std::vector<point>& pts, const look& l) {
    std::string p;
    for (const point& q : pts) p += num(q.x) + "," + num(q.y) + " ";
    if (!p.empty()) p.pop_back();
    add("<polygon points=\"" + p + "\"" + paint_attrs(l) + "/>");
}

void canvas::stroke(const std::string& d, const std::string& colour, double width, double opacity) {
    std::string e = "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + tinted(colour) +
                    "\" stroke-width=\"" + num(width) +
                    "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
    if (opacity < 1) e += " opacity=\"" + num(opacity) + "\"";
    add(e + "/>");
}

void canvas::limb(const std::string& d, const std::string& colour, double width) {
    // The ink stroke lies underneath and is wider by one outline on each side: width 8 with
    // outline 5 gives 18 below 8. Both strokes must use the same path, ink first, or the rim is
    // lost.
    stroke(d, ink, width + 2 * outline_);
    stroke(d, colour, width);
}

std::string canvas::shading(const std::string& base) {
    // The cache is keyed by the tinted colour, so the same base under another tint gets its own
    // gradient. The base must be #rrggbb, since darker() parses it.
    const std::string b = tinted(base);
    for (const auto& [colour, id] : shadings_) {
        if (colour == b) return "url(#" + id + ")";
    }
    const std::string id = "s" + std::to_string(next_id_++);
    const std::string dark = darker(b);
    // The stops at 0.7 and 0.73 make a nearly hard edge. Measured in the shape's bounding box, the
    // dark tone starts 58 % away from the centre at (36 %, 30 %); the upper left corner is about
    // 47 % away and keeps the base colour, the lower right one about 95 %.
    defs_ += "<radialGradient id=\"" + id + "\" cx=\"36%\" cy=\"30%\" r=\"80%\">"
             "<stop offset=\"0\" stop-color=\"" + b + "\"/>"
             "<stop offset=\"0.7\" stop-color=\"" + b + "\"/>"
             "<stop offset=\"0.73\" stop-color=\"" + dark + "\"/>"
             "<stop offset=\"1\" stop-color=\"" + dark + "\"/></radialGradient>\n";
    shadings_.emplace_back(b, id);
    return "url(#" + id + ")";
}

void canvas::body_ellipse(double cx, double cy, double rx, double ry, const std::string& colour) {
    ellipse(cx, cy, rx, ry, {.fill = shading(colour)});
}

void canvas::body_path(const std::string& d, const std::string& colour) {
    path(d, {.fill = shading(colour)});
}

void canvas::highlight(double cx, double cy, double rx, double ry, double rotate) {
    // The ellipse sits at the origin so that the rotation turns it about its own centre before the
    // translation puts it in place.
    add("<ellipse cx=\"0\" cy=\"0\" rx=\"" + num(rx) + "\" ry=\"" + num(ry) +
        "\" fill=\"#ffffff\" fill-opacity=\"0.38\" transform=\"translate(" + num(cx) + " " +
        num(cy) + ") rotate(" + num(rotate) + ")\"/>");
}

void canvas::glow(double cx, double cy, double r, const std::string& colour, double opacity) {
    // Glows are not cached, as opacity belongs to the gradient too. The counter is shared with
    // shading(), the prefix differs. Opacity 0.8 falls to 0.44 at 45 % of the radius and to 0 at
    // the rim.
    const std::string id = "g" + std::to_string(next_id_++);
    const std::string c = tinted(colour);
    defs_ += "<radialGradient id=\"" + id + "\" cx=\"50%\" cy=\"50%\" r=\"50%\">"
             "<stop offset=\"0\" stop-color=\"" + c + "\" stop-opacity=\"" + num(opacity) + "\"/>"
             "<stop offset=\"0.45\" stop-color=\"" + c + "\" stop-opacity=\"" + num(opacity * 0.55) +
             "\"/><stop offset=\"1\" stop-color=\"" + c + "\" stop-opacity=\"0\"/></radialGradient>\n";
    add("<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" fill=\"url(#" +
        id + ")\"/>");
}

void canvas::begin(const std::string& transform, double opacity) {
    std::string e = "<g";
    if (!transform.empty()) e += " transform=\"" + transform + "\"";
    if (opacity < 1) e += " opacity=\"" + num(opacity) + "\"";
    add(e + ">");
    ++depth_;
}

void canvas::end() {
    assert(depth_ > 0 && "end() without begin()");
    --depth_;
    add("</g>");
}

std::string canvas::str() const {
    // An open group would leave the document without its closing tag, so begin() and end() have to
    // match by now.
    assert(depth_ == 0 && "unbalanced groups");
    const std::string s = num(size_);
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + s + "\" height=\"" + s +
                      "\" viewBox=\"0 0 " + s + " " + s + "\">\n";
    if (!defs_.empty()) out += "<defs>\n" + defs_ + "</defs>\n";
    out += body_;
    out += "</svg>\n";
    return out;
}

//------------------------------------------------------------------------------
// Path data
//------------------------------------------------------------------------------

pathd& pathd::M(double x, double y) {
    d_ += "M" + num(x) + " " + num(y);
    return *this;
}
pathd& pathd::L(double x, double y) {
    d_ += "L" + num(x) + " " + num(y);
    return *this;
}
pathd& pathd::Q(double x1, double y1, double x, double y) {
    d_ += "Q" + num(x1) + " " + num(y1) + " " + num(x) + " " + num(y);
    return *this;
}
pathd& pathd::C(double x1, double y1, double x2, double y2, double x, double y) {
    d_ += "C" + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2) + " " + num(x) + " " +
          num(y);
    return *this;
}
pathd& pathd::A(double rx, double ry, double rot, bool large, bool sweep, double x, double y) {
    d_ += "A" + num(rx) + " " + num(ry) + " " + num(rot) + " " + (large ? "1" : "0") + " " +
          (sweep ? "1" : "0") + " " + num(x) + " " + num(y);
    return *this;
}
pathd& pathd::Z() {
    d_ += "Z";
    return *this;
}

pathd& pathd::smooth(const std::vector<point>& p) {
    // Fewer than three points enclose no area, and the path is left as it was.
    const std::size_t n = p.size();
    if (n < 3) return *this;
    M(p[0]);
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0, where the
        // neighbour is the last point.
        const point& p0 = p[(i + n - 1) % n];
        const point& p1 = p[i];
        const point& p2 = p[(i + 1) % n];
        const point& p3 = p[(i + 2) % n];
        // Each control point lies a sixth of the distance between the neighbouring points away, so
        // adjoining curves share a tangent. The last curve ends on p[0], which makes Z() close
        // without a visible line.
        C(p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
          p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    return Z();
}

std::vector<point> star(point c, double outer, double inner, int points, double turn) {
    std::vector<point> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Outer and inner corners alternate at equal angles: five points give ten corners, 36
        // degrees apart.
        pts.push_back(polar(c, i % 2 == 0 ? outer : inner, turn + i * 180.0 / points));
    }
    return pts;
}

std::vector<point> lidded_ellipse(double cx, double cy, double rx, double ry, double lid_left,
                                  double lid_right) {
    std::vector<point> pts;
    constexpr int steps = 28;
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * std::numbers::pi * i / steps;
        point p{cx + rx * std::cos(a), cy + ry * std::sin(a)};
        // t runs from 0 at the left end to 1 at the right, so rx must not be 0. It blends the two
        // lid heights, which are offsets from cy.
        const double t = (p.x - (cx - rx)) / (2 * rx);
        const double lid = cy + lid_left + (lid_right - lid_left) * t;
        // y grows downwards, so max() moves points above the lid onto it. The number and order of
        // points stay the same, and a lid at -ry or higher cuts nothing.
        p.y = std::max(p.y, lid);
        pts.push_back(p);
    }
    return pts;
}

}  // namespace chars
