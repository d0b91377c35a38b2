// The online loop on one machine, headless with the real menu scene: a real Mosquitto broker, the real
// back end (timberhaul-server's endpoints in-process) and the game's own HTTP and push clients, wired
// through a settings file as scripts/play.sh does.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/push/PushClient.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiScript.h"
#include "game/state/Keys.h"
#include "server/ServerFixture.h"
#include "support/MosquittoBroker.h"

namespace th::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The fixture brings up the broker and the back end, writes their addresses to a settings file and
// builds the game from it. Tests then act as a player would, pressing buttons and typing into
// inputs found by scene path, and run frames until a log line or panel shows that an answer came.
// Network traffic runs on wall-clock time while each frame advances the game by a fixed 1/60 s, so
// waits are bounded by a real deadline and not by a number of frames. Restarting the game within a
// test reuses its data folder, which is how saved state carries over.
constexpr float kFrame = 1.0f / 60.0f;
// Seconds the server holds a push back; the notification test also uses it as the earliest time
// the message may arrive.
constexpr double kPushDelay = 1.0;

class OnlineE2ETest : public testing::Test {
protected:
    OnlineE2ETest() {
        server::ServerOptions o;
        // Port 0 lets the system pick a free port, so the address is known only after Listen, and
        // the settings file has to be written after that.
        o.port = 0;
        o.dataDir = data.path() / "server";
        o.threads = 4;
        o.brokerUrl = broker.Url();
        o.pushDelaySeconds = kPushDelay;
        backEnd = std::make_unique<server::TimberhaulServer>(o, server::test::CapturingLogger(serverLog));
        backEnd->core().Listen();
        backEnd->core().Start();
        settingsFile = data.path() / "services.json";
        std::ofstream(settingsFile) << R"({"registrationBaseUrl": ")" << backEnd->core().BaseUrl()
                                    << R"(", "notificationServerUrl": ")" << backEnd->core().BaseUrl()
                                    << R"(", "pushBrokerUrl": ")" << broker.Url() << "\"}";
    }
    ~OnlineE2ETest() override {
        // The statics are reset through the game's type registry, so this must come before the
        // engine is destroyed.
        if (game) game->types().ResetAllStatics();
        game.reset();
    }

    // Starts the game on this test's data folder, in the menu; `signedUp` skips the sign-up.
    void StartGame(bool signedUp) {
        // The old game goes first, so that two engines never hold the same data folder at once.
        if (game) game->types().ResetAllStatics();
        game.reset();
        EngineConfig c;
        c.assetDir = TIMBERHAUL_ASSET_DIR;
        c.dataDir = data.path() / "game";
        std::filesystem::create_directories(c.dataDir);
        c.echoLog = false;
        game = CreateGameEngine(c, settingsFile);
        game->types().ResetAllStatics();
        // Written between creating the engine and loading the menu, so that the scene already
        // finds these values when it starts.
        if (signedUp) {
            PrefStore::Of(*game).SetInt(keys::kIsCompCreated, 2);
            PrefStore::Of(*game).SetInt(keys::kIsGiftGiven, 2);
        }
        game->LoadSceneNow(0);
    }

    // Looked up on each call, because StartGame replaces the engine and a kept reference would
    // dangle.
    PushClient& push() const { return game->systems().Get<PushClient>(); }
    HttpClient& http() const { return game->systems().Get<HttpClient>(); }

    // The condition is tested before the deadline, so it is checked at least once. Each turn waits
    // briefly for push events and HTTP results, then runs a frame so the game can handle them. The
    // assertion at the end leaves only this helper: a test that gives up here is marked failed but
    // goes on with its next line.
    void FramesUntil(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
        auto deadline = Clock::now() + limit;
        bool reached = false;
        while (!(reached = done()) && Clock::now() < deadline) {
            push().WaitForEvents(2ms);
            http().WaitForResults(2ms);
            game->Frame(kFrame);
        }
        // The condition as it was when the loop ended: what is in flight can change at any moment.
        ASSERT_TRUE(reached) << "gave up waiting";
    }
    void Settle() {
        FramesUntil([&] { return http().InFlight() == 0 && push().InFlight() == 0; });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game->Frame(kFrame);
    }

    // Throws instead of returning null, so a mistyped path fails the test with the path in the
    // message.
    Entity& At(const std::string& path) const {
        Entity* e = game->scene()->Find(path);
        if (!e) throw std::runtime_error("no entity at " + path);
        return *e;
    }
    bool Press(const std::string& path) { return PressButton(At(path)); }
    bool Shown(const std::string& path) const { return At(path).activeInHierarchy(); }
    std::string TextAt(const std::string& path) const { return At(path).GetComponent<Text>()->text; }
    // Counts over the log captured so far, without removing lines, so counts add up within one
    // game. A wait for exactly 1 therefore also fails if the line is logged twice before the
    // check.
    int Logged(const std::string& needle, LogLevel level = LogLevel::Info) const {
        int n = 0;
        for (const auto& line : game->log().PeekCaptured())
            if (line.level == level && line.text.find(needle) != std::string::npos) ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the game and the back end are gone before the
    // broker they connect to, and the data folder outlasts them all.
    server::test::TempDir data;
    MosquittoBroker broker;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> serverLog;
    std::unique_ptr<server::TimberhaulServer> backEnd;
    std::filesystem::path settingsFile;
    std::unique_ptr<Engine> game;
};

