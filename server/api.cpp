/*
 * Answers the game's HTTP API with JSON, keeping players, reports, scores and achievements in
 * PostgreSQL. Each route passes through guarded, which applies the per-address limit and turns
 * exceptions into 5xx answers, and then reaches its handler. Handlers that need to know the player
 * call signed_by before anything else; it has already written the refusal when it returns nothing,
 * so they just return. A handler borrows its own pooled connection after that and opens one
 * transaction on it. Worker threads share a single api object, whose rate limiters, purge time and
 * cached board sizes live in memory.
 */
#include "api.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <map>
#include <mutex>
#include <optional>

#include "platform/services/online_protocol.h"

namespace pbs {

namespace {

using json = nlohmann::json;
namespace ol = pb::online;

int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Returns void so that a void handler can write the refusal and leave in one statement, as in
// `return refuse(...)`.
void refuse(httplib::Response& res, int status, const std::string& why) { answer(res, status, json{{"error", why}}); }

// The three boards by their short names in addresses.
std::optional<std::string_view> board_of(const std::string& name) {
    if (name == "survival") return ol::k_board_survival;
    if (name == "score") return ol::k_board_score;
    if (name == "total") return ol::k_board_total;
    return std::nullopt;
}

// The sender of a signed request. The key is set once the signature holds, while id stays 0 and
// name empty for a key that has no players row; ids come from a bigserial that starts at 1, so 0
// is free to mean "not registered".
struct player {
    int64_t id = 0;
    std::string name;
    std::string key;  // base64
};

class api {
public:
    // The second limiter argument is half the per-minute rate but at least 10: the default 600
    // gives 300, 120 gives 60, and a rate of 12 still gives 10.
    api(connection_pool& pool, const api_def& def)
        : pool_(pool), def_(def), per_address_(def.per_address_per_minute, std::max(10.0, def.per_address_per_minute / 2)),
          per_key_(def.per_key_per_minute, std::max(10.0, def.per_key_per_minute / 2)) {}

    // The handlers capture `this`, so this object must stay alive and in place for as long as the
    // server can dispatch requests.
    void install(httplib::Server& s) {
        s.Get("/v1/health", [this](const auto& q, auto& r) { guarded(q, r, [&] { health(r); }); });
        s.Post("/v1/players", [this](const auto& q, auto& r) { guarded(q, r, [&] { register_player(q, r); }); });
        s.Get("/v1/me", [this](const auto& q, auto& r) { guarded(q, r, [&] { me(q, r); }); });
        s.Post("/v1/reports", [this](const auto& q, auto& r) { guarded(q, r, [&] { report(q, r); }); });
        s.Get("/v1/reports", [this](const auto& q, auto& r) { guarded(q, r, [&] { reports(q, r); }); });
        // The pattern takes lower-case letters alone, so an address such as /v1/boards/Score
        // matches no route and gets the 404 text of the error handler below.
        s.Get(R"(/v1/boards/([a-z]+))", [this](const auto& q, auto& r) { guarded(q, r, [&] { board(q, r); }); });
        s.Post("/v1/achievements", [this](const auto& q, auto& r) { guarded(q, r, [&] { unlock(q, r); }); });
        s.Get("/v1/achievements", [this](const auto& q, auto& r) { guarded(q, r, [&] { achievements(q, r); }); });
        // httplib calls this for error statuses, including those set by refuse. The empty-body
        // test keeps the specific reason a handler wrote and fills in a JSON error just where
        // there is none, such as for an unknown route.
        s.set_error_handler([](const httplib::Request&, httplib::Response& r) {
            if (r.body.empty()) {
                const char* why = r.status == 404 ? "no such address (see docs/server.md)"
                                : r.status == 413 ? "the request is too large"
                                                  : "the request was refused";
                refuse(r, r.status, why);
            }
        });
    }

private:
    // Runs one handler. If it throws, unwinding rolls back its open transaction and hands its
    // connection back to the pool before a catch block runs, and the pool tries to reconnect one
    // that is closed. The exception's own text goes to stderr, and the client gets a general
    // sentence.
    template <class F>
    void guarded(const httplib::Request& q, httplib::Response& r, F&& f) {
        if (!per_address_.allow(address(q))) return refuse(r, 429, "too many requests from this address; try again in a minute");
        try {
            f();
        } catch (const pqxx::broken_connection& e) {
            std::fprintf(stderr, "pellbrook-server: database connection lost: %s\n", e.what());
            refuse(r, 503, "the server's database is unavailable; try again later");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pellbrook-server: %s %s: %s\n", q.method.c_str(), q.path.c_str(), e.what());
            refuse(r, 500, "the server failed on this request; try again later");
        }
    }

