#include "server/PushEndpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "engine/push/MqttLink.h"
#include "support/MosquittoBroker.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using th::MqttLink;
using th::server::PushEndpoint;
using th::server::test::ServerTest;
using th::test::MosquittoBroker;

const std::string kToken = "0123456789abcdef0123456789abcdef";

// An installation's view of the broker: subscribed to the broadcast topic and to its own.
class Listener {
public:
    explicit Listener(const MosquittoBroker& broker) {
        std::string error;
        MqttLink::Options o;
        o.broker = *th::ParseBrokerUrl(broker.Url(), error);
        o.clientId = "listener";
        o.firstRetry = 50ms;
        MqttLink::Events events;
        events.subscribed = [this](uint64_t) {
            std::lock_guard lock(mutex_);
            ++acks_;
            changed_.notify_all();
        };
        events.message = [this](const std::string& topic, std::string payload) {
            std::lock_guard lock(mutex_);
            messages_.push_back({topic, std::move(payload), Clock::now()});
            changed_.notify_all();
        };
        link_ = std::make_unique<MqttLink>(o, events);
        link_->Subscribe("/topics/all", 1);
        link_->Subscribe("/tokens/" + kToken, 1);
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 5s, [this] { return acks_ >= 2; });
    }

    struct Message {
        std::string topic;
        std::string payload;
        Clock::time_point at;
    };
    // Waits until `count` messages have arrived (or `limit` passed) and returns them.
    std::vector<Message> WaitFor(size_t count, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return messages_.size() >= count; });
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int acks_ = 0;
    std::vector<Message> messages_;
    std::unique_ptr<MqttLink> link_;
};

class PushEndpointTest : public ServerTest {
protected:
    void StartWithBroker(double delay = 0.3) {
        StartServer([&](th::server::ServerOptions& o) {
            o.brokerUrl = broker.Url();
            o.pushDelaySeconds = delay;
            o.pushSender = "Yard Ayşe";
            o.pushText = "Kütükler hazır";
            o.maxWaitingPushes = 3;
        });
    }
    httplib::Result Send(const std::string& body, const char* type = "application/x-www-form-urlencoded") {
        return client->Post(PushEndpoint::kPath, body, type);
    }

    MosquittoBroker broker;
};

TEST_F(PushEndpointTest, AnswersAtOnceAndPublishesAfterTheDelay) {
    StartWithBroker(0.3);
    Listener installation(broker);
    auto sent = Clock::now();
    auto res = Send("recipient=%2Ftopics%2Fall");
    ASSERT_TRUE(res);
    EXPECT_LT(Clock::now() - sent, 200ms);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "push to /topics/all queued; it goes out in 0.3 s");
    auto messages = installation.WaitFor(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_GE(messages[0].at - sent, 300ms);
    EXPECT_EQ(messages[0].topic, "/topics/all");
    auto json = nlohmann::json::parse(messages[0].payload);
    EXPECT_EQ(json,
              nlohmann::json::parse(R"({"from": "Yard Ayşe", "data": {"dataString": "Kütükler hazır"}})"));
    EXPECT_TRUE(WaitForLogLine("accepted by the broker"));
}

TEST_F(PushEndpointTest, ReachesOneInstallationByItsToken) {
    StartWithBroker(0);
    Listener installation(broker);
    ASSERT_EQ(Send("recipient=" + kToken)->status, 200);
    ASSERT_EQ(Send("recipient=%2Ftokens%2F" + kToken)->status, 200);
    auto messages = installation.WaitFor(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].topic, "/tokens/" + kToken);
    EXPECT_EQ(messages[1].topic, "/tokens/" + kToken);
}

TEST_F(PushEndpointTest, RefusesWhatIsNotAPushRequest) {
    StartWithBroker();
    struct Case {
        std::string body;
        const char* type;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"", "application/x-www-form-urlencoded", 400, "missing field \"recipient\""},
        {"to=%2Ftopics%2Fall", "application/x-www-form-urlencoded", 400, "missing field \"recipient\""},
        {"recipient=%2Ftopics%2Fnews", "application/x-www-form-urlencoded", 400, "must be \"/topics/all\""},
        {"recipient=%23", "application/x-www-form-urlencoded", 400, "must be \"/topics/all\""},
        {"recipient=" + std::string(32, 'G'), "application/x-www-form-urlencoded", 400, "installation token"},
        {"recipient=/tokens/abc", "application/x-www-form-urlencoded", 400, "installation token"},
        {"recipient=%2Ftopics%2Fall", "text/plain", 415, "application/x-www-form-urlencoded"},
        {"{\"recipient\": \"/topics/all\"}", "application/json", 415, "application/x-www-form-urlencoded"},
    };
    for (const Case& c : cases) {
        auto res = Send(c.body, c.type);
        ASSERT_TRUE(res) << c.body;
        EXPECT_EQ(res->status, c.status) << c.body;
        EXPECT_NE(res->body.find(c.reason), std::string::npos) << c.body << " -> " << res->body;
    }
    auto res = client->Get(PushEndpoint::kPath);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 405);
    EXPECT_TRUE(WaitForLogLine("POST /PushNotificationsTutorial/SendNotificationWithDelay.php 415"));
}

TEST_F(PushEndpointTest, LimitsHowManyPushesWait) {
    StartWithBroker(60);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Send("recipient=%2Ftopics%2Fall")->status, 200);
    auto res = Send("recipient=%2Ftopics%2Fall");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429);
    server.reset();
    EXPECT_EQ(CountLogLines("3 push(es) still waiting were dropped"), 1);
}

TEST_F(PushEndpointTest, APushDueWhileTheBrokerIsDownGoesOutWhenItIsBack) {
    StartWithBroker(0.2);
    broker.Stop();
    ASSERT_EQ(Send("recipient=" + kToken)->status, 200);
    ASSERT_TRUE(WaitForLogLine("waits for the broker"));
    EXPECT_EQ(CountLogLines("unreachable"), 1);
    broker.Start();
    Listener installation(broker);
    auto messages = installation.WaitFor(1, 10s);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].topic, "/tokens/" + kToken);
}

class PushEndpointWithoutBroker : public ServerTest {};

TEST_F(PushEndpointWithoutBroker, AnswersThatPushIsNotAvailable) {
    StartServer();
    auto res =
        client->Post(PushEndpoint::kPath, "recipient=%2Ftopics%2Fall", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    EXPECT_NE(res->body.find("--broker"), std::string::npos);
}

TEST(PushEndpointStart, RefusesABrokerAddressThatIsNotOne) {
    th::server::test::TempDir data;
    th::server::ServerOptions o;
    o.port = 0;
    o.dataDir = data.path();
    o.brokerUrl = "tcp://user:secret@127.0.0.1:1883";
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    try {
        th::server::TimberhaulServer server(o, th::server::test::CapturingLogger(sink));
        FAIL() << "the server started with a broker address that is not one";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("--broker must begin with mqtt://"), std::string::npos)
            << e.what();
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
}

TEST(PushEndpointTopics, MapsRecipientsToTopics) {
    EXPECT_EQ(PushEndpoint::TopicFor("/topics/all"), "/topics/all");
    EXPECT_EQ(PushEndpoint::TopicFor(kToken), "/tokens/" + kToken);
    EXPECT_EQ(PushEndpoint::TopicFor("/tokens/" + kToken), "/tokens/" + kToken);
    for (const char* bad : {"", "/topics/all/", "/topics/+", "/tokens/", "/tokens/#", "all"})
        EXPECT_FALSE(PushEndpoint::TopicFor(bad)) << bad;
}

}  // namespace
