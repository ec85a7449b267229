// The language fonts: every line of each language's text lists has all its
// glyphs in that language's font, as the game loads it (offscreen renderer).
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io/resources.h"
#include "platform/render/renderer.h"
#include "state/data_rules.h"
#include "state/globalsingleton.h"
#include "ui/baseui.h"

namespace {

namespace fs = std::filesystem;

// Code points of a UTF-8 string; malformed bytes come back as U+FFFD so they fail.
std::vector<uint32_t> code_points(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's value gives the number of bytes that follow it: 0x41 has none, 0xC3 one,
        // 0xED two and 0xF0 three.
        const int extra = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
        // A stray continuation byte, or a sequence that would run past the end, costs one byte and
        // yields one U+FFFD, so the loop still advances and picks up again at the next lead byte.
        if ((b & 0xc0) == 0x80 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For 0xED 0x95 0x9C it is 0x3f >> 2 =
        // 0x0f, leaving 0x0D; the loop below then makes 0x355 and finally U+D55C.
        uint32_t cp = extra ? b & (0x3fu >> extra) : b;
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3fu);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

struct language_case {
    const char* folder;
    globalsingleton::LANGUAGETYPE ltype;
};
// googletest prints the parameter through this in its messages, in place of the struct's raw
// bytes.
void PrintTo(const language_case& c, std::ostream* os) { *os << c.folder; }

class LanguageGlyphs : public ::testing::TestWithParam<language_case> {
protected:
    void SetUp() override {
        // Set before the renderer is created, because SDL picks its driver when video starts; the
        // dummy driver needs no display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        auto r = pb::renderer::create_offscreen(320, 180);
        ASSERT_TRUE(r.ok()) << r.message();
        view = std::move(*r);
    }
    void TearDown() override {
        // The renderer goes first, since what it holds from SDL has to be released while SDL is
        // still running.
        view.reset();
        SDL_Quit();
    }
    std::unique_ptr<pb::renderer> view;
};

TEST_P(LanguageGlyphs, EveryLineOfTheTextListsHasItsGlyphs) {
    const char* font_path = baseui::FontOf(GetParam().ltype);
    const auto file = pb::find_resource(font_path, {".ttf"});
    ASSERT_TRUE(file) << font_path << " is not in the build's assets";
    EXPECT_TRUE(fs::exists(pb::asset_root() / (std::string(font_path) + "-LICENSE.txt"))) << font_path;
    // Which glyphs exist is a property of the font file, so checking one size is enough.
    TTF_Font* font = view->font(font_path, 32);
    ASSERT_NE(font, nullptr) << font_path;

    const fs::path lists = fs::path(PB_TEST_SOURCE_DIR) / "assets" / "data" / GetParam().folder;
    int files = 0, checked = 0;
    // Every list the game loads, so a new list is checked as soon as it exists.
    for (const data_rules::text_list& entry : data_rules::text_lists) {
        const char* list = entry.name;
        // Binary mode keeps the bytes as stored, so a CRLF file leaves a '\r' at the end of a
        // line; it is skipped below with tabs and the byte order mark, which need no glyph.
        std::ifstream in(lists / (std::string(list) + ".txt"), std::ios::binary);
        // A list that cannot be opened ends the test here, while a missing glyph further down is
        // recorded and the loop goes on, so one run reports the other gaps too.
        ASSERT_TRUE(in) << (lists / list);
        ++files;
        std::string line;
        int row = 0;
        while (std::getline(in, line)) {
            ++row;
            for (uint32_t cp : code_points(line)) {
                if (cp == '\r' || cp == '\t' || cp == 0xfeff) continue;
                ++checked;
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
                    << "U+" << std::hex << cp << std::dec << " of " << list << ".txt line " << row << " in " << font_path;
            }
        }
    }
    EXPECT_EQ(files, static_cast<int>(data_rules::text_lists.size()));
    EXPECT_GT(checked, 100);  // the lists were really read
    // Text the screens build at run time: numbers with group separators, the version line.
    for (uint32_t cp : code_points("0123456789,.:+-x%| Version : "))
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << "U+" << std::hex << cp << " in " << font_path;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageGlyphs,
                         ::testing::Values(language_case{"en", globalsingleton::lng_en},
                                           language_case{"kr", globalsingleton::lng_kr},
                                           language_case{"jp", globalsingleton::lng_jp},
                                           language_case{"cn", globalsingleton::lng_cn}),
                         [](const auto& p) { return std::string(p.param.folder); });

}  // namespace
