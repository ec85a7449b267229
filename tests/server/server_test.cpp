// The leaderboard server's pieces that need no database: signed requests,
// names, report bodies, the verdict on a replayed battle, the sandbox.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include "platform/services/online_protocol.h"
#include "rate_limit.h"
#include "sandbox.h"
#include "validator.h"

namespace ol = pb::online;

namespace {

// Signing and checking both take the time as an argument, so this fixed instant makes the clock
// cases below independent of the machine's own clock.
constexpr int64_t k_now = 1798092000;

// Signs one request, shows that it is accepted as signed, then runs a table in which a row spoils
// one input and leaves the others as they were signed. A refusal can then only come from the
// spoilt part. The fragment in says pins the reason, so a row refused on other grounds fails too.
TEST(SignedRequest, AcceptsItsOwnSignatureAndRefusesEveryChangedPart) {
    ASSERT_TRUE(ol::crypto_ready());
    const ol::key_pair k = ol::make_key_pair(), other = ol::make_key_pair();
    const ol::signed_headers h = ol::sign_request(k, "POST", "/v1/reports", "{\"a\":1}", k_now);
    // Ten seconds after signing is still accepted, while the two clock rows below lie 301 seconds
    // to either side and are refused. The check therefore allows some drift both ways.
    auto ok = ol::check_request("POST", "/v1/reports", "{\"a\":1}", h.key, h.time, h.nonce, h.signature, k_now + 10);
    ASSERT_TRUE(ok) << ok.message();
    EXPECT_EQ(ok->key, k.pub);

    // After the label, the columns stand in check_request's argument order, so a row reads as the
    // call it makes.
    struct change { const char* what; std::string method, path, body, key, time, nonce, sig; int64_t now; const char* says; };
    const change cases[] = {
        {"another body", "POST", "/v1/reports", "{\"a\":2}", h.key, h.time, h.nonce, h.signature, k_now, "does not match"},
        {"another path", "POST", "/v1/players", "{\"a\":1}", h.key, h.time, h.nonce, h.signature, k_now, "does not match"},
        {"another method", "GET", "/v1/reports", "{\"a\":1}", h.key, h.time, h.nonce, h.signature, k_now, "does not match"},
        {"another key", "POST", "/v1/reports", "{\"a\":1}", ol::to_base64(other.pub), h.time, h.nonce, h.signature, k_now, "does not match"},
        {"an old request", "POST", "/v1/reports", "{\"a\":1}", h.key, h.time, h.nonce, h.signature, k_now + 301, "server's clock"},
        {"a request from the future", "POST", "/v1/reports", "{\"a\":1}", h.key, h.time, h.nonce, h.signature, k_now - 301, "server's clock"},
        {"no signature", "POST", "/v1/reports", "{\"a\":1}", h.key, h.time, h.nonce, "", k_now, "not signed"},
        {"a short nonce", "POST", "/v1/reports", "{\"a\":1}", h.key, h.time, "abc", h.signature, k_now, "32 hex"},
        {"an upper-case nonce", "POST", "/v1/reports", "{\"a\":1}", h.key, h.time, std::string(32, 'A'), h.signature, k_now, "lowercase"},
        {"a key that is not base64", "POST", "/v1/reports", "{\"a\":1}", "%%%", h.time, h.nonce, h.signature, k_now, "X-Pb-Key"},
        {"a time with letters", "POST", "/v1/reports", "{\"a\":1}", h.key, "12a", h.nonce, h.signature, k_now, "X-Pb-Time"},
        {"a negative time", "POST", "/v1/reports", "{\"a\":1}", h.key, "-5", h.nonce, h.signature, k_now, "X-Pb-Time"},
    };
    for (const change& c : cases) {
        auto r = ol::check_request(c.method, c.path, c.body, c.key, c.time, c.nonce, c.sig, c.now);
        // Stops at the first row that is accepted, before its message is read as if it were a
        // refusal.
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.message().find(c.says), std::string::npos) << c.what << ": " << r.message();
    }
}

