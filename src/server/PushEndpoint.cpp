/*
 * Takes push requests on the HTTP workers and sends them later from one timer thread. Handle
 * checks the form, turns the recipient into a topic and puts it with its due time into waiting_;
 * RunTimer sleeps until the front entry is due and gives it to link_. The two sides share waiting_
 * and stopping_ under mutex_, and changed_ wakes the timer when either changes. payload_ and link_
 * are read without that lock, so the constructor sets both before it adds the route and starts the
 * thread.
 */
#include "server/PushEndpoint.h"

#include <spdlog/spdlog.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/push/BrokerAddress.h"
#include "engine/push/MqttLink.h"
#include "server/FormData.h"
#include "server/ServerCore.h"

namespace th::server {

namespace {

constexpr int kQos = 1;
constexpr const char* kTokenTopicPrefix = "/tokens/";

// Lower-case hex only: MQTT topics are case-sensitive, so a token with "A" to "F" is refused, not
// folded.
bool IsToken(std::string_view text) {
    if (text.size() != 32) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "application/x-www-form-urlencoded", whatever parameters follow and in any case.
bool IsFormContentType(std::string type) {
    // Without a ";" find gives npos and substr keeps the whole text.
    // "Application/X-WWW-Form-Urlencoded ; charset=UTF-8" is cut at the ";", loses the space
    // before it and is then lowered to match.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type == "application/x-www-form-urlencoded";
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

}  // namespace

std::optional<std::string> PushEndpoint::TopicFor(const std::string& recipient) {
    if (recipient == kBroadcast) return recipient;
    std::string_view token = recipient;
    // rfind from position 0 can match only at the start. The prefix is put back below, so a bare
    // token and its "/tokens/" form give the same topic.
    if (token.rfind(kTokenTopicPrefix, 0) == 0)
        token.remove_prefix(std::string_view(kTokenTopicPrefix).size());
    if (IsToken(token)) return kTokenTopicPrefix + std::string(token);
    return std::nullopt;
}

PushEndpoint::PushEndpoint(ServerCore& core) : core_(core) {
    const ServerOptions& o = core_.options();
    payload_ = nlohmann::json{{"from", o.pushSender}, {"data", {{"dataString", o.pushText}}}}.dump();
    // Without a broker link_ stays null and Handle answers 503 before it queues anything, so
    // RunTimer never gets as far as using link_.
    if (!o.brokerUrl.empty()) {
        std::string error;
        std::optional<BrokerAddress> broker = ParseBrokerUrl(o.brokerUrl, error);
        if (!broker) throw std::runtime_error("--broker " + error);
        MqttLink::Options link;
        link.broker = *broker;
        link.clientId = "timberhaul-server-" + std::to_string(getpid());
        MqttLink::Events events;
        spdlog::logger* log = &core_.log();
        std::string url = broker->Url();
        // Logged once per outage, not once per attempt.
        auto down = std::make_shared<std::atomic<bool>>(false);
        events.connected = [log, url, down] {
            *down = false;
            log->info("broker: connected to {}", url);
        };
        // exchange returns the old value, so of several failures in a row only the first finds
        // false and logs; connected clears the flag for the next outage.
        events.down = [log, url, down](const std::string& reason) {
            if (!down->exchange(true))
                log->warn("broker: {} unreachable ({}); trying again in the background", url, reason);
        };
        events.published = [log](uint64_t id) { log->info("push #{} accepted by the broker", id); };
        events.dropped = [log](uint64_t id, const std::string& reason) {
            log->error("push #{} dropped: {}", id, reason);
        };
        link_ = std::make_unique<MqttLink>(std::move(link), std::move(events));
    }
    core_.Post(kPath, [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    timer_ = std::thread([this] { RunTimer(); });
}

PushEndpoint::~PushEndpoint() {
    size_t dropped;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the timer cannot test stopping_, miss the change and then sleep
        // through the notify.
        stopping_ = true;
        dropped = waiting_.size();
    }
    changed_.notify_all();
    // The timer may be in the middle of a Publish, so it has to end before link_ is freed.
    timer_.join();
    if (dropped > 0) core_.log().warn("{} push(es) still waiting were dropped at shutdown", dropped);
    link_.reset();
}

void PushEndpoint::Handle(const httplib::Request& req, httplib::Response& res) {
    if (!link_)
        return ServerCore::Reject(res, 503, "this server has no broker for pushes (start it with --broker)");
    if (!IsFormContentType(req.get_header_value("Content-Type")))
        return ServerCore::Reject(res, 415, "send the fields as application/x-www-form-urlencoded");
    std::string error;
    std::optional<FormData> form = FormData::Parse(req.body, error);
    if (!form) return ServerCore::Reject(res, 400, "form has " + error);
    const std::string* recipient = form->Find("recipient");
    if (!recipient) return ServerCore::Reject(res, 400, "missing field \"recipient\"");
    std::optional<std::string> topic = TopicFor(*recipient);
    if (!topic)
        return ServerCore::Reject(
            res, 400, "field \"recipient\" must be \"/topics/all\" or an installation token (32 hex digits)");
    const ServerOptions& o = core_.options();
    auto due = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.pushDelaySeconds));
    {
        std::lock_guard lock(mutex_);
        if (waiting_.size() >= o.maxWaitingPushes)
            return ServerCore::Reject(res, 429, "too many pushes waiting; try again later");
        // upper_bound puts an entry behind those with the same due time. Workers read the clock
        // before they take the lock, so an earlier time can arrive second: with 10.2 s queued,
        // 10.1 s goes in front of it.
        auto at = std::upper_bound(waiting_.begin(), waiting_.end(), due,
                                   [](Clock::time_point t, const Waiting& w) { return t < w.due; });
        waiting_.insert(at, {due, *topic});
    }
    changed_.notify_all();
    ServerCore::Answer(res,
                       "push to " + *topic + " queued; it goes out in " + Seconds(o.pushDelaySeconds) + " s");
}

void PushEndpoint::RunTimer() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (waiting_.empty()) {
            changed_.wait(lock);
            continue;
        }
        // A copy: the list may grow (and move) while the wait has the lock released.
        Clock::time_point due = waiting_.front().due;
        if (Clock::now() < due) {
            // A notify, a timeout or a spurious wake-up leads back to the top, where stopping_,
            // the list and the front's due time are checked afresh.
            changed_.wait_until(lock, due);
            continue;
        }
        std::string topic = std::move(waiting_.front().topic);
        waiting_.erase(waiting_.begin());
        // Publishing and logging run unlocked, so a slow send does not hold up Handle. The entry
        // is already out of the list and no longer counts towards the limit.
        lock.unlock();
        bool up = link_->connected();
        uint64_t id = link_->Publish(topic, payload_, kQos);
        if (up)
            core_.log().info("push #{} to {} sent", id, topic);
        else
            core_.log().warn("push #{} to {} waits for the broker", id, topic);
        lock.lock();
    }
}

}  // namespace th::server
