/*
 * Takes queued reports from the database, plays each replay in the sandbox and records whether it
 * bears out the reported result. run_validator keeps a connection open and calls validate_one in a
 * loop; that locks one report, has validate_replay run the game and judge_replay compare the
 * outcome, then writes verdict and scores. All of this happens in one transaction, so a validator
 * that dies halfway leaves the report queued and the boards unchanged. Several validators can work
 * on the same database, since each skips the rows others have locked.
 */
#include "validator.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <pqxx/pqxx>
#include <thread>

#include "database.h"

namespace pbs {

namespace {

// The game's own one-line refusal, without its "pellbrook: " and the sandbox's file name.
std::string game_reason(const std::string& err) {
    // Only the first line counts; without a line break find returns npos and the whole text is
    // kept.
    std::string line = err.substr(0, err.find('\n'));
    if (line.rfind("pellbrook: ", 0) == 0) line = line.substr(11);
    const std::string tag = "replay \"";
    if (line.rfind(tag, 0) == 0) {
        // Cuts up to and including the closing quote, colon and space: `replay
        // "../replay.pbreplay": bad header` becomes `bad header`.
        const size_t close = line.find("\": ");
        if (close != std::string::npos) line = line.substr(close + 3);
    } else {
        // "… /tmp/…/replay.pbreplay …" names the sandbox: drop the path.
        const std::string path = "../replay.pbreplay ";
        if (const size_t at = line.find(path); at != std::string::npos) line.erase(at, path.size());
    }
    return line.empty() ? "the game refused the replay" : line;
}

}  // namespace

// Goes from the outside in: sandbox failure, time and signals, exit code, and only then the dumped
// state. The first check that fails gives the reason stored with the report.
verdict judge_replay(const sandbox_run& run, const nlohmann::json& dump, const pb::online::claim& said,
                     const sandbox_limits& limits) {
    if (!run.started || !run.error.empty())
        return {false, "the server could not play the replay (" + run.error + ")"};
    // Has to come before the signal checks: a run killed at the deadline also ends with SIGKILL
    // and would be blamed on processor time.
    if (run.timed_out) return {false, "the replay took longer than " + std::to_string(limits.wall_seconds) + " s to play"};
    if (run.signal == SIGXCPU || run.signal == SIGKILL)
        return {false, "the replay took more than " + std::to_string(limits.cpu_seconds) + " s of processor time to play"};
    if (run.signal != 0) return {false, "the game stopped on signal " + std::to_string(run.signal) + " playing the replay"};
    if (run.exit_code == 2) return {false, "the replay is refused: " + game_reason(run.err)};
    if (run.exit_code == 1) return {false, "the replay does not play back to its recorded end: " + game_reason(run.err)};
    if (run.exit_code != 0) return {false, "the game ended with code " + std::to_string(run.exit_code) + " playing the replay"};
    const nlohmann::json* battle = nullptr;
    // The key is looked up before it is read because operator[] on a const json object must not be
    // given a missing key.
    if (dump.is_object() && dump.contains("battle") && dump["battle"].is_object()) battle = &dump["battle"];
    if (!battle || !battle->contains("mode")) return {false, "the replay does not end in a battle"};
    // A missing number becomes -1, so it shows up as a difference unless -1 was reported too.
    const auto get_i = [&](const char* k) { return battle->value(k, int64_t(-1)); };
    if (!battle->value("over", false)) return {false, "the replay ends before its battle is over"};
    pb::online::claim got;
    got.mode = battle->value("mode", std::string());
    got.stage = static_cast<int>(get_i("stage"));
    got.score = get_i("score");
    got.turns = static_cast<int>(get_i("turn"));
    if (got == said) return {true, ""};
    std::string why = "the replay's own result differs from the report:";
    // Names only the fields that differ: a played score of 900 against a reported 1000 adds "
    // score 900 (reported 1000)".
    const auto diff = [&](const char* name, const std::string& mine, const std::string& theirs) {
        if (mine != theirs) why += std::string(" ") + name + " " + mine + " (reported " + theirs + ")";
    };
    diff("mode", got.mode, said.mode);
    diff("stage", std::to_string(got.stage), std::to_string(said.stage));
    diff("score", std::to_string(got.score), std::to_string(said.score));
    diff("turns", std::to_string(got.turns), std::to_string(said.turns));
    return {false, why};
}

// The game runs in the "work" subfolder, so it reads the replay from one level up and leaves
// dump.json in "work", where the second callback finds it before the folder is removed.
verdict validate_replay(const validator_def& def, const std::string& replay_text, const pb::online::claim& said) {
    nlohmann::json dump;
    const sandbox_run run = run_sandboxed(
        def.game, {"--headless", "--replay", "../replay.pbreplay", "--dump-state", "dump.json", "--log-level", "error"},
        def.limits,
        [&](const std::filesystem::path& dir) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the game starts.
            std::ofstream(dir / "replay.pbreplay", std::ios::binary) << replay_text;
        },
        [&](const std::filesystem::path& dir) {
            std::ifstream in(dir / "work" / "dump.json");
            // With exceptions off, broken JSON gives a discarded value that is no object, and
            // judge_replay refuses it like a missing dump.
            if (in) dump = nlohmann::json::parse(in, nullptr, false);
        });
    return judge_replay(run, dump, said, def.limits);
}

