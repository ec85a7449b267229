#pragma once
// The game's side of the online leaderboards (pellbrook-server): a worker
// thread that signs in, sends reports and fetches boards over HTTP(S)
// (libcurl), so nothing it does waits on the network on the game's thread.
//
// Everything it must not lose waits in <data>/online/online.db (SQLite, the
// worker's own connection): reports and unlocks not yet delivered, retried
// with back-off (1 s doubling to 5 min) until the server takes or refuses
// them; the last boards fetched, shown while the server cannot be reached;
// the server address and the player's opt-in.
//
// The player's identity is an ed25519 key pair in <data>/online/player.key
// (mode 0600). There is no password and no other copy: losing the data folder
// loses the identity on every server; export_key() copies the file.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/result.h"
#include "platform/services/online_protocol.h"

struct sqlite3;

namespace pb {

struct online_board_row {
    int64_t rank = 0;
    std::string name;
    int64_t value = 0;
    bool me = false;
};
struct online_board {
    std::string id;  // the game's leaderboard identifier
    int64_t players = 0;
    std::vector<online_board_row> top;     // up to 100
    std::vector<online_board_row> around;  // the player's own row and up to five either side
    int64_t my_rank = 0;                   // 0: not on this board
    int64_t my_value = 0;
};
struct online_achievement {
    std::string id;
    double share = 0;  // of the server's players who hold it, 0..1
    bool held = false;
};
struct online_report {
    int64_t id = 0;
    std::string state;  // queued, accepted, refused
    std::string reason;
    int64_t score = 0;
    int turns = 0;
};

struct online_status {
    std::string server;        // empty: online services off
    bool opted_in = false;
    bool asked = false;        // the player has answered the opt-in question
    bool signed_in = false;    // registered on this server
    std::string player;        // display name on it
    int pending = 0;           // reports and unlocks waiting to be delivered
    int queued = 0;            // reports the server has not validated yet
    bool offline = false;      // the last attempt to reach the server failed
    std::string last_error;    // the last refusal or failure, one line
    std::string fetched;       // when the boards were last fetched, UTC
    std::vector<online_board> boards;
    std::vector<online_achievement> achievements;
    std::vector<online_report> reports;  // the latest first
};

// Copies the player key of the data folder `data_dir` to `to` (readable by
// its owner only): the identity's only backup.
status export_player_key(const std::filesystem::path& data_dir, const std::filesystem::path& to);

// Checks a server address: http:// or https://, a host, nothing odd; returns
// it without a trailing '/'.
result<std::string> check_server_address(std::string_view url);

class online_client {
public:
    // `dir`: the online folder (made when missing). `server`: the address to
    // use this run; empty takes the stored one.
    online_client(std::filesystem::path dir, std::string server_for_run);
    ~online_client();  // delivers what it still holds to the store, then stops
    online_client(const online_client&) = delete;
    online_client& operator=(const online_client&) = delete;

    // The stored address (the options' setting); empty turns online off.
    void set_server(std::string url);
    std::string stored_server() const;
    void set_opted_in(bool yes);

    // A battle's claim with its replay, signed now, delivered later.
    void report(const online::claim& said, std::string replay_text);
    void unlock(std::string achievement);
    // Fetch the boards and achievements again soon.
    void refresh();

    online_status state() const;
    // True once nothing waits: no delivery pending, no report queued at the
    // server, the boards fetched since the last change (or online is off).
    bool settled() const;
    // Waits up to `ms` of real time for the worker to change something.
    void wait_for_change(int ms) const;


private:
    struct job { std::string method, path, body; };
    void open_store();
    int count_pending(const std::string& server) const;
    void run();
    void persist_incoming();
    bool ensure_key();
    bool ensure_signed_in();
    void deliver_pending();
    void fetch();
    void poll_reports();
    struct http_answer { long status = 0; std::string body; std::string error; };
    http_answer request(const std::string& method, const std::string& path, const std::string& body, bool sign);
    void note_failure(const http_answer& a);
    void note_contact();
    std::string setting(const std::string& key) const;
    void set_setting(const std::string& key, const std::string& value);
    void notify();

    std::filesystem::path dir_;
    sqlite3* db_ = nullptr;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;       // wakes the worker
    mutable std::condition_variable changed_;  // wakes wait_for_change
    std::deque<job> incoming_;
    online_status st_;
    std::string run_server_;
    std::string stored_server_;
    std::optional<online::key_pair> keys_;
    std::map<std::string, bool> answers_;  // the question's answer per server
    bool recount_ = false;
    bool stop_ = false;
    bool want_fetch_ = true;
    bool fetched_since_change_ = false;
    int64_t next_contact_ = 0;  // seconds since 1970: the back-off's next try
    int failures_ = 0;
    void* curl_ = nullptr;
    std::thread worker_;
};

}  // namespace pb
