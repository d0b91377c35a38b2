#pragma once
// timberhaul-server as a whole: the shared core and every endpoint. Adding an endpoint is a class of its
// own file pair, constructed here after the core, so that its tables and routes exist before the server
// listens.

#include <memory>

#include "server/AdsEndpoint.h"
#include "server/PushEndpoint.h"
#include "server/RegistrationEndpoint.h"
#include "server/ServerCore.h"
#include "server/ServerOptions.h"

namespace th::server {

class TimberhaulServer {
public:
    // Throws std::runtime_error when the data folder, the database or an endpoint cannot be set up.
    TimberhaulServer(ServerOptions options, std::shared_ptr<spdlog::logger> log);
    // Stops serving before any endpoint goes away, since handlers may still be running on worker threads.
    ~TimberhaulServer();
    TimberhaulServer(const TimberhaulServer&) = delete;
    TimberhaulServer& operator=(const TimberhaulServer&) = delete;

    ServerCore& core() { return core_; }

private:
    ServerCore core_;
    RegistrationEndpoint registration_;
    PushEndpoint push_;
    AdsEndpoint ads_;
};

}  // namespace th::server
