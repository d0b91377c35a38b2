// The ad units against a loopback VAST server: what they log, what they hold, what a rewarded ad pays,
// and what their banners do on screen.

#include "AdsTestSupport.h"
#include "engine/ui/OverlayLayer.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

// Fixture that points the ads client at the loopback server in SetUp, before a scene is loaded, so
// the units' first loads already go there. Tests that need other settings, preferences or server
// answers set them before calling Start, because the units ask for their ads as they start.
class AdUnitsTest : public AdsTest {
protected:
    void SetUp() override { UseAdServer(server.Url("/vast")); }

    // Loads the scene and waits for the units' first loads to come back.
    void Start() {
        LoadFile("ads.json");
        // Gives the units a frame to begin loading; the wait below ends at once when nothing is in
        // flight.
        Frames(1);
        FramesUntilSettled();
    }
    // Counts by the start of the request target, so requests to other paths of the server are left
    // out. Tests compare the count before and after a step to see whether it asked for a new ad.
    int VastRequests(const std::string& format) {
        int n = 0;
        for (const auto& r : server.Requests())
            if (r.rfind("/vast", 0) == 0 && r.find("format=" + format) != std::string::npos) ++n;
        return n;
    }
    std::vector<OverlayItem> Overlay() { return engine->systems().Get<OverlayLayer>().Collect({1280, 720}); }
    bool OnScreen(const std::string& name) {
        for (const auto& i : Overlay())
            if (i.name == name) return true;
        return false;
    }

    AdTestServer server;
};

TEST_F(AdUnitsTest, UnitsLoadWhenTheyStartAndLogWhatTheyGot) {
    Start();
    EXPECT_EQ(CountLogged("Loading the interstitial ad.", LogLevel::Info), 1);
    EXPECT_EQ(CountLogged("Interstitial ad loaded with response : Ad id: test-ad, ad system: Loopback",
                          LogLevel::Info),
              1);
    EXPECT_EQ(CountLogged("Loading the rewarded ad.", LogLevel::Info), 1);
    EXPECT_EQ(CountLogged("Rewarded ad loaded with response : Ad id: test-ad", LogLevel::Info), 1);
    ASSERT_TRUE(gecis().interstitialAd);
    EXPECT_TRUE(gecis().interstitialAd->CanShowAd());
    // Each asks with the one keyword and the unit id the scene gives.
    auto requests = server.Requests();
    bool interstitial = false;
    // Compares the whole target, so the order of the query parameters matters too.
    for (const auto& r : requests)
        if (r == "/vast?unit=test-interstitial&format=interstitial&keywords=zelpo-ordane-sample")
            interstitial = true;
    EXPECT_TRUE(interstitial);
}

TEST_F(AdUnitsTest, TheSettingsUnitIdTakesThePlaceOfTheScenes) {
    // Must come before Start, since the unit id goes out with the first request.
    UseSettings(R"({"interstitialAdUnitId": "from-settings"})");
    Start();
    bool fromSettings = false;
    for (const auto& r : server.Requests())
        if (r.find("unit=from-settings&format=interstitial") != std::string::npos) fromSettings = true;
    EXPECT_TRUE(fromSettings);
}

TEST_F(AdUnitsTest, ShowAfterAFailedFirstLoadLogsAndLoadsAndALaterShowShows) {
    server.AnswerVast([](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    Start();
    EXPECT_EQ(CountLogged("interstitial ad failed to load an ad with error : Code: 2, Message: the ad server "
                          "answered HTTP error 500",
                          LogLevel::Error),
              1);
    EXPECT_FALSE(gecis().interstitialAd);

    // Puts the server's normal answer back, so the load that Show starts next can succeed.
    server.AnswerVast(nullptr);
    gecis().Show();
    EXPECT_EQ(CountLogged("Interstitial ad is not ready yet.", LogLevel::Error), 1);
    // One load from the start, which failed, and one from this Show.
    EXPECT_EQ(CountLogged("Loading the interstitial ad.", LogLevel::Info), 2);
    EXPECT_FALSE(ads().IsCoveringScreen());
    FramesUntilSettled();
    EXPECT_EQ(CountLogged("Interstitial ad loaded with response", LogLevel::Info), 1);

    gecis().Show();
    EXPECT_EQ(CountLogged("Showing interstitial ad.", LogLevel::Info), 1);
    EXPECT_TRUE(ads().IsCoveringScreen());
    EXPECT_TRUE(OnScreen("ad.creative"));
}

TEST_F(AdUnitsTest, ShowTwiceWithOneLoadedAdShowsOnceThenLoadsANewOne) {
    Start();
    int asked = VastRequests("interstitial");
    gecis().Show();
    EXPECT_EQ(CountLogged("Showing interstitial ad.", LogLevel::Info), 1);
    // An ad is spent as soon as it is shown, while it still covers the screen; the unit holds on
    // to it until the next Show.
    EXPECT_FALSE(gecis().interstitialAd->CanShowAd());
    gecis().Show();
    EXPECT_EQ(CountLogged("Showing interstitial ad.", LogLevel::Info), 1);
    EXPECT_EQ(CountLogged("Interstitial ad is not ready yet.", LogLevel::Error), 1);
    // The spent ad was dropped and a new load began.
    EXPECT_FALSE(gecis().interstitialAd);
    FramesUntilSettled();
    EXPECT_EQ(VastRequests("interstitial"), asked + 1);
    // The ad on screen is not disturbed, and nothing reloads when it closes (headless: after 15 s).
    EXPECT_TRUE(ads().IsCoveringScreen());
    Seconds(16);
    EXPECT_FALSE(ads().IsCoveringScreen());
    // Gives a load started by the closing ad time to reach the server, so that the unchanged count
    // below means something.
    FramesUntilSettled();
    EXPECT_EQ(VastRequests("interstitial"), asked + 1);
}

TEST_F(AdUnitsTest, ARewardedAdWatchedToTheEndPaysAndASecondShowAdDoesNothing) {
    prefs().SetInt(keys::kDolar, 100);
    Start();
    // Empties the captured log so that the check for silence below covers ShowAd alone.
    engine->log().TakeCaptured();
    odul().ShowAd();
    EXPECT_TRUE(ads().IsCoveringScreen());
    EXPECT_TRUE(engine->log().PeekCaptured().empty());  // showing a rewarded ad logs nothing
    Seconds(15.1f);
    // The starting 100 plus a reward of 2500. The payment may arrive some frames after the ad
    // ends, so it is waited for and not read at once.
    FramesUntil([&] { return prefs().GetInt(keys::kDolar) == 2600; });
    EXPECT_EQ(CountLogged("ODULLLL", LogLevel::Info), 1);
    EXPECT_FALSE(ads().IsCoveringScreen());

    engine->log().TakeCaptured();
    int asked = VastRequests("rewarded");
    // The rewarded ad is spent. Unlike the interstitial unit, this one neither logs an error nor
    // loads a replacement, so the count of requests and the money both stay put.
    odul().ShowAd();
    EXPECT_FALSE(ads().IsCoveringScreen());
    FramesUntilSettled();
    EXPECT_TRUE(engine->log().PeekCaptured().empty());
    EXPECT_EQ(VastRequests("rewarded"), asked);
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 2600);
}

TEST_F(AdUnitsTest, ARewardedAdClosedEarlyPaysNothing) {
    prefs().SetInt(keys::kDolar, 100);
    Start();
    odul().ShowAd();
    Seconds(6);  // past the close control's 5 s, short of the 15 s
    // Held for one frame so that the frame sees the key down, then released.
    engine->input().SetKey("Escape", true);
    Frames(1);
    engine->input().SetKey("Escape", false);
    EXPECT_FALSE(ads().IsCoveringScreen());
    // With the 6 seconds before, this goes well past the ad's 15, so a payment that merely came
    // late would show up.
    Seconds(20);
    FramesUntilSettled();
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 100);
    EXPECT_EQ(CountLogged("ODULLLL", LogLevel::Info), 0);
}

