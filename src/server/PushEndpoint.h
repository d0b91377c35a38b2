#pragma once
// POST /PushNotificationsTutorial/SendNotificationWithDelay.php: asks for one push message after a delay.
//
// The body is a URL-encoded form (read as PHP would, FormData) with the field "recipient": "/topics/all"
// for every installation, or one installation's token (32 hex digits, also taken as "/tokens/TOKEN", the
// topic the game listens on). The answer comes at once; --push-delay seconds later the message
//
//     {"from": SENDER, "data": {"dataString": TEXT}}          (--push-sender, --push-text)
//
// is published to the recipient's topic with QoS 1, so an installation that is offline gets it when it
// next connects. A broker that is down when a push is due holds the push back until it is reachable again.
//
// Answers: 200 with a short text that the game logs after "From web server: "; 400 for a missing or
// unknown recipient; 415 for a body that is not a URL-encoded form; 429 while ServerOptions::
// maxWaitingPushes pushes wait; 503 when the server was started without --broker.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace th {
class MqttLink;
}

namespace th::server {

class ServerCore;

class PushEndpoint {
public:
    static constexpr const char* kPath = "/PushNotificationsTutorial/SendNotificationWithDelay.php";
    static constexpr const char* kBroadcast = "/topics/all";

    // Adds the route and, with a broker in the options, connects to it (in the background: a broker that
    // is down does not stop the server). Throws std::runtime_error for a broker address that is not one.
    explicit PushEndpoint(ServerCore& core);
    // Pushes still waiting are dropped, and logged as such.
    ~PushEndpoint();
    PushEndpoint(const PushEndpoint&) = delete;
    PushEndpoint& operator=(const PushEndpoint&) = delete;

    // The MQTT topic for a recipient field, or nullopt when it names none.
    static std::optional<std::string> TopicFor(const std::string& recipient);

private:
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        Clock::time_point due;
        std::string topic;
    };

    void Handle(const httplib::Request& req, httplib::Response& res);
    void RunTimer();

    ServerCore& core_;
    std::string payload_;
    std::unique_ptr<MqttLink> link_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<Waiting> waiting_;  // ordered by `due`
    std::thread timer_;
};

}  // namespace th::server
