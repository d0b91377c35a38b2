// The time for one message on the broadcast topic to reach 1,000 connected installations through the
// broker: a real Mosquitto started on a free loopback port, 1,000 MQTT clients subscribed to "/topics/all"
// with QoS 1 (as the game subscribes), and one publisher. An iteration publishes one message and ends when
// the last subscriber has it. The clients share one thread that polls all their sockets, so the figure is
// the broker's fan-out and the network, not a thousand threads being scheduled.
//
// Goal: 1,000 subscribers reached within 1 s.

#include <benchmark/benchmark.h>
#include <mosquitto.h>
#include <poll.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/MosquittoBroker.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSubscribers = 1000;
constexpr const char* kTopic = "/topics/all";

struct Counters {
    int connected = 0;
    int subscribed = 0;
    int received = 0;
};

// Every client's socket, polled by one thread; runs until `done` or `limit` passes.
template <class Done>
bool Pump(std::vector<mosquitto*>& clients, Done done, std::chrono::milliseconds limit) {
    std::vector<pollfd> fds(clients.size());
    auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        for (size_t i = 0; i < clients.size(); ++i) {
            fds[i].fd = mosquitto_socket(clients[i]);
            fds[i].events = static_cast<short>(POLLIN | (mosquitto_want_write(clients[i]) ? POLLOUT : 0));
            fds[i].revents = 0;
        }
        poll(fds.data(), fds.size(), 10);
        for (size_t i = 0; i < clients.size(); ++i) {
            if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) mosquitto_loop_read(clients[i], 1);
            if (mosquitto_want_write(clients[i])) mosquitto_loop_write(clients[i], 1);
        }
    }
    return true;
}

void OneMessageToAThousandSubscribers(benchmark::State& state) {
    // A thousand connections on each side of the broker: more descriptors than a default soft limit.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    mosquitto_lib_init();
    {
        th::test::MosquittoBroker broker;
        Counters counters;
        std::vector<mosquitto*> clients;
        for (int i = 0; i < kSubscribers + 1; ++i) {
            std::string id = "bench-" + std::to_string(i);
            mosquitto* m = mosquitto_new(id.c_str(), true, &counters);
            mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY, 1);
            mosquitto_connect_callback_set(m, [](mosquitto*, void* c, int rc) {
                if (rc == 0) ++static_cast<Counters*>(c)->connected;
            });
            mosquitto_subscribe_callback_set(m, [](mosquitto*, void* c, int, int, const int*) {
                ++static_cast<Counters*>(c)->subscribed;
            });
            mosquitto_message_callback_set(m, [](mosquitto*, void* c, const mosquitto_message*) {
                ++static_cast<Counters*>(c)->received;
            });
            if (mosquitto_connect(m, "127.0.0.1", broker.port(), 60) != MOSQ_ERR_SUCCESS) {
                state.SkipWithError("a client could not connect");
                return;
            }
            clients.push_back(m);
        }
        mosquitto* publisher = clients.back();
        if (!Pump(
                clients, [&] { return counters.connected == kSubscribers + 1; }, std::chrono::seconds(30))) {
            state.SkipWithError("not every client was accepted");
            return;
        }
        for (int i = 0; i < kSubscribers; ++i) mosquitto_subscribe(clients[i], nullptr, kTopic, 1);
        if (!Pump(
                clients, [&] { return counters.subscribed == kSubscribers; }, std::chrono::seconds(30))) {
            state.SkipWithError("not every subscription was acknowledged");
            return;
        }

        const std::string payload =
            R"({"from": "timberhaul-server", "data": {"dataString": "Fresh timber"}})";
        double slowest = 0;
        for (auto _ : state) {
            counters.received = 0;
            auto start = Clock::now();
            mosquitto_publish(publisher, nullptr, kTopic, static_cast<int>(payload.size()), payload.data(), 1,
                              false);
            if (!Pump(
                    clients, [&] { return counters.received == kSubscribers; }, std::chrono::seconds(10))) {
                state.SkipWithError("the message did not reach every subscriber");
                break;
            }
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            slowest = std::max(slowest, seconds);
            state.SetIterationTime(seconds);
        }
        state.counters["subscribers"] = kSubscribers;
        state.counters["slowest_ms"] = slowest * 1000;
        for (mosquitto* m : clients) {
            mosquitto_disconnect(m);
            mosquitto_destroy(m);
        }
    }
    mosquitto_lib_cleanup();
}
BENCHMARK(OneMessageToAThousandSubscribers)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
