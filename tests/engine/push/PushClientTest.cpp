#include "engine/push/PushClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/push/InstallationId.h"
#include "support/MosquittoBroker.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using th::PushClient;
using th::PushMessage;
using th::test::MosquittoBroker;

struct Received {
    std::vector<std::string> tokens;
    std::vector<PushMessage> messages;
};

class PushClientTest : public testing::Test {
protected:
    std::unique_ptr<PushClient> MakeClient(const std::string& url, const std::string& token = {}) {
        PushClient::Options o;
        o.brokerUrl = url;
        o.token = token;
        o.firstRetry = 50ms;
        o.longestRetry = 200ms;
        return std::make_unique<PushClient>(log, o);
    }

    // Registers handlers that record into `into`, as the game's controller does.
    void Listen(PushClient& client, Received& into) {
        client.AddTokenHandler(
            [&into](PushClient&, const std::string& token) { into.tokens.push_back(token); });
        client.AddMessageHandler([&into](PushClient&, const PushMessage& m) { into.messages.push_back(m); });
    }

    // Runs the main thread's side (Poll) until `done` or `limit` passes.
    bool PollUntil(PushClient& client, const std::function<bool()>& done,
                   std::chrono::milliseconds limit = 5s) {
        auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            client.WaitForEvents(10ms);
            client.Poll();
            if (done()) return true;
        }
        return false;
    }
    // Polls until nothing is on its way any more.
    bool Settle(PushClient& client) {
        return PollUntil(client, [&client] { return client.InFlight() == 0; });
    }

    int Count(const std::string& needle, th::LogLevel level) {
        int n = 0;
        for (const auto& line : log.PeekCaptured())
            if (line.level == level && line.text.find(needle) != std::string::npos) ++n;
        return n;
    }

    th::Log log{false};
};

TEST_F(PushClientTest, StaysOffWithoutABrokerAndSaysSoOnce) {
    auto client = MakeClient("");
    Received got;
    Listen(*client, got);
    client->Subscribe(PushClient::kBroadcastTopic);
    client->Poll();
    EXPECT_FALSE(client->enabled());
    EXPECT_EQ(client->InFlight(), 0u);
    EXPECT_TRUE(got.tokens.empty());
    auto lines = log.PeekCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, th::LogLevel::Info);
    EXPECT_NE(lines[0].text.find("push notifications are off"), std::string::npos);
}

TEST_F(PushClientTest, ABadAddressIsReportedWithoutRepeatingIt) {
    auto client = MakeClient("mqtt://driver:hunter2@broker:1883");
    EXPECT_FALSE(client->enabled());
    EXPECT_EQ(Count("push notifications are off", th::LogLevel::Warning), 1);
    EXPECT_EQ(Count("hunter2", th::LogLevel::Warning), 0);
}

TEST_F(PushClientTest, RaisesTheTokenOnceConnectedAndReceivesOnBothTopics) {
    MosquittoBroker broker;
    std::string token = th::InstallationId::Make();
    auto client = MakeClient(broker.Url(), token);
    Received got;
    Listen(*client, got);
    ASSERT_TRUE(PollUntil(*client, [&] { return !got.tokens.empty(); }));
    EXPECT_EQ(got.tokens, std::vector<std::string>{token});
    EXPECT_TRUE(client->connected());
    client->Subscribe(PushClient::kBroadcastTopic);
    client->Subscribe(PushClient::kBroadcastTopic);  // again: nothing more
    EXPECT_EQ(client->topics(), std::vector<std::string>{"/topics/all"});
    ASSERT_TRUE(Settle(*client));

    ASSERT_TRUE(broker.Publish("/topics/all", R"({"from": "yard", "data": {"dataString": "hello"}})"));
    ASSERT_TRUE(broker.Publish(PushClient::TokenTopic(token), R"({"from": "dispatcher", "data": {}})"));
    ASSERT_TRUE(PollUntil(*client, [&] { return got.messages.size() == 2; }));
    EXPECT_EQ(got.messages[0].topic, "/topics/all");
    EXPECT_EQ(got.messages[0].from, "yard");
    EXPECT_EQ(got.messages[0].data.at("dataString"), "hello");
    EXPECT_EQ(got.messages[1].topic, "/tokens/" + token);
    EXPECT_EQ(got.messages[1].from, "dispatcher");
    EXPECT_TRUE(got.messages[1].data.empty());
    EXPECT_EQ(got.tokens.size(), 1u);
    EXPECT_EQ(Count("connected to " + broker.Url(), th::LogLevel::Info), 1);
}