    std::string address(const httplib::Request& q) const {
        // Set by the reverse proxy in front (docs/server.md), which replaces any the
        // client sent; believed only when the server is told it stands behind one.
        if (def_.behind_proxy && q.has_header("X-Real-IP")) return q.get_header_value("X-Real-IP");
        // Without behind_proxy, clients that arrive through one proxy share its address and
        // therefore one allowance.
        return q.remote_addr;
    }

    // Checks the signature, time, nonce and rate; with `need_player`, also that the key is registered.
    std::optional<player> signed_by(const httplib::Request& q, httplib::Response& r, bool need_player) {
        auto a = ol::check_request(q.method, q.path, q.body, q.get_header_value(std::string(ol::k_header_key).c_str()),
                                   q.get_header_value(std::string(ol::k_header_time).c_str()),
                                   q.get_header_value(std::string(ol::k_header_nonce).c_str()),
                                   q.get_header_value(std::string(ol::k_header_signature).c_str()), unix_now());
        if (!a) { refuse(r, 401, a.message()); return std::nullopt; }
        player p;
        p.key = ol::to_base64(a->key);
        // Counted after the signature check, so a request that merely names someone's key cannot
        // use up that player's allowance.
        if (!per_key_.allow(p.key)) { refuse(r, 429, "too many requests from this player; try again in a minute"); return std::nullopt; }
        // Declared before the transaction so that it is destroyed after it. This lease ends with
        // the function and the caller takes its own later; holding both at once could leave
        // requests waiting on each other in take() when the pool is empty.
        auto c = pool_.take();
        pqxx::work w(*c);
        // The primary key (public_key, nonce) makes this one statement both the test and the
        // record: a repeated pair changes 0 rows, even when two copies arrive together.
        const pqxx::result n = w.exec_params(
            "INSERT INTO nonces (public_key, nonce) VALUES ($1, $2) ON CONFLICT DO NOTHING", p.key, a->nonce);
        if (n.affected_rows() == 0) { refuse(r, 401, "the request was already made once (its nonce is used)"); return std::nullopt; }
        const pqxx::result row = w.exec_params("SELECT id, name FROM players WHERE public_key = $1", p.key);
        // Commits before the registration check, so the nonce stays used even when the request is
        // then refused with 403.
        w.commit();
        if (!row.empty()) {
            p.id = row[0][0].as<int64_t>();
            p.name = row[0][1].as<std::string>();
        } else if (need_player) {
            refuse(r, 403, "this key is not registered: sign in first");
            return std::nullopt;
        }
        // The transaction above is committed by now, which lets the purge open its own on the same
        // connection.
        maybe_forget_nonces(*c);
        return p;
    }

    // Nonces older than the time window can never be accepted again: drop them now and then.
    void maybe_forget_nonces(pqxx::connection& c) {
        const int64_t now = unix_now();
        int64_t last = last_purge_.load();
        // At most one thread per 60 seconds gets past this: of several that read the same old
        // time, the exchange succeeds for one and the others return. The time is stored before the
        // delete, so a failed purge is not tried again until the next minute.
        if (now - last < 60 || !last_purge_.compare_exchange_strong(last, now)) return;
        pqxx::work w(c);
        // Keeps three times the request window, well beyond what is needed to recognise a repeat.
        w.exec_params("DELETE FROM nonces WHERE seen < now() - make_interval(secs => $1)",
                      static_cast<double>(3 * ol::k_request_window_seconds));
        w.commit();
    }

    // Parses without exceptions, so malformed text becomes a 400 here and not a 500 in guarded.
    // Arrays and bare values are refused too, since callers look up members by name.
    static std::optional<json> body_object(const httplib::Request& q, httplib::Response& r) {
        json j = json::parse(q.body, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            refuse(r, 400, "the body is not a JSON object");
            return std::nullopt;
        }
        return j;
    }

