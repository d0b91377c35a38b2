// The ads client against the real timberhaul-server on loopback: every way the server can be told to
// answer, as a table; then the callbacks of a busy client handed to the main thread (run under
// ThreadSanitizer by scripts/test.sh).

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "HouseAdServer.h"
#include "engine/ads/AdsClient.h"
#include "engine/core/MainThreadQueue.h"
#include "support/RefusingPort.h"

namespace th::test {
namespace {

using namespace std::chrono_literals;
using server::AdFailure;
using server::ServerOptions;

// What one load left behind. The tests expect exactly one side to be set: the ad on a fill, the
// error on anything else.
struct Outcome {
    std::shared_ptr<FullScreenAd> ad;
    std::optional<AdError> error;
};

// Runs one load from start to finish and returns what its callback received. The client lives only
// inside this call, so a returned ad outlives the client that loaded it.
Outcome LoadFrom(const std::string& url, AdFormat format, long timeoutMs = 2000) {
    AdsClient::Options o;
    o.serverUrl = url;
    o.requestTimeoutMs = timeoutMs;
    auto client = AdsClient::Create(o);
    // The callback holds its own reference to the outcome, so it writes to live memory even if it
    // runs after the wait below has given up.
    auto out = std::make_shared<Outcome>();
    auto done = [out](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
        out->ad = std::move(ad);
        out->error = std::move(error);
    };
    AdRequest request{{"zelpo-ordane-sample"}};
    if (format == AdFormat::Rewarded)
        client->LoadRewarded("timberhaul-rewarded", request, done);
    else
        client->LoadInterstitial("timberhaul-interstitial", request, done);
    // The callback runs on the client's worker thread, so the outcome may be read only after this
    // wait. It is an EXPECT because gtest's fatal ASSERT needs a function that returns void.
    EXPECT_TRUE(client->WaitUntilIdle(20s));
    return *out;
}

struct ServerCase {
    const char* name;
    // Changes the server's options before it starts. Left empty, the row runs on the defaults,
    // because HouseAdServer calls it only when it is set.
    std::function<void(ServerOptions&)> adjust;
    AdFormat format;
    long timeoutMs;
    bool fills;
    // Compared only when the row does not fill; the filling rows leave it value-initialised.
    AdError::Code code;
    const char* message;  // part of the error text, or for an ad of ResponseInfo's text
};

TEST(AdsAgainstServer, EveryKindOfAnswerAsATable) {
    // Latency, failure and fill are set per format, so a row has to adjust the same format it
    // loads, or it would test an untouched server. Times come in pairs: 300 ms of latency against
    // a 2000 ms limit still fills, while 1500 ms against 400 ms times out. The wrapper rows stand
    // on both sides of the limit: 3 levels are followed, 4 are refused.
    const ServerCase cases[] = {
        {"fill", {}, AdFormat::Interstitial, 2000, true, {}, "ad system: timberhaul-server house ads"},
        {"rewarded fill", {}, AdFormat::Rewarded, 2000, true, {}, "creative: 1280x720"},
        {"no fill", [](ServerOptions& o) { o.ads.interstitial.fill = 0; }, AdFormat::Interstitial, 2000,
         false, AdError::Code::NoFill, "no fill: the ad server had no ad for this request"},
        {"slow, within the time",
         [](ServerOptions& o) { o.ads.rewarded.latencyMs = 300; },
         AdFormat::Rewarded,
         2000,
         true,
         {},
         "wrappers: 0"},
        {"slower than the client waits", [](ServerOptions& o) { o.ads.interstitial.latencyMs = 1500; },
         AdFormat::Interstitial, 400, false, AdError::Code::Network, "timed out"},
        {"failing", [](ServerOptions& o) { o.ads.interstitial.failure = AdFailure::Error; },
         AdFormat::Interstitial, 2000, false, AdError::Code::Network,
         "the ad server answered HTTP error 500"},
        {"malformed", [](ServerOptions& o) { o.ads.interstitial.failure = AdFailure::Malformed; },
         AdFormat::Interstitial, 2000, false, AdError::Code::InvalidResponse,
         "sent no usable VAST ad: not XML"},
        {"no image", [](ServerOptions& o) { o.ads.rewarded.failure = AdFailure::NoCreative; },
         AdFormat::Rewarded, 2000, false, AdError::Code::InvalidResponse, "no usable creative"},
        {"closes mid-answer", [](ServerOptions& o) { o.ads.interstitial.failure = AdFailure::Close; },
         AdFormat::Interstitial, 2000, false, AdError::Code::Network, "the ad server could not be read"},
        {"stalls", [](ServerOptions& o) { o.ads.interstitial.failure = AdFailure::Stall; },
         AdFormat::Interstitial, 400, false, AdError::Code::Network, "timed out"},
        {"three wrappers",
         [](ServerOptions& o) { o.ads.wrappers = 3; },
         AdFormat::Interstitial,
         2000,
         true,
         {},
         "wrappers: 3"},
        {"four wrappers", [](ServerOptions& o) { o.ads.wrappers = 4; }, AdFormat::Interstitial, 2000, false,
         AdError::Code::InvalidResponse, "more than 3 wrapper levels"},
    };
    for (const ServerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row, so no option or stored event carries over. It is declared
        // before the outcome and therefore goes after the ad has been released.
        HouseAdServer server(c.adjust);
        auto start = std::chrono::steady_clock::now();
        Outcome out = LoadFrom(server.VastUrl(), c.format, c.timeoutMs);
        if (c.fills) {
            // Fatal, since the lines below dereference the ad. A failure here ends the whole test,
            // so later rows do not run.
            ASSERT_TRUE(out.ad) << (out.error ? out.error->ToString() : "");
            EXPECT_NE(out.ad->GetResponseInfo().ToString().find(c.message), std::string::npos)
                << out.ad->GetResponseInfo().ToString();
            EXPECT_EQ(out.ad->format(), c.format);
        } else {
            EXPECT_FALSE(out.ad);
            ASSERT_TRUE(out.error);
            EXPECT_EQ(out.error->code, c.code) << out.error->ToString();
            // Only a part of the text is matched, so the client may put more detail around it.
            EXPECT_NE(out.error->message.find(c.message), std::string::npos) << out.error->ToString();
        }
        // Timed from after the server's start, so this bounds the load itself. It is tighter than
        // the 20 s wait in LoadFrom and catches a row that ends correctly but far too late.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    }

    // A server that is not there.
    RefusingPort gone;
    const std::string url = gone.BaseUrl() + "/ads/vast";
    Outcome out = LoadFrom(url, AdFormat::Interstitial);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code, AdError::Code::Network);
    // Same code and same opening words as the row that closes mid-answer; the colon shows that a
    // cause follows.
    EXPECT_NE(out.error->message.find("the ad server could not be read: "), std::string::npos)
        << out.error->ToString();
}

// What a game unit does: the worker thread's callbacks only post to the main thread's queue, and the main
// thread runs them once a frame. Many loads at once, with banners, showing and tracking in between.
TEST(AdsAgainstServer, CallbacksFromTheWorkerAreHandedToTheMainThread) {
    // Applies to interstitials only. The counts below expect exactly 3 of the 6 to fill, not
    // roughly half.
    HouseAdServer server([](ServerOptions& o) { o.ads.interstitial.fill = 0.5; });
    AdsClient::Options o;
    o.serverUrl = server.VastUrl();
    auto client = AdsClient::Create(o);
    MainThreadQueue main;
    const std::thread::id mainThread = std::this_thread::get_id();

    // Touched on the main thread only, as a unit's fields are.
    int loaded = 0, failed = 0, rewards = 0;
    std::vector<std::shared_ptr<FullScreenAd>> held;
    // Atomic because the worker increments it while the main thread reads it. The plain ints need
    // no lock, as they change only inside closures that RunPending runs on the main thread.
    std::atomic<int> workerCalls{0};
    // Runs on the worker: it checks the thread, counts the call and moves the result into a
    // closure. Whether the load succeeded is looked at only when that closure runs on the main
    // thread.
    auto onLoaded = [&](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
        EXPECT_NE(std::this_thread::get_id(), mainThread);
        ++workerCalls;
        main.Post([&, ad = std::move(ad), error = std::move(error)] {
            if (ad)
                held.push_back(ad), ++loaded;
            else
                ++failed;
        });
    };
    for (int i = 0; i < 6; ++i) {
        client->LoadInterstitial("timberhaul-interstitial", {{"zelpo-ordane-sample"}}, onLoaded);
        client->LoadRewarded("timberhaul-rewarded", {{"zelpo-ordane-sample"}}, onLoaded);
    }
    auto banner = client->CreateBannerView("timberhaul-banner", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd({});
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // Each turn is one frame: advance the client, then run what the worker has posted. The loop
    // needs all 12 results and the banner, and the deadline turns a lost callback into failed
    // expectations instead of a hang.
    while ((loaded + failed < 12 || !banner->loaded()) && std::chrono::steady_clock::now() < deadline) {
        client->Update(1.0 / 60);
        main.RunPending();
        std::this_thread::sleep_for(1ms);
    }
    // One call for each load; a load that reported twice would push this past 12.
    EXPECT_EQ(workerCalls.load(), 12);
    // 6 rewarded plus 3 of the 6 interstitials.
    EXPECT_EQ(loaded, 9);  // every rewarded ad and half the interstitials
    EXPECT_EQ(failed, 3);
    EXPECT_TRUE(banner->loaded());

    // A rewarded ad watched through: its reward comes on the worker too.
    std::shared_ptr<FullScreenAd> rewarded;
    // Without a break this ends on the last rewarded ad held; any of them would do.
    for (auto& ad : held)
        if (ad->format() == AdFormat::Rewarded) rewarded = ad;
    ASSERT_TRUE(rewarded);
    ASSERT_TRUE(rewarded->Show([&](const AdReward&) {
        EXPECT_NE(std::this_thread::get_id(), mainThread);
        main.Post([&] { ++rewards; });
    }));
    client->SetClosesItself(true);
    // Up to 960 steps of 1/60 s, which is 16 s of ad time. There is no sleep, so it passes much
    // faster than real time.
    for (int frame = 0; frame < 16 * 60 && client->IsCoveringScreen(); ++frame) client->Update(1.0 / 60);
    deadline = std::chrono::steady_clock::now() + 10s;
    // Waits for both the reward and the end of the requests under way, because the query below
    // would miss tracking events that had not yet reached the server. Update(0) keeps the client
    // going without adding ad time.
    while ((rewards == 0 || client->InFlight() > 0) && std::chrono::steady_clock::now() < deadline) {
        client->Update(0);
        main.RunPending();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(rewards, 1);
    // Tracking requests go out side by side, so they may arrive in any order.
    auto events = server.server().core().database().Query(
        "SELECT event FROM ad_events WHERE format = 'rewarded' ORDER BY event");
    std::vector<std::string> names;
    for (const auto& row : events) names.push_back(std::get<std::string>(row[0]));
    // Alphabetical because of the ORDER BY, not the order in which they happened. The exact list
    // also shows that each event was stored once and that the rewarded ads that were loaded but
    // never shown recorded nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"closeLinear", "complete", "impression", "start"}));
    held.clear();
}

}  // namespace
}  // namespace th::test
