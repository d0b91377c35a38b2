#pragma once
// The command line of timberhaul-server, the game's back end for development:
//
//   timberhaul-server --data DIR [--port N] [--bind ADDRESS] [--broker mqtt://HOST:PORT]
//                     [--push-delay SECONDS] [--push-sender NAME] [--push-text TEXT] [--threads N]
//                     [--ads-... (see AdsOptions.h)]
//
// Only --data is required. The server binds 127.0.0.1 unless --bind says otherwise, so a development
// machine does not offer it to the network by accident.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/AdsOptions.h"

namespace th::server {

struct ServerOptions {
    std::string bindAddress = "127.0.0.1";
    // 0 asks the system for a free port; the one chosen is logged.
    int port = 8080;
    // The folder of the server's SQLite file; made when missing.
    std::filesystem::path dataDir;
    // mqtt://host:port of the broker that delayed pushes go to; empty: the push endpoint answers 503.
    std::string brokerUrl;
    // Seconds between a push request and its message, 0 to 3600.
    double pushDelaySeconds = 5;
    // The sender name and the "dataString" entry of every push message.
    std::string pushSender = "timberhaul-server";
    std::string pushText = "Fresh timber is waiting at the yard. Time for a delivery!";
    // Connections served at once; an idle keep-alive connection holds one of them until it times out.
    int threads = 32;
    // The house ads and how their answers behave.
    AdsOptions ads;
    // Longest request body accepted (413 beyond).
    size_t maxBodyBytes = 64 * 1024;
    // Pushes waiting for their delay at most (429 beyond).
    size_t maxWaitingPushes = 1000;
};

extern const char* const kServerUsage;

// Parses the arguments that follow the program name. nullopt with `error` set when they are wrong;
// nullopt with `error` empty when help was asked for.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace th::server