// The good names mix scripts, digits and the inner marks '-', '.' and '_'. The bad ones are paired
// with the rule they break, so the order of the checks matters: a name that breaks two rules could
// report the other one.
TEST(DisplayName, LettersOfTheFourLanguagesDigitsAndSingleInnerSpaces) {
    for (const char* good : {"Tester B", "abc", "Slinger-1f2e3d", "한글이름", "すずき", "王小明", "A.b_c-d", "Zoë Müller"})
        EXPECT_TRUE(ol::check_display_name(good)) << good;
    // The length rows have 2 and 21 characters, one outside each end of the range. C0 AF is an
    // overlong form and E2 82 a three-byte sequence cut after two, so both fail as UTF-8, while
    // the emoji's four bytes are well formed and must get as far as the character rule. The
    // letters after AF are written as \x61\x62 because a plain "ab" would be read as more digits
    // of the hex escape.
    const std::pair<const char*, const char*> bad[] = {
        {"ab", "3 to 20"}, {"abcdefghijklmnopqrstu", "3 to 20"}, {" lead", "space"}, {"trail ", "end with"},
        {"two  spaces", "two in a row"}, {"semi;colon", "only letters"}, {"<b>bold</b>", "only letters"},
        {"tab\there", "only letters"}, {"\xC0\xAF\x61\x62", "UTF-8"}, {"ab\xE2\x82", "UTF-8"}, {"emoji\xF0\x9F\x98\x80", "only letters"}};
    for (const auto& [name, says] : bad) {
        const pb::status s = ol::check_display_name(name);
        ASSERT_FALSE(s) << name;
        EXPECT_NE(s.message().find(says), std::string::npos) << name << ": " << s.message();
    }
    // The key ignores case, so two names that differ only in capitals count as the same name.
    EXPECT_EQ(ol::name_key("Tester B"), ol::name_key("tester b"));
}

// Formats a report and reads it back, then damages a good one field by field and expects the error
// to name that field.
TEST(ScoreReport, RoundTripsAndNamesTheBadField) {
    ol::score_report r;
    // The claim's order is mode, stage, score, turns.
    r.said = {"endless", 1, 120, 19};
    // Two lines are enough here, since the report carries the replay as text and
    // replay_game_version reads the version from its "game" line.
    r.replay = "pellbrook-replay 1\ngame 0.1.0\n";
    auto back = ol::parse_score_report(ol::format_score_report(r));
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(back->said, r.said);
    EXPECT_EQ(back->replay, r.replay);
    EXPECT_EQ(ol::replay_game_version(back->replay), "0.1.0");

    nlohmann::json good = nlohmann::json::parse(ol::format_score_report(r));
    // The edits cover a wrong value, a wrong type, a missing member and a wrong top level. Turns
    // given as 1.5 or as the text "19" are refused rather than converted, and the oversized replay
    // is exactly one byte above the limit.
    const std::pair<std::function<void(nlohmann::json&)>, const char*> bad[] = {
        {[](auto& j) { j["claim"]["mode"] = "arcade"; }, "claim.mode"},
        {[](auto& j) { j["claim"]["stage"] = 201; }, "claim.stage"},
        {[](auto& j) { j["claim"]["score"] = -1; }, "claim.score"},
        {[](auto& j) { j["claim"]["turns"] = 1.5; }, "claim.turns"},
        {[](auto& j) { j["claim"]["turns"] = "19"; }, "claim.turns"},
        {[](auto& j) { j.erase("claim"); }, "\"claim\""},
        {[](auto& j) { j["replay"] = 5; }, "\"replay\""},
        {[](auto& j) { j["replay"] = std::string(ol::k_max_replay_bytes + 1, 'x'); }, "larger than"},
        {[](auto& j) { j["replay_key"] = "AAAA"; }, "replay_key"},
        {[](auto& j) { j.erase("replay_signature"); }, "replay_signature"},
        {[](auto& j) { j = nlohmann::json::array(); }, "JSON object"},
    };
    for (const auto& [edit, says] : bad) {
        // A fresh copy for each row keeps one edit from carrying over into the next.
        nlohmann::json j = good;
        edit(j);
        auto p = ol::parse_score_report(j.dump());
        ASSERT_FALSE(p) << says;
        EXPECT_NE(p.message().find(says), std::string::npos) << p.message();
    }
    // JSON that is cut short comes back as a failed result, not as an exception.
    EXPECT_FALSE(ol::parse_score_report("{\"claim\":"));
    // The version line is well formed here, but it does not count under a foreign first line.
    EXPECT_EQ(ol::replay_game_version("not a replay\ngame 0.1.0\n"), "");
}

