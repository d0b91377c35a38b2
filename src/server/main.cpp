// timberhaul-server: the game's back end for development. See ServerOptions.h for the command line.

#include <pthread.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <csignal>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "server/TimberhaulServer.h"

int main(int argc, char** argv) {
    using namespace th::server;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<ServerOptions> options = ParseServerOptions(args, error);
    if (!options) {
        if (error.empty()) {
            std::cout << kServerUsage << kAdsUsage;
            return 0;
        }
        std::cerr << "timberhaul-server: " << error << "\n" << kServerUsage << kAdsUsage;
        return 2;
    }

    // Termination signals are taken by one thread that stops the server cleanly; every other thread
    // (started after this) inherits the mask, so none of them is interrupted halfway through a request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    auto log = spdlog::stderr_color_mt("timberhaul-server");
    log->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
    log->flush_on(spdlog::level::info);
    try {
        TimberhaulServer server(*options, log);
        server.core().Listen();
        std::thread waiter([&server, &stopSignals, &log] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            log->info("signal {}: stopping", signal);
            server.core().Stop();
        });
        server.core().Run();
        // Run also ends when the listening socket fails; wake the waiter so that it can be joined.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        log->info("stopped");
    } catch (const std::exception& e) {
        log->error("{}", e.what());
        return 1;
    }
    return 0;
}
