/*
 * Reads, writes and rescales the list of pictures that scenes draw early on, and runs the warm-up
 * built on it. begin_picture_warmup loads the kept list, or else the shipped one, fits it to the
 * current screen, queues it in the texture cache and turns recording on. The cache then adds to
 * that same list while scenes draw, and end_picture_warmup writes it back if its text has changed.
 * Parsing, scaling and recording all add entries through add_picture_key, which keeps them unique
 * and limited in number.
 */
#include "platform/render/picture_list.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/base/log.h"
#include "platform/base/text_words.h"
#include "platform/io/atomic_file.h"
#include "platform/render/renderer.h"

namespace pb {

namespace {

constexpr std::string_view k_magic = "pellbrook-pictures 1";

// A resource path as the asset root takes it: relative, inside it, plain bytes.
bool plain_path(std::string_view p) {
    if (p.empty() || p.size() > 256 || p.front() == '/' || p.find("..") != std::string_view::npos) return false;
    // Spaces are refused because they separate the fields of a line.
    return std::all_of(p.begin(), p.end(), [](char c) { return c > ' ' && c < 0x7f && c != '\\'; });
}

// A list file's text; empty when it is missing, unreadable or too large to be one.
std::string read_list_file(const std::filesystem::path& file) {
    constexpr std::uintmax_t k_max_bytes = 1 << 20;
    std::error_code ec;
    // When the size cannot be read, file_size returns the largest possible value, so that case
    // fails the limit as well.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > k_max_bytes)
        return {};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

bool plain_word(std::string_view w) {
    return !w.empty() && w.size() <= 64 &&
           std::all_of(w.begin(), w.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

}  // namespace

result<picture_list> parse_picture_list(std::string_view text) {
    picture_list list;
    size_t at = 0;
    int line_no = 0;
    while (at <= text.size()) {
        // Without a further newline the line runs to the end of the text, and `at` then passes the
        // size and ends the loop. A closing newline yields one last empty line, which the word
        // count skips.
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++line_no;
        if (line_no == 1) {
            if (line != k_magic) return error{"not a picture list"};
            continue;
        }
        const auto w = split_words(line);
        if (line_no == 2) {
            if (w.size() != 3 || w[0] != "screen" || !parse_int(w[1], list.screen_w) || !parse_int(w[2], list.screen_h) ||
                list.screen_w <= 0 || list.screen_h <= 0 || list.screen_w > 16384 || list.screen_h > 16384)
                return error{"picture list without a screen size"};
            continue;
        }
        if (w.size() != 4) continue;
        picture_key k;
        // The size must be a step of the cache itself: 1024 is kept, while 1000 would round up to
        // 1024 and is skipped.
        if (!plain_word(w[0]) || !parse_int(w[1], k.bucket) || texture_cache::bucket_for(float(k.bucket)) != k.bucket ||
            (w[2] != "g" && w[2] != "-") || !plain_path(w[3]))
            continue;
        k.scene = std::string(w[0]);
        k.greyed = w[2] == "g";
        k.path = std::string(w[3]);
        add_picture_key(list, k);
    }
    // Reached when the text is the first line alone, with no newline after it.
    if (line_no < 2) return error{"picture list without a screen size"};
    return list;
}

std::string format_picture_list(const picture_list& list) {
    std::string out(k_magic);
    out += "\nscreen " + std::to_string(list.screen_w) + " " + std::to_string(list.screen_h) + "\n";
    // Entries keep their order, so an unchanged list gives the same text again, which
    // end_picture_warmup relies on.
    for (const picture_key& k : list.keys)
        out += k.scene + " " + std::to_string(k.bucket) + (k.greyed ? " g " : " - ") + k.path + "\n";
    return out;
}

picture_list scaled_picture_list(const picture_list& list, int w, int h) {
    picture_list out;
    out.screen_w = w;
    out.screen_h = h;
    const bool same = list.screen_w == w && list.screen_h == h;
    // From 1280x720 to 1920x1200 the ratios are 1.5 and 1.67; the smaller one turns step 512 into
    // 768.
    const float k = same || list.screen_w <= 0 || list.screen_h <= 0
                        ? 1.0f
                        : std::min(float(w) / float(list.screen_w), float(h) / float(list.screen_h));
    for (picture_key key : list.keys) {
        // Different steps can meet after scaling: at half size, 16 and 24 both become 16, and
        // add_picture_key drops the second.
        if (!same) key.bucket = texture_cache::bucket_for(float(key.bucket) * k);
        add_picture_key(out, key);
    }
    return out;
}

// False means either a full list or a key already present; the list is unchanged in both cases.
bool add_picture_key(picture_list& list, const picture_key& key) {
    if (list.keys.size() >= k_picture_list_max) return false;
    if (std::find(list.keys.begin(), list.keys.end(), key) != list.keys.end()) return false;
    list.keys.push_back(key);
    return true;
}

namespace {
// Read when a window is created, so it has to be set before that; a running warm-up keeps its own
// copy of the path.
std::filesystem::path g_list_file;
}  // namespace

void set_picture_list_file(const std::filesystem::path& file) { g_list_file = file; }
const std::filesystem::path& picture_list_file() { return g_list_file; }

picture_warmup begin_picture_warmup(renderer& view, const std::filesystem::path& kept,
                                    const std::filesystem::path& shipped) {
    picture_warmup w{.kept = kept, .kept_text = read_list_file(kept)};
    auto list = parse_picture_list(w.kept_text);
    if (!list) {
        // Empty text means there was no usable file, as on a first start, and is not reported as
        // damage.
        if (!w.kept_text.empty()) PB_LOG_INFO("the kept picture list is damaged; it is recorded anew");
        list = parse_picture_list(read_list_file(shipped));
    }
    texture_cache& cache = view.textures();
    // The cache records into this list, so new pictures join the loaded ones. If neither file
    // parses, it starts empty at the current screen size.
    cache.recorded() = list ? scaled_picture_list(*list, view.width(), view.height())
                            : picture_list{.screen_w = view.width(), .screen_h = view.height(), .keys = {}};
    cache.prefetch(cache.recorded());
    cache.recording_enabled = true;
    return w;
}

status end_picture_warmup(renderer& view, const picture_warmup& warmup) {
    if (warmup.kept.empty()) return {};
    const std::string text = format_picture_list(view.textures().recorded());
    // A list taken from the shipped file, or scaled from another screen size, differs from the
    // kept text and is therefore written even when no new picture was noted.
    if (text == warmup.kept_text) return {};
    return write_file_atomically(warmup.kept, text, "picture list");
}

}  // namespace pb
