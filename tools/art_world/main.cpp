// art_world: writes the game's world art (maps, campaign tiles, items,
// effects, logo, per-language pictures and the UI skin) as SVG files.
//
//   art_world <asset-dir> [--font <file.ttc>]
#include <cstdio>
#include <string>

#include "glyphs.h"
#include "output.h"
#include "recipes.h"

namespace {

// Debian's fonts-noto-cjk; it covers Latin, Hangul, Kana and Han.
constexpr const char* default_font = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";

}  // namespace

int main(int argc, char** argv) {
    std::string root, font_file = default_font;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--font" && i + 1 < argc) font_file = argv[++i];
        else if (root.empty() && arg.rfind("--", 0) != 0) root = arg;
        else {
            std::fprintf(stderr, "art_world: unknown argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: art_world <asset-dir> [--font <file.ttc>]\n");
        return 2;
    }

    std::string error;
    auto font = art::glyph_font::open(font_file, error);
    if (!font) {
        std::fprintf(stderr, "art_world: %s (install fonts-noto-cjk or pass --font)\n", error.c_str());
        return 1;
    }

    art::output out(root);
    art::make_maps(out);
    art::make_world(out);
    art::make_props(out);
    art::make_ui(out);
    art::make_logo(out, *font);
    art::make_icon(out);
    art::make_languages(out, *font);

    if (!font->missing().empty()) {
        std::fprintf(stderr, "art_world: the font %s has no glyphs for: %s\n", font_file.c_str(),
                     font->missing().c_str());
        return 1;
    }
    for (const std::string& e : out.errors()) std::fprintf(stderr, "art_world: %s\n", e.c_str());
    if (!out.errors().empty()) return 1;
    std::printf("art_world: wrote %zu pictures to %s\n", out.written().size(), root.c_str());
    return 0;
}
