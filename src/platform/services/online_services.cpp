/*
 * Puts the online leaderboards over the game's local services and draws their screens.
 * install_online_services wraps the local provider: each score and unlock still goes to it first,
 * and goes on to the online client when a server is set and the player has opted in. A battle's
 * score and turns gather in one shared claim, which online_take_replay later joins with the replay
 * and hands to the client. The screens are built from a copy of the client's state, so drawing
 * them does not wait for the network. After uninstalling, the wrapper stays in place and falls
 * back to the local services.
 */
#include "platform/services/online_services.h"

#include <cstdio>
#include <memory>
#include <set>

#include <SDL.h>
#include <unistd.h>

#include "platform/base/log.h"
#include "platform/core/await_conditions.h"
#include "platform/core/engine.h"
#include "platform/services/desktop_overlay.h"
#include "platform/services/services.h"

namespace pb {

namespace {

std::unique_ptr<online_client> g_client;
std::function<online_texts()> g_texts;

// The claim a report in this frame makes, waiting for the frame's end.
struct claim_in_frame {
    // `wanted` is set by either number, but -1 marks one not yet reported, and online_take_replay
    // sends nothing unless both have arrived.
    bool wanted = false;
    int64_t score = -1;
    int64_t turns = -1;
};
claim_in_frame g_claim;

// Words of the online screens (assets/data/<language>/online.txt), by index.
enum word : size_t {
    w_title, w_question, w_yes, w_no, w_offline, w_rank, w_share, w_waiting, w_unranked, w_count
};
// The order must follow enum word, since texts() looks entries up by index. An entry too few would
// leave a null pointer, which a std::string cannot be assigned from.
const char* const k_fallback[w_count] = {
    "Online leaderboards",
    "Send your battles to {server}? It plays each battle again before it ranks it, and keeps your name and replays.",
    "Yes", "No", "Offline: the boards as of {time}", "Your rank: {rank} of {players}", "{share}% of players",
    "Waiting for the server", "Not ranked yet"};

// The result has at least w_count words with no blanks among those, so callers may index it by any
// enum value even when no text source is set or its list is short.
online_texts texts() {
    online_texts t = g_texts ? g_texts() : online_texts{};
    t.words.resize(w_count);
    for (size_t i = 0; i < w_count; ++i)
        if (t.words[i].empty()) t.words[i] = k_fallback[i];
    return t;
}

std::string fill(std::string s, std::string_view key, const std::string& value) {
    const std::string k = "{" + std::string(key) + "}";
    // The search resumes after the inserted value, so a value that itself contains the placeholder
    // is not expanded again and the loop ends.
    for (size_t at = s.find(k); at != std::string::npos; at = s.find(k, at + value.size())) s.replace(at, k.size(), value);
    return s;
}

pid_t g_owner = 0;  // the process the client's thread runs in
game_services* g_local = nullptr;  // the local services under the online provider

bool active() {
    // A forked copy (the bot's trials) has no worker thread and must not touch its locks.
    if (!g_client || ::getpid() != g_owner) return false;
    // Asked afresh at every call, so a change of server or opt-in takes effect at the next score
    // or unlock.
    const online_status s = g_client->state();
    return !s.server.empty() && s.opted_in;
}

// --- screens ---------------------------------------------------------------------------------------

void close_screen(const char* name) {
    if (!engine::exists()) return;
    if (game_object* o = engine::current().find(name)) engine::current().destroy(*o);
}

// Declared early because the question's buttons open this screen.
void show_online_screen(bool achievements);

game_object& screen_panel(const char* name, const std::string& title, const online_texts& t) {
    engine& e = engine::current();
    // Both screens are closed first, so opening one replaces the other, or an older copy of
    // itself, rather than stacking on it.
    close_screen("leaderboardscreen");
    close_screen("achievementscreen");
    game_object& root = overlay::make_canvas(e, name, overlay::k_list_order, true, color::rgb(0x000000, 0.55f));
    game_object& panel = overlay::child(root, "panel", {0, -10}, {960, 620});
    panel.add_component<ui_image>(ui_image_def{.picture = "ui/panel", .raycast_target = true});
    overlay::image(panel, "header", {0, 290}, {640, 120}, "ui/panel_header");
    overlay::text(panel, "title", {30, 296}, {440, 80}, title, 40, t.font);
    // The close button runs long after this call returns, so its handler keeps its own copy of the
    // name instead of the caller's pointer.
    const std::string n = name;
    overlay::icon_button(panel, "servicesclosebtn", {440, 270}, "ui/icon_close", [n] { close_screen(n.c_str()); });
    return panel;
}

// The first time the boards are opened with a server set: may the game send results there?
void show_question(bool achievements) {
    const online_texts t = texts();
    const online_status s = g_client->state();
    game_object& panel = screen_panel(achievements ? "achievementscreen" : "leaderboardscreen", t.words[w_title], t);
    overlay::text(panel, "question", {0, 40}, {820, 260}, fill(t.words[w_question], "server", s.server), 30, t.font)
        .wrap = true;
    const auto button = [&](const char* name, vec2 at, const std::string& label, const char* picture, bool yes) {
        game_object& b = overlay::child(panel, name, at, {260, 100});
        b.add_component<ui_image>(ui_image_def{.picture = picture});
        overlay::text(b, "label", {0, 0}, {240, 80}, label, 34, t.font);
        auto& btn = b.add_component<ui_button>();
        // `yes` and `achievements` are captured by value because the click comes after
        // show_question has returned. The client is looked up again, as it may have been removed
        // while the question was open.
        btn.on_click = [yes, achievements](ui_button&) {
            if (!g_client) return;
            g_client->set_opted_in(yes);
            show_online_screen(achievements);
        };
    };
    button("onlineyesbtn", {-170, -170}, t.words[w_yes], "ui/button_yellow", true);
    button("onlinenobtn", {170, -170}, t.words[w_no], "ui/button_blue", false);
}

// An empty `below` makes a one-line row, with the left text centred in height; otherwise that text
// moves up 8 to leave room.
struct screen_row {
    std::string left, right, below;
    bool mine = false;
    bool header = false;
};

void show_rows(bool achievements, const std::vector<screen_row>& rows, const std::string& note) {
    const online_texts t = texts();
    game_object& panel = screen_panel(achievements ? "achievementscreen" : "leaderboardscreen", t.words[w_title], t);
    // One or two lines: offline since when, or the last refusal (cut short).
    std::string shown = note;
    if (shown.size() > 160) {
        // Room for the three dots within 160 bytes. If byte 157 lies inside a UTF-8 character, the
        // cut steps back to that character's first byte and drops it whole.
        size_t cut = 157;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
        shown = shown.substr(0, cut) + "...";
    }
    overlay::text(panel, "note", {0, 212}, {820, 56}, shown, 18, t.font).wrap = true;
    constexpr float row_gap = 64.0f;
    // An empty list still gets the height of one row, so the scroll content never has zero size.
    const size_t count = std::max<size_t>(rows.size(), 1);
    const float height = static_cast<float>(count) * row_gap;
    ui_scroll_view& view = create_scroll_view(panel, "list", ui_rect_def{.position = {0, -60}, .size = {840, 400}},
                                              {840, height}, ui_scroll_view_def{.horizontal = false});
    game_object& content = view.content()->owner();
    for (size_t i = 0; i < rows.size(); ++i) {
        const screen_row& r = rows[i];
        // Positions are measured from the content's centre, upwards. With three rows the height is
        // 192 and the rows sit at 64, 0 and -64, the first on top.
        const float y = height * 0.5f - row_gap * 0.5f - static_cast<float>(i) * row_gap;
        game_object& o = overlay::child(content, "row" + std::to_string(i), {0, y}, {820, 58});
        o.add_component<ui_image>(ui_image_def{.picture = r.header ? "ui/panel_header" : "ui/panel_inner",
                                               .tint = r.mine ? color::rgb(0xffe08a) : color::rgb(0xffffff),
                                               .raycast_target = false});
        overlay::text(o, "name", {-120, r.below.empty() ? 0.0f : 8.0f}, {540, 36}, r.left, r.header ? 28 : 24, t.font,
                      text_align::middle_left);
        if (!r.below.empty())
            overlay::text(o, "below", {-120, -18}, {540, 22}, r.below, 18, t.font, text_align::middle_left);
        overlay::text(o, "value", {260, 0}, {260, 40}, r.right, 24, t.font, text_align::middle_right);
    }
}

void show_online_screen(bool achievements) {
    if (!engine::exists() || !g_client) return;
    // This copy is taken before refresh() below, so the screen shows the boards held at this
    // moment, not those the refresh will bring.
    const online_status s = g_client->state();
    if (!s.opted_in) {
        // Declined: the local screens, as without a server.
        if (game_services* local = g_local) {
            close_screen("leaderboardscreen");
            close_screen("achievementscreen");
            if (achievements) local->show_achievements();
            else local->show_leaderboards();
        }
        return;
    }
    g_client->refresh();
    const online_texts t = texts();
    // One note at most: waiting when nothing was ever fetched, the age of the boards when offline,
    // and the last refusal only when neither applies.
    std::string note;
    if (s.offline || s.fetched.empty())
        note = s.fetched.empty() ? t.words[w_waiting] : fill(t.words[w_offline], "time", s.fetched);
    else if (!s.last_error.empty())
        note = s.last_error;
    std::vector<screen_row> rows;
    if (achievements) {
        for (const auto& a : s.achievements) {
            // The share is a fraction: 0.1234 is shown as 12.3.
            char share[32];
            std::snprintf(share, sizeof share, "%.1f", a.share * 100.0);
            rows.push_back({a.id, a.held ? "\xE2\x9C\x93" : "", fill(t.words[w_share], "share", share), a.held, false});
        }
    } else {
        for (const auto& b : s.boards) {
            // Each board opens with a header row carrying the player's standing; rank 0 means not
            // on the board and gives the unranked text.
            rows.push_back({b.id,
                            b.my_rank ? fill(fill(t.words[w_rank], "rank", std::to_string(b.my_rank)), "players",
                                             std::to_string(b.players))
                                      : t.words[w_unranked],
                            "", false, true});
            // Top rows are marked as the player's by display name, the neighbouring rows further
            // down by the `me` flag. With 100 top rows, rank 150 adds the neighbours; rank 0 never
            // does.
            for (const auto& r : b.top) rows.push_back({std::to_string(r.rank) + ". " + r.name, std::to_string(r.value), "",
                                                        r.name == s.player, false});
            // The player's own neighbourhood, when it lies below the top rows.
            if (b.my_rank > static_cast<int64_t>(b.top.size()))
                for (const auto& r : b.around)
                    rows.push_back({std::to_string(r.rank) + ". " + r.name, std::to_string(r.value), "", r.me, false});
        }
    }
    show_rows(achievements, rows, note);
}

// --- the provider ---------------------------------------------------------------------------------

class online_game_services final : public game_services {
public:
    // g_local borrows the provider that local_ owns, so that the free screen functions can reach
    // it. It is valid only while this object lives.
    explicit online_game_services(std::unique_ptr<game_services> local) : local_(std::move(local)) { g_local = local_.get(); }
    ~online_game_services() override {
        // Cleared only if it still points at this object's provider, so destroying an older
        // wrapper does not cut off a newer one.
        if (g_local == local_.get()) g_local = nullptr;
    }
    void initialise() override { local_->initialise(); }
    // The game's own logic sees the local services' answer, online or not.
    bool signed_in() const override { return local_->signed_in(); }
    void report_score(std::string_view leaderboard, int64_t value) override {
        local_->report_score(leaderboard, value);
        // Without an active client the claim stays untouched, so no replay is asked for on its
        // account.
        if (!active()) return;
        // The battle's two numbers; the total is the server's own sum of proven battles.
        if (leaderboard == online::k_board_score) { g_claim.score = value; g_claim.wanted = true; }
        if (leaderboard == online::k_board_survival) { g_claim.turns = value; g_claim.wanted = true; }
    }
    void unlock_achievement(std::string_view achievement) override {
        local_->unlock_achievement(achievement);
        if (!active() || !online::known_achievement(achievement)) return;
        // The game unlocks again at every result; the server needs hearing it once a run.
        if (sent_.insert(std::string(achievement)).second) g_client->unlock(std::string(achievement));
    }
    void show_leaderboards() override { show(false); }
    void show_achievements() override { show(true); }

private:
    void show(bool achievements) {
        // In a forked process, or without a client, an empty status stands in; its server is
        // empty, which leads to the local screens.
        const online_status s = g_client && ::getpid() == g_owner ? g_client->state() : online_status{};
        if (s.server.empty()) {
            if (achievements) local_->show_achievements();
            else local_->show_leaderboards();
            return;
        }
        // The question comes up until it has been answered for this server; after a "no",
        // show_online_screen itself turns to the local screens.
        if (!s.asked) show_question(achievements);
        else show_online_screen(achievements);
    }
    std::unique_ptr<game_services> local_;
    std::set<std::string> sent_;
};

}  // namespace

void install_online_services(const online_services_def& def) {
    // Without a data folder or a local provider nothing is installed, and the other functions here
    // then find no client.
    if (def.data_dir.empty() || !services().games) return;
    g_client = std::make_unique<online_client>(def.data_dir / "online", def.server_for_run);
    // Recorded in the process that made the client, for the fork checks against getpid().
    g_owner = ::getpid();
    // The old provider is moved into the wrapper before the wrapper takes its slot, so it lives on
    // as the local one.
    auto wrapper = std::make_unique<online_game_services>(std::move(services().games));
    services().games = std::move(wrapper);
    // Scripts wait on it for the server (real time, at most 10 ms a frame).
    register_await_condition("online_settled", [](const engine&) {
        // With no client there is nothing to wait for; answering true keeps a script from hanging.
        if (!g_client) return true;
        if (g_client->settled()) return true;
        g_client->wait_for_change(10);
        return g_client->settled();
    });
}

// What the client said last, for the dump written after the game has quit.
online_status g_final;

void uninstall_online_services() {
    // The state has to be copied before the reset, as online_dump reads g_final once the client is
    // gone.
    if (g_client) g_final = g_client->state();
    g_client.reset();
}

online_client* online_services_client() { return g_client.get(); }

// Lets the caller find out whether a score or turn count came in before it goes to the trouble of
// a replay.
bool online_wants_replay() { return g_claim.wanted; }

void online_take_replay(const std::function<std::string()>& replay_text, const nlohmann::ordered_json& battle) {
    const claim_in_frame c = g_claim;
    // Cleared before any test, so a claim that is dropped, for instance with a score but no turns,
    // cannot mix with the next battle's numbers.
    g_claim = {};
    if (!g_client || !active() || c.score < 0 || c.turns < 0 || !battle.is_object() || !battle.contains("mode")) return;
    online::claim said;
    said.mode = battle.value("mode", std::string());
    said.stage = battle.value("stage", 0);
    said.score = c.score;
    said.turns = static_cast<int>(c.turns);
    // The text is built only now, after the other conditions hold, so a battle that will not be
    // sent costs no replay.
    std::string text = replay_text();
    if (text.empty()) {
        PB_LOG_WARN("online services: the battle has no replay to send");
        return;
    }
    g_client->report(said, std::move(text));
}

// Gives the stored address, which may differ from the one chosen for this run only.
std::string server_address() { return g_client ? g_client->stored_server() : std::string{}; }

status set_server_address(std::string_view url) {
    if (!g_client) return error{"the online services are off (no data folder)"};
    std::string checked;
    // An empty address skips the check, since it is the way to turn the online services off.
    if (!url.empty()) {
        auto u = check_server_address(url);
        if (!u) return error{u.message()};
        checked = *u;
    }
    g_client->set_server(checked);
    return {};
}

status paste_server_address() {
    // SDL hands over a copy that the caller must free. It may be null, which is read as empty text
    // and which SDL_free accepts.
    char* clip = SDL_GetClipboardText();
    std::string text = clip ? clip : "";
    SDL_free(clip);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    // Refused here because set_server_address would take an empty text as the wish to turn online
    // off.
    if (text.empty()) return error{"the clipboard holds no address"};
    return set_server_address(text);
}

void set_online_text_source(std::function<online_texts()> source) { g_texts = std::move(source); }

nlohmann::ordered_json online_dump() {
    nlohmann::ordered_json j;
    // Falls back to the state saved at uninstalling when the client is gone or belongs to another
    // process.
    const online_status s = g_client && ::getpid() == g_owner ? g_client->state() : g_final;
    j["server"] = s.server;
    j["opted_in"] = s.opted_in;
    j["signed_in"] = s.signed_in;
    j["player"] = s.player;
    j["pending"] = s.pending;
    j["queued"] = s.queued;
    j["offline"] = s.offline;
    j["last_error"] = s.last_error;
    j["fetched"] = s.fetched;
    nlohmann::ordered_json boards = nlohmann::ordered_json::array();
    // Only the number of top rows is written, not the rows themselves, so other players' names
    // stay out of the dump.
    for (const auto& b : s.boards)
        boards.push_back({{"id", b.id}, {"players", b.players}, {"rank", b.my_rank}, {"value", b.my_value},
                          {"top", b.top.size()}});
    j["boards"] = boards;
    nlohmann::ordered_json reports = nlohmann::ordered_json::array();
    for (const auto& r : s.reports)
        reports.push_back({{"id", r.id}, {"state", r.state}, {"reason", r.reason}, {"score", r.score}, {"turns", r.turns}});
    j["reports"] = reports;
    return j;
}

}  // namespace pb