    // Needs no connection, so it answers even while the database is down; the schema number is the
    // one this program knows, not one read from the database.
    void health(httplib::Response& r) {
        answer(r, 200, {{"ok", true}, {"version", def_.game_version}, {"schema", schema_version()}});
    }

    void register_player(const httplib::Request& q, httplib::Response& r) {
        auto p = signed_by(q, r, false);
        if (!p) return;
        auto j = body_object(q, r);
        if (!j) return;
        if (!j->contains("name") || !(*j)["name"].is_string()) return refuse(r, 400, "the body has no \"name\" text");
        const std::string name = (*j)["name"];
        // The stored name wins over the one sent: a key registered as "Ann" that sends "Bob" gets
        // 200 with "Ann", so this route cannot rename a player.
        if (p->id != 0) {
            // Signing in again with the same key (a retried request) is no error.
            return answer(r, 200, {{"player", p->id}, {"name", p->name}});
        }
        if (pb::status s = ol::check_display_name(name); !s) return refuse(r, 400, s.message());
        auto c = pool_.take();
        pqxx::work w(*c);
        // The unique columns decide who gets a name, so two requests for the same name_key at once
        // cannot both succeed; the loser gets no row back.
        const pqxx::result row = w.exec_params(
            "INSERT INTO players (public_key, name, name_key) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING RETURNING id",
            p->key, name, ol::name_key(name));
        w.commit();
        if (row.empty()) return refuse(r, 409, "the name \"" + name + "\" is taken on this server; choose another");
        answer(r, 201, {{"player", row[0][0].as<int64_t>()}, {"name", name}});
    }

    void me(const httplib::Request& q, httplib::Response& r) {
        auto p = signed_by(q, r, true);
        if (!p) return;
        auto c = pool_.take();
        pqxx::work w(*c);
        // A count without grouping yields exactly one row, as exec_params1 demands. Nothing is
        // written, so the transaction can end without a commit.
        const auto n = w.exec_params1("SELECT count(*) FROM reports WHERE player_id = $1 AND state = 'queued'", p->id);
        answer(r, 200, {{"player", p->id}, {"name", p->name}, {"queued", n[0].as<int64_t>()}});
    }

    // Checks the replay's key, signature and version before taking a connection, then stores it as
    // queued. The score is recorded as the client stated it, and nothing is added to the boards
    // here.
    void report(const httplib::Request& q, httplib::Response& r) {
        auto p = signed_by(q, r, true);
        if (!p) return;
        auto rep = ol::parse_score_report(q.body);
        if (!rep) return refuse(r, 400, rep.message());
        if (rep->replay_key != *ol::from_base64<32>(p->key))
            return refuse(r, 422, "the replay is signed by another player's key, not by yours");
        if (!ol::verify(rep->replay_key, ol::replay_signing_message(rep->replay), rep->replay_sig))
            return refuse(r, 422, "the replay's signature does not match it (the replay was changed after it was signed)");
        const std::string version = ol::replay_game_version(rep->replay);
        if (version.empty()) return refuse(r, 422, "the replay is damaged: it is not a Pellbrook replay");
        if (version != def_.game_version)
            return refuse(r, 422, "the replay was made by game version " + version + "; this server validates version " +
                                      def_.game_version + " only");
        const std::string digest = ol::sha256_hex(rep->replay);
        auto c = pool_.take();
        pqxx::work w(*c);
        // The conflict target repeats the condition of the partial index reports_digest, which
        // PostgreSQL needs to match the two. A replay whose earlier reports were all refused can
        // therefore be queued again.
        const pqxx::result row = w.exec_params(
            "INSERT INTO reports (player_id, digest, game_version, mode, stage, score, turns, replay) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (digest) WHERE state <> 'refused' DO NOTHING RETURNING id",
            p->id, digest, version, rep->said.mode, rep->said.stage, rep->said.score, rep->said.turns, rep->replay);
        if (!row.empty()) {
            w.commit();
            return answer(r, 202, {{"report", row[0][0].as<int64_t>()}, {"state", "queued"}});
        }
        // Reported before: the same report again, counted once.
        const pqxx::result old = w.exec_params(
            "SELECT id, player_id, state, reason FROM reports WHERE digest = $1 AND state <> 'refused'", digest);
        w.commit();
        // The two statements see the table at different moments: the row that blocked the insert
        // may, for instance, have turned refused before this select.
        if (old.empty()) return refuse(r, 409, "the replay is being reported at this moment; try again");
        if (old[0][1].as<int64_t>() != p->id) return refuse(r, 409, "this replay was already reported by another player");
        answer(r, 200, {{"report", old[0][0].as<int64_t>()}, {"state", old[0][2].as<std::string>()},
                        {"reason", old[0][3].as<std::string>()}, {"duplicate", true}});
    }

