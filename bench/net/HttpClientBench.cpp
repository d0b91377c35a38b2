// Costs of the HTTP client on loopback: a GET from start to delivery by Poll (worker hand-off, curl,
// wakeups), and how long destroying the client takes with requests stuck in flight (the quit path).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace {

using namespace std::chrono_literals;

// One GET is outstanding at a time, so the figure is the latency of a single request, not
// throughput.
void GetRoundTrip(benchmark::State& state) {
    httplib::Server server;
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("pong", "text/plain");
    });
    // Without it the server's separate header and body writes meet delayed ACKs: 40 ms stalls that are not
    // ours.
    server.set_tcp_nodelay(true);
    // Binding before the serving thread starts makes the port known here, ready for the URL.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);
    {
        // This inner scope destroys the client before the server stops, so its teardown still has
        // a live peer.
        th::Log log(false);
        th::HttpClient client(log);
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/ping";
        for (auto _ : state) {
            auto request = client.Get(url);
            // A wait can end with this request still unfinished, so the loop checks again after
            // each Poll.
            while (!request->IsDone()) {
                client.WaitForResults(1s);
                client.Poll();
            }
            if (!request->Result().ok) state.SkipWithError("request failed");
        }
    }
    // stop() makes listen_after_bind() return; joining first would block forever.
    server.stop();
    serving.join();
}
BENCHMARK(GetRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A loopback listener that reads requests and never answers.
int Listen(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the kernel for a free one, which getsockname reads back after the bind.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd, 128);
    socklen_t length = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    port = ntohs(addr.sin_port);
    return fd;
}

// Returns true once a whole request header has arrived. The socket joins `accepted` before any
// reading, so the caller closes it even when a later step fails. The 10 s limit applies to each
// poll, not to the whole call.
bool AcceptRequest(int listener, std::vector<int>& accepted) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 10000) != 1) return false;
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return false;
    accepted.push_back(fd);
    std::string head;
    char buffer[1024];
    // Searching all the text so far finds a blank line split between two reads.
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd q{fd, POLLIN, 0};
        if (poll(&q, 1, 10000) != 1) return false;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        head.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// Only client.reset() is timed; starting the requests and closing the sockets fall in the pauses.
void DestroyWithRequestsInFlight(benchmark::State& state) {
    int port = 0;
    int listener = Listen(port);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/never";
    th::Log log(false);
    th::HttpClient::Options options;
    // Long timeouts keep the requests from expiring during setup, which would leave nothing in
    // flight to cancel.
    options.connectTimeoutMs = 60000;
    options.totalTimeoutMs = 60000;
    for (auto _ : state) {
        state.PauseTiming();
        auto client = std::make_unique<th::HttpClient>(log, options);
        std::vector<int> accepted;
        // With an argument of 8, eight GETs start before the first accept; the next loop then
        // waits until each header has been received.
        for (int i = 0; i < state.range(0); ++i) client->Get(url);
        for (int i = 0; i < state.range(0); ++i)
            if (!AcceptRequest(listener, accepted)) state.SkipWithError("request never arrived");
        state.ResumeTiming();
        client.reset();
        state.PauseTiming();
        // Closed only after the reset, since a closed peer would end the requests early.
        for (int fd : accepted) close(fd);
        state.ResumeTiming();
    }
    close(listener);
}
// Wall time counts the waits in the destructor, which the calling thread's CPU time would miss.
BENCHMARK(DestroyWithRequestsInFlight)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
