// Pictures with words, one set per language: the title picture, the first
// battle's tutorial, the two attack hint icons and the language chooser's
// picture. Words become outline paths (see glyphs.h).
#include <cmath>
#include <string>

#include "draw.h"
#include "recipes.h"

namespace art {

namespace {

struct language {
    const char* folder;
    script face;
    const char* title;      // the game's name in this language's script
    const char* subtitle;   // small line under the name
    const char* drag;       // tutorial step 1
    const char* release;    // tutorial step 2
    const char* tap;        // tutorial step 3
    const char* press;      // hint icon 0: press in flight to arm and aim
    const char* lift;       // hint icon 1: lift the finger to fire
    const char* name;       // the language's own name
};

const language languages[] = {
    {"en", script::latin, "Pellbrook", "SLINGSHOT BATTLER", "Drag back", "Release", "Tap to shoot!", "TAP",
     "RELEASE", "English"},
    {"kr", script::korean, "펠브룩", "PELLBROOK", "뒤로 당기기", "놓기", "날면서 터치로 발사!", "터치!",
     "떼면 발사!", "한국어"},
    {"jp", script::japanese, "ペルブルック", "PELLBROOK", "うしろに引く", "はなす", "飛行中タップで発射!",
     "タップ!", "はなして発射!", "日本語"},
    {"cn", script::chinese, "佩尔布鲁克", "PELLBROOK", "向后拉", "松开", "飞行中点击发射!", "点击!", "松开发射!",
     "中文"},
};

std::string white_text(const text_outline& t, double line_w) {
    return path(t.d, outlined(ink, line_w)) + path(t.d, fill("#ffffff"));
}

// A white cartoon glove pointing up with its fingertip at (x, y).
std::string glove(double x, double y, double size, double line_w) {
    const double k = size / 100;
    auto X = [&](double v) { return x + (v - 36.5) * k; };
    auto Y = [&](double v) { return y + v * k; };
    const paint white = outlined("#ffffff", line_w);
    std::string s;
    s += path(round_rect_d(X(26), Y(40), 58 * k, 50 * k, 18 * k), white);
    // Three curled fingers right of the pointing one, as on a hand cursor.
    s += path(round_rect_d(X(44), Y(34), 15 * k, 26 * k, 7.5 * k), white);
    s += path(round_rect_d(X(57), Y(38), 14 * k, 24 * k, 7 * k), white);
    s += path(round_rect_d(X(69), Y(42), 14 * k, 22 * k, 7 * k), white);
    s += path(round_rect_d(X(27), Y(0), 19 * k, 62 * k, 9.5 * k), white);
    s += path(round_rect_d(X(12), Y(54), 24 * k, 17 * k, 8.5 * k), white);
    s += rect(X(30), Y(86), 50 * k, 14 * k, 5 * k, outlined("#3ea8f5", line_w));
    return s;
}

std::string ripple(double x, double y, double r) {
    return circle(x, y, r, stroke_only("#ffffff", 6, 0.9)) + circle(x, y, r * 0.55, stroke_only("#ffffff", 5, 0.6));
}

// The hero ball of the tutorial drawings.
std::string ball(double x, double y, double r) {
    std::string s = circle(x, y, r, outlined("#f45b5b", 5));
    s += circle(x - r * 0.35, y - r * 0.35, r * 0.28, fill("#ffffff", 0.45));
    s += circle(x + r * 0.15, y - r * 0.05, r * 0.16, fill(ink));
    s += circle(x + r * 0.5, y - r * 0.05, r * 0.16, fill(ink));
    return s;
}

document title(const language& lang, const glyph_font& font) {
    document doc(720, 320);
    const text_outline name = font.fit(lang.face, lang.title, 360, 128, 660, 170, 0.02);
    doc << sparkle(60, 50, 22, "#ffffff") << sparkle(670, 210, 18, "#ffffff");
    doc << lettering(doc, name, "#fff3a0", "#ffa62b", 16);
    // Ribbon with the small line.
    doc << path(pathd().poly({150, 236, 190, 236, 190, 292, 150, 292, 168, 264}), outlined("#2b7fd0", 6));
    doc << path(pathd().poly({570, 236, 530, 236, 530, 292, 570, 292, 552, 264}), outlined("#2b7fd0", 6));
    doc << path(round_rect_d(176, 226, 368, 58, 18), outlined("#3ea8f5", 6));
    const text_outline sub = font.fit(script::latin, lang.subtitle, 360, 255, 320, 30, 0.12);
    doc << path(sub.d, fill("#ffffff"));
    return doc;
}

document tutorial(const language& lang, const glyph_font& font) {
    document doc(960, 360);
    const char* captions[3] = {lang.drag, lang.release, lang.tap};
    for (int i = 0; i < 3; ++i) {
        const double x0 = 12 + i * 316, cx = x0 + 150;
        doc << path(round_rect_d(x0, 8, 300, 344, 30), outlined(doc.linear(0, 0, 0, 1, {{0, "#e9f7ff"}, {1, "#bfe6ff"}}), 7));
        doc << rect(x0 + 14, 250, 272, 12, 6, fill("#7fd96a"));
        doc << line(x0 + 14, 250, x0 + 286, 250, stroke_only(ink, 5));
        if (i == 0) {
            // Pull back: dashed band from the ball to the finger, arrow away.
            doc << ball(cx + 34, 206, 36);
            for (int k = 0; k < 4; ++k)
                doc << circle(cx + 4 - k * 22, 210 + k * 10, 5, fill(ink, 0.7));
            doc << glove(cx - 80, 222, 70, 5);
            doc << path(pathd().poly({cx + 70, 150, cx + 110, 120, cx + 104, 156}), outlined("#ffd23f", 4));
            doc << line(cx + 40, 176, cx + 96, 138, stroke_only(ink, 12));
            doc << line(cx + 40, 176, cx + 96, 138, stroke_only("#ffd23f", 6));
        } else if (i == 1) {
            // Let go: the ball flies off along an arc.
            doc << path(pathd().M(x0 + 40, 240).Q(cx, 40, x0 + 250, 150), stroke_only("#ffffff", 8, 0.9));
            doc << ball(x0 + 225, 112, 36);
            for (int k = 0; k < 3; ++k)
                doc << line(x0 + 160 - k * 12, 100 + k * 22, x0 + 190 - k * 12, 96 + k * 22, stroke_only(ink, 5));
            doc << glove(x0 + 70, 200, 66, 5);
            doc << path(pathd().M(x0 + 50, 190).L(x0 + 40, 172).M(x0 + 90, 190).L(x0 + 100, 172), stroke_only(ink, 5));
        } else {
            // Tap in flight: the ball shoots.
            doc << ball(cx - 30, 110, 36);
            for (int k = -1; k <= 1; ++k) {
                const double a = k * 0.35;
                doc << path(pathd().M(cx + 18, 110 + a * 20).L(cx + 18 + std::cos(a) * 90, 110 + std::sin(a) * 90),
                            stroke_only("#ffd23f", 8));
                doc << circle(cx + 18 + std::cos(a) * 100, 110 + std::sin(a) * 100, 10, outlined("#ffd23f", 4));
            }
            doc << ripple(cx - 60, 190, 34);
            doc << glove(cx - 60, 190, 66, 5);
        }
        // Step number and caption.
        doc << circle(x0 + 36, 40, 24, outlined("#ffa62b", 5));
        const text_outline step = font.fit(script::latin, std::to_string(i + 1), x0 + 36, 40, 30, 26);
        doc << white_text(step, 5);
        const text_outline words = font.line(lang.face, captions[i], cx, 318, 40, 272, 0.02);
        doc << white_text(words, 10);
    }
    return doc;
}

document hint_icon(const language& lang, const glyph_font& font, bool lift) {
    document doc(192, 192);
    doc << circle(96, 80, 70, outlined(doc.radial(0.4, 0.35, 0.7, {{0, lift ? "#ffb0b0" : "#a8dcff"}, {1, lift ? "#f45b5b" : "#3ea8f5"}}), 7));
    doc << ellipse(72, 40, 30, 14, fill("#ffffff", 0.35));
    if (lift) {
        // Finger rising from the screen; sparks of a shot.
        doc << glove(88, 56, 80, 5);
        doc << path(pathd().poly({140, 66, 156, 40, 172, 66}), outlined("#ffd23f", 4));
        doc << rect(150, 62, 12, 26, 4, outlined("#ffd23f", 4));
        doc << sparkle(40, 46, 14, "#ffffff");
    } else {
        // Finger pressing the screen with a ripple.
        doc << ripple(96, 72, 38);
        doc << glove(96, 70, 80, 5);
    }
    doc << path(round_rect_d(12, 136, 168, 48, 20), outlined(lift ? "#ffa62b" : "#5ccf4a", 6));
    const text_outline word = font.line(lang.face, lift ? lang.lift : lang.press, 96, 172, 32, 150, 0.03);
    doc << white_text(word, 7);
    return doc;
}

document language_picture(const language& lang, const glyph_font& font) {
    document doc(320, 96);
    doc << path(round_rect_d(6, 6, 308, 84, 42), outlined(doc.linear(0, 0, 0, 1, {{0, "#ffffff"}, {1, "#d9ecff"}}), 6));
    doc << highlight(30, 12, 260, 18, 9);
    const text_outline word = font.line(lang.face, lang.name, 160, 64, 40, 250, 0.02);
    doc << path(word.d, fill(ink));
    return doc;
}

}  // namespace

void make_languages(output& out, const glyph_font& font) {
    for (const language& lang : languages) {
        const std::string dir = std::string("image/") + lang.folder + "/";
        out.write(dir + "title", title(lang, font));
        out.write(dir + "tuto", tutorial(lang, font));
        out.write(dir + "btn_touch0", hint_icon(lang, font, false));
        out.write(dir + "btn_touch1", hint_icon(lang, font, true));
        out.write(dir + "language", language_picture(lang, font));
    }
}

}  // namespace art
