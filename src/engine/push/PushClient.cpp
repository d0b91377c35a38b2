/*
 * Turns what the MQTT network thread reports into log lines and handler calls on the main thread.
 * The link's callbacks only append to events_ under mutex_; Poll swaps that list out and works
 * through it with the mutex released, so handlers can call back into the client. Handlers, topics
 * and the connection flags have no lock and so belong to the main thread. When the broker address
 * is empty or refused, link_ stays null, and the calls that need it test for that.
 */
#include "engine/push/PushClient.h"

#include <mosquitto.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/push/BrokerAddress.h"
#include "engine/push/InstallationId.h"
#include "engine/push/MqttLink.h"

namespace th {

namespace {

// QoS 1 delivers at least once, so the same message can arrive twice; nothing here filters
// repeats, and a handler must bear them.
constexpr int kQos = 1;

bool IsTopicName(const std::string& topic) {
    return !topic.empty() && mosquitto_pub_topic_check(topic.c_str()) == MOSQ_ERR_SUCCESS &&
           mosquitto_validate_utf8(topic.c_str(), static_cast<int>(topic.size())) == MOSQ_ERR_SUCCESS;
}

}  // namespace

std::string PushClient::TokenTopic(const std::string& token) {
    return "/tokens/" + token;
}

PushClient::PushClient(Log& log, Options options)
    : log_(log),
      token_(options.token.empty() ? InstallationId::Make() : options.token),
      maxWaiting_(options.maxWaitingMessages) {
    if (options.brokerUrl.empty()) {
        log_.Info("push: no pushBrokerUrl in the settings; push notifications are off");
        return;
    }
    std::string error;
    std::optional<BrokerAddress> broker = ParseBrokerUrl(options.brokerUrl, error);
    if (!broker) {
        // The address itself stays out of the log: it was refused, and may carry what it must not.
        log_.Warning("push: pushBrokerUrl " + error + "; push notifications are off");
        return;
    }
    brokerUrl_ = broker->Url();
    MqttLink::Options link;
    link.broker = *broker;
    // The broker finds a persistent session by client id, so messages held while the game was
    // closed come only to a client started with the same token.
    link.clientId = token_;
    link.persistentSession = true;
    link.firstRetry = options.firstRetry;
    link.longestRetry = options.longestRetry;
    link.handshakeLimit = options.handshakeLimit;
    MqttLink::Events events;
    events.connected = [this] { Queue(Event(Event::Kind::Connected)); };
    events.down = [this](const std::string& reason) { Queue(Event(Event::Kind::Down, 0, reason)); };
    events.subscribed = [this](uint64_t id) { Queue(Event(Event::Kind::Subscribed, id)); };
    events.dropped = [this](uint64_t id, const std::string& reason) {
        Queue(Event(Event::Kind::Dropped, id, reason));
    };
    events.message = [this](const std::string& topic, std::string payload) {
        Queue(Event(Event::Kind::Message, 0, topic, std::move(payload)));
    };
    link_ = std::make_unique<MqttLink>(std::move(link), std::move(events));
    // The acknowledgement may be queued before this assignment is done, as the link may already be
    // running, but the id is compared only in Poll, which comes after the constructor has
    // returned.
    tokenSubscription_ = link_->Subscribe(TokenTopic(token_), kQos);
}

PushClient::~PushClient() {
    link_.reset();
}

void PushClient::Queue(Event event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    queued_.notify_all();
}

PushClient::HandlerId PushClient::AddTokenHandler(TokenHandler handler) {
    HandlerId id = nextHandler_++;
    handlers_.push_back({id, std::move(handler), {}});
    if (tokenStands_) tokenOwed_.push_back(id);
    return id;
}

PushClient::HandlerId PushClient::AddMessageHandler(MessageHandler handler) {
    HandlerId id = nextHandler_++;
    handlers_.push_back({id, {}, std::move(handler)});
    return id;
}

void PushClient::RemoveHandler(HandlerId id) {
    std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
    std::erase(tokenOwed_, id);
}

bool PushClient::HasMessageHandler() const {
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [](const Handler& h) { return bool(h.onMessage); });
}

void PushClient::Subscribe(const std::string& topic) {
    if (!IsTopicName(topic)) {
        log_.Warning("push: cannot subscribe to \"" + OutsideText(topic, 200) + "\": not a topic name");
        return;
    }
    if (std::find(topics_.begin(), topics_.end(), topic) != topics_.end()) return;
    // Recorded even when the client is off, so topics() still lists it.
    topics_.push_back(topic);
    if (link_) link_->Subscribe(topic, kQos);
}

