// Pausing the battle: whatever the order and timing of back, the pause
// button, the pause screen's resume and the app going to the background (and
// a rewarded video ending over all this), the battle ends up paused behind its
// pause screen, or running.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/services/desktop_services.h"
#include "platform/services/services.h"
#include "screens/videoadsmgr.h"
#include "ui/battlepopups.h"

namespace battle_test {
namespace {

class Pause : public battle_fixture {
protected:
    void TearDown() override {
        h.reset();
        pb::services() = {};
    }

    pausepopupbase& pausescreen() { return *hr().find("questCanvas")->get_component<pausepopupbase>(); }
    bool showing() { return pausescreen().IsPanelShowing(); }

    // One step of a sequence: B back, P the pause button, R the pause
    // screen's resume (when it shows), A the app to the background and back
    // two frames later; then `gap` frames.
    std::string step(char what, int gap) {
        std::string s;
        switch (what) {
            case 'B': s = "back\n"; break;
            case 'P': s = "press pausebtn\n"; break;
            case 'R': s = showing() ? "press questCanvas/resumebtn\n" : ""; break;
            case 'A': s = "pause\nwait 2\nresume\n"; break;
        }
        return s + "wait " + std::to_string(gap) + "\n";
    }

    // Either paused behind the pause screen with time stopped, or running; and
    // a running battle takes the next pull.
    void expect_settled(const std::string& what) {
        SCOPED_TRACE(what);
        expect_played("wait 40\n");
        const float scale = hr().eng().time().scale;
        if (gm().IsPaused()) {
            EXPECT_TRUE(showing());
            EXPECT_EQ(scale, 0.0f);
            expect_played("press questCanvas/resumebtn\nwait 20\n");
        } else {
            EXPECT_FALSE(showing());
        }
        EXPECT_FALSE(gm().IsPaused());
        EXPECT_FALSE(showing());
        EXPECT_EQ(hr().eng().time().scale, 1.0f);
        expect_played("await player_turn 600\n");
        const pb::vec2 before = unit().owner().position();
        expect_played("pull unit -1.0 -0.5 8\nwait 10\n");
        EXPECT_EQ(g().tstate, globalsingleton::game_myturnend);
        EXPECT_GT((unit().owner().position() - before).length(), 0.3f) << "the launched unit flies";
    }
};

TEST_F(Pause, EverySequenceOfBackPauseResumeAndAppPauseEndsPausedOrRunning) {
    struct sequence {
        const char* steps;  // step letters
        std::vector<int> gaps;
        bool paused;  // how it must end
    };
    // The 0.1 s close is 6 frames: a step 1 to 3 frames after the back that
    // closes the pause screen falls inside it; the resume button closes after
    // its own 0.1 s press.
    const sequence table[] = {
        {"BBB", {20, 1, 1}, true},   // back inside the close: paused again
        {"BBB", {20, 3, 1}, true},
        {"BBA", {20, 2, 1}, true},   // the app leaves inside the close
        {"PRB", {20, 8, 1}, true},   // back inside the resume's close (after its 0.1 s press)
        {"PRA", {20, 8, 1}, true},
        {"PRP", {20, 9, 1}, false},  // the tap meets the closing screen, not the pause button
        {"PRB", {20, 2, 1}, false},  // back while the resume's press is pending: both resume
        {"BBBB", {20, 1, 1, 1}, false},
        {"BBAB", {20, 1, 1, 1}, false},
        {"BB", {20, 20}, false},
        {"AB", {20, 20}, false},
        {"PRBB", {20, 1, 30, 1}, true},
    };
    for (const sequence& seq : table) {
        start({.seed = 6});
        expect_played("await player_turn 600\n");
        for (size_t i = 0; seq.steps[i]; ++i) expect_played(step(seq.steps[i], seq.gaps[i]));
        expect_played("wait 40\n");
        EXPECT_EQ(gm().IsPaused(), seq.paused) << seq.steps;
        expect_settled(seq.steps);
    }
}

TEST_F(Pause, AllShortSequencesEndPausedOrRunning) {
    const char letters[] = {'B', 'P', 'R', 'A'};
    const int gaps[] = {1, 2, 4, 7};
    for (const char a : letters)
        for (const char b : letters)
            for (const char c : letters)
                for (const int gap : gaps) {
                    start({.seed = 6});
                    expect_played("await player_turn 600\n");
                    expect_played(step(a, 20));
                    expect_played(step(b, gap));
                    expect_played(step(c, gap));
                    expect_settled(std::string{a, b, c} + " every " + std::to_string(gap));
                    if (HasFailure()) return;
                }
}

TEST_F(Pause, AVideoEndingBehindThePauseScreenLeavesTimeStopped) {
    pb::install_desktop_services({.data_dir = {}, .switches = {.video = pb::video_switch::placeholder}});
    start({.seed = 6});
    expect_played("await player_turn 600\n");
    g().rewardtype = 1;
    hr().find("videoadsmgr")->get_component<videoadsmgr>()->ShowRewardedAd(0);
    ASSERT_NE(hr().find("videoplaceholder"), nullptr);
    // Back and the app's pause while the video shows: the pause screen opens under it.
    expect_played("wait 30\nback\nwait 30\npause\nwait 2\nresume\n");
    ASSERT_TRUE(hr().run_until([&] { return hr().find("videoplaceholder") == nullptr; }, 60 * 10));
    const double t = hr().eng().time().time;
    expect_played("wait 60\n");
    EXPECT_TRUE(gm().IsPaused());
    EXPECT_TRUE(showing());
    EXPECT_EQ(hr().eng().time().scale, 0.0f);
    EXPECT_EQ(hr().eng().time().time, t) << "no play behind the pause screen";
    expect_settled("after the video");
}

}  // namespace
}  // namespace battle_test
