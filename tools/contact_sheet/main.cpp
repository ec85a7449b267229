// contact_sheet: rasterises SVG pictures through SDL2_image (the same renderer
// the game uses) and lays them out in a labelled grid PNG.
//
//   contact_sheet [--size PX] [--columns N] [--row-per-folder]
//                 <asset_root> <output.png> <folder-or-path>...
//
// Each item is a folder below the asset root (every .svg inside it, searched
// recursively) or a resource path with or without ".svg". Pictures appear in
// the order of the items, each folder's files in natural order ("2" before
// "10"); every cell is labelled with its resource path. Runs headless: only
// software surfaces are used, no window or video driver.

#include "bitmap_font.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

//------------------------------------------------------------------------------
// Types
//------------------------------------------------------------------------------

struct options {
    int size = 128;        // rasterised picture size, pixels
    // Upper limit of pictures per row. layout() starts a new row when it is reached; a sheet whose
    // rows are all shorter is made narrower.
    int columns = 10;
    bool row_per_folder = false;
    fs::path root;
    fs::path output;
    std::vector<std::string> items;
};

// One picture to draw. make_entry() derives both strings from the path below the root, so sorting,
// folder breaks and the printed label rest on the same text.
struct entry {
    fs::path file;
    std::string label;   // resource path: relative to the root, no ".svg"
    std::string folder;  // parent folder of the label, for --row-per-folder
};

constexpr int pad = 4;            // pixels around each picture
constexpr int label_height = 12;  // strip below each picture
// The colours are written as ARGB pixel values, the format main() gives the sheet, so SDL_FillRect
// takes them without a mapping step.
constexpr std::uint32_t sheet_colour = 0xff2e2a40;
constexpr std::uint32_t check_light = 0xffdcdce6;
constexpr std::uint32_t check_dark = 0xffc6c6d4;
constexpr std::uint32_t label_colour = 0xfff2f2f2;
constexpr std::uint32_t error_colour = 0xffe03030;

//------------------------------------------------------------------------------
// Internal
//------------------------------------------------------------------------------

// Natural order: runs of digits compare by value, so "monsters/2" < "monsters/10".
bool natural_less(const std::string& a, const std::string& b) {
    // The two positions move separately because equal numbers may differ in length: "007" and "7"
    // count as equal, yet take three characters in one string and one in the other.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (da && db) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            const std::string_view na(a.data() + i, ie - i), nb(b.data() + j, je - j);
            // Compare by length first (after leading zeros), then digit by digit.
            const auto strip = [](std::string_view s) {
                while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
                // One digit is always kept, so "000" becomes "0" and not an empty run.
                return s;
            };
            const std::string_view sa = strip(na), sb = strip(nb);
            // With leading zeros gone the longer run is the larger number: "2" against "10" is one
            // digit against two, so "2" comes first. Nothing is converted to an integer, so a long
            // run cannot overflow.
            if (sa.size() != sb.size()) return sa.size() < sb.size();
            if (sa != sb) return sa < sb;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // At least one string is used up here, and the one with less left sorts first, so "a" comes
    // before "a1". If both are used up, neither is less.
    return a.size() - i < b.size() - j;
}

// For root "assets" and file "assets/ui/icon.svg" the label is "ui/icon" and the folder "ui". A
// file directly in the root has no slash in its label and gets an empty folder.
entry make_entry(const fs::path& root, const fs::path& file) {
    std::string label = fs::relative(file, root).generic_string();
    if (label.size() > 4 && label.ends_with(".svg")) label.resize(label.size() - 4);
    const auto slash = label.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : label.substr(0, slash);
    return {file, std::move(label), std::move(folder)};
}

// Collects the pictures of one item; false (with a message) if it names nothing.
bool collect(const options& opt, const std::string& item, std::vector<entry>& out) {
    const fs::path direct = opt.root / item;
    std::error_code ec;
    // Folders are tried first, so an item that matches both a folder and a picture of the same
    // name gives the folder.
    if (fs::is_directory(direct, ec)) {
        std::vector<entry> found;
        for (const auto& de : fs::recursive_directory_iterator(direct, ec)) {
            if (de.is_regular_file() && de.path().extension() == ".svg") {
                found.push_back(make_entry(opt.root, de.path()));
            }
        }
        if (found.empty()) {
            std::fprintf(stderr, "contact_sheet: no .svg files under %s\n", direct.c_str());
            return false;
        }
        // Only this item's pictures are sorted, before they are appended, so the order of the
        // items on the command line survives. A picture reached through two items is listed twice.
        std::sort(found.begin(), found.end(),
                  [](const entry& a, const entry& b) { return natural_less(a.label, b.label); });
        out.insert(out.end(), found.begin(), found.end());
        return true;
    }
    fs::path file = direct;
    // The suffix is appended, not swapped for an existing one, so "icon.v2" is looked up as
    // "icon.v2.svg".
    if (file.extension() != ".svg") file += ".svg";
    if (fs::is_regular_file(file, ec)) {
        out.push_back(make_entry(opt.root, file));
        return true;
    }
    std::fprintf(stderr, "contact_sheet: %s is neither a folder nor a picture under %s\n",
                 item.c_str(), opt.root.c_str());
    return false;
}

