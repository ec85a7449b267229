// The intro logo, and the lettering style shared with the title pictures.
#include <string>

#include "draw.h"
#include "recipes.h"

namespace art {

std::string lettering(document& doc, const text_outline& text, const std::string& top,
                      const std::string& bottom, double line_w) {
    if (text.d.empty()) return {};
    std::string s;
    // Drop shadow, then the thick outline, then the gradient face.
    s += group("translate(0 " + num(line_w * 0.6) + ")", path(text.d, outlined(ink, line_w * 1.1)));
    s += path(text.d, outlined(ink, line_w));
    s += path(text.d, fill(doc.linear(0, 0, 0, 1, {{0, top}, {0.55, bottom}, {1, shade(bottom, -0.15)}})));
    return s;
}

std::string slingshot(double cx, double cy, double size, double line_w) {
    const double k = size / 100;  // drawn on a 100-unit grid
    auto X = [&](double x) { return cx + (x - 50) * k; };
    auto Y = [&](double y) { return cy + (y - 50) * k; };
    std::string s;
    // Y-shaped wooden fork.
    s += path(pathd()
                  .M(X(44), Y(96)).L(X(44), Y(60)).Q(X(18), Y(50), X(16), Y(12)).L(X(28), Y(10)).Q(X(30), Y(40), X(50), Y(48))
                  .Q(X(70), Y(40), X(72), Y(10)).L(X(84), Y(12)).Q(X(82), Y(50), X(56), Y(60)).L(X(56), Y(96)).Z(),
              outlined("#c98c4f", line_w));
    s += rect(X(42), Y(66), 16 * k, 10 * k, 3 * k, outlined("#f45b5b", line_w * 0.7));
    // Band pulled back with a pebble in it.
    const std::string band = pathd().M(X(22), Y(14)).L(X(42), Y(36)).M(X(78), Y(14)).L(X(58), Y(36)).str();
    s += path(band, stroke_only(ink, line_w * 1.8));
    s += path(band, stroke_only("#ff8a65", line_w * 0.8));
    s += circle(X(50), Y(30), 11 * k, outlined("#8a86a8", line_w * 0.8));
    s += circle(X(46), Y(26), 4 * k, fill("#ffffff", 0.5));
    return s;
}

void make_logo(output& out, const glyph_font& font) {
    document doc(640, 400);
    doc << circle(320, 150, 130, fill(doc.radial(0.5, 0.5, 0.5, {{0, "#fff7c2", 0.9}, {1, "#ffd23f", 0}})));
    doc << circle(320, 140, 100, outlined(doc.linear(0, 0, 0, 1, {{0, "#6cc4ff"}, {1, "#3ea8f5"}}), 8));
    doc << ellipse(290, 80, 50, 22, fill("#ffffff", 0.35));
    doc << slingshot(320, 140, 150, 7);
    doc << sparkle(440, 60, 20, "#ffffff") << sparkle(200, 220, 14, "#ffffff");
    const text_outline name = font.fit(script::latin, "PELLBROOK", 320, 320, 560, 90, 0.04);
    doc << lettering(doc, name, "#fff3a0", "#ffa62b", 14);
    out.write("logo", doc);
}

void make_icon(output& out) {
    // The logo's emblem alone on a square, for the desktop's menus and docks;
    // the lines are thicker than the logo's so it still reads at 16 px.
    document doc(256, 256);
    doc << circle(128, 128, 126, fill(doc.radial(0.5, 0.5, 0.5, {{0, "#fff7c2", 0.9}, {1, "#ffd23f", 0}})));
    doc << circle(128, 128, 108, outlined(doc.linear(0, 0, 0, 1, {{0, "#6cc4ff"}, {1, "#3ea8f5"}}), 10));
    doc << ellipse(96, 62, 52, 22, fill("#ffffff", 0.35));
    doc << slingshot(128, 132, 170, 9);
    doc << sparkle(212, 40, 18, "#ffffff");
    out.write("icon", doc);
}

}  // namespace art