TEST_F(PushClientTest, AHandlerAddedLaterGetsTheTokenAtTheNextPoll) {
    MosquittoBroker broker;
    auto client = MakeClient(broker.Url());
    Received early, late;
    Listen(*client, early);
    ASSERT_TRUE(PollUntil(*client, [&] { return !early.tokens.empty(); }));
    Listen(*client, late);
    EXPECT_TRUE(late.tokens.empty()) << "handlers run in Poll only";
    EXPECT_GT(client->InFlight(), 0u);
    client->Poll();
    EXPECT_EQ(late.tokens, std::vector<std::string>{client->token()});
    EXPECT_EQ(early.tokens.size(), 1u);
}

TEST_F(PushClientTest, DropsPayloadsOfTheWrongShapeWithAWarningNamingTheTopic) {
    MosquittoBroker broker;
    auto client = MakeClient(broker.Url());
    Received got;
    Listen(*client, got);
    client->Subscribe(PushClient::kBroadcastTopic);
    ASSERT_TRUE(PollUntil(*client, [&] { return !got.tokens.empty() && client->InFlight() == 0; }));
    const char* bad[] = {"not json", "[]", R"({"from": 1})", R"({"from": "a", "data": {"n": 2}})",
                         R"({"from": "a", "data": []})"};
    for (const char* payload : bad) ASSERT_TRUE(broker.Publish("/topics/all", payload));
    ASSERT_TRUE(broker.Publish("/topics/all", R"({"from": "last"})"));
    ASSERT_TRUE(PollUntil(*client, [&] { return !got.messages.empty(); }));
    ASSERT_EQ(got.messages.size(), 1u);
    EXPECT_EQ(got.messages[0].from, "last");
    EXPECT_EQ(Count("push: message on \"/topics/all\" dropped: ", th::LogLevel::Warning), 5);
}

TEST_F(PushClientTest, MessagesWithNobodyToTakeThemWaitForTheFirstHandler) {
    MosquittoBroker broker;
    std::string token = th::InstallationId::Make();
    PushClient::Options o;
    o.brokerUrl = broker.Url();
    o.token = token;
    o.maxWaitingMessages = 3;
    PushClient client(log, o);
    ASSERT_TRUE(PollUntil(client, [&] { return client.connected() && client.InFlight() == 0; }));
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(
            broker.Publish(PushClient::TokenTopic(token), R"({"from": "m)" + std::to_string(i) + "\"}"));
    ASSERT_TRUE(PollUntil(client, [&] { return Count("oldest are dropped", th::LogLevel::Warning) == 1; }));
    ASSERT_TRUE(Settle(client));
    Received got;
    Listen(client, got);
    client.Poll();
    ASSERT_EQ(got.messages.size(), 3u);
    EXPECT_EQ(got.messages[0].from, "m3");
    EXPECT_EQ(got.messages[2].from, "m5");
}

TEST_F(PushClientTest, AMessageSentWhileTheGameWasClosedArrivesAtTheNextStart) {
    MosquittoBroker broker;
    std::string token = th::InstallationId::Make();
    {
        auto first = MakeClient(broker.Url(), token);
        Received got;
        Listen(*first, got);
        first->Subscribe(PushClient::kBroadcastTopic);
        ASSERT_TRUE(PollUntil(*first, [&] { return !got.tokens.empty() && first->InFlight() == 0; }));
    }
    ASSERT_TRUE(broker.Publish("/topics/all", R"({"from": "while you were away"})"));
    auto second = MakeClient(broker.Url(), token);
    Received got;
    Listen(*second, got);
    ASSERT_TRUE(PollUntil(*second, [&] { return !got.messages.empty(); }));
    EXPECT_EQ(got.messages[0].from, "while you were away");
}