// Feeds judge_replay hand-made runs and state dumps, so neither the game nor the sandbox is
// needed. Acceptance takes a run that started and ended with exit code 0, and a dump whose battle
// is over and equals the claim in mode, stage, score and turns.
TEST(ReplayVerdict, RanksOnlyAFinishedBattleWhoseOwnResultIsTheClaim) {
    const ol::claim said{"endless", 1, 120, 19};
    // Builds the part of the game's dump that the verdict reads. The dump says "turn" where the
    // claim says turns.
    const auto dump = [](const char* mode, int stage, int score, int turn, bool over) {
        return nlohmann::json{{"battle", {{"mode", mode}, {"stage", stage}, {"score", score}, {"turn", turn}, {"over", over}}}};
    };
    pbs::sandbox_run ran;
    ran.started = true;
    ran.exit_code = 0;
    const pbs::sandbox_limits limits;
    EXPECT_TRUE(pbs::judge_replay(ran, dump("endless", 1, 120, 19, true), said, limits).accepted);

    struct refusal { const char* what; pbs::sandbox_run run; nlohmann::json dump; const char* says; };
    // Changes a copy of the good run, so ran itself stays as the base for the other rows.
    const auto with = [&](auto f) { pbs::sandbox_run r = ran; f(r); return r; };
    // The damaged and hash rows carry a dump that agrees with the claim, which shows that a failed
    // run outweighs a matching result. Their reasons also show how stderr is reworded: the
    // "pellbrook: " prefix goes, and so does the replay's path, leaving "replay does not match:
    // x".
    const refusal cases[] = {
        {"edited score", ran, dump("endless", 1, 999, 19, true), "score 999 (reported 120)"},
        {"edited turns", ran, dump("endless", 1, 120, 20, true), "turns 20 (reported 19)"},
        {"another mode", ran, dump("campaign", 1, 120, 19, true), "mode campaign (reported endless)"},
        {"another stage", ran, dump("endless", 2, 120, 19, true), "stage 2 (reported 1)"},
        {"not over", ran, dump("endless", 1, 120, 19, false), "before its battle is over"},
        {"no battle", ran, nlohmann::json{{"battle", nlohmann::json::object()}}, "does not end in a battle"},
        {"no dump", ran, nlohmann::json(), "does not end in a battle"},
        {"damaged", with([](auto& r) { r.exit_code = 2; r.err = "pellbrook: the replay is damaged: its checksum does not match\n"; }),
         dump("endless", 1, 120, 19, true), "refused: the replay is damaged: its checksum"},
        {"hash differs", with([](auto& r) { r.exit_code = 1; r.err = "pellbrook: replay ../replay.pbreplay does not match: x\n"; }),
         dump("endless", 1, 120, 19, true), "recorded end: replay does not match: x"},
        {"cpu limit", with([](auto& r) { r.exit_code = -1; r.signal = SIGXCPU; }), nlohmann::json(), "processor time"},
        {"wall limit", with([](auto& r) { r.timed_out = true; }), nlohmann::json(), "longer than"},
        {"no sandbox", with([](auto& r) { r.started = false; r.error = "no folder"; }), nlohmann::json(), "could not play"},
    };
    for (const refusal& c : cases) {
        const pbs::verdict v = pbs::judge_replay(c.run, c.dump, said, limits);
        EXPECT_FALSE(v.accepted) << c.what;
        EXPECT_NE(v.reason.find(c.says), std::string::npos) << c.what << ": " << v.reason;
    }
}

