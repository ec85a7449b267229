// The online provider of the game services on the game's side, without a
// server to reach: the question the first time the boards are opened, what
// each answer leads to, the results kept while the server cannot be reached,
// and the services' screens staying out of the state hash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/automation/harness.h"
#include "platform/automation/replay.h"
#include "platform/services/desktop_services.h"
#include "platform/services/online_services.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "state/savestore.h"

namespace {

namespace fs = std::filesystem;

// The middle of the object on the screen, as the point for a tap.
pb::vec2 centre_of(pb::game_object& o) {
    const pb::rect r = o.get_component<pb::ui_rect>()->screen_rect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Gives a test its own data folder with an open save store and the desktop services. A test then
// installs the online provider itself, through online() or with its own options, and calls scene()
// before it uses h, which is empty until then.
class OnlineScreens : public ::testing::Test {
protected:
    // The folder is named after the process id, so one left behind under the same id is cleared
    // first and no earlier answer or key can leak into the test.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pb_online_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(OpenSaveStore(dir / "progress.db").ok());
        pb::install_desktop_services({.data_dir = dir, .switches = {}});
    }
    // The harness goes first and the folder last, after the store has closed the database that
    // lies in it.
    void TearDown() override {
        h.reset();
        pb::uninstall_online_services();
        pb::services() = {};
        pb::progress_store().close();
        fs::remove_all(dir);
    }
    // Port 9 on loopback: nothing listens, every attempt fails at once.
    void online() { pb::install_online_services({.data_dir = dir, .server_for_run = "http://127.0.0.1:9"}); }
    // Starts a new harness on a scene without objects, so what a test finds on the screen was put
    // there by the services. Calling it again replaces the earlier harness.
    void scene() {
        h.emplace(1);
        h->eng().register_scene("empty", [](pb::engine&) {});
        ASSERT_TRUE(h->load_scene("empty"));
        h->frames(1);
    }
    // Takes a new dump on each call, so a loop that asks repeatedly sees the current values.
    nlohmann::ordered_json state() { return h->dump()["services"]["online"]; }

    fs::path dir;
    std::optional<pb::harness> h;
};

// With no server set, the online provider has to behave like the local one: the score goes to the
// local store, the local screen opens at once and nothing is written to disk for online use.
TEST_F(OnlineScreens, WithoutAServerTheLocalScreensShowAndNoOnlineFolderIsMade) {
    pb::install_online_services({.data_dir = dir, .server_for_run = ""});
    scene();
    pb::services().games->report_score("Socre Rank", 40);
    pb::services().games->show_leaderboards();
    h->frames(2);
    EXPECT_NE(h->find("leaderboardscreen"), nullptr);
    EXPECT_EQ(h->find("onlineyesbtn"), nullptr) << "no question without a server";
    EXPECT_FALSE(fs::exists(dir / "online")) << "nothing online is made before a server is set";
    EXPECT_EQ(pb::stored_leaderboards().at(0).best, 40) << "the local scores as before";
}

// Answers no and checks both results: the local screen opens in place of the question, and the
// answer is remembered for the next opening.
TEST_F(OnlineScreens, TheFirstOpeningAsksAndNoKeepsTheLocalScreens) {
    online();
    scene();
    pb::services().games->show_leaderboards();
    h->frames(1);
    ASSERT_NE(h->find("onlineyesbtn"), nullptr);
    h->tap(centre_of(*h->find("onlinenobtn")));
    h->frames(2);
    EXPECT_EQ(h->find("onlineyesbtn"), nullptr);
    ASSERT_NE(h->find("leaderboardscreen"), nullptr) << "the local screen in its place";
    EXPECT_FALSE(state()["opted_in"]);
    // Asked once: the next opening goes straight to the local screen.
    pb::services().games->show_leaderboards();
    h->frames(1);
    EXPECT_EQ(h->find("onlineyesbtn"), nullptr);
    EXPECT_FALSE(fs::exists(dir / "online" / "player.key")) << "no identity is made for a player who said no";
}

// Answers yes with a server that cannot be reached, then follows one result from the queue in
// memory to the one read back after a restart.
TEST_F(OnlineScreens, YesShowsTheOnlineBoardsAndAServerOutOfReachKeepsTheResults) {
    online();
    scene();
    pb::services().games->show_achievements();
    h->frames(1);
    h->tap(centre_of(*h->find("onlineyesbtn")));
    h->frames(2);
    ASSERT_NE(h->find("achievementscreen"), nullptr);
    EXPECT_TRUE(state()["opted_in"]);
    // A result while the server cannot be reached: nothing waits on it, it is kept.
    pb::services().games->unlock_achievement("Rookie");
    pb::services().games->unlock_achievement("Rookie");  // the game unlocks again at every result
    // An id the game does not know is not queued. Together with the repeated unlock above, three
    // calls leave one pending entry.
    pb::services().games->unlock_achievement("no such achievement");
    // The failed attempt is noticed some time later, so frames run until the state says offline.
    // The 200 rounds are an upper bound: if that never happens, the check below fails instead of
    // the test hanging.
    for (int i = 0; i < 200 && !state()["offline"].get<bool>(); ++i) {
        pb::online_services_client()->wait_for_change(10);
        h->frames(1);
    }
    EXPECT_TRUE(state()["offline"]);
    EXPECT_NE(state()["last_error"].get<std::string>().find("cannot reach"), std::string::npos) << state().dump();
    EXPECT_EQ(state()["pending"], 1) << "once, and only the game's own achievements";
    // Still there after the game quits and starts again.
    pb::uninstall_online_services();
    online();
    // The new client has run no frame and received no result, so the one pending entry can only
    // come from the data folder.
    EXPECT_EQ(pb::online_services_client()->state().pending, 1);
    EXPECT_TRUE(fs::exists(dir / "online" / "player.key"));
    // The mask keeps just the permission bits, which must be exactly read and write for the owner:
    // the key file holds the player's secret.
    EXPECT_EQ(fs::status(dir / "online" / "player.key").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Compares the state hash of three runs that differ only in what was added to the scene. The third
// run guards the comparison, since a hash that ignored objects altogether would pass the second
// check too.
TEST_F(OnlineScreens, TheServicesScreensStayOutOfTheStateHash) {
    // The same frames three times: as they are, with a services screen opened, with any other object.
    const auto run = [&](const std::function<void()>& between) {
        scene();
        between();
        h->frames(2);
        const uint64_t hash = pb::state_hash(h->eng());
        bool marked = false;
        const nlohmann::ordered_json dump = h->dump();
        // Objects without a "service" entry count as unmarked, and marked stays false when the
        // close button is not in the dump at all.
        for (const auto& o : dump["objects"])
            if (o["name"] == "servicesclosebtn") marked = o.value("service", false);
        h.reset();
        return std::pair{hash, marked};
    };
    const auto plain = run([] {});
    const auto screen = run([] { pb::services().games->show_leaderboards(); });
    const auto other = run([&] { h->eng().create_object("anything"); });
    EXPECT_TRUE(screen.second) << "the screen's objects are marked";
    EXPECT_EQ(screen.first, plain.first) << "a services screen does not change the game's state";
    EXPECT_NE(other.first, plain.first) << "any other object does";
}

// Each good address is paired with the form it is stored in: a slash at the end is dropped, while
// a port or a path is kept. Plain http passes only for this machine, by name, IPv4 or IPv6.
TEST(ServerAddress, HttpsAnywhereHttpOnlyHereAndNothingOdd) {
    const std::pair<const char*, const char*> good[] = {
        {"https://scores.example.org/", "https://scores.example.org"},
        {"https://scores.example.org:8443/pellbrook", "https://scores.example.org:8443/pellbrook"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:8080/", "http://localhost:8080"},
        {"http://[::1]:8080", "http://[::1]:8080"}};
    for (const auto& [in, out] : good) {
        auto u = pb::check_server_address(in);
        ASSERT_TRUE(u) << in << ": " << u.message();
        EXPECT_EQ(*u, out);
    }
    for (const char* bad : {"scores.example.org", "ftp://scores.example.org", "http://scores.example.org",
                            "http://127.0.0.1.example.org", "https://", "https://a b", "https://user@host",
                            "https://host/?q=1", "file:///etc/passwd", "https://host\\x"})
        EXPECT_FALSE(pb::check_server_address(bad)) << bad;
}

// Answers for one server, moves to a second and comes back, to show that the answer is stored with
// the server it was given for.
TEST_F(OnlineScreens, TheQuestionIsAskedOncePerServer) {
    online();
    scene();
    pb::online_services_client()->set_opted_in(true);
    // The new address is checked after a fresh install below, which also shows that it was written
    // to disk.
    ASSERT_TRUE(pb::set_server_address("https://other.example.org"));
    pb::uninstall_online_services();
    pb::install_online_services({.data_dir = dir, .server_for_run = ""});
    EXPECT_EQ(pb::server_address(), "https://other.example.org") << "the setting is kept";
    EXPECT_FALSE(pb::online_services_client()->state().asked) << "another server: asked again";
    pb::uninstall_online_services();
    online();
    // online() names the first server for this run, and that takes precedence over the stored
    // address of the second.
    EXPECT_TRUE(pb::online_services_client()->state().opted_in) << "the first server's answer is kept";
    // The setter applies the same address rules, so plain http to a distant host is refused here
    // as well.
    EXPECT_FALSE(pb::set_server_address("http://scores.example.org"));
}

}  // namespace
