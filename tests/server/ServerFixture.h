#pragma once
// A timberhaul-server running in the test's own process on a free loopback port, with a fresh data folder
// and its log captured; plus a raw socket for requests that no well-behaved client would send.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/TimberhaulServer.h"

namespace th::server::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "timberhaul-server-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::shared_ptr<spdlog::logger> CapturingLogger(
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt>& sink) {
    sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(10000);
    sink->set_pattern("%l %v");
    auto log = std::make_shared<spdlog::logger>("test-server", sink);
    log->set_level(spdlog::level::info);
    return log;
}

// Sends `bytes` as they are and returns the answer's status line and headers (whatever came back when the
// server closed or 2 s passed first).
inline std::string RawExchange(int port, const std::string& bytes) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        char buffer[4096];
        ssize_t n;
        // The status line and the headers are enough; the server may keep the connection open after them.
        while (answer.find("\r\n\r\n") == std::string::npos && (n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return answer;
}

class ServerTest : public testing::Test {
protected:
    // Starts the server with `adjust` applied to the options (port 0, this test's data folder).
    void StartServer(const std::function<void(ServerOptions&)>& adjust = {}) {
        ServerOptions o;
        o.port = 0;
        o.dataDir = data.path() / "server";
        o.threads = 8;
        if (adjust) adjust(o);
        server = std::make_unique<TimberhaulServer>(o, CapturingLogger(sink));
        server->core().Listen();
        server->core().Start();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->core().port());
        // Targets go out exactly as the tests write them, "+" and escapes included, as the game sends them.
        client->set_url_encode(false);
    }

    std::vector<std::string> LogLines() const { return sink->last_formatted(); }
    int CountLogLines(const std::string& needle) const {
        int n = 0;
        for (const auto& line : LogLines())
            if (line.find(needle) != std::string::npos) ++n;
        return n;
    }

    // The request line is logged after the answer has gone out, so a test that has its answer waits for it.
    bool WaitForLogLine(const std::string& needle, int count = 1) const {
        for (int i = 0; i < 2000; ++i) {
            if (CountLogLines(needle) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    TempDir data;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    std::unique_ptr<TimberhaulServer> server;
    std::unique_ptr<httplib::Client> client;
};

}  // namespace th::server::test
