#pragma once
// What the game and the leaderboard server (pellbrook-server) both speak: the
// signed request, player keys, the score report's body, display names.
//
// Every request carries four headers:
//   X-Pb-Key        the player's ed25519 public key, base64
//   X-Pb-Time       seconds since 1970 when the request was made
//   X-Pb-Nonce      32 lowercase hex digits, never used twice by one key
//   X-Pb-Signature  ed25519 signature of signing_message(...), base64
// The server refuses a request whose time is more than k_request_window_seconds
// away from its own clock or whose nonce it has seen from that key.
//
// A score report carries the battle's replay and a signature of the replay by
// the player's key, so a replay copied from another player is told apart.
//
// No SDL, no engine: libsodium and the JSON reader only, so the server links it alone.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace pb::online {

inline constexpr std::string_view k_header_key = "X-Pb-Key";
inline constexpr std::string_view k_header_time = "X-Pb-Time";
inline constexpr std::string_view k_header_nonce = "X-Pb-Nonce";
inline constexpr std::string_view k_header_signature = "X-Pb-Signature";
// How far a request's time may be from the server's clock, seconds.
inline constexpr int64_t k_request_window_seconds = 300;
// Largest replay a report may carry, bytes, and largest request body.
inline constexpr size_t k_max_replay_bytes = 8u << 20;
inline constexpr size_t k_max_body_bytes = k_max_replay_bytes + (64u << 10);
// Display names: 3 to 20 characters.
inline constexpr size_t k_name_min = 3, k_name_max = 20;

// The leaderboards kept online, by the game's identifiers.
inline constexpr std::string_view k_board_survival = "Survival Rank";
inline constexpr std::string_view k_board_score = "Socre Rank";
inline constexpr std::string_view k_board_total = "ATP Rank";
inline constexpr std::string_view k_boards[] = {k_board_survival, k_board_score, k_board_total};
bool known_board(std::string_view id);
// The game's achievements.
bool known_achievement(std::string_view id);

// --- keys and signatures -----------------------------------------------------------

using public_key = std::array<unsigned char, 32>;
using secret_key = std::array<unsigned char, 64>;
using signature = std::array<unsigned char, 64>;

struct key_pair {
    public_key pub{};
    secret_key secret{};
};

// libsodium's start-up; false when it cannot start (no random source).
bool crypto_ready();
key_pair make_key_pair();
signature sign(const secret_key& secret, std::string_view message);
bool verify(const public_key& pub, std::string_view message, const signature& sig);

std::string to_base64(const unsigned char* data, size_t size);
template <size_t N>
std::string to_base64(const std::array<unsigned char, N>& a) { return to_base64(a.data(), N); }
// Exactly N bytes of base64 or nothing.
template <size_t N>
std::optional<std::array<unsigned char, N>> from_base64(std::string_view text);
std::string to_hex(const unsigned char* data, size_t size);
std::string sha256_hex(std::string_view data);

// What a request's signature covers.
std::string signing_message(std::string_view method, std::string_view path, std::string_view time,
                            std::string_view nonce, std::string_view body);
// What a replay's signature covers.
std::string replay_signing_message(std::string_view replay_text);
std::string make_nonce();

// The checked headers of a signed request.
struct request_auth {
    public_key key{};
    int64_t time = 0;
    std::string nonce;
    signature sig{};
};
// Checks form, time window and signature; a refusal says why in one line.
result<request_auth> check_request(std::string_view method, std::string_view path, std::string_view body,
                                   std::string_view key, std::string_view time, std::string_view nonce,
                                   std::string_view sig, int64_t now);

// The four header values for a request made now.
struct signed_headers {
    std::string key, time, nonce, signature;
};
signed_headers sign_request(const key_pair& keys, std::string_view method, std::string_view path,
                            std::string_view body, int64_t now);

// --- bodies ---------------------------------------------------------------------------------

// A display name: 3..20 characters (UTF-8) of letters (Latin, Hangul, kana,
// CJK ideographs), digits, and '_' '-' '.' or single spaces between them.
status check_display_name(std::string_view name);
// The form two names compare in for uniqueness (ASCII letters folded to lower case).
std::string name_key(std::string_view name);

// What a report says the battle came to.
struct claim {
    std::string mode;  // "endless" or "campaign"
    int stage = 0;     // 1..200
    int64_t score = 0;
    int turns = 0;
    bool operator==(const claim&) const = default;
};

struct score_report {
    claim said;
    std::string replay;       // the replay file's text
    public_key replay_key{};  // who signed the replay
    signature replay_sig{};
};
// Parses and checks a report body (JSON); a refusal says which field and why.
result<score_report> parse_score_report(std::string_view body);
std::string format_score_report(const score_report& r);

// The replay's "game VERSION" line; empty when the text is not a replay.
std::string replay_game_version(std::string_view replay_text);

}  // namespace pb::online