TEST_F(AdUnitsTest, TheRewardSaturatesAtTheTopOfTheRange) {
    // Leaves room for 10 while the reward is 2500, so a plain addition would overflow the signed
    // 32-bit value.
    prefs().SetInt(keys::kDolar, INT32_MAX - 10);
    Start();
    // Calls the handler directly, so no ad has to be loaded or watched.
    odul().HandleUserEarnedReward(nullptr, AdReward{});
    EXPECT_EQ(prefs().GetInt(keys::kDolar), INT32_MAX);
}

TEST_F(AdUnitsTest, ABannerHiddenAndShownAgainKeepsItsViewAndAsksNothing) {
    Start();
    // The banner unit starts after about 5 seconds of game time, and its view does not exist
    // before that, which is why the wait below tests the pointer first.
    Seconds(5.1f);
    FramesUntil([&] { return banner().banner && banner().banner->loaded(); });
    EXPECT_TRUE(OnScreen("banner.Bottom"));
    // Holding the old view keeps it alive, so a replacement could not be created at the same
    // address and pass the comparison below.
    std::shared_ptr<BannerView> view = banner().banner;
    int asked = VastRequests("banner");
    EXPECT_EQ(asked, 1);
    banner().hideBanner();
    EXPECT_FALSE(banner().isShowed);
    EXPECT_FALSE(OnScreen("banner.Bottom"));
    banner().showBanner();
    // Lets a stray request finish before the requests are counted.
    FramesUntilSettled();
    EXPECT_TRUE(banner().isShowed);
    EXPECT_EQ(banner().banner, view);
    EXPECT_EQ(VastRequests("banner"), asked);
    EXPECT_TRUE(OnScreen("banner.Bottom"));

    // The top banner: at the top edge, from its own start.
    BannerRaklam2& top = Single<BannerRaklam2>();
    // Single also finds components on inactive entities, so the unit can be fetched before it is
    // switched on; the next frame lets it start.
    top.entity().SetActive(true);
    Frames(1);
    EXPECT_TRUE(top.isShowed);
    FramesUntil([&] { return top.banner && top.banner->loaded(); });
    EXPECT_TRUE(OnScreen("banner.Top"));
    top.hideBanner();
    EXPECT_FALSE(OnScreen("banner.Top"));

    // The banners belong to their scene.
    LoadFile("ads_nobanner.json");
    // The bottom banner was showing and `view` still owns it, so leaving the scene must take it
    // off the screen without relying on the last owner letting go.
    EXPECT_TRUE(Overlay().empty());
}

TEST_F(AdUnitsTest, ABannerThatFailsToLoadIsNotNoticed) {
    server.AnswerVast([](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("format") == "banner") res.status = 500;
    });
    Start();
    Seconds(5.1f);
    // Waits for the network to go quiet, since loaded() never becomes true here and waiting for it
    // would run into the deadline.
    FramesUntilSettled();
    // isShowed follows the calls to show and hide, not the load, so it is true with nothing on
    // screen. Hiding and showing again brings back the same empty view.
    EXPECT_TRUE(banner().isShowed);
    EXPECT_FALSE(banner().banner->loaded());
    banner().hideBanner();
    banner().showBanner();
    EXPECT_TRUE(banner().isShowed);
    EXPECT_FALSE(OnScreen("banner.Bottom"));
}

}  // namespace
}  // namespace th::test
