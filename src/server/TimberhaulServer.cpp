/*
 * Builds the core before the three endpoints that are given it, and stops it before they are
 * destroyed.
 */
#include "server/TimberhaulServer.h"

namespace th::server {

TimberhaulServer::TimberhaulServer(ServerOptions options, std::shared_ptr<spdlog::logger> log)
    : core_(std::move(options), std::move(log)), registration_(core_), push_(core_), ads_(core_) {}

TimberhaulServer::~TimberhaulServer() {
    core_.Stop();
}

}  // namespace th::server
