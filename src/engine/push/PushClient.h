#pragma once
// The push-messaging client the game sees: a token-received event, a message-received event and topic
// subscription, on an MQTT broker (MqttLink).
//
// - Token: the installation id (InstallationId). The client connects with it as its client id on a
//   persistent session and subscribes to the installation's own topic, TokenTopic(token), so that one
//   installation can be reached directly. Each time the broker has acknowledged that subscription (after
//   every connect) the token-received event is raised; a handler added later, while the token stands, gets
//   it at the next Poll.
// - Topics: Subscribe("/topics/all") subscribes to the MQTT topic of that text, QoS 1, kept over
//   reconnects. On the persistent session the broker holds QoS 1 messages while the game is closed and
//   delivers them at the next connect.
// - Messages: PushMessage's JSON shape; any other payload is logged as a warning naming the topic and
//   dropped. Messages that arrive while no message handler is registered (before the menu's controller
//   has started, during a mission) wait, up to Options::maxWaitingMessages, for the next one.
// - Threads: the network thread only queues what happened. Poll, on the main thread once a frame (installed
//   as an engine system, the client polls itself at the start of every frame), logs and runs the handlers,
//   so handlers run on the main thread only, like HTTP completions.
// - No broker set: the client is off (one info line) and the game runs as without push. A broker that is
//   down or goes away is logged once per outage; the client tries again in the background with growing
//   delays, and the destructor never waits for the network for more than a second.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/SystemRegistry.h"
#include "engine/push/PushMessage.h"

namespace th {

class Log;
class MqttLink;

class PushClient : public EngineSystem {
public:
    static constexpr const char* kBroadcastTopic = "/topics/all";

    struct Options {
        // "mqtt://host:port" (see BrokerAddress); empty: the client stays off.
        std::string brokerUrl;
        // The installation id; a fresh one when empty.
        std::string token;
        std::chrono::milliseconds firstRetry{500};
        std::chrono::milliseconds longestRetry{30000};
        std::chrono::milliseconds handshakeLimit{10000};
        size_t maxWaitingMessages = 100;
    };

    using TokenHandler = std::function<void(PushClient& sender, const std::string& token)>;
    using MessageHandler = std::function<void(PushClient& sender, const PushMessage& message)>;
    using HandlerId = uint64_t;

    // `log` must outlive the client.
    PushClient(Log& log, Options options);
    ~PushClient() override;
    PushClient(const PushClient&) = delete;
    PushClient& operator=(const PushClient&) = delete;

    // Main thread only, like everything below except where noted. A handler may add or remove handlers
    // and subscribe while it runs.
    HandlerId AddTokenHandler(TokenHandler handler);
    HandlerId AddMessageHandler(MessageHandler handler);
    void RemoveHandler(HandlerId id);

    // Starts receiving messages sent to `topic` (a topic name, no wildcards). The outcome is not reported
    // to the caller; a topic refused here or by the broker is logged. Subscribing again does nothing.
    void Subscribe(const std::string& topic);

    // Logs what the network thread reported and runs the handlers. Once a frame.
    void Poll();
    // The engine's start of frame.
    void BeginFrame(Scene&) override { Poll(); }

    // What has been asked for or has arrived and is not yet through Poll: a connection attempt, requests
    // not yet acknowledged by the broker, events waiting for Poll. 0 while the client waits to try again,
    // so a scenario that waits for the network does not wait for a broker that is down.
    size_t InFlight() const;
    size_t TransfersInFlight() const override { return InFlight(); }
    // Blocks until the network thread has queued something for Poll, or `timeout` passes; true if it has.
    // Thread-safe.
    bool WaitForEvents(std::chrono::milliseconds timeout) const;

    bool enabled() const { return link_ != nullptr; }
    // True from the broker accepting the connection to its loss, as last seen by Poll.
    bool connected() const { return connected_; }
    const std::string& token() const { return token_; }
    // The topics subscribed to, in the order asked for (the installation's own topic not included).
    const std::vector<std::string>& topics() const { return topics_; }

    // The installation's own topic: "/tokens/" followed by the token.
    static std::string TokenTopic(const std::string& token);

private:
    struct Event {
        enum class Kind { Connected, Down, Subscribed, Dropped, Message };
        explicit Event(Kind k, uint64_t i = 0, std::string t = {}, std::string p = {})
            : kind(k), id(i), text(std::move(t)), payload(std::move(p)) {}
        Kind kind;
        uint64_t id;
        std::string text;  // reason, or the message's topic
        std::string payload;
    };
    struct Handler {
        HandlerId id;
        TokenHandler onToken;
        MessageHandler onMessage;
    };

    void Queue(Event event);  // network thread
    void Handle(Event& event);
    void RaiseToken(const std::vector<HandlerId>& to);
    void Deliver(const PushMessage& message);
    bool HasMessageHandler() const;

    Log& log_;
    std::string token_;
    std::string brokerUrl_;
    std::vector<std::string> topics_;
    std::vector<Handler> handlers_;
    HandlerId nextHandler_ = 1;
    uint64_t tokenSubscription_ = 0;
    bool tokenStands_ = false;
    bool connected_ = false;
    bool outageLogged_ = false;
    bool waitingOverflowLogged_ = false;
    std::vector<HandlerId> tokenOwed_;  // handlers added while the token stands, served at the next Poll
    std::deque<PushMessage> waiting_;   // arrived with no message handler; handed over at a later Poll
    size_t maxWaiting_;

    mutable std::mutex mutex_;
    mutable std::condition_variable queued_;
    std::vector<Event> events_;  // from the network thread, for Poll

    std::unique_ptr<MqttLink> link_;  // last member: its thread stops before the rest goes away
};

}  // namespace th
