/*
 * Turns text into filled vector outlines using the glyphs of a font collection read through
 * FreeType. Opening loads the faces, and shaping then picks one by script, decodes the text, and
 * collects the glyph contours as commands in em units together with their bounds. Two layout
 * methods choose a scale and an origin from those bounds and hand both to a common step that
 * writes the final path. Characters without a glyph are gathered along the way in a member that
 * grows from call to call.
 */
#include "glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <limits>

#include "svg.h"

namespace art {

namespace {

// One outline command in em units, y pointing down.
struct command {
    char op;  // M L Q C Z
    // Points as x, y pairs with the end point last: M and L use one pair, Q two, C three and Z
    // none.
    std::array<double, 6> p{};
};

// Handed to the FreeType callbacks through their user pointer. It shifts each point by the pen
// position, converts font units to em and flips y, because fonts count upwards.
struct decompose_state {
    std::vector<command>* out;
    double pen_x;     // font units
    double unit;      // 1 / units per em
    // True while a contour has been started but not yet closed with Z.
    bool open = false;
    double x(const FT_Vector* v) const { return (pen_x + double(v->x)) * unit; }
    double y(const FT_Vector* v) const { return -double(v->y) * unit; }
};

// FreeType reports no end of contour, so the start of the next one closes the one before; shape()
// closes the last. The callbacks return 0 because any other value would stop the decomposition.
int move_to(const FT_Vector* to, void* user) {
    auto* s = static_cast<decompose_state*>(user);
    if (s->open) s->out->push_back({'Z', {}});
    s->out->push_back({'M', {s->x(to), s->y(to)}});
    s->open = true;
    return 0;
}

int line_to(const FT_Vector* to, void* user) {
    auto* s = static_cast<decompose_state*>(user);
    s->out->push_back({'L', {s->x(to), s->y(to)}});
    return 0;
}

int conic_to(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* s = static_cast<decompose_state*>(user);
    s->out->push_back({'Q', {s->x(c), s->y(c), s->x(to), s->y(to)}});
    return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* s = static_cast<decompose_state*>(user);
    s->out->push_back({'C', {s->x(c1), s->y(c1), s->x(c2), s->y(c2), s->x(to), s->y(to)}});
    return 0;
}

const char* family_of(script s) {
    switch (s) {
        case script::korean: return "Noto Sans CJK KR";
        case script::chinese: return "Noto Sans CJK SC";
        case script::japanese: return "Noto Sans CJK JP";
        // Latin has no family of its own here and shares the Japanese one.
        case script::latin: break;
    }
    return "Noto Sans CJK JP";
}

}  // namespace

// Expects well-formed UTF-8 and does not validate it. The lead byte gives the number of following
// bytes, each adding six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9. If the text
// ends inside a character, the bits read so far are still output.
std::vector<char32_t> decode_utf8(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3f);
        out.push_back(cp);
    }
    return out;
}

struct glyph_font::impl {
    // Stays null until FreeType has started; the destructor checks this.
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;               // every face of the collection
    // Runs parallel to faces: the same index must mean the same face in both.
    std::vector<std::string> families;

    ~impl() {
        // Faces go before the library, since closing the library also destroys any faces still
        // open in it.
        for (FT_Face f : faces) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }

    FT_Face face_for(script s) const {
        for (size_t i = 0; i < faces.size(); ++i)
            if (families[i] == family_of(s)) return faces[i];
        // Without a face of the wanted family the first one serves. There is one, because open()
        // returns a font only after loading face 0.
        return faces.front();
    }
};

glyph_font::glyph_font(std::unique_ptr<impl> p) : impl_(std::move(p)) {}
// Defined below impl because destroying the unique_ptr needs the complete type.
glyph_font::~glyph_font() = default;

// Returns null and sets error on failure; what was acquired by then is released by the destructor
// of impl.
std::unique_ptr<glyph_font> glyph_font::open(const std::string& file, std::string& error) {
    auto p = std::make_unique<impl>();
    if (FT_Init_FreeType(&p->library) != 0) {
        error = "FreeType could not start";
        return nullptr;
    }
    FT_Face first = nullptr;
    if (FT_New_Face(p->library, file.c_str(), 0, &first) != 0) {
        error = "cannot open font " + file;
        return nullptr;
    }
    // Only an opened face tells how many the file holds, so face 0 is loaded ahead of the loop.
    const long count = first->num_faces;
    p->faces.push_back(first);
    p->families.push_back(first->family_name ? first->family_name : "");
    for (long i = 1; i < count; ++i) {
        FT_Face f = nullptr;
        // A later face that fails to load is skipped in both lists, so they stay in step.
        if (FT_New_Face(p->library, file.c_str(), i, &f) != 0) continue;
        p->faces.push_back(f);
        p->families.push_back(f->family_name ? f->family_name : "");
    }
    return std::unique_ptr<glyph_font>(new glyph_font(std::move(p)));
}

// Outline commands of a line in em units, y down, baseline at 0.
struct glyph_font::shaped {
    std::vector<command> cmds;
    double l = 0, t = 0, r = 0, b = 0;  // bounds (control points included)
    double advance = 0;
};

