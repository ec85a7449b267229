/*
 * Turns shapes, paints and gradients into SVG text. The shape functions return finished elements
 * as strings, with the colours and strokes of a paint rendered by attrs() and their numbers by
 * num(). A pathd collects path commands and converts to the string that path() takes. A document
 * keeps gradient definitions apart from the drawn elements, so a gradient can be requested while
 * the shape that uses it is still being built. Elements appear in the order they are added, later
 * ones on top, and str() joins everything into one picture.
 */
#include "svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace art {

// ---------------------------------------------------------------- colours

rgb hex(const std::string& text) {
    // Channels that fail to parse stay 0, so text not of the form "#rrggbb", such as a gradient's
    // "url(#g0)", comes back as black.
    unsigned r = 0, g = 0, b = 0;
    std::sscanf(text.c_str(), "#%02x%02x%02x", &r, &g, &b);
    return {double(r), double(g), double(b)};
}

std::string hex(rgb c) {
    auto clamp = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    // Exactly '#', six digits and the terminator. The clamp to 0..255 keeps each channel at two
    // digits, so the text always fits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", clamp(c.r), clamp(c.g), clamp(c.b));
    return buf;
}

rgb mix(rgb a, rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::string shade(const std::string& colour, double amount) {
    // Darkening moves towards a deep violet rather than black, which keeps
    // shadows in the same family as the outline colour.
    const rgb target = amount < 0 ? rgb{42, 31, 61} : rgb{255, 255, 255};
    return hex(mix(hex(colour), target, std::fabs(amount)));
}

std::string num(double v) {
    char buf[32];
    // Two decimals, then trailing zeros and a bare dot are cut: 90 goes from "90.00" to "90". The
    // dot stops the zero loop before it reaches the integer digits. A tiny negative such as -0.001
    // would end as "-0", hence the last test.
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

// ---------------------------------------------------------------- shapes

paint fill(const std::string& colour, double opacity) {
    paint p;
    p.fill = colour;
    p.fill_opacity = opacity;
    return p;
}

paint outlined(const std::string& colour, double width, const std::string& line_colour) {
    paint p;
    p.fill = colour;
    p.stroke = line_colour;
    p.width = width;
    return p;
}

paint stroke_only(const std::string& colour, double width, double opacity) {
    paint p;
    p.stroke = colour;
    p.width = width;
    p.stroke_opacity = opacity;
    return p;
}

static std::string attrs(const paint& p) {
    // SVG fills shapes with black when no fill is given, so an empty fill has to be written as
    // "none". Opacities of 1 are the SVG default and are left out.
    std::string s = " fill=\"" + (p.fill.empty() ? std::string("none") : p.fill) + "\"";
    if (p.fill_opacity < 1) s += " fill-opacity=\"" + num(p.fill_opacity) + "\"";
    if (!p.stroke.empty() && p.width > 0) {
        s += " stroke=\"" + p.stroke + "\" stroke-width=\"" + num(p.width) +
             "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
        if (p.stroke_opacity < 1) s += " stroke-opacity=\"" + num(p.stroke_opacity) + "\"";
    }
    if (p.opacity < 1) s += " opacity=\"" + num(p.opacity) + "\"";
    return s;
}

std::string rect(double x, double y, double w, double h, double r, const paint& p) {
    std::string s = "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) +
                    "\" height=\"" + num(h) + "\"";
    if (r > 0) s += " rx=\"" + num(r) + "\" ry=\"" + num(r) + "\"";
    return s + attrs(p) + "/>\n";
}

std::string circle(double cx, double cy, double r, const paint& p) {
    return "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\"" +
           attrs(p) + "/>\n";
}

std::string ellipse(double cx, double cy, double rx, double ry, const paint& p) {
    return "<ellipse cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" rx=\"" + num(rx) +
           "\" ry=\"" + num(ry) + "\"" + attrs(p) + "/>\n";
}

std::string path(const std::string& d, const paint& p) {
    return "<path d=\"" + d + "\"" + attrs(p) + "/>\n";
}

std::string line(double x1, double y1, double x2, double y2, const paint& p) {
    return path(pathd().M(x1, y1).L(x2, y2), p);
}

std::string group(const std::string& transform, const std::string& body, double opacity) {
    // The body is inserted as it is, so it must already be complete elements. The opacity applies
    // to the group as one picture, so overlapping shapes inside it do not show through each other.
    std::string s = "<g";
    if (!transform.empty()) s += " transform=\"" + transform + "\"";
    if (opacity < 1) s += " opacity=\"" + num(opacity) + "\"";
    return s + ">\n" + body + "</g>\n";
}

// ---------------------------------------------------------------- paths

pathd& pathd::M(double x, double y) { d_ += "M" + num(x) + " " + num(y); return *this; }
pathd& pathd::L(double x, double y) { d_ += "L" + num(x) + " " + num(y); return *this; }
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
pathd& pathd::Z() { d_ += "Z"; return *this; }

pathd& pathd::poly(const std::vector<double>& xy) {
    // A trailing odd value is ignored. The commands are appended to what the builder already
    // holds, so several polygons can share one path.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (i == 0) M(xy[0], xy[1]); else L(xy[i], xy[i + 1]);
    }
    return Z();
}

pathd& pathd::smooth(const std::vector<double>& xy) {
    const size_t n = xy.size() / 2;
    // With fewer than three points there is no area to round, so they are joined by straight
    // lines.
    if (n < 3) return poly(xy);
    auto px = [&](size_t i) { return xy[2 * (i % n)]; };
    auto py = [&](size_t i) { return xy[2 * (i % n) + 1]; };
    M(px(0), py(0));
    for (size_t i = 0; i < n; ++i) {
        // Indices wrap modulo n, and adding n before subtracting 1 keeps the unsigned value from
        // underflowing at i = 0. For the square 0,0 60,0 60,60 0,60 the first curve gets control
        // points (10, -10) and (50, -10). The last curve ends on point 0.
        const size_t p0 = (i + n - 1), p1 = i, p2 = i + 1, p3 = i + 2;
        C(px(p1) + (px(p2) - px(p0)) / 6, py(p1) + (py(p2) - py(p0)) / 6,
          px(p2) - (px(p3) - px(p1)) / 6, py(p2) - (py(p3) - py(p1)) / 6, px(p2), py(p2));
    }
    return Z();
}

std::string star_d(double cx, double cy, double outer, double inner, int points, double turn_deg) {
    std::vector<double> xy;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate every 180 / points degrees. The y axis points down, so the
        // default turn of -90 puts the first tip straight up.
        const double a = (turn_deg + 180.0 * i / points) * M_PI / 180.0;
        const double r = (i % 2 == 0) ? outer : inner;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return pathd().poly(xy).str();
}

std::string round_rect_d(double x, double y, double w, double h, double r) {
    // A radius above half of either side would make the straight edges run backwards. A 248 x
    // 77.44 shape asked for radius 40 gets 38.72.
    r = std::min({r, w / 2, h / 2});
    return pathd()
        .M(x + r, y).L(x + w - r, y).A(r, r, 0, false, true, x + w, y + r)
        .L(x + w, y + h - r).A(r, r, 0, false, true, x + w - r, y + h)
        .L(x + r, y + h).A(r, r, 0, false, true, x, y + h - r)
        .L(x, y + r).A(r, r, 0, false, true, x + r, y).Z().str();
}

// ---------------------------------------------------------------- document

document::document(double width, double height) : width_(width), height_(height) {}

static std::string stops_xml(const std::vector<stop>& stops) {
    std::string s;
    for (const stop& st : stops) {
        s += "<stop offset=\"" + num(st.offset) + "\" stop-color=\"" + st.colour + "\"";
        if (st.opacity < 1) s += " stop-opacity=\"" + num(st.opacity) + "\"";
        s += "/>";
    }
    return s;
}

// Gradients are in the shape's bounding box, which nanosvg handles the same
// way under any group transform. It reads plain numbers there as user units,
// so the fractions are written as percentages.
static std::string pct(double fraction) { return num(fraction * 100) + "%"; }

std::string document::linear(double x1, double y1, double x2, double y2,
                             const std::vector<stop>& stops) {
    // Linear and radial gradients share this counter, which keeps ids unique within one document.
    // Ids restart at g0 in each new document, so a returned reference must be used in the document
    // that made it.
    const std::string id = "g" + std::to_string(next_id_++);
    defs_ += "<linearGradient id=\"" + id + "\" x1=\"" + pct(x1) + "\" y1=\"" + pct(y1) +
             "\" x2=\"" + pct(x2) + "\" y2=\"" + pct(y2) + "\">" + stops_xml(stops) +
             "</linearGradient>\n";
    return "url(#" + id + ")";
}

std::string document::radial(double cx, double cy, double r, const std::vector<stop>& stops) {
    const std::string id = "g" + std::to_string(next_id_++);
    defs_ += "<radialGradient id=\"" + id + "\" cx=\"" + pct(cx) + "\" cy=\"" + pct(cy) +
             "\" r=\"" + pct(r) + "\" fx=\"" + pct(cx) + "\" fy=\"" + pct(cy) + "\">" +
             stops_xml(stops) + "</radialGradient>\n";
    return "url(#" + id + ")";
}

document& document::add(const std::string& element) {
    body_ += element;
    return *this;
}

std::string document::str() const {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                    num(width_) + "\" height=\"" + num(height_) + "\" viewBox=\"0 0 " +
                    num(width_) + " " + num(height_) + "\">\n";
    if (!defs_.empty()) s += "<defs>\n" + defs_ + "</defs>\n";
    return s + body_ + "</svg>\n";
}

}  // namespace art
