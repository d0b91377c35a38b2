#pragma once
// One MQTT connection (libmosquitto, MQTT 3.1.1), kept up by a network thread of its own: it connects,
// notices a lost broker, and tries again in the background with growing delays (firstRetry, doubling up
// to longestRetry, back to firstRetry once a connection is accepted). Subscriptions and publications
// may be asked for from any thread; they wait in a queue while the link is down and go out, in order,
// once the broker has accepted the connection.
//
// Events are called on the network thread, one at a time, and must be quick: an owner that runs on
// another thread queues them for itself. None is called any more once the destructor has begun.
//
// The destructor returns within about a second whatever the network does: a connection attempt that
// the system has not given up on (a host that swallows packets) is abandoned on its thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "engine/push/BrokerAddress.h"

namespace th {

class MqttLink {
public:
    struct Options {
        BrokerAddress broker;
        // Also the session's name: with a persistent session the broker keeps the subscriptions and holds
        // QoS 1 messages for the client while it is away.
        std::string clientId;
        bool persistentSession = false;
        int keepAliveSeconds = 30;
        std::chrono::milliseconds firstRetry{500};
        std::chrono::milliseconds longestRetry{30000};
        // A broker that takes the TCP connection but does not answer the MQTT handshake within this is
        // treated as down.
        std::chrono::milliseconds handshakeLimit{10000};
        // Requests kept while the link is down; older ones beyond this are dropped (and reported).
        size_t maxQueued = 1000;
    };

    struct Events {
        // The broker accepted the connection (again). Requests asked for before go out after this returns.
        std::function<void()> connected;
        // A connection attempt failed or an open connection ended; `reason` says how. Called for every
        // failed attempt, so an owner that logs decides how often.
        std::function<void(const std::string& reason)> down;
        // The broker acknowledged the subscription of this id (as returned by Subscribe).
        std::function<void(uint64_t id)> subscribed;
        // The broker acknowledged the QoS 1 publication of this id (as returned by Publish).
        std::function<void(uint64_t id)> published;
        // A message arrived.
        std::function<void(const std::string& topic, std::string payload)> message;
        // A request was dropped: the queue was full, or the library refused it (a topic it will not take).
        std::function<void(uint64_t id, const std::string& reason)> dropped;
    };

    MqttLink(Options options, Events events);
    ~MqttLink();
    MqttLink(const MqttLink&) = delete;
    MqttLink& operator=(const MqttLink&) = delete;

    // Thread-safe. The returned id (never 0) names the request in the events.
    uint64_t Subscribe(const std::string& topic, int qos);
    uint64_t Publish(const std::string& topic, std::string payload, int qos);

    // True between the broker accepting the connection and the connection ending. Thread-safe.
    bool connected() const;
    // True while a connection attempt is under way (from the TCP connect to the broker's answer).
    bool connecting() const;
    // True while something is on its way: a connection attempt, a request waiting to go out on an open
    // connection, or one sent and not yet acknowledged. False while the link waits to try again.
    bool busy() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
    std::future<void> finished_;
};

}  // namespace th
