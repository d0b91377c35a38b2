#include "server/ServerCore.h"

#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace th::server {

namespace {

using Clock = std::chrono::steady_clock;

// When the request being served on this worker thread was routed; reset once it is logged, so that a
// request refused before routing (a malformed request line, say) logs no time rather than a wrong one.
thread_local std::optional<Clock::time_point> requestStart;

// Texts from outside (paths, reasons) go into the log on one line and without control characters, so a
// request cannot forge log lines; long ones are cut.
std::string Printable(std::string_view text, size_t limit = 160) {
    std::string out;
    for (size_t i = 0; i < text.size() && out.size() < limit; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (out.size() >= limit) out += "...";
    return out;
}

const char* DefaultReason(int status) {
    switch (status) {
        case 400:
            return "malformed request";
        case 404:
            return "no such endpoint";
        case 413:
            return "request body too large";
        case 414:
            return "request address too long";
        case 431:
            return "request headers too large";
        default:
            return status >= 500 ? "server error" : "request refused";
    }
}

}  // namespace

ServerCore::ServerCore(ServerOptions options, std::shared_ptr<spdlog::logger> log)
    : options_(std::move(options)), log_(std::move(log)) {
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec)
        throw std::runtime_error(options_.dataDir.string() +
                                 ": cannot make the data folder: " + ec.message());
    database_ = std::make_unique<ServerDatabase>(options_.dataDir / kDatabaseFile);

    int threads = options_.threads;
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Header and body leave in separate writes; without this the body waits for the client's delayed ACK.
    http_.set_tcp_nodelay(true);
    // cpp-httplib also sets SO_REUSEPORT by default, which lets a second server bind the same port and
    // silently take half of the requests; only restarting on a port in TIME_WAIT is wanted.
    http_.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_.set_payload_max_length(options_.maxBodyBytes);
    http_.set_keep_alive_max_count(1000);
    // An idle keep-alive connection holds a worker, and stopping waits for it: one second at most.
    http_.set_keep_alive_timeout(1);
    http_.set_read_timeout(5);
    http_.set_write_timeout(5);
    http_.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return Screen(req, res); });
    http_.Get(".*",
              [this](const httplib::Request& req, httplib::Response& res) { Dispatch("GET", req, res); });
    http_.Post(".*",
               [this](const httplib::Request& req, httplib::Response& res) { Dispatch("POST", req, res); });
    http_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) res.set_content(DefaultReason(res.status), "text/plain; charset=utf-8");
    });
    http_.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown exception";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            log_->error("{} {}: {}", req.method, Printable(req.path), Printable(what, 400));
            // The details stay in the log; the client only learns that it was not its fault.
            Reject(res, 500, "internal error");
        });
    http_.set_logger(
        [this](const httplib::Request& req, const httplib::Response& res) { LogRequest(req, res); });
}

ServerCore::~ServerCore() {
    Stop();
}

void ServerCore::Get(const std::string& path, Handler handler) {
    routes_[path].get = std::move(handler);
}

void ServerCore::Post(const std::string& path, Handler handler) {
    routes_[path].post = std::move(handler);
}

void ServerCore::Reject(httplib::Response& res, int status, std::string_view reason) {
    res.status = status;
    res.set_content(std::string(reason), "text/plain; charset=utf-8");
}

std::string ServerCore::UtcNow() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return text;
}

void ServerCore::Answer(httplib::Response& res, std::string_view text) {
    res.status = 200;
    res.set_content(std::string(text), "text/plain; charset=utf-8");
}

httplib::Server::HandlerResponse ServerCore::Screen(const httplib::Request& req, httplib::Response& res) {
    requestStart = Clock::now();
    // Decided before a body is read: nobody uploads 64 KiB to a path that does not exist.
    auto it = routes_.find(req.path);
    if (it == routes_.end()) {
        Reject(res, 404, "no such endpoint");
        return httplib::Server::HandlerResponse::Handled;
    }
    const Route& route = it->second;
    bool allowed = (req.method == "GET" && route.get) || (req.method == "POST" && route.post);
    if (!allowed) {
        std::string methods = route.get && route.post ? "GET, POST" : route.get ? "GET" : "POST";
        res.set_header("Allow", methods);
        Reject(res, 405, "this endpoint takes " + methods);
        return httplib::Server::HandlerResponse::Handled;
    }
    // cpp-httplib reads a chunked body whole, whatever its size; the game never sends one.
    if (req.has_header("Transfer-Encoding")) {
        res.set_header("Connection", "close");
        Reject(res, 411, "send the body with a Content-Length");
        return httplib::Server::HandlerResponse::Handled;
    }
    // cpp-httplib would read and discard an announced body over the limit before answering, which lets a
    // client hold a worker for as long as it keeps sending. Refuse it at once and drop the connection.
    if (req.has_header("Content-Length")) {
        const std::string length = req.get_header_value("Content-Length");
        size_t bytes = 0;
        auto parsed = std::from_chars(length.data(), length.data() + length.size(), bytes);
        bool tooLong = parsed.ec == std::errc::result_out_of_range ||
                       (parsed.ec == std::errc() && bytes > options_.maxBodyBytes);
        if (tooLong) {
            res.set_header("Connection", "close");
            Reject(res, 413, "request body larger than " + std::to_string(options_.maxBodyBytes) + " bytes");
            return httplib::Server::HandlerResponse::Handled;
        }
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

void ServerCore::Dispatch(const std::string& method, const httplib::Request& req, httplib::Response& res) {
    // Screen has let only known paths with a handler for their method through.
    const Route& route = routes_.at(req.path);
    const Handler& handler = method == "GET" ? route.get : route.post;
    handler(req, res);
}

void ServerCore::LogRequest(const httplib::Request& req, const httplib::Response& res) {
    std::string took = "-";
    if (requestStart) {
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - *requestStart).count();
        took = fmt::format("{:.2f}ms", ms);
        requestStart.reset();
    }
    std::string method = req.method.empty() ? "-" : Printable(req.method, 16);
    std::string path = req.path.empty() ? "-" : Printable(req.path);
    if (res.status >= 400)
        log_->warn("{} {} {} {} from {}: {}", method, path, res.status, took, req.remote_addr,
                   Printable(res.body));
    else
        log_->info("{} {} {} {} from {}", method, path, res.status, took, req.remote_addr);
}

int ServerCore::Listen() {
    if (options_.port == 0)
        port_ = http_.bind_to_any_port(options_.bindAddress);
    else
        port_ = http_.bind_to_port(options_.bindAddress, options_.port) ? options_.port : -1;
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + options_.bindAddress + ":" +
                                 std::to_string(options_.port) + " (address in use or not this machine's)");
    http_.WidenBacklog(SOMAXCONN);
    log_->info("listening on {}", BaseUrl());
    return port_;
}

void ServerCore::Run() {
    http_.listen_after_bind();
}

void ServerCore::Start() {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, finished] {
        Run();
        *finished = true;
    });
    while (!http_.is_running() && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ServerCore::Stop() {
    std::call_once(stopHooksRun_, [this] {
        for (auto& hook : stopHooks_) hook();
    });
    http_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string ServerCore::BaseUrl() const {
    bool v6 = options_.bindAddress.find(':') != std::string::npos;
    std::string host = v6 ? "[" + options_.bindAddress + "]" : options_.bindAddress;
    return "http://" + host + ":" + std::to_string(port_);
}

}  // namespace th::server
