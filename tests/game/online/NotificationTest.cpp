/*
 * Runs the notification scene against a real message broker and a real HTTP server, both outside
 * the engine's frame loop. A press on Send goes by HTTP to the back end, which pushes to the
 * broker, and the push client hands the message to the controller, which logs the sender and shows
 * any text on the notice. Because the network takes its own time, tests pump frames until a log
 * line or the notice appears instead of counting frames. Push client and server address are set up
 * before the scene loads, since the component takes its address when it is created. Log lines pile
 * up over a test, so the expected counts are totals unless the log was emptied.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"
#include "engine/push/PushClient.h"
#include "game/GameTestSupport.h"
#include "game/LoopbackServer.h"
#include "game/online/PellumNotificationController.h"
#include "server/ServerFixture.h"
#include "support/MosquittoBroker.h"

namespace th::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNotice = "Canvas/NoticePanel";

// The controller in a small scene, with a real broker, the real back end and the engine's own clients.
class NotificationTest : public GameTest {
protected:
    // The server pushes 0.2 s after a request, as "Yard" with the text "Logs ready".
    void StartServer() {
        server::ServerOptions o;
        // Port 0 lets the system pick a free port, so the server's address can be asked for only
        // once Listen has bound it.
        o.port = 0;
        o.dataDir = data.path() / "server";
        o.threads = 4;
        o.brokerUrl = broker.Url();
        o.pushDelaySeconds = 0.2;
        o.pushSender = "Yard";
        o.pushText = "Logs ready";
        backEnd = std::make_unique<server::TimberhaulServer>(o, server::test::CapturingLogger(serverLog));
        backEnd->core().Listen();
        backEnd->core().Start();
    }
    // A push client on the test broker in place of the engine's (which has no broker set).
    void UsePush() {
        PushClient::Options o;
        o.brokerUrl = broker.Url();
        // Short retry delays keep the test quick when the first attempt to reach the broker fails.
        o.firstRetry = 50ms;
        o.longestRetry = 200ms;
        // The engine owns the client; `push` only borrows it and must not be used after the engine
        // has replaced or dropped it.
        push = &engine->systems().Install(std::make_unique<PushClient>(engine->log(), o));
    }
    void UseServer(const std::string& url) { UseSettings(R"({"notificationServerUrl": ")" + url + R"("})"); }

    // Runs frames until `done`; the deadline only keeps a broken build from hanging the run.
    void FramesUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        bool reached = false;
        // The condition is asked before the clock and before any frame, so one that already holds
        // runs no frame and still counts if the deadline has passed.
        while (!(reached = done()) && std::chrono::steady_clock::now() < deadline) {
            // The two waits let the loop sleep briefly while the network works instead of
            // spinning. The frame that follows gives the game its chance to handle what came in.
            if (push) push->WaitForEvents(5ms);
            engine->systems().Find<HttpClient>()->WaitForResults(5ms);
            engine->Frame(kFrame);
        }
        // The condition as it was when the loop ended: what is in flight can change at any moment.
        ASSERT_TRUE(reached) << "gave up waiting";
    }
    // Until neither HTTP nor push has anything on its way.
    void Settle() {
        FramesUntil([&] {
            return engine->systems().Find<HttpClient>()->InFlight() == 0 && (!push || push->InFlight() == 0);
        });
    }
    int Info(const std::string& needle) const { return CountLogged(needle, LogLevel::Info); }
    int Errors(const std::string& needle) const { return CountLogged(needle, LogLevel::Error); }

    // Members are destroyed in reverse order, so the back end goes before the broker it pushes to
    // and the directory it keeps its data in.
    server::test::TempDir data;
    MosquittoBroker broker;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> serverLog;
    std::unique_ptr<server::TimberhaulServer> backEnd;
    PushClient* push = nullptr;  // the test broker's client, when UsePush installed one
};

TEST_F(NotificationTest, StartHooksTheEventsAndTurnsFullScreenOff) {
    // Full screen is switched on first, as otherwise finding it off would prove nothing.
    engine->SetFullScreen(true);
    UsePush();
    LoadFile("notifications.json");
    Frames(1);
    EXPECT_FALSE(engine->fullScreen());
    FramesUntil([&] { return Info("Received Registration Token: ") == 1; });
}

TEST_F(NotificationTest, ATokenGivesOneLogLineAndOneSubscriptionThatReceives) {
    UsePush();
    LoadFile("notifications.json");
    // The needle is built anew on each pass, so it holds the token the client has at that moment.
    FramesUntil([&] { return Info("Received Registration Token: " + push->token()) == 1; });
    EXPECT_EQ(push->topics(), std::vector<std::string>{"/topics/all"});
    // A broker passes a message only to subscriptions that already stand, so publishing before the
    // subscription is through could lose it. The other tests that publish settle first for the
    // same reason.
    Settle();
    EXPECT_EQ(Info("Received Registration Token: "), 1);
    ASSERT_TRUE(broker.Publish("/topics/all", R"({"from": "Dispatcher Ayşe", "data": {}})"));
    FramesUntil([&] { return Info("Received a new message from: Dispatcher Ayşe") == 1; });
}

TEST_F(NotificationTest, AMessageWithoutDataIsLoggedWithItsSenderAndShowsNoNotice) {
    UsePush();
    LoadFile("notifications.json");
    FramesUntil([&] { return Info("Received Registration Token: ") == 1; });
    Settle();
    ASSERT_TRUE(broker.Publish("/topics/all", R"({"from": "quiet"})"));
    FramesUntil([&] { return Info("Received a new message from: quiet") == 1; });
    EXPECT_FALSE(Shown(kNotice));
}

TEST_F(NotificationTest, ASenderCannotForgeLogLines) {
    UsePush();
    LoadFile("notifications.json");
    FramesUntil([&] { return Info("Received Registration Token: ") == 1; });
    Settle();
    // In the raw string \n is a JSON escape, which becomes a real line break only when the message
    // is parsed. The log must show it as a backslash and an n, keeping the forged token on the
    // sender's line.
    ASSERT_TRUE(broker.Publish("/topics/all", R"({"from": "yard\nReceived Registration Token: forged"})"));
    FramesUntil(
        [&] { return Info("Received a new message from: yard\\nReceived Registration Token: forged") == 1; });
    for (const auto& line : engine->log().PeekCaptured())
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
}

TEST_F(NotificationTest, TheMessageTextShowsOnTheNoticeUntilItsTimeIsUpOrItIsTapped) {
    UsePush();
    LoadFile("notifications.json");
    FramesUntil([&] { return Info("Received Registration Token: ") == 1; });
    Settle();
    ASSERT_TRUE(
        broker.Publish("/topics/all", R"({"from": "Yard", "data": {"dataString": "Kütükler\nhazır"}})"));
    FramesUntil([&] { return Shown(kNotice); });
    // The line break in the text is shown as a space, and the Turkish letters come through
    // unchanged.
    EXPECT_EQ(TextAt("Canvas/NoticePanel/Text"), "Kütükler hazır");
    // 3.9 s and then another 0.2 s put the two checks on either side of four seconds.
    Seconds(3.9f);
    EXPECT_TRUE(Shown(kNotice));
    Seconds(0.2f);
    EXPECT_FALSE(Shown(kNotice));

    ASSERT_TRUE(broker.Publish("/topics/all", R"({"from": "Yard", "data": {"dataString": "again"}})"));
    FramesUntil([&] { return Shown(kNotice); });
    // Tapping hides the notice within the press, with no frame in between, long before its time is
    // up.
    ASSERT_TRUE(Press(kNotice));
    EXPECT_FALSE(Shown(kNotice));
}

TEST_F(NotificationTest, TwoQuickPressesSendTwoRequestsAndLogTwoOutcomes) {
    StartServer();
    UsePush();
    UseServer(backEnd->core().BaseUrl());
    LoadFile("notifications.json");
    FramesUntil([&] { return Info("Received Registration Token: ") == 1; });
    Settle();
    // No frame runs between the presses, so the second request is sent before the first one's
    // answer can be handled.
    ASSERT_TRUE(Press("Canvas/Send"));
    ASSERT_TRUE(Press("Canvas/Send"));
    EXPECT_EQ(Info("Sending Message"), 2);
    FramesUntil([&] {
        // The server's own answer follows the fixed text after a line break, and both outcomes
        // must be logged, not just the last.
        return Info("Successfully Sent Message With Delay!\nFrom web server: push to /topics/all") == 2;
    });
    // The back end pushes each one a moment later.
    FramesUntil([&] { return Info("Received a new message from: Yard") == 2; });
    EXPECT_EQ(TextAt("Canvas/NoticePanel/Text"), "Logs ready");
}

TEST_F(NotificationTest, AServerThatDoesNotAnswerOrRefusesLogsTheFailureAndTheGameGoesOn) {
    struct Case {
        const char* what;
        std::function<std::string()> url;
        const char* error;
    };
    StartServer();
    // No broker address is given, so this server runs and answers but cannot push, which the
    // second case sees as HTTP 503.
    server::ServerOptions o;
    o.port = 0;
    o.dataDir = data.path() / "without-broker";
    server::TimberhaulServer noBroker(o, server::test::CapturingLogger(serverLog));
    noBroker.core().Listen();
    noBroker.core().Start();
    const Case cases[] = {
        {"nothing listening", [] { return DownBaseUrl(); },
         "Error: Failed to Send Message.\nFrom web server: "},
        {"an HTTP error", [&] { return noBroker.core().BaseUrl(); },
         "Error: Failed to Send Message.\nFrom web server: HTTP error 503"},
        {"no address set", [] { return std::string(); },
         "Error: Failed to Send Message.\nFrom web server: no notificationServerUrl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first expected error is the beginning of the other two, so lines left from an
        // earlier case would spoil the count of one.
        engine->log().TakeCaptured();
        std::string url = c.url();
        // An empty object takes the previous case's address away; merely skipping the call would
        // leave it in force.
        UseSettings(url.empty() ? "{}" : R"({"notificationServerUrl": ")" + url + R"("})");
        LoadFile("notifications.json");
        Frames(1);
        ASSERT_TRUE(Press("Canvas/Send"));
        FramesUntil([&] { return Errors(c.error) == 1; });
        EXPECT_EQ(Info("Successfully Sent"), 0);
        Frames(10);
        EXPECT_EQ(engine->currentSceneIndex(), 0);
    }
}

TEST_F(NotificationTest, TheServerAddressIsFixedOnceTheComponentExists) {
    UseServer("http://first.example");
    LoadFile("notifications.json");
    // The component exists already but has not run a frame yet. Keeping the first address shows
    // that it is taken at creation, not at the first frame or when something is sent.
    UseServer("http://second.example");
    Frames(1);
    EXPECT_EQ(Single<PellumNotificationController>().webServer, "http://first.example");
}

TEST_F(NotificationTest, MessagesThatArriveWhileNoControllerListensWaitForTheNextOne) {
    UsePush();
    LoadFile("notifications.json");
    FramesUntil([&] { return Info("Received Registration Token: ") == 1; });
    Settle();
    // A scene without the controller (a mission): its handlers are gone with it.
    engine->LoadSceneFileNow(engine->config().assetDir / "scenes" / "signup.json", 1);
    ASSERT_TRUE(broker.Publish("/topics/all",
                               R"({"from": "during the run", "data": {"dataString": "Welcome back"}})"));
    // Time for the broker to pass it on; nobody takes it.
    auto until = std::chrono::steady_clock::now() + 300ms;
    // There is no event to wait for when the point is that nothing happens, so frames run for a
    // fixed time.
    while (std::chrono::steady_clock::now() < until) {
        push->WaitForEvents(5ms);
        engine->Frame(kFrame);
    }
    EXPECT_EQ(Info("Received a new message from: "), 0);
    LoadFile("notifications.json");
    // The push client belongs to the engine and outlives the scene, so it still holds the message
    // when the new controller hooks in.
    FramesUntil([&] { return Info("Received a new message from: during the run") == 1; });
    EXPECT_TRUE(Shown(kNotice));
    EXPECT_EQ(Info("Received Registration Token: "), 2) << "the new controller is handed the standing token";
}

}  // namespace
}  // namespace th::test