TEST_F(OnlineE2ETest, TheGamesSignUpAndUpdateAreRecordedWithNamesWhole) {
    // Within the inputs' 24-letter limit.
    const std::string company = "Öz & Oğul = +1 #2 Şti.";
    // The names hold &, =, + and #, which have a meaning of their own in a URL or form body, and
    // letters outside ASCII; sent unescaped, a name would be cut or changed on the way.
    const std::string driver = "Ayşe Çağrı +&=# Öz";
    StartGame(false);
    FramesUntil([&] { return Shown("Canvas/CompanyPanel"); });
    ASSERT_TRUE(TypeInto(At("Canvas/CompanyPanel/CompanyInput"), company));
    ASSERT_TRUE(TypeInto(At("Canvas/CompanyPanel/DriverInput"), driver));
    ASSERT_TRUE(Press("Canvas/CompanyPanel/Create"));
    ASSERT_TRUE(Press("Canvas/CompanyGiftPanel/Start"));
    Frames(1);
    ASSERT_TRUE(Press("Canvas/EnteringPanel/Company"));
    ASSERT_TRUE(Press("Canvas/CompanyValuePanel/Close"));
    // The two reports travel independently; either may be answered first.
    FramesUntil([&] {
        return Logged("Form upload complete! verı guncellendı update recorded") == 1 &&
               Logged("Form upload complete! sign-up recorded") == 1;
    });

    // Sorting by kind puts "sign-up" before "update", so the rows have fixed places whichever
    // report arrived first.
    auto rows = backEnd->core().database().Query(
        "SELECT kind, driverName, compnayName, GuncellevelNum, GunceltruckNum FROM registrations "
        "ORDER BY kind");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::get<std::string>(rows[0][0]), "sign-up");
    EXPECT_EQ(std::get<std::string>(rows[0][1]), driver);
    EXPECT_EQ(std::get<std::string>(rows[0][2]), company);
    EXPECT_EQ(std::get<int64_t>(rows[0][3]), 1);
    EXPECT_EQ(std::get<int64_t>(rows[0][4]), 1);
    EXPECT_EQ(std::get<std::string>(rows[1][0]), "update");
    EXPECT_EQ(std::get<std::string>(rows[1][1]), driver);
}

