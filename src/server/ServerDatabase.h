#pragma once
// The server's SQLite file. Every endpoint keeps its own tables in it (made by the endpoint when the server
// starts). Safe to use from the server's worker threads at once: calls are serialised on one connection,
// which for the small writes of the endpoints is faster than a connection per thread.
//
// Values are always bound as parameters, never spliced into SQL text, so nothing a client sends can
// change what a statement does.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace th::server {

using DbValue = std::variant<std::nullptr_t, int64_t, double, std::string>;
using DbRow = std::vector<DbValue>;

class ServerDatabase {
public:
    // How often the write-ahead log is copied back into the file, by a thread of its own: on the request
    // path that copy (and its sync) would stall every writer behind it for tens of milliseconds.
    static constexpr std::chrono::milliseconds kCheckpointInterval{1000};

    // Opens `file`, making it when missing. Throws std::runtime_error naming the file and the reason when
    // it cannot be used (not a database, locked by another server, no such folder...); an existing file is
    // never replaced.
    explicit ServerDatabase(const std::filesystem::path& file);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // Runs SQL without parameters (table definitions). Throws std::runtime_error on failure.
    void Exec(const std::string& sql);
    // Runs one statement with `params` bound to its "?" in order; returns the new row's id.
    int64_t Insert(const std::string& sql, const std::vector<DbValue>& params);
    // Runs one query; every row with its columns in order.
    std::vector<DbRow> Query(const std::string& sql, const std::vector<DbValue>& params = {});

    const std::filesystem::path& file() const { return file_; }

private:
    // A prepared statement for `sql`, reset and bound; the mutex must be held.
    sqlite3_stmt* Prepare(const std::string& sql, const std::vector<DbValue>& params);
    [[noreturn]] void Fail(const std::string& what) const;

    void RunCheckpoints();

    std::filesystem::path file_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;

    // The checkpointer's own connection; it never takes `mutex_`, so writers go on while it works.
    sqlite3* checkpointDb_ = nullptr;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointer_;
};

}  // namespace th::server