    void reports(const httplib::Request& q, httplib::Response& r) {
        auto p = signed_by(q, r, true);
        if (!p) return;
        auto c = pool_.take();
        pqxx::work w(*c);
        const pqxx::result rows = w.exec_params(
            "SELECT id, state, reason, mode, stage, score, turns FROM reports WHERE player_id = $1 ORDER BY id DESC LIMIT 50",
            p->id);
        json list = json::array();
        for (const auto& row : rows)
            list.push_back({{"report", row[0].as<int64_t>()}, {"state", row[1].as<std::string>()},
                            {"reason", row[2].as<std::string>()}, {"mode", row[3].as<std::string>()},
                            {"stage", row[4].as<int>()}, {"score", row[5].as<int64_t>()}, {"turns", row[6].as<int>()}});
        answer(r, 200, {{"reports", list}});
    }

    void board(const httplib::Request& q, httplib::Response& r) {
        const auto id = board_of(q.matches[1]);
        if (!id) return refuse(r, 404, "no board \"" + std::string(q.matches[1]) + "\" (survival, score, total)");
        // Signed: the player's own rank and the ten around it as well.
        std::optional<player> p;
        // An unsigned request is served as a plain reader, but one that carries a key must pass
        // the signature check.
        if (q.has_header(std::string(ol::k_header_key).c_str())) {
            p = signed_by(q, r, false);
            if (!p) return;
        }
        const std::string b(*id);
        auto c = pool_.take();
        pqxx::read_transaction w(*c);
        const auto entry = [](const pqxx::row& row, int64_t rank) {
            return json{{"rank", rank}, {"name", row[0].as<std::string>()}, {"value", row[1].as<int64_t>()}};
        };
        json top = json::array();
        // rank_key is the negated value, so ascending order puts 900 (-900) before 700 (-700), and
        // equal values go by report id. Ranks count rows, so ties get different ranks.
        int64_t rank = 0;
        for (const auto& row : w.exec_params(
                 "SELECT p.name, s.value FROM scores s JOIN players p ON p.id = s.player_id WHERE s.board = $1 "
                 "ORDER BY s.rank_key, s.report_id LIMIT 100", b))
            top.push_back(entry(row, ++rank));
        json out{{"board", b}, {"players", board_size(w, b)}, {"top", top}};
        // A key that is not registered gets no "me" at all, while a registered player without a
        // score on this board gets a null one.
        if (p && p->id != 0) {
            const pqxx::result mine =
                w.exec_params("SELECT rank_key, report_id, value FROM scores WHERE board = $1 AND player_id = $2", b, p->id);
            if (!mine.empty()) {
                const int64_t key = mine[0][0].as<int64_t>(), at = mine[0][1].as<int64_t>(), v = mine[0][2].as<int64_t>();
                // Everyone ahead: a higher value, or the same one reported earlier.
                const int64_t my_rank = 1 + w.exec_params1(
                    "SELECT count(*) FROM scores WHERE board = $1 AND (rank_key, report_id) < ($2, $3)", b, key, at)[0].as<int64_t>();
                json around = json::array();
                const pqxx::result above = w.exec_params(
                    "SELECT p.name, s.value FROM scores s JOIN players p ON p.id = s.player_id WHERE s.board = $1 AND "
                    "(s.rank_key, s.report_id) < ($2, $3) ORDER BY s.rank_key DESC, s.report_id DESC LIMIT 5", b, key, at);
                // The rows come nearest first, so the loop runs backwards to list them in rank
                // order. At rank 8 with five rows, i = 4 gives rank 3 and i = 0 gives rank 7. The
                // index is signed so that the loop ends, also when there are no rows.
                for (int i = static_cast<int>(above.size()) - 1; i >= 0; --i)
                    around.push_back(entry(above[static_cast<size_t>(i)], my_rank - 1 - i));
                around.push_back({{"rank", my_rank}, {"name", p->name}, {"value", v}, {"me", true}});
                int64_t next = my_rank;
                for (const auto& row : w.exec_params(
                         "SELECT p.name, s.value FROM scores s JOIN players p ON p.id = s.player_id WHERE s.board = $1 AND "
                         "(s.rank_key, s.report_id) > ($2, $3) ORDER BY s.rank_key, s.report_id LIMIT 5", b, key, at))
                    around.push_back(entry(row, ++next));
                out["me"] = {{"rank", my_rank}, {"value", v}};
                out["around"] = around;
            } else {
                out["me"] = nullptr;
            }
        }
        answer(r, 200, out);
    }

