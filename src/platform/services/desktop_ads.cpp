// The desktop's ads: a placeholder rewarded video and an interstitial card,
// both drawn from the game's own art (desktop_ad_art) over everything else.
#include <cmath>

#include "platform/base/dump_sections.h"
#include "platform/core/engine.h"
#include "platform/services/desktop_overlay.h"
#include "platform/services/desktop_services.h"

namespace pb {

namespace {

constexpr const char* k_video_object = "videoplaceholder";
// desktop_interstitial::is_ready looks the card up under this name, so the object itself is the
// record that a card is open. There is no separate flag to keep in step when the card closes.
constexpr const char* k_card_object = "interstitialcard";

// What the game gave for the ads (set_desktop_ad_art).
desktop_ad_art g_ad_art;

// What the dump reports of the video: whether it shows, and the last result.
struct video_status {
    // Set by desktop_video::show before it chooses how to answer. A component destroyed before it
    // has delivered clears it in on_destroy.
    bool showing = false;
    // Counts the requests that passed is_ready, including those the courier answers with a failure
    // or a skip.
    int shown = 0;
    std::string last = "none";
} g_video;

const char* result_name(video_result r) {
    switch (r) {
        case video_result::failed: return "failed";
        case video_result::skipped: return "skipped";
        case video_result::finished: return "finished";
    }
    // Reached only for a value outside the enumerators. Without it such a value would run off the
    // end of a non-void function.
    return "failed";
}

// Delivers a result: the status first, so the receiver sees the video over.
void deliver(std::function<void(video_result)>& cb, video_result r) {
    g_video.showing = false;
    g_video.last = result_name(r);
    // The callback moves into a local and the slot is emptied before the call. The function then
    // stays alive while it runs, whatever it does to the component that held it, and a second
    // delivery from the same slot finds nothing to call.
    auto f = std::move(cb);
    cb = nullptr;
    // An empty callback is allowed; the status above is updated all the same.
    if (f) f(r);
}

// The modal "video": runs k_placeholder_video_seconds of real time with the
// game's time scale held at 0, then counts as watched; the skip button ends it
// early. The previous time scale comes back when it ends.
class video_placeholder : public behaviour {
public:
    std::function<void(video_result)> on_result;
    // build_placeholder overwrites this with the scale in force just before it freezes the game.
    float saved_scale = 1.0f;
    // The three pointers below are not owned. They point at objects under the same canvas root and
    // are filled in after the component has been added, which is why update tests each for null.
    ui_image* gauge = nullptr;
    ui_text* countdown = nullptr;
    game_object* hero = nullptr;

