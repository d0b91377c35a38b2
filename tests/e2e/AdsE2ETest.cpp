// Advertising end to end, headless, with the real scenes and timberhaul-server's house ads on loopback:
// an interstitial from the mission list that holds the mission back until it closes, the finish panel's
// interstitial, a rewarded ad in the menu that pays only when watched to the end, and a game that plays
// on with every ad load failing when the server is gone.

#include <chrono>
#include <sstream>
#include <thread>

#include "HouseAdServer.h"
#include "app/Autopilot.h"
#include "app/ScenarioRunner.h"
#include "engine/ads/AdsClient.h"
#include "engine/ads/AdsSystem.h"
#include "game/GameTestSupport.h"
#include "game/ads/AdsGecis.h"
#include "game/ads/odulluReklam.h"
#include "game/menu/Loading.h"
#include "game/run/CanvasControl.h"
#include "game/state/Keys.h"
#include "support/RefusingPort.h"

namespace th::test {
namespace {

using namespace std::chrono_literals;

class AdsE2ETest : public GameTest {
protected:
    AdsE2ETest() : GameTest(TIMBERHAUL_ASSET_DIR), runner(*engine, out) {
        InstallAutopilot(runner, *engine);
        prefs().SetInt(keys::kIsCompCreated, 2);
        prefs().SetInt(keys::kIsGiftGiven, 2);
        prefs().SetInt(keys::kDolar, 1000);
    }
    AdsClient& ads() { return engine->systems().Get<AdsSystem>().client(); }

    // Runs frames of `dt` until `done`, for at most 30 s of real time. A wait for the network followed by a
    // check of something timed in game time passes 0: a slow answer must not move the game clock.
    void FramesUntil(const std::function<bool()>& done, const char* what, float dt = kFrame) {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine->Frame(dt);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(done()) << "gave up waiting for " << what;
    }
    bool InterstitialReady() {
        AdsGecis* unit = scene().FindObjectOfType<AdsGecis>();
        return unit && unit->interstitialAd && unit->interstitialAd->CanShowAd();
    }
    bool RewardedReady() {
        odulluReklam* unit = scene().FindObjectOfType<odulluReklam>();
        return unit && unit->rewardedAd && unit->rewardedAd->CanShowAd();
    }
    void Deliver() {
        ASSERT_TRUE(runner.autopilot("deliver", 400));
        Seconds(1.2f);
        ASSERT_TRUE(Shown("HUD/FinishPanel"));
    }
    int Events(HouseAdServer& server, const std::string& format, const std::string& event) {
        return static_cast<int>(
            server.server()
                .core()
                .database()
                .Query("SELECT id FROM ad_events WHERE format = ? AND event = ?", {format, event})
                .size());
    }