    void unlock(const httplib::Request& q, httplib::Response& r) {
        auto p = signed_by(q, r, true);
        if (!p) return;
        auto j = body_object(q, r);
        if (!j) return;
        // The order matters: contains keeps operator[] from adding a null member, and is_string
        // keeps get from throwing.
        if (!j->contains("id") || !(*j)["id"].is_string() || !ol::known_achievement((*j)["id"].get<std::string>()))
            return refuse(r, 400, "\"id\" must be one of the game's achievements");
        auto c = pool_.take();
        pqxx::work w(*c);
        // Unlocking again changes nothing, so a retry gets the same answer and the first unlock
        // time stays.
        w.exec_params("INSERT INTO achievements (player_id, achievement) VALUES ($1, $2) ON CONFLICT DO NOTHING", p->id,
                      (*j)["id"].get<std::string>());
        w.commit();
        answer(r, 200, {{"ok", true}});
    }

    void achievements(const httplib::Request& q, httplib::Response& r) {
        std::optional<player> p;
        if (q.has_header(std::string(ol::k_header_key).c_str())) {
            p = signed_by(q, r, false);
            if (!p) return;
        }
        auto c = pool_.take();
        pqxx::read_transaction w(*c);
        const int64_t players = w.exec1("SELECT count(*) FROM players")[0].as<int64_t>();
        json list = json::array();
        // Id 0 matches no player, so "held" is false throughout for unsigned or unregistered
        // callers. Achievements that nobody holds have no rows and are missing from the list.
        for (const auto& row : w.exec_params(
                 "SELECT achievement, count(*), bool_or(player_id = $1) FROM achievements GROUP BY achievement ORDER BY achievement",
                 p ? p->id : int64_t(0))) {
            const int64_t holders = row[1].as<int64_t>();
            list.push_back({{"id", row[0].as<std::string>()}, {"holders", holders},
                            {"share", players ? double(holders) / double(players) : 0.0}, {"held", row[2].as<bool>()}});
        }
        answer(r, 200, {{"players", players}, {"achievements", list}});
    }

    // How many are on a board: counted at most every 10 s (a count of a large
    // board costs as much as many rank queries).
    int64_t board_size(pqxx::transaction_base& w, const std::string& b) {
        const int64_t now = unix_now();
        {
            std::lock_guard lock(sizes_m_);
            auto it = sizes_.find(b);
            if (it != sizes_.end() && now - it->second.second < 10) return it->second.first;
        }
        const int64_t n = w.exec_params1("SELECT count(*) FROM scores WHERE board = $1", b)[0].as<int64_t>();
        std::lock_guard lock(sizes_m_);
        sizes_[b] = {n, now};
        return n;
    }

    connection_pool& pool_;
    api_def def_;
    std::mutex sizes_m_;
    // Board name to the count and the Unix second it was taken; guarded by sizes_m_.
    std::map<std::string, std::pair<int64_t, int64_t>> sizes_;
    rate_limiter per_address_, per_key_;
    // Unix seconds of the last nonce purge. Starting at 0 makes the purge due as soon as the
    // process first accepts a signed request.
    std::atomic<int64_t> last_purge_{0};
};

}  // namespace

void install_api(httplib::Server& server, connection_pool& pool, const api_def& def) {
    static std::unique_ptr<api> the;  // lives as long as the process serves
    the = std::make_unique<api>(pool, def);
    the->install(server);
}

}  // namespace pbs