TEST_F(PushClientTest, ABrokerThatIsDownIsLoggedOnceAndJoinedWhenItComes) {
    MosquittoBroker broker;
    broker.Stop();
    auto client = MakeClient(broker.Url());
    Received got;
    Listen(*client, got);
    client->Subscribe(PushClient::kBroadcastTopic);
    // Several attempts fail (50 ms, then 100 ms, then every 200 ms).
    auto end = Clock::now() + 800ms;
    bool idleSeen = false;
    while (Clock::now() < end) {
        client->WaitForEvents(10ms);
        client->Poll();
        idleSeen |= client->InFlight() == 0;
    }
    EXPECT_TRUE(idleSeen) << "a scenario waiting for the network would wait for a broker that is down";
    EXPECT_EQ(Count("unreachable", th::LogLevel::Warning), 1);
    EXPECT_FALSE(client->connected());
    broker.Start();
    ASSERT_TRUE(PollUntil(*client, [&] { return !got.tokens.empty(); }));
    ASSERT_TRUE(Settle(*client));
    ASSERT_TRUE(broker.Publish("/topics/all", R"({"from": "late"})"));
    ASSERT_TRUE(PollUntil(*client, [&] { return !got.messages.empty(); }));
}

TEST_F(PushClientTest, ReconnectsAfterABrokerRestartAndRaisesTheTokenAgain) {
    MosquittoBroker broker;
    auto client = MakeClient(broker.Url());
    Received got;
    Listen(*client, got);
    client->Subscribe(PushClient::kBroadcastTopic);
    ASSERT_TRUE(PollUntil(*client, [&] { return got.tokens.size() == 1 && client->InFlight() == 0; }));
    broker.Stop();
    ASSERT_TRUE(PollUntil(*client, [&] { return !client->connected(); }));
    EXPECT_EQ(Count("lost", th::LogLevel::Warning), 1);
    broker.Start();
    ASSERT_TRUE(PollUntil(*client, [&] { return got.tokens.size() == 2; }));
    ASSERT_TRUE(Settle(*client));
    ASSERT_TRUE(broker.Publish("/topics/all", R"({"from": "after the restart"})"));
    ASSERT_TRUE(PollUntil(*client, [&] { return !got.messages.empty(); }));
    EXPECT_EQ(got.messages[0].from, "after the restart");
    EXPECT_EQ(Count("lost", th::LogLevel::Warning) + Count("unreachable", th::LogLevel::Warning), 1)
        << "one outage, one line";
}

TEST_F(PushClientTest, ARemovedHandlerIsNotCalledEvenWhenRemovedByAnother) {
    MosquittoBroker broker;
    auto client = MakeClient(broker.Url());
    int first = 0, second = 0;
    PushClient::HandlerId secondId = 0;
    client->AddTokenHandler([&](PushClient& sender, const std::string&) {
        ++first;
        sender.RemoveHandler(secondId);
    });
    secondId = client->AddTokenHandler([&](PushClient&, const std::string&) { ++second; });
    ASSERT_TRUE(PollUntil(*client, [&] { return first == 1; }));
    EXPECT_EQ(second, 0);
}

// Takes TCP connections and never answers; with a full accept queue it does not even finish the
// handshake of a new one, like a host that swallows packets.
class Blackhole {
public:
    explicit Blackhole(int fill) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 0);
        socklen_t length = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
        for (int i = 0; i < fill; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            fillers_.push_back(fd);
        }
        std::this_thread::sleep_for(50ms);
    }
    ~Blackhole() {
        for (int fd : fillers_) close(fd);
        close(listener_);
    }
    std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

TEST_F(PushClientTest, QuittingNeverWaitsForTheNetworkLongerThanASecond) {
    struct Case {
        const char* what;
        int fill;  // connections that fill the silent port's queue first
    };
    for (const Case& c :
         {Case{"a broker that never answers the handshake", 0}, Case{"a connection attempt that hangs", 4}}) {
        Blackhole hole(c.fill);
        auto client = MakeClient(hole.Url());
        client->Subscribe(PushClient::kBroadcastTopic);
        std::this_thread::sleep_for(200ms);
        auto start = Clock::now();
        client.reset();
        EXPECT_LT(Clock::now() - start, 1100ms) << c.what;
    }
    MosquittoBroker broker;
    auto client = MakeClient(broker.Url());
    ASSERT_TRUE(PollUntil(*client, [&] { return client->connected(); }));
    auto start = Clock::now();
    client.reset();
    EXPECT_LT(Clock::now() - start, 200ms) << "a connected client";
}

TEST_F(PushClientTest, ABrokerThatNeverAnswersTheHandshakeCountsAsDown) {
    Blackhole hole(0);
    PushClient::Options o;
    o.brokerUrl = hole.Url();
    o.handshakeLimit = 200ms;
    PushClient client(log, o);
    ASSERT_TRUE(
        PollUntil(client, [&] { return Count("no answer from the broker", th::LogLevel::Warning) == 1; }));
}

}  // namespace