    std::ostringstream out;
    ScenarioRunner runner;
};

TEST_F(AdsE2ETest, InterstitialsBetweenRunsAndARewardedAdThatPaysOnlyWhenWatched) {
    HouseAdServer server;
    ads().SetServerUrl(server.VastUrl());
    engine->LoadSceneNow(0);
    Seconds(3);
    FramesUntil([&] { return InterstitialReady(); }, "the menu's interstitial");

    // The mission list's first request is an interstitial turn: the ad covers the loading screen, and the
    // game waits behind it, so the mission does not start under the ad.
    ASSERT_TRUE(Press("Canvas/EnteringPanel/Jobs"));
    ASSERT_TRUE(Press("Canvas/MissionPanel/Mission1"));
    EXPECT_TRUE(Logged("Showing interstitial ad."));
    EXPECT_TRUE(ads().IsCoveringScreen());
    Seconds(5);
    EXPECT_EQ(engine->currentSceneIndex(), 0);
    Seconds(10.1f);  // headless, it closes itself after its 15 s
    EXPECT_FALSE(ads().IsCoveringScreen());
    Seconds(2.4f);
    ASSERT_EQ(engine->currentSceneIndex(), 1);

    FramesUntil([&] { return InterstitialReady(); }, "the mission's interstitial");
    Deliver();
    int32_t paid = prefs().GetInt(keys::kDolar);
    EXPECT_GT(paid, 1000);
    engine->log().TakeCaptured();
    ASSERT_TRUE(Press("HUD/FinishPanel/Box/NextButton"));
    EXPECT_TRUE(Logged("Showing interstitial ad."));
    EXPECT_TRUE(ads().IsCoveringScreen());
    Frames(2);
    EXPECT_EQ(engine->currentSceneIndex(), 0);  // the menu loads beneath the ad
    // Nothing on screen can be pressed until it closes.
    EXPECT_FALSE(Press("Canvas/EnteringPanel/Gift"));
    Seconds(15.1f);
    EXPECT_FALSE(ads().IsCoveringScreen());
    FramesUntil([&] { return ads().InFlight() == 0; }, "the tracking requests", 0);
    EXPECT_EQ(Events(server, "interstitial", "impression"), 2);
    EXPECT_EQ(Events(server, "interstitial", "complete"), 2);
    EXPECT_EQ(Events(server, "interstitial", "closeLinear"), 2);

    // The menu's loading bar waited behind the ad too.
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
    Seconds(3);

    // A rewarded ad watched to its end pays 2500.
    FramesUntil([&] { return RewardedReady(); }, "the menu's rewarded ad");
    ASSERT_TRUE(Press("Canvas/EnteringPanel/Gift"));
    ASSERT_TRUE(Press("Canvas/GiftPanel/WatchAd"));
    EXPECT_TRUE(ads().IsCoveringScreen());
    EXPECT_EQ(prefs().GetInt(keys::kDolar), paid);
    Seconds(15.1f);
    FramesUntil([&] { return prefs().GetInt(keys::kDolar) == paid + 2500; }, "the reward");
    EXPECT_TRUE(Logged("ODULLLL"));
    // The unit shows nothing more in this visit of the menu.
    ASSERT_TRUE(Press("Canvas/GiftPanel/WatchAd"));
    EXPECT_FALSE(ads().IsCoveringScreen());

    // One closed early pays nothing. (The menu again, with its loading bar, as a run's MAIN MENU opens it.)
    Loading::isloading = true;
    engine->LoadSceneNow(0);
    Seconds(3);
    FramesUntil([&] { return RewardedReady(); }, "a fresh rewarded ad");
    ASSERT_TRUE(Press("Canvas/EnteringPanel/Gift"));
    ASSERT_TRUE(Press("Canvas/GiftPanel/WatchAd"));
    Seconds(6);
    engine->input().SetKey("Escape", true);
    Frames(1);
    engine->input().SetKey("Escape", false);
    EXPECT_FALSE(ads().IsCoveringScreen());
    Seconds(16);
    FramesUntil([&] { return ads().InFlight() == 0 && engine->mainThread().Pending() == 0; }, "quiet");
    EXPECT_EQ(prefs().GetInt(keys::kDolar), paid + 2500);
    EXPECT_EQ(Events(server, "rewarded", "complete"), 1);
    EXPECT_EQ(Events(server, "rewarded", "skip"), 1);
}

TEST_F(AdsE2ETest, WithTheServerGoneTheGamePlaysOnAndEveryLoadFails) {
    RefusingPort gone;
    const std::string url = gone.BaseUrl() + "/ads/vast";
    ads().SetServerUrl(url);
    engine->LoadSceneNow(0);
    Seconds(3);
    ASSERT_TRUE(Press("Canvas/EnteringPanel/Jobs"));
    ASSERT_TRUE(Press("Canvas/MissionPanel/Mission1"));
    EXPECT_FALSE(ads().IsCoveringScreen());
    Seconds(2.4f);
    ASSERT_EQ(engine->currentSceneIndex(), 1);
    Deliver();
    ASSERT_TRUE(Press("HUD/FinishPanel/Box/NextButton"));
    Frames(2);
    ASSERT_EQ(engine->currentSceneIndex(), 0);
    EXPECT_EQ(prefs().GetInt(keys::kMissionIndexNum), 1);
    FramesUntil([&] { return ads().InFlight() == 0 && engine->mainThread().Pending() == 0; }, "every load");
    Frames(2);

    int failed = 0, loaded = 0, shown = 0;
    for (const auto& line : engine->log().PeekCaptured()) {
        if (line.text.find(
                "failed to load an ad with error : Code: 2, Message: the ad server could not be read") !=
            std::string::npos) {
            EXPECT_EQ(line.level, LogLevel::Error);
            ++failed;
        }
        loaded += line.text.find("loaded with response") != std::string::npos;
        shown += line.text.find("Showing interstitial ad.") != std::string::npos;
    }
    // Menu: interstitial, rewarded and the mission list's reload; mission: interstitial, rewarded and the
    // finish panel's reload; the menu again: interstitial and rewarded. The finish panel's reload fails
    // while its scene is being left: it is logged only if its answer came back in the last frame of the
    // mission, and otherwise ends with its unit, unreported.
    int loads = 0;
    for (const auto& line : engine->log().PeekCaptured()) loads += line.text.find("Loading the") == 0;
    EXPECT_EQ(loads, 8);
    EXPECT_GE(failed, 7);
    EXPECT_LE(failed, 8);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace th::test