// The whole text must be a decimal number in min..max: "12px", "+5" and an empty string fail. The
// result is written only on success, so a failure leaves the caller's default alone.
bool parse_int(const char* text, int min, int max, int& value) {
    const std::string_view s(text);
    int v = 0;
    const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (err != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
    value = v;
    return true;
}

void usage() {
    std::fprintf(stderr,
                 "usage: contact_sheet [--size PX] [--columns N] [--row-per-folder]\n"
                 "                     <asset_root> <output.png> <folder-or-path>...\n");
}

bool parse_args(int argc, char** argv, options& opt) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its value because it stands last fails this test and ends in the
        // unknown-option branch.
        if (arg == "--size" && i + 1 < argc) {
            // The index moves on to the value here, so argv[i] in the message below is the
            // rejected text.
            if (!parse_int(argv[++i], 8, 1024, opt.size)) {
                std::fprintf(stderr, "contact_sheet: --size wants 8..1024, got %s\n", argv[i]);
                return false;
            }
        } else if (arg == "--columns" && i + 1 < argc) {
            if (!parse_int(argv[++i], 1, 64, opt.columns)) {
                std::fprintf(stderr, "contact_sheet: --columns wants 1..64, got %s\n", argv[i]);
                return false;
            }
        } else if (arg == "--row-per-folder") {
            opt.row_per_folder = true;
        } else if (arg.starts_with("--")) {
            std::fprintf(stderr, "contact_sheet: unknown option %s\n", arg.c_str());
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    // The root, the output and at least one item are required. No message is printed for this
    // case; main() shows the usage text after a false.
    if (positional.size() < 3) return false;
    opt.root = positional[0];
    opt.output = positional[1];
    opt.items.assign(positional.begin() + 2, positional.end());
    return true;
}

// A cell of the grid, counted from 0 in cells; main() turns it into pixels.
struct placed {
    int column = 0;
    int row = 0;
};

// Fills rows from left to right and returns one cell per entry at the same index. With 3 columns
// and row_per_folder, entries from folders a, a, b land at column and row (0,0), (1,0), (0,1).
std::vector<placed> layout(const options& opt, const std::vector<entry>& entries, int& rows) {
    std::vector<placed> cells;
    int column = 0, row = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The comparison is with the previous entry only, so a folder that comes back later begins
        // another row, and a subfolder counts as a folder of its own.
        const bool new_folder = opt.row_per_folder && i > 0 &&
                                entries[i].folder != entries[i - 1].folder;
        if (column == opt.columns || (new_folder && column > 0)) {
            column = 0;
            ++row;
        }
        cells.push_back({column, row});
        ++column;
    }
    rows = entries.empty() ? 0 : row + 1;
    return cells;
}

void draw_checker(SDL_Surface* sheet, int x, int y, int size) {
    constexpr int square = 16;
    for (int cy = 0; cy < size; cy += square) {
        for (int cx = 0; cx < size; cx += square) {
            const bool dark = ((cx / square) + (cy / square)) % 2 != 0;
            // Squares at the right and bottom edges are cut to stay inside the picture area: size
            // 40 gives widths 16, 16 and 8.
            SDL_Rect r{x + cx, y + cy, std::min(square, size - cx), std::min(square, size - cy)};
            SDL_FillRect(sheet, &r, dark ? check_dark : check_light);
        }
    }
}

void draw_error_cross(SDL_Surface* sheet, int x, int y, int size) {
    for (int i = 0; i < size; ++i) {
        // The 2x2 blocks reach at most one pixel past the picture area, which the padding absorbs.
        SDL_Rect a{x + i, y + i, 2, 2}, b{x + size - 1 - i, y + i, 2, 2};
        SDL_FillRect(sheet, &a, error_colour);
        SDL_FillRect(sheet, &b, error_colour);
    }
}