// The sandbox's limits, each met by a small Python program.
TEST(Sandbox, StopsNewProcessesNetworkRunawayCpuFileSizeAndMemory) {
    // The interpreter is run by its full path, and a machine without it skips the test instead of
    // failing.
    const std::filesystem::path python = "/usr/bin/python3";
    if (!std::filesystem::exists(python)) GTEST_SKIP() << "no python3";
    // The limits are small so that short programs can cross them. The wall limit of 20 seconds
    // lies far above the one second of processor time, so the endless loop below meets the
    // processor limit first.
    pbs::sandbox_limits limits{.cpu_seconds = 1, .memory_mb = 256, .file_mb = 1, .open_files = 64, .wall_seconds = 20};
    const auto run = [&](const std::string& code) { return pbs::run_sandboxed(python, {"-c", code}, limits, {}, {}); };

    // Prints the working folder, its number of entries and HOME; "/work 0 " therefore means the
    // program starts in an empty /work.
    const pbs::sandbox_run fine = run("import os; print(os.getcwd(), len(os.listdir('.')), os.environ['HOME'])");
    ASSERT_TRUE(fine.started) << fine.error;
    EXPECT_EQ(fine.exit_code, 0) << fine.err;
    EXPECT_NE(fine.out.find("/work 0 "), std::string::npos) << "an empty folder of its own: " << fine.out;

    // The refusal must reach the program as an OSError it can catch. If the fork went through,
    // "forked" would be printed instead.
    const pbs::sandbox_run fork = run("import os\ntry:\n os.fork(); print('forked')\nexcept OSError as e: print('refused', e.errno)");
    EXPECT_NE(fork.out.find("refused"), std::string::npos) << fork.out << fork.err;
    // Only the internet socket sits inside the try. The local one comes after it, so refusing that
    // as well would end the program with an exception before "unix ok" is printed.
    const pbs::sandbox_run net = run(
        "import socket\ntry:\n socket.socket(socket.AF_INET, socket.SOCK_STREAM); print('socket')\nexcept OSError: print('refused')\n"
        "socket.socket(socket.AF_UNIX, socket.SOCK_STREAM); print('unix ok')");
    EXPECT_NE(net.out.find("refused\nunix ok"), std::string::npos) << net.out << net.err;
    // The kernel sends SIGXCPU at the soft processor limit and SIGKILL at the hard one, so either
    // signal shows that the limit worked.
    const pbs::sandbox_run spin = run("while True: pass");
    EXPECT_TRUE(spin.signal == SIGXCPU || spin.signal == SIGKILL) << spin.signal;
    // 2 << 20 is 2 MiB, twice the file limit of 1 MB.
    const pbs::sandbox_run big = run("open('big', 'wb').write(b'x' * (2 << 20))");
    // Python ignores SIGXFSZ, so the write fails with EFBIG instead of the signal.
    EXPECT_NE(big.exit_code, 0);
    EXPECT_NE(big.err.find("File too large"), std::string::npos) << big.err;
    // 512 << 20 is 512 MiB against a limit of 256 MB. The allocation itself fails, which Python
    // reports as a MemoryError rather than dying from a signal.
    const pbs::sandbox_run greedy = run("b = bytearray(512 << 20)");
    EXPECT_NE(greedy.exit_code, 0);
    EXPECT_NE(greedy.err.find("MemoryError"), std::string::npos) << greedy.err;
}

// A bucket starts full, so ten of twenty immediate calls pass and the rest are refused.
TEST(RateLimit, AllowsTheBurstThenRefusesUntilTokensReturn) {
    pbs::rate_limiter limit(60, 10);  // one a second, bursts of ten
    int allowed = 0;
    // Adding the bool counts the calls that were let through. The loop has to finish within a
    // second, as a token that came back meanwhile would raise the count to 11.
    for (int i = 0; i < 20; ++i) allowed += limit.allow("1.2.3.4");
    EXPECT_EQ(allowed, 10);
    EXPECT_TRUE(limit.allow("5.6.7.8")) << "another address has its own bucket";
    // A limiter made with zeros lets calls through without counting, so a hundred in a row pass.
    pbs::rate_limiter off(0, 0);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(off.allow("x"));
}

}  // namespace