// Encodes the character back to UTF-8, for example U+20AC as E2 82 AC, and appends it only if it
// is not yet listed.
void glyph_font::note_missing(char32_t cp) const {
    std::string utf8;
    if (cp < 0x80) {
        utf8 += char(cp);
    } else if (cp < 0x800) {
        utf8 += char(0xc0 | (cp >> 6));
        utf8 += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        utf8 += char(0xe0 | (cp >> 12));
        utf8 += char(0x80 | ((cp >> 6) & 0x3f));
        utf8 += char(0x80 | (cp & 0x3f));
    } else {
        utf8 += char(0xf0 | (cp >> 18));
        utf8 += char(0x80 | ((cp >> 12) & 0x3f));
        utf8 += char(0x80 | ((cp >> 6) & 0x3f));
        utf8 += char(0x80 | (cp & 0x3f));
    }
    if (missing_.find(utf8) == std::string::npos) missing_ += utf8;
}

glyph_font::shaped glyph_font::shape(script s, const std::string& utf8, double tracking) const {
    FT_Face face = impl_->face_for(s);
    const double unit = 1.0 / face->units_per_EM;
    shaped out;
    FT_Outline_Funcs funcs{};
    funcs.move_to = move_to;
    funcs.line_to = line_to;
    funcs.conic_to = conic_to;
    funcs.cubic_to = cubic_to;

    decompose_state state{&out.cmds, 0.0, unit};
    FT_UInt previous = 0;
    for (char32_t cp : decode_utf8(utf8)) {
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        if (index == 0 && cp != U' ') note_missing(cp);
        // Kerning needs a real glyph on both sides. It is asked for unscaled, because the pen
        // moves in font units.
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, previous, index, FT_KERNING_UNSCALED, &k);
            state.pen_x += double(k.x);
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Reset for each glyph, so that its first move does not add a Z for the glyph before.
            state.open = false;
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &state);
            if (state.open) out.cmds.push_back({'Z', {}});
        }
        // Tracking is given in em: 0.05 in a face of 1000 units per em adds 50 units. It also
        // follows the last character, so it counts in the advance but not in the bounds.
        state.pen_x += double(face->glyph->advance.x) + tracking * face->units_per_EM;
        previous = index;
    }
    out.advance = state.pen_x * unit;

    // Control points count as well. A curve stays within the hull of its points, so the box may be
    // larger than the ink but never cuts it off.
    double l = std::numeric_limits<double>::max(), t = l, r = -l, b = -l;
    for (const command& c : out.cmds) {
        const int n = c.op == 'M' || c.op == 'L' ? 1 : c.op == 'Q' ? 2 : c.op == 'C' ? 3 : 0;
        for (int k = 0; k < n; ++k) {
            l = std::min(l, c.p[2 * k]);
            r = std::max(r, c.p[2 * k]);
            t = std::min(t, c.p[2 * k + 1]);
            b = std::max(b, c.p[2 * k + 1]);
        }
    }
    // Text without contours, such as a lone space, keeps zero bounds instead of the extreme start
    // values.
    if (!out.cmds.empty()) {
        out.l = l;
        out.t = t;
        out.r = r;
        out.b = b;
    }
    return out;
}

// Scale is pixels per em, and (ox, oy) is where the em origin lands. No flip is needed, as the
// commands already have y pointing down.
text_outline glyph_font::emit(const shaped& sh, double scale, double ox, double oy) {
    text_outline out;
    if (sh.cmds.empty()) return out;
    pathd d;
    for (const command& c : sh.cmds) {
        auto X = [&](int k) { return ox + c.p[2 * k] * scale; };
        auto Y = [&](int k) { return oy + c.p[2 * k + 1] * scale; };
        switch (c.op) {
            case 'M': d.M(X(0), Y(0)); break;
            case 'L': d.L(X(0), Y(0)); break;
            case 'Q': d.Q(X(0), Y(0), X(1), Y(1)); break;
            case 'C': d.C(X(0), Y(0), X(1), Y(1), X(2), Y(2)); break;
            default: d.Z(); break;
        }
    }
    out.d = d.str();
    out.left = ox + sh.l * scale;
    out.right = ox + sh.r * scale;
    out.top = oy + sh.t * scale;
    out.bottom = oy + sh.b * scale;
    return out;
}

text_outline glyph_font::fit(script s, const std::string& utf8, double cx, double cy, double max_w,
                             double max_h, double tracking) const {
    const shaped sh = shape(s, utf8, tracking);
    // Leaves before the divisions below, which need bounds with a width and height.
    if (sh.cmds.empty()) return {};
    // The tighter limit wins: bounds 2 em wide and 0.7 em high in a box of 100 by 50 give min(50,
    // 71.4) = 50, so the shape keeps its proportions.
    const double scale = std::min(max_w / (sh.r - sh.l), max_h / (sh.b - sh.t));
    return emit(sh, scale, cx - (sh.l + sh.r) / 2 * scale, cy - (sh.t + sh.b) / 2 * scale);
}

text_outline glyph_font::line(script s, const std::string& utf8, double cx, double baseline, double em_px,
                              double max_w, double tracking) const {
    const shaped sh = shape(s, utf8, tracking);
    if (sh.cmds.empty()) return {};
    // The em size is only ever reduced: at 40 px, text 3 em wide needs 120 px, so a limit of 90
    // lowers the scale to 30. The baseline stays where the caller put it, and only x is centred.
    const double scale = std::min(em_px, max_w / (sh.r - sh.l));
    return emit(sh, scale, cx - (sh.l + sh.r) / 2 * scale, baseline);
}

}  // namespace art
