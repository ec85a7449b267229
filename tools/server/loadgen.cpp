// Load on one pellbrook-server, on this machine only, bounded in requests and time.
//
//   pb_loadgen players N KEYFILE SQLFILE
//       makes N player keys (KEYFILE, one base64 secret a line) and the SQL that
//       registers them with scores spread over the board (SQLFILE)
//   pb_loadgen ranks URL KEYFILE SECONDS MAXREQUESTS THREADS
//       signed board requests (top 100, own rank and the ten around it) from
//       those players, as fast as the server answers; prints requests per
//       second and the latency's median, p99 and maximum
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/online_protocol.h"

namespace ol = pb::online;

namespace {

// curl takes a return value other than the s * n bytes it offered as a write error and aborts the
// transfer. Without a callback it would print the body to stdout.
size_t discard(char*, size_t s, size_t n, void*) { return s * n; }

// Matches at position 0 and includes the colon, so a URL without a port, or with https, is
// refused.
bool loopback(const std::string& url) {
    return url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("http://localhost:", 0) == 0 || url.rfind("http://[::1]:", 0) == 0;
}

// Line i of the key file belongs to the player named Load-i. The scores statement joins the Load-
// players with three boards, so N new players add 3N rows, and it also picks up Load- players left
// from an earlier run.
int make_players(int n, const char* key_file, const char* sql_file) {
    std::ofstream keys(key_file), sql(sql_file);
    std::mt19937_64 rng(7);
    // One transaction, so a failed insert leaves neither players nor scores behind.
    sql << "BEGIN;\n";
    for (int i = 0; i < n; ++i) {
        const ol::key_pair k = ol::make_key_pair();
        keys << ol::to_base64(k.secret) << "\n";
        const std::string name = "Load-" + std::to_string(i);
        sql << "INSERT INTO players (public_key, name, name_key) VALUES ('" << ol::to_base64(k.pub) << "', '" << name
            << "', '" << ol::name_key(name) << "');\n";
    }
    // Their scores anywhere on the board (it is filled to a million around them).
    sql << "INSERT INTO scores (board, player_id, value, report_id) SELECT b, id, (random() * 100000)::bigint, id "
           "FROM players, unnest(ARRAY['Survival Rank', 'Socre Rank', 'ATP Rank']) AS b WHERE name LIKE 'Load-%';\n";
    sql << "COMMIT;\n";
    return 0;
}

// Returns 2 when the URL is refused or no key is usable, 1 when a request failed, 0 otherwise.
// Workers share just the two counters while running and hand over their latencies at the end.
int ranks(const std::string& url, const char* key_file, int seconds, long max_requests, int threads) {
    if (!loopback(url)) {
        std::fprintf(stderr, "pb_loadgen: only a server on this machine (http://127.0.0.1:PORT) is loaded\n");
        return 2;
    }
    std::vector<ol::key_pair> players;
    std::ifstream in(key_file);
    for (std::string line; std::getline(in, line);)
        if (auto s = ol::from_base64<64>(line)) {
            ol::key_pair k;
            k.secret = *s;
            // The second half of the 64-byte secret is the public key, so the file needs no
            // separate column for it. Lines that don't decode to 64 bytes are skipped.
            std::copy(k.secret.begin() + 32, k.secret.end(), k.pub.begin());
            players.push_back(k);
        }
    if (players.empty()) { std::fprintf(stderr, "pb_loadgen: no keys in %s\n", key_file); return 2; }
    const char* boards[] = {"/v1/boards/survival", "/v1/boards/score", "/v1/boards/total"};
    std::atomic<long> sent{0}, failed{0};
    std::mutex m;
    std::vector<double> latencies;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // An easy handle must not be used by two threads at once, so each worker owns one.
            // Reusing it lets curl keep the connection open between requests.
            CURL* c = curl_easy_init();
            std::mt19937 rng(static_cast<unsigned>(t + 1));
            std::vector<double> mine;
            // fetch_add returns the count before adding: with a limit of 100, tickets 0 to 99 run
            // and 100 stops the worker. Each stopping worker may still take a ticket, so the
            // report counts latencies, not `sent`.
            while (std::chrono::steady_clock::now() < end && sent.fetch_add(1) < max_requests) {
                const ol::key_pair& k = players[rng() % players.size()];
                const std::string path = boards[rng() % 3];
                const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch()).count();
                // Signed anew for each request, over the path without host or port, and before t0
                // so that signing isn't in the latency.
                const ol::signed_headers h = ol::sign_request(k, "GET", path, "", now);
                curl_slist* hs = nullptr;
                hs = curl_slist_append(hs, ("X-Pb-Key: " + h.key).c_str());
                hs = curl_slist_append(hs, ("X-Pb-Time: " + h.time).c_str());
                hs = curl_slist_append(hs, ("X-Pb-Nonce: " + h.nonce).c_str());
                hs = curl_slist_append(hs, ("X-Pb-Signature: " + h.signature).c_str());
                const std::string full = url + path;
                curl_easy_setopt(c, CURLOPT_URL, full.c_str());
                // curl keeps the pointer and doesn't copy the list, so it is freed after the
                // transfer.
                curl_easy_setopt(c, CURLOPT_HTTPHEADER, hs);
                curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
                // `end` is checked between requests, so this also limits how far a run can go past
                // it.
                curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
                const auto t0 = std::chrono::steady_clock::now();
                // Stays 0 when the transfer itself fails, so that counts as failed like a status
                // other than 200. The time of a failed request still enters the latencies.
                long status = 0;
                if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
                mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                if (status != 200) failed.fetch_add(1);
                curl_slist_free_all(hs);
            }
            curl_easy_cleanup(c);
            std::lock_guard lock(m);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    for (auto& t : pool) t.join();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    // Rounds down to a sample: of 1000 latencies, p99 is index 989 and the median index 499.
    const auto at = [&](double q) { return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(q * double(latencies.size() - 1))]; };
    std::printf("ranks: %zu requests in %.1f s from %d threads: %.0f per second; latency median %.2f ms, p99 %.2f ms, "
                "max %.2f ms; %ld failed\n",
                latencies.size(), took, threads, double(latencies.size()) / took, at(0.5), at(0.99),
                latencies.empty() ? 0.0 : latencies.back(), failed.load());
    return failed.load() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!ol::crypto_ready()) return 1;
    // Done before the workers start, as global setup is not safe beside other threads in every
    // curl build.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "players" && argc == 5) return make_players(std::max(1, std::atoi(argv[2])), argv[3], argv[4]);
    // Numbers out of range are clamped, not refused; 0 or plain text becomes 1.
    if (cmd == "ranks" && argc == 7)
        return ranks(argv[2], argv[3], std::clamp(std::atoi(argv[4]), 1, 600), std::clamp(std::atol(argv[5]), 1L, 10000000L),
                     std::clamp(std::atoi(argv[6]), 1, 64));
    std::fprintf(stderr, "usage: pb_loadgen players N KEYFILE SQLFILE | ranks URL KEYFILE SECONDS MAXREQUESTS THREADS\n");
    return 2;
}
