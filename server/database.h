#pragma once
// The server's store: PostgreSQL through libpqxx. Opening applies the schema's
// migrations in order, each once, under a lock, so several server processes
// may start against one database at the same time.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "platform/base/result.h"

namespace pbs {

// Connects and brings the schema up to date; the message names what failed.
pb::result<std::unique_ptr<pqxx::connection>> open_database(const std::string& url, bool migrate);

// The schema version the migrations bring a database to.
int schema_version();

// A fixed set of connections shared by the API's worker threads.
class connection_pool {
public:
    connection_pool(std::string url, std::vector<std::unique_ptr<pqxx::connection>> connections);

    class lease {
    public:
        lease(connection_pool& pool, std::unique_ptr<pqxx::connection> c) : pool_(&pool), c_(std::move(c)) {}
        lease(lease&&) = default;
        ~lease();
        pqxx::connection& operator*() { return *c_; }
        pqxx::connection* operator->() { return c_.get(); }
        // A connection that broke is replaced on its return.
        void broken() { broken_ = true; }

    private:
        connection_pool* pool_;
        std::unique_ptr<pqxx::connection> c_;
        bool broken_ = false;
    };
    lease take();

private:
    void give_back(std::unique_ptr<pqxx::connection> c, bool broken);
    std::string url_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<pqxx::connection>> free_;
};

}  // namespace pbs
