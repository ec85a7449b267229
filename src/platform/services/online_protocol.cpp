/*
 * Builds and checks what travels between the game and the leaderboard server. On the sending side,
 * sign_request signs the text from signing_message and format_score_report writes the JSON body;
 * on the receiving side, check_request rebuilds that same text from the parts it is given and
 * parse_score_report reads the body back. Both sides must therefore form the signed text byte for
 * byte alike. The functions keep no state between calls apart from libsodium's start-up, which
 * crypto_ready runs and which has to come before keys, signatures or nonces are made. Bad input
 * comes back as an error or an empty optional.
 */
#include "platform/services/online_protocol.h"

#include <sodium.h>

#include <cstring>
#include <nlohmann/json.hpp>

namespace pb::online {

namespace {

constexpr std::string_view k_achievements[] = {
    "Expert",        "Beginner",       "Legion",         "Squad",        "Duo",         "Legendary",
    "Elite",         "Veteran",        "Rookie",         "Monster Slayer", "Monster Killer", "Monster Hunter",
    "Combo master",  "Combo mania",    "Combo Attack",   "Quest collector", "Quest hunter", "Guild member"};

// Takes plain decimal digits only, so a sign, a space or an empty text is refused, and `out` is
// written only on success.
bool parse_i64(std::string_view s, int64_t& out) {
    // Eighteen digits reach at most 999999999999999999, which fits int64_t, so the loop below
    // cannot overflow.
    if (s.empty() || s.size() > 18) return false;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// Next UTF-8 code point of `s` from `at`; 0 on a malformed sequence.
char32_t next_code_point(std::string_view s, size_t& at) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(at);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) { cp = c; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return 0;
    // The last byte of the sequence must lie inside `s`: a three-byte lead at 0 in a two-byte text
    // gives 0 + 2 >= 2 and is refused before anything is read past the end.
    if (at + static_cast<size_t>(extra) >= s.size() && extra > 0) return 0;
    // Each continuation byte adds six bits. C3 A9 starts with cp = 3 and ends as (3 << 6) | 0x29 =
    // 0xE9.
    for (int i = 1; i <= extra; ++i) {
        const unsigned char d = b(at + i);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms and surrogates are not text.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    // `at` moves only on success, so a caller that gets 0 must stop or it would read the same
    // bytes for ever. A real NUL byte also yields 0 and counts as malformed.
    at += static_cast<size_t>(extra) + 1;
    return cp;
}

bool name_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||  // Latin letters with accents
           (c >= 0xAC00 && c <= 0xD7A3) ||                           // Hangul syllables
           (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC ||  // kana
           (c >= 0x4E00 && c <= 0x9FFF);                              // CJK ideographs
}

}  // namespace

// The comparison is exact, case and spelling included, so the identifiers in k_boards must stay as
// they are on both sides.
bool known_board(std::string_view id) {
    for (auto b : k_boards)
        if (b == id) return true;
    return false;
}

bool known_achievement(std::string_view id) {
    for (auto a : k_achievements)
        if (a == id) return true;
    return false;
}

bool crypto_ready() {
    // sodium_init gives 0 the first time, 1 when it has already run and -1 on failure. The static
    // keeps the first answer, so a failed start is not tried again.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

key_pair make_key_pair() {
    key_pair k;
    crypto_sign_keypair(k.pub.data(), k.secret.data());
    return k;
}

// The detached form leaves the message out of the result, so verify needs the very same bytes
// again.
signature sign(const secret_key& secret, std::string_view message) {
    signature s{};
    crypto_sign_detached(s.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret.data());
    return s;
}

bool verify(const public_key& pub, std::string_view message, const signature& sig) {
    return crypto_sign_verify_detached(sig.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), pub.data()) == 0;
}

std::string to_base64(const unsigned char* data, size_t size) {
    // The encoded length counts the closing NUL that sodium writes, so the buffer starts one
    // longer than the text: 45 for a 32-byte key, cut to 44 below.
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

template <size_t N>
std::optional<std::array<unsigned char, N>> from_base64(std::string_view text) {
    std::array<unsigned char, N> out{};
    size_t len = 0;
    const char* end = nullptr;
    // Padded base64 of N bytes is 4 * ((N + 2) / 3) characters long, 44 for 32 bytes and 88 for
    // 64; longer text is turned away before decoding.
    if (text.size() > 4 * ((N + 2) / 3)) return std::nullopt;
    // With `end` passed in, sodium stops at the first character it cannot use and still reports
    // success. The test on `end` is what refuses trailing text, and the one on `len` refuses short
    // input.
    if (sodium_base642bin(out.data(), N, text.data(), text.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        len != N || end != text.data() + text.size())
        return std::nullopt;
    return out;
}
// The template's body lives here, so only sizes instantiated in this place link: 32 for public
// keys, 64 for signatures. Another size needs its own line.
template std::optional<std::array<unsigned char, 32>> from_base64<32>(std::string_view);
template std::optional<std::array<unsigned char, 64>> from_base64<64>(std::string_view);

std::string to_hex(const unsigned char* data, size_t size) {
    // sodium_bin2hex writes a NUL after the digits; the extra character holds it and is dropped
    // again.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

std::string sha256_hex(std::string_view data) {
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return to_hex(h, sizeof h);
}

std::string signing_message(std::string_view method, std::string_view path, std::string_view time,
                            std::string_view nonce, std::string_view body) {
    // The leading tag differs from the one in replay_signing_message, so a signature made for one
    // kind of message does not verify as the other. The body enters as its hash, which keeps the
    // signed text short whatever the body's size.
    std::string m = "pellbrook-request-v1\n";
    m.append(method).append("\n").append(path).append("\n").append(time).append("\n").append(nonce).append("\n");
    m += sha256_hex(body);
    return m;
}

std::string replay_signing_message(std::string_view replay_text) {
    return "pellbrook-replay-v1\n" + sha256_hex(replay_text);
}

std::string make_nonce() {
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    return to_hex(b, sizeof b);
}

// Runs the cheap checks of form and clock first and the signature last. It keeps no record of
// nonces: it hands the nonce back in the result, and spotting a repeat is up to the caller.
result<request_auth> check_request(std::string_view method, std::string_view path, std::string_view body,
                                   std::string_view key, std::string_view time, std::string_view nonce,
                                   std::string_view sig, int64_t now) {
    if (key.empty() || time.empty() || nonce.empty() || sig.empty())
        return error{"the request is not signed (X-Pb-Key, X-Pb-Time, X-Pb-Nonce and X-Pb-Signature are needed)"};
    request_auth a;
    const auto k = from_base64<32>(key);
    if (!k) return error{"X-Pb-Key is not a base64 ed25519 public key"};
    a.key = *k;
    if (!parse_i64(time, a.time)) return error{"X-Pb-Time is not a whole number of seconds"};
    // Both edges are accepted: with now = 1000 and a window of 300, times 700 to 1300 pass.
    if (a.time < now - k_request_window_seconds || a.time > now + k_request_window_seconds)
        return error{"the request's time is more than " + std::to_string(k_request_window_seconds) +
                     " s from the server's clock (check the device's clock)"};
    if (nonce.size() != 32) return error{"X-Pb-Nonce must be 32 hex digits"};
    for (char c : nonce)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return error{"X-Pb-Nonce must be 32 lowercase hex digits"};
    a.nonce = nonce;
    const auto s = from_base64<64>(sig);
    if (!s) return error{"X-Pb-Signature is not a base64 ed25519 signature"};
    a.sig = *s;
    // The time and nonce are signed as the received text, not as parsed values, so "007" and "7"
    // are different messages.
    if (!verify(a.key, signing_message(method, path, time, nonce, body), a.sig))
        return error{"the request's signature does not match its key"};
    return a;
}

signed_headers sign_request(const key_pair& keys, std::string_view method, std::string_view path,
                            std::string_view body, int64_t now) {
    signed_headers h;
    h.key = to_base64(keys.pub);
    h.time = std::to_string(now);
    h.nonce = make_nonce();
    // The signature covers the exact strings put into `h`; send those unchanged, with the same
    // method, path and body.
    h.signature = to_base64(sign(keys.secret, signing_message(method, path, h.time, h.nonce, body)));
    return h;
}

status check_display_name(std::string_view name) {
    size_t at = 0, count = 0;
    // Starting as if a space came before lets the double-space test refuse a leading space too.
    char32_t prev = ' ';
    while (at < name.size()) {
        const char32_t c = next_code_point(name, at);
        if (c == 0) return error{"the name is not valid UTF-8 text"};
        ++count;
        // Counts characters, not bytes, and stops at the 21st; the length check below then refuses
        // the name, so the rest need not be decoded.
        if (count > k_name_max) break;
        if (c == ' ') {
            if (prev == ' ') return error{"the name may not start with a space or have two in a row"};
        } else if (!name_letter(c) && c != '_' && c != '-' && c != '.') {
            return error{"the name may hold only letters, digits, '_', '-', '.' and single spaces"};
        }
        prev = c;
    }
    if (count < k_name_min || count > k_name_max)
        return error{"the name must be " + std::to_string(k_name_min) + " to " + std::to_string(k_name_max) +
                     " characters long"};
    if (prev == ' ') return error{"the name may not end with a space"};
    return {};
}

// Only A to Z are folded, so "Ann" and "ANN" share a key while accented capitals stay distinct
// from their small forms.
std::string name_key(std::string_view name) {
    std::string k(name);
    for (char& c : k)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return k;
}

result<score_report> parse_score_report(std::string_view body) {
    // The last argument turns exceptions off: broken JSON gives a discarded value, tested next.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return error{"the report is not a JSON object"};
    const auto field = [&](const char* name) -> const nlohmann::json* {
        auto it = j.find(name);
        return it == j.end() ? nullptr : &*it;
    };
    score_report r;
    const nlohmann::json* c = field("claim");
    if (!c || !c->is_object()) return error{"the report has no \"claim\" object"};
    const auto whole = [&](const char* name, int64_t lo, int64_t hi, int64_t& out) -> status {
        auto it = c->find(name);
        if (it == c->end() || !it->is_number_integer())
            return error{std::string("claim.") + name + " must be a whole number"};
        // An unsigned value above the int64_t range turns negative here, and as each `lo` in use
        // is 0 or more, the range test refuses it.
        const int64_t v = it->get<int64_t>();
        if (v < lo || v > hi)
            return error{std::string("claim.") + name + " must be from " + std::to_string(lo) + " to " + std::to_string(hi)};
        out = v;
        return {};
    };
    auto m = c->find("mode");
    if (m == c->end() || !m->is_string() || (*m != "endless" && *m != "campaign"))
        return error{"claim.mode must be \"endless\" or \"campaign\""};
    r.said.mode = m->get<std::string>();
    int64_t stage = 0, turns = 0;
    if (status s = whole("stage", 1, 200, stage); !s) return error{s.message()};
    if (status s = whole("score", 0, int64_t(1) << 40, r.said.score); !s) return error{s.message()};
    if (status s = whole("turns", 0, 1000000, turns); !s) return error{s.message()};
    // The limits above, 200 and 1000000, make both narrowing casts lossless.
    r.said.stage = static_cast<int>(stage);
    r.said.turns = static_cast<int>(turns);
    const nlohmann::json* rep = field("replay");
    if (!rep || !rep->is_string()) return error{"the report has no \"replay\" text"};
    if (rep->get_ref<const std::string&>().size() > k_max_replay_bytes)
        return error{"the replay is larger than " + std::to_string(k_max_replay_bytes >> 20) + " MB"};
    r.replay = rep->get<std::string>();
    const nlohmann::json* rk = field("replay_key");
    const nlohmann::json* rs = field("replay_signature");
    if (!rk || !rk->is_string() || !rs || !rs->is_string()) return error{"the report has no replay_key and replay_signature"};
    // The key and signature are only decoded here. Whether they match the replay is a separate
    // step, verify over replay_signing_message.
    const auto key = from_base64<32>(rk->get<std::string>());
    const auto sig = from_base64<64>(rs->get<std::string>());
    if (!key) return error{"replay_key is not a base64 ed25519 public key"};
    if (!sig) return error{"replay_signature is not a base64 ed25519 signature"};
    r.replay_key = *key;
    r.replay_sig = *sig;
    return r;
}

std::string format_score_report(const score_report& r) {
    nlohmann::json j;
    j["claim"] = {{"mode", r.said.mode}, {"stage", r.said.stage}, {"score", r.said.score}, {"turns", r.said.turns}};
    j["replay"] = r.replay;
    j["replay_key"] = to_base64(r.replay_key);
    j["replay_signature"] = to_base64(r.replay_sig);
    return j.dump();
}

// Reads the second line of the text, which must end in a newline. "pellbrook-replay 1\ngame 0.9\n"
// gives "0.9"; the version is cut at 64 bytes.
std::string replay_game_version(std::string_view text) {
    if (text.substr(0, 17) != "pellbrook-replay ") return {};
    const size_t first = text.find('\n');
    if (first == std::string_view::npos) return {};
    const size_t second = text.find('\n', first + 1);
    if (second == std::string_view::npos) return {};
    std::string_view line = text.substr(first + 1, second - first - 1);
    if (line.substr(0, 5) != "game ") return {};
    return std::string(line.substr(5, 64));
}

}  // namespace pb::online
