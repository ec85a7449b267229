/*
 * Turns identifiers, numbers and time stamps into words for the player. Everything goes through
 * Word, which reads the shared list at each call, so a replaced list shows at the next call.
 * Missing entries give a plain fallback instead of an error.
 */
#include "screens/screenwords.h"

#include "platform/base/system.h"

#include "state/globalsingleton.h"

namespace screenwords {

namespace {

// Leaderboard identifiers in the order of their entries.
constexpr std::string_view k_boards[] = {"Survival Rank", "Socre Rank", "ATP Rank", "Campain Rank"};

// The index of id in list, or -1.
template <size_t N>
int find(const std::string_view (&list)[N], std::string_view id) {
    for (size_t i = 0; i < N; ++i)
        if (list[i] == id) return static_cast<int>(i);
    return -1;
}

}  // namespace

const std::string& Word(size_t n) {
    static const std::string none;
    const auto& list = globalsingleton::Instance().screenwords;
    return n < list.size() ? list[n] : none;
}

std::string WithNumber(size_t n, int64_t number) {
    std::string text = Word(n);
    const size_t at = text.find('#');
    // Without a "#" the number goes after the text, or stands alone when the entry is empty.
    if (at == std::string::npos) return text.empty() ? std::to_string(number) : text + " " + std::to_string(number);
    return text.replace(at, 1, std::to_string(number));
}

std::string StageLabel(int32_t stage) { return WithNumber(stage_label, stage); }

std::string ServiceName(std::string_view id) {
    if (const int b = find(k_boards, id); b >= 0 && !Word(survival_board + static_cast<size_t>(b)).empty())
        return Word(survival_board + static_cast<size_t>(b));
    // Names and explanations alternate: "Veteran" has index 1, so its name is entry 15 + 2 = 17
    // and its explanation entry 18. An empty name falls through to the identifier.
    if (const int a = find(k_achievements, id); a >= 0 && !Word(first_achievement + 2 * static_cast<size_t>(a)).empty())
        return Word(first_achievement + 2 * static_cast<size_t>(a));
    return std::string(id);
}

std::string AchievementHow(std::string_view id) {
    const int a = find(k_achievements, id);
    return a < 0 ? std::string{} : Word(first_achievement + 2 * static_cast<size_t>(a) + 1);
}

std::string LocalDate(std::string_view utc) {
    const auto t = pb::parse_wall_clock(utc);
    // The full form with its closing Z is exactly 20 characters; other lengths come back
    // unchanged.
    if (!t || utc.size() != 20 || utc.back() != 'Z') return std::string(utc);
    const std::string& format = Word(date_format);
    const std::string text = pb::format_local_time(*t, format.empty() ? "%Y-%m-%d %H:%M" : format);
    return text.empty() ? std::string(utc) : text;
}

}  // namespace screenwords
