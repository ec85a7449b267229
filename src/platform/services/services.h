#pragma once
// The outside services of the phone platform, as interfaces: game services
// (leaderboards, achievements), rewarded video and interstitial ads,
// screenshot sharing and permissions. The desktop has its own
// implementations behind the same interfaces; tests put fakes in their place.
//
// Game code reaches them through pb::services(); a slot may be null (no
// such service), and callers then behave as if the service said no.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pb {

// --- game services ---------------------------------------------------------------

class game_services {
public:
    virtual ~game_services() = default;
    virtual void initialise() {}
    virtual bool signed_in() const = 0;
    // Fire and forget: the value is kept (best and last per identifier).
    virtual void report_score(std::string_view leaderboard, int64_t value) = 0;
    // Fire and forget; unlocking an achievement again changes nothing.
    virtual void unlock_achievement(std::string_view achievement) = 0;
    // The platform's screens, shown over the game; the game does not wait.
    virtual void show_leaderboards() = 0;
    virtual void show_achievements() = 0;
};

// --- ads ----------------------------------------------------------------------------

enum class video_result : uint8_t { failed, skipped, finished };

class rewarded_video {
public:
    virtual ~rewarded_video() = default;
    virtual void initialise(std::string_view app_id) = 0;
    virtual bool is_ready(std::string_view placement) const = 0;
    // The callback later receives one result, on the main thread.
    virtual void show(std::string_view placement, std::function<void(video_result)> on_result) = 0;
};

class interstitial_ads {
public:
    virtual ~interstitial_ads() = default;
    virtual void load() = 0;
    virtual bool is_ready() const = 0;
    virtual void show() = 0;
};

// --- sharing and permissions ------------------------------------------------------------

class screenshot_share {
public:
    virtual ~screenshot_share() = default;
    // Captures the frame as drawn and hands it with the text to the platform's
    // sharing (desktop: a PNG in the data folder's screenshots/, the text
    // beside it and on the clipboard). `file_name` loses any directory part.
    virtual void share(std::string_view file_name, std::string_view text, std::string_view subject) = 0;
};

class permissions {
public:
    virtual ~permissions() = default;
    virtual bool has(std::string_view permission) const = 0;
    // Opens the system's question; the answer is learnt by polling has().
    virtual void request(std::string_view permission) = 0;
};

// --- the process's services --------------------------------------------------------------

struct service_set {
    std::unique_ptr<game_services> games;
    std::unique_ptr<rewarded_video> video;
    std::unique_ptr<interstitial_ads> interstitial;
    std::unique_ptr<screenshot_share> share;
    std::unique_ptr<permissions> permission;
};

// The services of this process (empty slots until the front door or a test fills them).
service_set& services();

}  // namespace pb
