// A player's requests by hand, for the server's end-to-end test: what a
// damaged, foreign or cheating client could send. Prints the HTTP status and
// the answer's body on one line.
//
//   report_tool URL KEYFILE register NAME
//   report_tool URL KEYFILE report REPLAYFILE MODE STAGE SCORE TURNS [REPLAYKEYFILE]
//   report_tool URL KEYFILE get PATH
//   report_tool URL KEYFILE resend PATH BODYFILE   (the same signed request twice)
// KEYFILE is made when missing (the game's key file format); REPLAYKEYFILE
// signs the replay with another key than the request's.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/services/online_protocol.h"

namespace ol = pb::online;

namespace {

// Reads the secret from the file's second line as base64 of 64 bytes. When the file is missing,
// has fewer than two lines or does not decode, a new pair is made and written over it, so a later
// run with the same file acts as the same player.
ol::key_pair load_key(const std::string& file) {
    std::ifstream in(file);
    std::string magic, text;
    if (in && std::getline(in, magic) && std::getline(in, text)) {
        if (auto s = ol::from_base64<64>(text)) {
            ol::key_pair k;
            k.secret = *s;
            // The secret's last 32 bytes are the public key, which is why the file needs to hold
            // only the secret.
            std::copy(k.secret.begin() + 32, k.secret.end(), k.pub.begin());
            return k;
        }
    }
    const ol::key_pair k = ol::make_key_pair();
    std::ofstream(file) << "pellbrook-player-key 1\n" << ol::to_base64(k.secret) << "\n";
    return k;
}

// libcurl calls this for each piece of the answer. It must return the full byte count, because any
// other value makes libcurl abort the transfer.
size_t collect(char* d, size_t s, size_t n, void* to) {
    static_cast<std::string*>(to)->append(d, s * n);
    return s * n;
}

// Sends one request with headers signed beforehand and waits for the answer. The result is 0 as
// soon as an HTTP status came back, a refusal such as 403 included, so a caller that cares about
// the verdict has to read the printed status.
int send(const std::string& server, const ol::signed_headers& h, const std::string& method, const std::string& path,
         const std::string& body) {
    CURL* c = curl_easy_init();
    std::string out;
    const std::string url = server + path;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    // curl_slist_append copies its text, so the temporary strings built for the headers may go at
    // once. The list itself is only referenced and has to last until the transfer is over.
    curl_slist* hs = curl_slist_append(nullptr, "Content-Type: application/json");
    hs = curl_slist_append(hs, ("X-Pb-Key: " + h.key).c_str());
    hs = curl_slist_append(hs, ("X-Pb-Time: " + h.time).c_str());
    hs = curl_slist_append(hs, ("X-Pb-Nonce: " + h.nonce).c_str());
    hs = curl_slist_append(hs, ("X-Pb-Signature: " + h.signature).c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, hs);
    if (method == "POST") {
        // libcurl keeps this pointer without copying the body, so body must outlive the transfer.
        // The explicit size keeps libcurl from measuring the data up to the first zero byte.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    long status = 0;
    // A transfer that fails leaves status at 0, which is printed as such and turns into exit code
    // 1.
    if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(hs);
    curl_easy_cleanup(c);
    std::printf("%ld %s\n", status, out.c_str());
    return status == 0 ? 1 : 0;
}

// A file that cannot be opened reads as empty, without an error.
std::string read_all(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || !ol::crypto_ready()) {
        std::fprintf(stderr, "usage: report_tool URL KEYFILE register NAME | report REPLAY MODE STAGE SCORE TURNS [REPLAYKEY] | get PATH | resend PATH BODYFILE\n");
        return 2;
    }
    const std::string server = argv[1], cmd = argv[3];
    const ol::key_pair keys = load_key(argv[2]);
    // Taken once, so everything signed in this run carries the same time in whole seconds.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Signs exactly the method, path and body it then sends; the server's check fails if any of
    // them differs from what was signed.
    const auto signed_send = [&](const std::string& method, const std::string& path, const std::string& body) {
        return send(server, ol::sign_request(keys, method, path, body, now), method, path, body);
    };
    if (cmd == "register" && argc == 5) return signed_send("POST", "/v1/players", nlohmann::json{{"name", argv[4]}}.dump());
    if (cmd == "get" && argc == 5) return signed_send("GET", argv[4], "");
    if (cmd == "resend" && argc == 6) {
        const std::string body = read_all(argv[5]);
        // Signed once and sent twice, so both requests carry the same nonce, time and signature.
        // Both answers are printed, and the exit code is that of the second.
        const ol::signed_headers h = ol::sign_request(keys, "POST", argv[4], body, now);
        send(server, h, "POST", argv[4], body);
        return send(server, h, "POST", argv[4], body);
    }
    if (cmd == "report" && (argc == 9 || argc == 10)) {
        ol::score_report r;
        r.replay = read_all(argv[4]);
        // The claim comes straight from the command line and is not compared with the replay, so a
        // test can report a score the replay does not reach.
        r.said = {argv[5], std::stoi(argv[6]), std::stoll(argv[7]), std::stoi(argv[8])};
        // With a tenth argument the replay is signed by another key while the request keeps the
        // player's own, which gives a report of someone else's replay.
        const ol::key_pair signer = argc == 10 ? load_key(argv[9]) : keys;
        r.replay_key = signer.pub;
        r.replay_sig = ol::sign(signer.secret, ol::replay_signing_message(r.replay));
        return signed_send("POST", "/v1/reports", ol::format_score_report(r));
    }
    std::fprintf(stderr, "report_tool: bad arguments\n");
    return 2;
}
