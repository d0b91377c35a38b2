#pragma once
// What every endpoint of timberhaul-server shares: the HTTP server (cpp-httplib), the request limits, the
// one-line request log, the SQLite file and the options. An endpoint is a class of its own file that
// makes its tables and adds its routes when it is constructed (see RegistrationEndpoint):
//
//     core.database().Exec("CREATE TABLE IF NOT EXISTS ...");
//     core.Get("/Some/Script.php", [this](const httplib::Request& req, httplib::Response& res) {...});
//
// Handlers run on the server's worker threads, several at once. Whatever they answer is logged; an
// exception that escapes one is logged at error level and answered 500, and the server goes on.
//
// Answers to what the server does not take, each a short text reason: unknown path 404, a known path with
// another method 405, a body over the limit 413, a malformed request 400.

#include <httplib.h>
#include <sys/socket.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/ServerDatabase.h"
#include "server/ServerOptions.h"

namespace spdlog {
class logger;
}

namespace th::server {

class ServerCore {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // The database file's name in the data folder.
    static constexpr const char* kDatabaseFile = "timberhaul-server.sqlite";

    // Makes the data folder when missing and opens the database. Throws std::runtime_error, naming the
    // folder or file, when either cannot be used.
    ServerCore(ServerOptions options, std::shared_ptr<spdlog::logger> log);
    // Stops serving first.
    ~ServerCore();
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    // Routes, by exact path (as decoded from the request line); one handler per method and path.
    // Register them all before Listen.
    void Get(const std::string& path, Handler handler);
    void Post(const std::string& path, Handler handler);

    // An answer with `status` and `reason` as its text body (the request log shows the reason).
    static void Reject(httplib::Response& res, int status, std::string_view reason);
    // A 200 answer with a text body.
    static void Answer(httplib::Response& res, std::string_view text);
    // The time now in UTC, to the millisecond, as the tables store it: "2026-12-24T07:05:00.123Z".
    static std::string UtcNow();

    ServerDatabase& database() { return *database_; }
    spdlog::logger& log() { return *log_; }
    const ServerOptions& options() const { return options_; }

    // Binds the listening socket and returns its port (the chosen one with --port 0). Throws
    // std::runtime_error when the address cannot be bound.
    int Listen();
    // Serves requests until Stop. Blocks.
    void Run();
    // Serves on a thread of its own (tests, benchmarks); Stop or the destructor ends it.
    void Start();
    // Ends serving; safe from any thread, more than once.
    void Stop();
    // Runs at the start of the first Stop, before it waits for the handlers still running: a handler that
    // waits on purpose (a simulated slow answer) ends its wait here. Register before Listen.
    void OnStop(std::function<void()> hook) { stopHooks_.push_back(std::move(hook)); }

    int port() const { return port_; }
    std::string BaseUrl() const;

private:
    struct Route {
        Handler get;
        Handler post;
    };

    void Dispatch(const std::string& method, const httplib::Request& req, httplib::Response& res);
    httplib::Server::HandlerResponse Screen(const httplib::Request& req, httplib::Response& res);
    void LogRequest(const httplib::Request& req, const httplib::Response& res);

    // cpp-httplib's server with its listening socket in reach: the library's build listens with a backlog
    // of 5, so a burst of new connections (16 clients starting at once) would see SYNs dropped and a
    // second's retry.
    class HttpServer : public httplib::Server {
    public:
        void WidenBacklog(int backlog) { ::listen(svr_sock_, backlog); }
    };

    ServerOptions options_;
    std::shared_ptr<spdlog::logger> log_;
    std::unique_ptr<ServerDatabase> database_;
    HttpServer http_;
    std::unordered_map<std::string, Route> routes_;
    int port_ = 0;
    std::thread thread_;
    std::vector<std::function<void()>> stopHooks_;
    std::once_flag stopHooksRun_;
};

}  // namespace th::server
