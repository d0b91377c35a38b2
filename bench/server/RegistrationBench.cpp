// The registration endpoint under 16 clients at once on loopback, each on its own keep-alive connection
// sending progress updates back to back, as many players reporting at the same moment would: requests per
// second and latency percentiles. The server runs as the program does: its request log written (to
// /dev/null here), every report stored in SQLite.
//
// Goals: at least 5,000 requests/s with p99 under 10 ms.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/TimberhaulServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 16;
// One iteration makes 16 × 2000 = 32,000 requests, so 320 samples lie at or beyond the p99 index.
constexpr int kRequestsPerClient = 2000;

// Already percent-encoded, so the clients must send it exactly as it stands.
const std::string kUpdate =
    "/Quillmar/UserRegister.php?zelpo=guncelle&driverName=+Ay%C5%9Fe%20%C3%87a%C4%9Fr%C4%B1%20%26%20O%C4%9Ful"
    "&GuncellevelNum=4&GunceltruckNum=2";

void RegistrationUnderLoad(benchmark::State& state) {
    // mkdtemp writes the name it picks over the X's, so the path has to be a mutable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "timberhaul-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::filesystem::path dir = pattern;
    th::server::ServerOptions o;
    // Port 0 lets the system pick a free one; the clients take the real number from the server
    // once it listens.
    o.port = 0;
    o.dataDir = dir;
    auto log = std::make_shared<spdlog::logger>(
        "bench", std::make_shared<spdlog::sinks::basic_file_sink_mt>("/dev/null"));
    log->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    {
        // The server lives in an inner block so that it is destroyed before its data folder is
        // deleted below.
        th::server::TimberhaulServer server(o, log);
        server.core().Listen();
        server.core().Start();
        int port = server.core().port();

        for (auto _ : state) {
            // Sized before the threads start, and each thread appends only to its own row, so no
            // lock is needed.
            std::vector<std::vector<double>> latencies(kClients);
            std::atomic<int> failures{0};
            auto start = Clock::now();
            std::vector<std::thread> clients;
            for (int c = 0; c < kClients; ++c) {
                // `c` is copied because the loop goes on changing it; the references stay valid
                // because the threads are joined within this iteration.
                clients.emplace_back([&, c] {
                    httplib::Client client("127.0.0.1", port);
                    client.set_keep_alive(true);
                    client.set_tcp_nodelay(true);
                    // Encoding again would turn each "%" of the query into "%25".
                    client.set_url_encode(false);
                    latencies[c].reserve(kRequestsPerClient);
                    for (int i = 0; i < kRequestsPerClient; ++i) {
                        auto sent = Clock::now();
                        auto res = client.Get(kUpdate);
                        if (!res || res->status != 200) ++failures;
                        // Failed requests are recorded too, so the sample count stays at 32,000.
                        latencies[c].push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    }
                });
            }
            // Joining comes before the clock is read and the rows are merged; the time therefore
            // includes starting the threads and connecting.
            for (auto& t : clients) t.join();
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(seconds);
            if (failures > 0) state.SkipWithError("requests failed");

            std::vector<double> all;
            for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
            std::sort(all.begin(), all.end());
            auto at = [&](double q) {
                // With 32,000 sorted samples, 0.50 picks index 16,000 and 0.99 index 31,680; the
                // clamp keeps q = 1 on the last one.
                return all[std::min(all.size() - 1, static_cast<size_t>(q * all.size()))];
            };
            // Assigned anew each iteration, so the report shows the last iteration's figures, not
            // an average.
            state.counters["req_per_s"] = static_cast<double>(all.size()) / seconds;
            state.counters["p50_ms"] = at(0.50);
            state.counters["p99_ms"] = at(0.99);
            state.counters["max_ms"] = all.back();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(RegistrationUnderLoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