// Label that fits the cell; too long ones keep their tail (the distinguishing part).
std::string fit_label(const std::string& label, int width) {
    const int max_chars = (width + 1) / sheet::glyph_advance;
    // Below three characters there is no room for the two dots and a letter, so the label is
    // returned whole.
    if (static_cast<int>(label.size()) <= max_chars || max_chars < 3) return label;
    // With room for 10 characters, a label of 14 keeps its last 8 behind the two dots.
    return ".." + label.substr(label.size() - static_cast<std::size_t>(max_chars - 2));
}

// Rasterises one picture into its cell; false if SDL2_image cannot draw it.
bool draw_picture(SDL_Surface* sheet, const entry& e, int x, int y, int size) {
    SDL_RWops* rw = SDL_RWFromFile(e.file.c_str(), "rb");
    SDL_Surface* picture = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
    // IMG_LoadSizedSVG_RW leaves the stream open, so it is closed here whether or not the load
    // worked.
    if (rw) SDL_RWclose(rw);
    if (!picture) {
        std::fprintf(stderr, "contact_sheet: cannot rasterise %s: %s\n", e.file.c_str(),
                     SDL_GetError());
        return false;
    }
    // Blending lets the checkerboard drawn beforehand show through the transparent parts.
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
    // Centre pictures whose aspect ratio is not square.
    SDL_Rect dst{x + (size - picture->w) / 2, y + (size - picture->h) / 2, picture->w, picture->h};
    SDL_BlitSurface(picture, nullptr, sheet, &dst);
    SDL_FreeSurface(picture);
    return true;
}

}  // namespace

//------------------------------------------------------------------------------
// API
//------------------------------------------------------------------------------

int main(int argc, char** argv) {
    options opt;
    if (!parse_args(argc, argv, opt)) {
        usage();
        return 1;
    }
    std::vector<entry> entries;
    for (const std::string& item : opt.items) {
        // An item that names nothing ends the run before SDL is started, so there is nothing to
        // clean up.
        if (!collect(opt, item, entries)) return 1;
    }

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // The flag 0 starts no subsystem; software surfaces need none.
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "contact_sheet: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }

    const int cell_w = opt.size + 2 * pad;
    const int cell_h = opt.size + 2 * pad + label_height;
    int rows = 0;
    const std::vector<placed> cells = layout(opt, entries, rows);
    int used_columns = 0;
    // The sheet is as wide as its longest row, not as the column limit: 3 pictures of size 128
    // need 3 * 136 + 4 = 412 pixels even with 10 columns allowed.
    for (const placed& c : cells) used_columns = std::max(used_columns, c.column + 1);

    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, used_columns * cell_w + pad,
                                                        rows * cell_h + pad, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!sheet) {
        std::fprintf(stderr, "contact_sheet: cannot create the sheet: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_FillRect(sheet, nullptr, sheet_colour);

    int failures = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The first pad is the margin of the sheet, the second that of the cell: at size 128,
        // column 1 starts at 4 + 136 + 4 = 144.
        const int x = pad + cells[i].column * cell_w + pad;
        const int y = pad + cells[i].row * cell_h + pad;
        draw_checker(sheet, x, y, opt.size);
        // A picture that fails keeps its cell, marked with a cross, and the others are still
        // drawn.
        if (!draw_picture(sheet, entries[i], x, y, opt.size)) {
            draw_error_cross(sheet, x, y, opt.size);
            ++failures;
        }
        const std::string label = fit_label(entries[i].label, cell_w - 2);
        // A name before :: is looked up among namespaces and types only, so the local variable
        // called sheet does not hide the namespace.
        sheet::draw_text(sheet, x + (opt.size - sheet::text_width(label)) / 2,
                         y + opt.size + 3, label, label_colour);
    }

    const int saved = IMG_SavePNG(sheet, opt.output.c_str());
    if (saved != 0) {
        std::fprintf(stderr, "contact_sheet: cannot write %s: %s\n", opt.output.c_str(),
                     SDL_GetError());
    }
    // The save error was printed above, before this cleanup, which runs for both outcomes.
    SDL_FreeSurface(sheet);
    SDL_Quit();
    if (saved != 0) return 1;
    std::printf("contact_sheet: %zu pictures -> %s\n", entries.size(), opt.output.c_str());
    // Status 2 means the sheet was written but contains crosses; status 1 means none was saved.
    if (failures > 0) {
        std::fprintf(stderr, "contact_sheet: %d pictures failed to rasterise\n", failures);
        return 2;
    }
    return 0;
}
