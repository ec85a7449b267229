// Text as outline paths: nanosvg cannot draw <text>, so words in pictures are
// turned into path data from a font's glyph outlines (FreeType).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace art {

// Which regional face of the CJK collection to use; the faces differ in the
// shapes of shared Han characters.
enum class script { latin, korean, japanese, chinese };

// A line of text laid out as outline path data in picture coordinates.
struct text_outline {
    std::string d;                     // path data, absolute coordinates
    double left = 0, top = 0, right = 0, bottom = 0;  // bounds of the outlines
};

class glyph_font {
public:
    // Opens a font collection (TTC/OTF). Returns null and fills error on failure.
    static std::unique_ptr<glyph_font> open(const std::string& file, std::string& error);
    ~glyph_font();
    glyph_font(const glyph_font&) = delete;
    glyph_font& operator=(const glyph_font&) = delete;

    // Lays out one line so that its outlines are centred on (cx, cy) and fill
    // a box of at most max_w x max_h (the text keeps its proportions).
    // tracking adds letter spacing as a fraction of the em size.
    text_outline fit(script s, const std::string& utf8, double cx, double cy, double max_w,
                     double max_h, double tracking = 0.0) const;

    // Lays out one line at a type size of em_px (shrunk to max_w if wider),
    // centred on cx with its baseline at y, so lines set at the same size
    // match however their letters reach up or down.
    text_outline line(script s, const std::string& utf8, double cx, double baseline, double em_px,
                      double max_w, double tracking = 0.0) const;

    // Characters that some layout asked for and the font could not draw
    // (UTF-8, each once); a picture with such a gap must not ship.
    const std::string& missing() const { return missing_; }

private:
    struct impl;
    struct shaped;
    shaped shape(script s, const std::string& utf8, double tracking) const;
    static text_outline emit(const shaped& sh, double scale, double ox, double oy);
    void note_missing(char32_t cp) const;
    explicit glyph_font(std::unique_ptr<impl> p);
    std::unique_ptr<impl> impl_;
    mutable std::string missing_;
};

std::vector<char32_t> decode_utf8(const std::string& text);

}  // namespace art
