#pragma once
// The online provider of the game services, beside the local one: with a
// server address set (the options' setting, or --server URL for one run) and
// the player's consent (asked the first time the leaderboards are opened),
// every result also goes to a pellbrook-server with the battle's replay, which
// ranks it once its validators have replayed it; the leaderboard and
// achievement screens then show the server's boards.
//
// The local services keep working as before underneath: the game's own logic
// never depends on the online state, so a replay (played without a server)
// reaches the same state as the recorded run.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/online_client.h"

namespace pb {

class engine;

struct online_services_def {
    std::filesystem::path data_dir;  // the online folder goes in it; empty: online off
    std::string server_for_run;      // --server URL, checked; empty: the stored setting
};

// Wraps pb::services().games (the local services, installed first).
void install_online_services(const online_services_def& def);
// Ends the worker, keeping what waits in the store (on quit).
void uninstall_online_services();
// The running client, or null.
online_client* online_services_client();

// The front door, after each frame: a score report in that frame asked for
// the battle's replay; `replay_text` gives the run's recording up to now.
bool online_wants_replay();
void online_take_replay(const std::function<std::string()>& replay_text, const nlohmann::ordered_json& battle);

// The server address setting (the options' second page): the stored one, empty
// for local services only. Setting checks the address; pasting takes it from
// the clipboard. --server URL overrides the setting for one run.
std::string server_address();
status set_server_address(std::string_view url);
status paste_server_address();

// The words of the online screens in the player's language, by index
// (assets/data/<language>/online.txt), and their font.
struct online_texts {
    std::vector<std::string> words;
    std::string font;
};
void set_online_text_source(std::function<online_texts()> source);

// The dump's "online" part of the services section.
nlohmann::ordered_json online_dump();

}  // namespace pb