void PushClient::Poll() {
    std::vector<Event> events;
    {
        std::lock_guard lock(mutex_);
        events.swap(events_);
    }
    if (!tokenOwed_.empty()) {
        std::vector<HandlerId> owed;
        // Emptied before the calls, so a token handler added by one of them goes on a fresh list,
        // not the one being walked.
        owed.swap(tokenOwed_);
        RaiseToken(owed);
    }
    for (Event& e : events) Handle(e);
    if (!waiting_.empty() && HasMessageHandler()) {
        std::deque<PushMessage> waiting;
        waiting.swap(waiting_);
        for (const PushMessage& m : waiting) Deliver(m);
    }
}

void PushClient::Handle(Event& e) {
    switch (e.kind) {
        case Event::Kind::Connected:
            connected_ = true;
            outageLogged_ = false;
            log_.Info("push: connected to " + brokerUrl_);
            break;
        case Event::Kind::Down:
            // One line per outage: with the broker down from the start, the first failure logs
            // "unreachable" and the retries after it stay silent. Connected clears the flag, so a
            // later loss logs "lost" once.
            if (connected_ || !outageLogged_) {
                log_.Warning("push: broker " + brokerUrl_ + (connected_ ? " lost (" : " unreachable (") +
                             e.text + "); trying again in the background");
                outageLogged_ = true;
            }
            connected_ = false;
            // The token stands only while its subscription is acknowledged on the current
            // connection. Handlers still owed it are forgotten here because the next
            // acknowledgement raises it for all token handlers.
            tokenStands_ = false;
            tokenOwed_.clear();
            break;
        case Event::Kind::Subscribed:
            if (e.id == tokenSubscription_) {
                tokenStands_ = true;
                std::vector<HandlerId> all;
                for (const Handler& h : handlers_)
                    if (h.onToken) all.push_back(h.id);
                // A handler added before this Poll and owed the token gets it once, from here.
                tokenOwed_.clear();
                RaiseToken(all);
            }
            break;
        case Event::Kind::Dropped:
            log_.Warning("push: " + OutsideText(e.text));
            break;
        case Event::Kind::Message: {
            std::string error;
            std::optional<PushMessage> message = PushMessage::Parse(e.text, e.payload, error);
            if (!message) {
                log_.Warning("push: message on \"" + OutsideText(e.text, 200) + "\" dropped: " + error);
                break;
            }
            if (HasMessageHandler()) {
                Deliver(*message);
                break;
            }
            // With a limit of 2, messages A, B and C leave B and C waiting. The warning comes once
            // in the client's life, since nothing clears its flag.
            if (waiting_.size() >= maxWaiting_) {
                waiting_.pop_front();
                if (!waitingOverflowLogged_)
                    log_.Warning("push: more than " + std::to_string(maxWaiting_) +
                                 " messages arrived with nobody to take them; the oldest are dropped");
                waitingOverflowLogged_ = true;
            }
            waiting_.push_back(std::move(*message));
            break;
        }
    }
}

void PushClient::RaiseToken(const std::vector<HandlerId>& to) {
    for (HandlerId id : to) {
        // Looked up each time: an earlier handler may have removed this one.
        auto it =
            std::find_if(handlers_.begin(), handlers_.end(), [id](const Handler& h) { return h.id == id; });
        if (it == handlers_.end() || !it->onToken) continue;
        TokenHandler handler = it->onToken;  // a copy: the handler may add handlers, moving the list
        handler(*this, token_);
    }
}

void PushClient::Deliver(const PushMessage& message) {
    // The ids are fixed before the first call: a handler added during delivery does not get this
    // message, and one removed meanwhile is not found and is skipped.
    std::vector<HandlerId> ids;
    for (const Handler& h : handlers_)
        if (h.onMessage) ids.push_back(h.id);
    for (HandlerId id : ids) {
        auto it =
            std::find_if(handlers_.begin(), handlers_.end(), [id](const Handler& h) { return h.id == id; });
        if (it == handlers_.end()) continue;
        MessageHandler handler = it->onMessage;
        handler(*this, message);
    }
}

size_t PushClient::InFlight() const {
    size_t n = tokenOwed_.size();
    {
        std::lock_guard lock(mutex_);
        n += events_.size();
    }
    // Waiting messages count as one, and only when a handler can take them: five with no handler
    // add 0, since Poll could not move them and the count would never settle.
    if (!waiting_.empty() && HasMessageHandler()) ++n;
    if (link_ && link_->busy()) ++n;
    return n;
}

bool PushClient::WaitForEvents(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so an event queued earlier returns true at once,
    // and a spurious wake-up goes back to waiting. The events stay queued for Poll.
    return queued_.wait_for(lock, timeout, [this] { return !events_.empty(); });
}

}  // namespace th
