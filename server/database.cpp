#include "database.h"

#include <cstdio>

namespace pbs {

namespace {

// Each entry brings the schema from version i to i + 1. Never edit one that has
// shipped: add the next.
const char* const k_migrations[] = {
    // 1: players, their nonces, reports with their replays, ranked scores, achievements.
    R"sql(
CREATE TABLE players (
    id          bigserial PRIMARY KEY,
    public_key  text NOT NULL UNIQUE,
    name        text NOT NULL,
    name_key    text NOT NULL UNIQUE,
    created     timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE nonces (
    public_key  text NOT NULL,
    nonce       text NOT NULL,
    seen        timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (public_key, nonce)
);
CREATE INDEX nonces_seen ON nonces (seen);
CREATE TABLE reports (
    id            bigserial PRIMARY KEY,
    player_id     bigint NOT NULL REFERENCES players (id),
    digest        text NOT NULL,
    game_version  text NOT NULL,
    mode          text NOT NULL,
    stage         integer NOT NULL,
    score         bigint NOT NULL,
    turns         integer NOT NULL,
    replay        text NOT NULL,
    state         text NOT NULL DEFAULT 'queued' CHECK (state IN ('queued', 'accepted', 'refused')),
    reason        text NOT NULL DEFAULT '',
    submitted     timestamptz NOT NULL DEFAULT now(),
    validated     timestamptz
);
-- A replay counts once: at most one report of it that is not refused.
CREATE UNIQUE INDEX reports_digest ON reports (digest) WHERE state <> 'refused';
CREATE INDEX reports_queued ON reports (id) WHERE state = 'queued';
CREATE INDEX reports_player ON reports (player_id, id);
CREATE TABLE scores (
    board      text NOT NULL,
    player_id  bigint NOT NULL REFERENCES players (id),
    value      bigint NOT NULL,
    report_id  bigint NOT NULL,
    PRIMARY KEY (board, player_id)
);
CREATE INDEX scores_rank ON scores (board, value DESC, report_id);
CREATE TABLE achievements (
    player_id    bigint NOT NULL REFERENCES players (id),
    achievement  text NOT NULL,
    unlocked     timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (player_id, achievement)
);
)sql",
    // 2: the rank order (value high to low, the earlier report first) as one
    // ascending key, so rank counts and the rows around a player are index
    // range scans (row comparisons) instead of scans of the board.
    R"sql(
ALTER TABLE scores ADD COLUMN rank_key bigint GENERATED ALWAYS AS (-value) STORED;
CREATE INDEX scores_order ON scores (board, rank_key, report_id);
DROP INDEX scores_rank;
)sql",
};

}  // namespace

int schema_version() { return static_cast<int>(std::size(k_migrations)); }

pb::result<std::unique_ptr<pqxx::connection>> open_database(const std::string& url, bool migrate) {
    std::unique_ptr<pqxx::connection> c;
    try {
        c = std::make_unique<pqxx::connection>(url);
    } catch (const std::exception& e) {
        std::string why = e.what();
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        return pb::error{"cannot connect to the database: " + why};
    }
    if (!migrate) return c;
    try {
        pqxx::work w(*c);
        // One process migrates at a time; the others wait here and then find it done.
        w.exec("SELECT pg_advisory_xact_lock(7420151)");
        w.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, "
               "applied timestamptz NOT NULL DEFAULT now())");
        const int have = w.exec1("SELECT coalesce(max(version), 0) FROM schema_migrations")[0].as<int>();
        if (have > schema_version())
            return pb::error{"the database's schema (version " + std::to_string(have) +
                             ") is newer than this server knows (" + std::to_string(schema_version()) + ")"};
        for (int v = have; v < schema_version(); ++v) {
            w.exec(k_migrations[v]);
            w.exec_params("INSERT INTO schema_migrations (version) VALUES ($1)", v + 1);
            std::fprintf(stderr, "pellbrook-server: schema migrated to version %d\n", v + 1);
        }
        w.commit();
    } catch (const std::exception& e) {
        return pb::error{std::string("cannot migrate the database: ") + e.what()};
    }
    return c;
}

connection_pool::connection_pool(std::string url, std::vector<std::unique_ptr<pqxx::connection>> connections)
    : url_(std::move(url)), free_(std::move(connections)) {}

connection_pool::lease::~lease() {
    if (pool_ && c_) pool_->give_back(std::move(c_), broken_);
}

connection_pool::lease connection_pool::take() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return !free_.empty(); });
    auto c = std::move(free_.back());
    free_.pop_back();
    return lease(*this, std::move(c));
}

void connection_pool::give_back(std::unique_ptr<pqxx::connection> c, bool broken) {
    if (broken || !c->is_open()) {
        try {
            c = std::make_unique<pqxx::connection>(url_);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pellbrook-server: cannot reconnect to the database: %s\n", e.what());
            // Keep the broken one: the next request fails and tries again.
        }
    }
    {
        std::lock_guard lock(m_);
        free_.push_back(std::move(c));
    }
    cv_.notify_one();
}

}  // namespace pbs
