#pragma once
// Loopback HTTP peers for the registration tests: a cpp-httplib server that records what it receives
// and answers with a chosen status, a port that accepts connections but never answers, and a port with
// nothing listening. All bind 127.0.0.1 only and stop when the test ends.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace th::test {

struct ReceivedRequest {
    std::string method;
    // The request target exactly as it arrived (path and query, still encoded).
    std::string target;
    std::string path;
    // What the server's form decoder reads from the query ("+" as a space, %XX decoded).
    httplib::Params params;

    std::string Param(const std::string& key) const {
        auto it = params.find(key);
        return it == params.end() ? "<absent>" : it->second;
    }
    size_t CountParam(const std::string& key) const { return params.count(key); }
};

class RecordingServer {
public:
    RecordingServer() {
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            int n;
            std::string body;
            {
                std::lock_guard lock(mutex_);
                received_.push_back({req.method, req.target, req.path, req.params});
                n = static_cast<int>(received_.size());
                body = body_;
            }
            if (int ms = delayMs.load(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            res.status = status.load();
            res.set_content(body.empty() ? "answer " + std::to_string(n) : body, "text/plain");
        };
        server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
        server_.set_tcp_nodelay(true);
        // One request per connection: a client holding a keep-alive connection would make stop() wait for
        // the keep-alive timeout.
        server_.set_keep_alive_max_count(1);
        server_.Get(".*", record);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RecordingServer() {
        server_.stop();
        thread_.join();
    }
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<ReceivedRequest> Requests() {
        std::lock_guard lock(mutex_);
        return received_;
    }

    // The status of every answer from now on.
    std::atomic<int> status{200};
    // How long the server thinks before each answer from now on, in milliseconds of real time.
    std::atomic<int> delayMs{0};
    // The body of every answer from now on; empty: "answer N" for the N-th request.
    void SetBody(std::string body) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<ReceivedRequest> received_;
    std::string body_;
};

// Takes connections (the kernel completes the handshake) and never reads or answers.
class SilentServer {
public:
    SilentServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 16);
        socklen_t length = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() { close(listener_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
};

// A loopback port with nothing listening: bound, then released at once.
inline std::string DownBaseUrl() {
    SilentServer probe;
    return probe.BaseUrl();
}

}  // namespace th::test
