#pragma once
// A harness with one 1280 x 720 canvas, the "SoundMgr" object built from its
// template, the options at their start values, and a screen that records what its
// hooks receive.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/automation/harness.h"
#include "platform/io/resources.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "state/globalsingleton.h"
#include "ui/baseui.h"
#include "ui/sfxmgr.h"

namespace ui_test {

// A rectangle of `size` whose centre is at canvas point `centre`.
inline pb::ui_rect_def at(pb::vec2 centre, pb::vec2 size) {
    return {.anchor_min = {0, 0}, .anchor_max = {0, 0}, .pivot = {0.5f, 0.5f}, .position = centre, .size = size};
}

// Centre of a control in screen pixels.
inline pb::vec2 centre_of(const pb::game_object& o) {
    const pb::rect r = o.get_component<pb::ui_rect>()->screen_rect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Records every hook call; `on_button` lets a test act inside the hook.
class recording_screen : public baseui {
public:
    struct toggle_call {
        std::string name;
        bool ison;
        uint64_t frame;
    };
    std::vector<std::string> pressed;
    std::vector<toggle_call> toggled;
    std::vector<std::string> slid;
    int languagecalls = 0;
    std::function<void(recording_screen&, const std::string&)> on_button;
    std::function<void(recording_screen&)> after_start;  // runs after the base start-up

    using baseui::AddTrimPartButton;
    using baseui::btncount;
    using baseui::CreateButtonInit;
    using baseui::CreateTrimPartButton;
    using baseui::partlist1;
    using baseui::partlist3;
    using baseui::partlist8;
    using baseui::ResetScrollView;
    using baseui::ResetScrollViewXGap;

protected:
    void start() override {
        baseui::start();
        if (after_start) after_start(*this);
    }
    void ButtonFuntion(const std::string& btnname, const std::string&) override {
        pressed.push_back(btnname);
        if (on_button) on_button(*this, btnname);
    }
    void ToggleFuntion(const std::string& togglename, const std::string&, bool ison) override {
        toggled.push_back({togglename, ison, eng().time().frame});
    }
    void SliderClicked(pb::game_object& slider) override { slid.push_back(slider.name()); }
    void SetLanguage() override { ++languagecalls; }
};

class screen_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        pb::set_asset_root(PB_TEST_ASSET_DIR);
        reset_options();
        sound = &h.eng().instantiate(soundmgr_template, "SoundMgr");
        canvas = &h.eng().create_object("canvas");
        canvas->add_component<pb::canvas>();
    }
    void TearDown() override { reset_options(); }

    // The fields these tests change, back to their start values.
    static void reset_options() {
        globalsingleton& g = globalsingleton::Instance();
        g.isbgm = true;
        g.issfx = true;
        g.ishighquality = false;
        g.ltype = globalsingleton::lng_en;
        g.realwstate = globalsingleton::real_start;
    }

    pb::audio_source& channel(const char* name) {
        pb::audio_source* s = sfxmgr::Channel(sound, name);
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
    // A screen object with the recording screen on it, not started yet.
    recording_screen& make_screen(const char* name = "screenmgr") {
        return h.eng().create_object(name).add_component<recording_screen>();
    }
    pb::ui_button& button(const char* name, pb::vec2 centre, bool animated = true, pb::game_object* parent = nullptr) {
        return pb::create_button(parent ? *parent : *canvas, name, at(centre, {160, 80}), {},
                                 {.press_animation = animated});
    }

    pb::harness h;
    pb::game_object* sound = nullptr;
    pb::game_object* canvas = nullptr;
};

}  // namespace ui_test