// Handles the oldest queued report that no one else has locked, and returns false when there is
// none. The row lock is held while the game plays, so a transaction can stay open for as long as
// the wall-clock limit.
bool validate_one(pqxx::connection& c, const validator_def& def) {
    pqxx::work w(c);
    const pqxx::result r = w.exec(
        "SELECT id, player_id, replay, mode, stage, score, turns FROM reports WHERE state = 'queued' "
        "ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED");
    if (r.empty()) {
        w.commit();
        return false;
    }
    const int64_t id = r[0][0].as<int64_t>();
    const int64_t player = r[0][1].as<int64_t>();
    // Filled by position: the order of the selected columns and of the claim's fields must stay in
    // step.
    pb::online::claim said{r[0][3].as<std::string>(), r[0][4].as<int>(), r[0][5].as<int64_t>(), r[0][6].as<int>()};
    std::fprintf(stderr, "pellbrook-server: validating report %lld\n", static_cast<long long>(id));
    const verdict v = validate_replay(def, r[0][2].as<std::string>(), said);
    if (v.accepted) {
        // Best per player on the battle boards; the total adds up every proven battle.
        const char* best =
            "INSERT INTO scores (board, player_id, value, report_id) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (board, player_id) DO UPDATE SET value = excluded.value, report_id = excluded.report_id "
            "WHERE excluded.value > scores.value";
        // On these two boards an equal value changes nothing, so the report that reached it first
        // keeps its place.
        w.exec_params(best, std::string(pb::online::k_board_survival), player, said.turns, id);
        w.exec_params(best, std::string(pb::online::k_board_score), player, said.score, id);
        // Adds instead of comparing: 300 on the board and a new 200 give 500. A report must
        // therefore count only once, which holds because its state leaves 'queued' in the same
        // transaction.
        w.exec_params(
            "INSERT INTO scores (board, player_id, value, report_id) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (board, player_id) DO UPDATE SET value = scores.value + excluded.value, report_id = excluded.report_id",
            std::string(pb::online::k_board_total), player, said.score, id);
        w.exec_params("UPDATE reports SET state = 'accepted', validated = now() WHERE id = $1", id);
    } else {
        w.exec_params("UPDATE reports SET state = 'refused', reason = $2, validated = now() WHERE id = $1", id, v.reason);
    }
    w.commit();
    std::fprintf(stderr, "pellbrook-server: report %lld %s%s%s\n", static_cast<long long>(id),
                 v.accepted ? "accepted" : "refused", v.accepted ? "" : ": ", v.reason.c_str());
    return true;
}

// Runs until `stop` is set, which is looked at only between reports. Any exception drops the
// connection, and the next round opens a new one.
int run_validator(const validator_def& def, const std::atomic<bool>& stop) {
    std::unique_ptr<pqxx::connection> c;
    // Doubles with each failed attempt to connect, 250, 500, 1000 and so on up to 10000 ms, and
    // goes back to 250 once a connection opens.
    int backoff_ms = 250;
    while (!stop) {
        try {
            if (!c || !c->is_open()) {
                auto opened = open_database(def.database, false);
                if (!opened) throw std::runtime_error(opened.message());
                c = std::move(*opened);
                backoff_ms = 250;
            }
            // The pause comes only when the queue had nothing to take; after a report the next one
            // is tried at once.
            if (!validate_one(*c, def)) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pellbrook-server: validator: %s\n", e.what());
            c.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(backoff_ms));
            backoff_ms = std::min(backoff_ms * 2, 10000);
        }
    }
    return 0;
}

}  // namespace pbs