TEST_F(OnlineE2ETest, TheTestNotificationButtonBringsAMessageAFewSecondsLater) {
    StartGame(true);
    FramesUntil([&] { return Logged("Received Registration Token: " + push().token()) == 1; });
    Settle();
    FramesUntil([&] { return Shown("Canvas/EnteringPanel"); });
    ASSERT_TRUE(Press("Canvas/EnteringPanel/Settings"));
    ASSERT_TRUE(Press("Canvas/SettingPanel/TestNotification"));
    auto pressed = Clock::now();
    FramesUntil([&] {
        return Logged("Successfully Sent Message With Delay!\nFrom web server: push to /topics/all") == 1;
    });
    // The server holds the message back kPushDelay from the request's arrival, so an answer that reached the
    // game sooner came without it. A starved machine can take longer than that to carry the answer into a
    // frame, and then the message may rightly have come first.
    const auto answered = std::chrono::duration<double>(Clock::now() - pressed);
    std::printf("the answer reached the game %.0f ms after the press\n", answered.count() * 1000);
    if (answered.count() < kPushDelay) {
        EXPECT_FALSE(Shown("Canvas/NoticePanel"));
    }
    FramesUntil([&] { return Logged("Received a new message from: timberhaul-server") == 1; });
    EXPECT_GE(Clock::now() - pressed, std::chrono::duration<double>(kPushDelay));
    EXPECT_TRUE(Shown("Canvas/NoticePanel"));
    // The fixture leaves pushText alone, so a default ServerOptions holds the text the server
    // sent.
    EXPECT_EQ(TextAt("Canvas/NoticePanel/Text"), server::ServerOptions().pushText);
}

TEST_F(OnlineE2ETest, AMessageSentWhileTheGameIsClosedArrivesAtItsNextStart) {
    StartGame(true);
    FramesUntil([&] { return Logged("Received Registration Token: ") == 1; });
    Settle();
    // Copied out while the game still exists; it is needed for the request below and for the
    // comparison after the restart.
    std::string token = push().token();
    game->types().ResetAllStatics();
    game.reset();

    httplib::Client client("127.0.0.1", backEnd->core().port());
    auto res =
        client.Post(server::PushEndpoint::kPath, "recipient=" + token, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    auto deadline = Clock::now() + 10s;
    // The game may start again only once the broker has taken the message; started sooner, it
    // could receive the push live and the test would prove nothing about messages kept for a
    // closed game.
    auto accepted = [&] {
        for (const auto& line : serverLog->last_formatted())
            if (line.find("accepted by the broker") != std::string::npos) return true;
        return false;
    };
    while (!accepted() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(accepted());

    StartGame(true);
    EXPECT_EQ(push().token(), token) << "the installation keeps its token";
    FramesUntil([&] { return Logged("Received a new message from: timberhaul-server") == 1; });
    EXPECT_TRUE(Shown("Canvas/NoticePanel"));
}

TEST_F(OnlineE2ETest, TheGameRunsOnWhileTheBrokerRestartsAndReconnects) {
    StartGame(true);
    FramesUntil([&] { return Logged("Received Registration Token: ") == 1; });
    Settle();
    broker.Stop();
    FramesUntil([&] { return !push().connected(); });
    // The menu goes on without the broker: the loading screen finishes, the panels work.
    FramesUntil([&] { return Shown("Canvas/EnteringPanel"); });
    // Half a second of real time gives the client room to try the broker again; the single warning
    // expected below means that further attempts must not add their own.
    auto until = Clock::now() + 500ms;
    while (Clock::now() < until) game->Frame(kFrame);
    ASSERT_TRUE(Press("Canvas/EnteringPanel/Settings"));
    EXPECT_TRUE(Shown("Canvas/SettingPanel"));
    EXPECT_EQ(Logged("push: broker", LogLevel::Warning), 1);

    broker.Start();
    // Two, because the line from the first connection is still in the captured log.
    FramesUntil([&] { return Logged("Received Registration Token: ") == 2; });
    Settle();
    // The settings panel is still open from the press made while the broker was down. The message
    // that follows has to travel over the new connection.
    ASSERT_TRUE(Press("Canvas/SettingPanel/TestNotification"));
    FramesUntil([&] { return Logged("Received a new message from: timberhaul-server") == 1; });
}

}  // namespace
}  // namespace th::test
