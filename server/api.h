#pragma once
// The HTTP/JSON API (/v1/...), described in docs/server.md. Every answer is
// JSON; a refusal is {"error": "one line saying why"} with a 4xx status.
#include <cstdint>
#include <memory>
#include <string>

#include "database.h"
#include "rate_limit.h"

namespace httplib { class Server; }

namespace pbs {

struct api_def {
    std::string game_version;  // the only version whose replays are taken
    double per_address_per_minute = 600;
    double per_key_per_minute = 120;
    bool behind_proxy = false;  // take the client's address from the proxy's X-Real-IP
};

// Adds the routes to `server`; `pool` must outlive it.
void install_api(httplib::Server& server, connection_pool& pool, const api_def& def);

}  // namespace pbs
