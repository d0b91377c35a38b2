#pragma once
// A timberhaul-server with its house ads, running in the test's own process on a free loopback port with
// a fresh data folder; its log goes nowhere.

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "server/TimberhaulServer.h"

namespace th::test {

class HouseAdServer {
public:
    explicit HouseAdServer(const std::function<void(server::ServerOptions&)>& adjust = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / "timberhaul-ads-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        server::ServerOptions o;
        o.port = 0;
        o.dataDir = dir_;
        // Each of the client's connections holds a server thread while it is kept alive.
        o.threads = 32;
        if (adjust) adjust(o);
        server_ = std::make_unique<server::TimberhaulServer>(
            o, std::make_shared<spdlog::logger>("ads-test", std::make_shared<spdlog::sinks::null_sink_mt>()));
        server_->core().Listen();
        server_->core().Start();
    }
    ~HouseAdServer() {
        server_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::string VastUrl() const { return server_->core().BaseUrl() + "/ads/vast"; }
    server::TimberhaulServer& server() { return *server_; }
    void Stop() { server_->core().Stop(); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<server::TimberhaulServer> server_;
};

}  // namespace th::test