    void update() override {
        if (done_) return;
        // The scale is held at 0, so only the unscaled delta moves the video forward.
        elapsed_ += eng().time().unscaled_delta;
        // Clamped because the last frame usually overshoots the end, and the gauge and the hero's
        // path must stop at 1.
        const float t = std::min(elapsed_ / k_placeholder_video_seconds, 1.0f);
        if (gauge) gauge->fill_amount = t;
        if (countdown) {
            // Rounded up so that a second counts until it is used up: 0.2 s elapsed leaves 4.8 and
            // shows 5, while 4.5 s leaves 0.5 and shows 1. The max below keeps a long last frame
            // from showing a negative number.
            const int left = static_cast<int>(std::ceil(k_placeholder_video_seconds - elapsed_));
            countdown->set_text(std::to_string(std::max(left, 0)));
        }
        // The hero crosses from x -260 to 260 over the whole run. The absolute sine makes it hop
        // between y 20 and 110, one hop every pi/4 s, about 0.79 s, so a little over six hops in 5
        // s.
        if (hero) {
            if (auto* r = hero->get_component<ui_rect>())
                r->set_anchored_position({-260.0f + 520.0f * t, 20.0f + 90.0f * std::fabs(std::sin(elapsed_ * 4.0f))});
            hero->set_local_rotation(-elapsed_ * 240.0f);
        }
        if (elapsed_ >= k_placeholder_video_seconds) end(video_result::finished);
    }
    // Whatever the game set during the frame, its time stays frozen under the video.
    void late_update() override {
        // Without the test on done_, a late update arriving after end() in the same frame would
        // put 0 back over the restored scale.
        if (!done_) eng().time().scale = 0.0f;
    }
    void skip() { end(video_result::skipped); }
    // Gone without an end (the engine shut down): nothing is delivered.
    void on_destroy() override {
        // After a normal end the flag is left alone here, because deliver has already cleared it
        // and the receiver may have started another video since.
        if (!done_) g_video.showing = false;
    }

private:
    // Both ways out, time running up and the skip button, meet here, and done_ lets only the first
    // one through. A skip pressed in the frame the video finishes therefore cannot deliver a
    // second result.
    void end(video_result r) {
        if (done_) return;
        done_ = true;
        // The scale is restored before the callback runs, so the receiver finds the game's own
        // value and a scale it sets itself is not overwritten.
        eng().time().scale = saved_scale;
        // on_result is still read after this call, so the order relies on destroy leaving the
        // component alive until end() has returned.
        eng().destroy(owner());
        deliver(on_result, r);
    }
    float elapsed_ = 0.0f;
    bool done_ = false;
};

// Hands a result over on the next frame (the video switches that answer at once).
class result_courier : public behaviour {
public:
    std::function<void(video_result)> on_result;
    video_result result = video_result::failed;
    void update() override {
        // Keeps the delivery to one, should update be called again before the destroyed object is
        // gone.
        if (sent_) return;
        sent_ = true;
        eng().destroy(owner());
        deliver(on_result, result);
    }
    void on_destroy() override {
        if (!sent_) g_video.showing = false;
    }

private:
    bool sent_ = false;
};

// A picture of the game's art; an empty one is left out.
void art_image(game_object& parent, const std::string& name, vec2 centre, vec2 size, const std::string& picture) {
    if (!picture.empty()) overlay::image(parent, name, centre, size, picture);
}

void build_placeholder(engine& e, const desktop_ad_art& art, std::function<void(video_result)> on_result) {
    game_object& root = overlay::make_canvas(e, k_video_object, overlay::k_video_order, true, color::rgb(0x000000, 1.0f));
    auto& v = root.add_component<video_placeholder>();
    // Must be read before the scale is zeroed below. In the other order end() would restore 0 and
    // the game would stay frozen.
    v.saved_scale = e.time().scale;
    v.on_result = std::move(on_result);
    e.time().scale = 0.0f;

    art_image(root, "scene", {0, 0}, {1280, 960}, art.video_scene);
    art_image(root, "logo", {-420, 250}, {320, 200}, art.logo);
    art_image(root, "tv", {380, 240}, {192, 192}, art.tv);
    art_image(root, "monster", {330, -60}, {200, 200}, art.video_monster);
    // The object is made even without a picture, so v.hero is set either way and update simply
    // moves an object that draws nothing.
    game_object& hero = overlay::child(root, "hero", {-260, 20}, {180, 180});
    if (!art.video_hero.empty())
        hero.add_component<ui_image>(ui_image_def{.picture = art.video_hero, .raycast_target = false});
    v.hero = &hero;

    game_object& bar = overlay::child(root, "bar", {-40, -300}, {1040, 40});
    bar.add_component<ui_image>(ui_image_def{.picture = "ui/gauge_bg", .raycast_target = false});
    game_object& fill = overlay::child(bar, "fill", {0, 0}, {1040, 40});
    v.gauge = &fill.add_component<ui_image>(ui_image_def{.picture = "ui/gauge_fill", .fill = fill_method::horizontal,
                                                          .fill_amount = 0.0f, .raycast_target = false});
    // The starting text matches a run of 5 s; update replaces it from k_placeholder_video_seconds
    // on its first call.
    v.countdown = &overlay::text(root, "countdown", {540, -300}, {80, 60}, "5", 40, "");
    // The button lives under the same root as the component, so the captured pointer lasts as long
    // as the button that uses it.
    auto* vp = &v;
    overlay::icon_button(root, "videoskipbtn", {560, 290}, "ui/icon_close", [vp] { vp->skip(); });
}

class desktop_video final : public rewarded_video {
public:
    desktop_video(video_switch mode, desktop_ad_art art) : mode_(mode), art_(std::move(art)) {}
    void initialise(std::string_view app_id) override { app_id_ = app_id; }
    bool is_ready(std::string_view /*placement*/) const override {
        // The engine has to exist because show calls engine::current() straight after this test.
        // The placement plays no part.
        return mode_ != video_switch::never && !g_video.showing && engine::exists();
    }
    void show(std::string_view placement, std::function<void(video_result)> on_result) override {
        if (!is_ready(placement)) {
            deliver(on_result, video_result::failed);
            return;
        }
        engine& e = engine::current();
        g_video.showing = true;
        ++g_video.shown;
        if (mode_ == video_switch::placeholder) {
            build_placeholder(e, art_, std::move(on_result));
            return;
        }
        // The answer waits for the courier's update, so the caller gets it after show has
        // returned. The object survives scene loads, so a load in between does not lose the
        // result.
        game_object& o = e.create_object("videocourier");
        e.dont_destroy_on_load(o);
        auto& c = o.add_component<result_courier>();
        c.on_result = std::move(on_result);
        // The last branch stands for video_switch::fails: placeholder has returned above, and
        // never is turned away by is_ready.
        c.result = mode_ == video_switch::finishes ? video_result::finished
                 : mode_ == video_switch::skips    ? video_result::skipped
                                                   : video_result::failed;
    }

private:
    video_switch mode_;
    desktop_ad_art art_;
    std::string app_id_;
};

class desktop_interstitial final : public interstitial_ads {
public:
    explicit desktop_interstitial(desktop_ad_art art) : art_(std::move(art)) {}
    // There is nothing to fetch, but is_ready stays false until this has been called. The flag is
    // not reset by show, so one load serves any number of cards.
    void load() override { loaded_ = true; }
    bool is_ready() const override { return loaded_ && engine::exists() && !engine::current().find(k_card_object); }
    void show() override {
        if (!is_ready()) return;
        engine& e = engine::current();
        game_object& root = overlay::make_canvas(e, k_card_object, overlay::k_card_order, true, color::rgb(0x000000, 0.6f));
        game_object& card = overlay::child(root, "card", {0, 0}, {720, 480});
        card.add_component<ui_image>(ui_image_def{.picture = "ui/panel", .raycast_target = true});
        art_image(card, "art", {0, 20}, {640, 360}, art_.card_scene);
        art_image(card, "logo", {-150, 60}, {320, 200}, art_.logo);
        art_image(card, "tv", {180, 40}, {192, 192}, art_.tv);
        art_image(card, "hero", {180, -120}, {140, 140}, art_.card_hero);
        // The close button is a descendant of this root, so the pointer it captures goes away
        // together with the button.
        game_object* rootp = &root;
        overlay::icon_button(card, "interstitialclosebtn", {320, 200}, "ui/icon_close",
                             [rootp] { rootp->eng().destroy(*rootp); });
    }

private:
    desktop_ad_art art_;
    bool loaded_ = false;
};

}  // namespace

// The services copy the art when they are made, so a later call reaches only services made after
// it.
void set_desktop_ad_art(desktop_ad_art art) { g_ad_art = std::move(art); }

std::unique_ptr<rewarded_video> make_desktop_video(video_switch mode) {
    g_video = {};  // a fresh service has shown nothing yet
    return std::make_unique<desktop_video>(mode, g_ad_art);
}
std::unique_ptr<interstitial_ads> make_desktop_interstitial() { return std::make_unique<desktop_interstitial>(g_ad_art); }

nlohmann::ordered_json placeholder_video_dump() {
    return {{"state", g_video.showing ? "showing" : "idle"}, {"shown", g_video.shown}, {"last_result", g_video.last}};
}

// Both results are string literals, so the view stays valid for the whole run.
std::string_view placeholder_video_state() { return g_video.showing ? "showing" : "idle"; }

}  // namespace pb
