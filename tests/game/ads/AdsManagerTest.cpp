// The pacing controller: which requests show an interstitial and which only bring back the banner, and
// when the banner unit starts. No ad server is set here, so every load fails and each interstitial turn
// shows as "Interstitial ad is not ready yet." in the log.

#include "AdsTestSupport.h"

namespace th::test {
namespace {

constexpr const char* kNotReady = "Interstitial ad is not ready yet.";

class AdsManagerTest : public AdsTest {
protected:
    void SetUp() override {
        LoadFile("ads.json");
        Seconds(5.1f);  // the banner unit starts
        FramesUntilSettled();
        ASSERT_TRUE(banner().isShowed);
        engine->log().TakeCaptured();
    }
    int NotReady() { return Count(kNotReady, LogLevel::Error); }
};

TEST_F(AdsManagerTest, TenPacedCallsOnAFreshController) {
    ASSERT_EQ(manager().adscount, 0);
    std::vector<bool> shown;
    std::vector<int> turns;
    for (int call = 1; call <= 10; ++call) {
        int before = NotReady();
        manager().ShowInterstitial();
        turns.push_back(NotReady() - before);
        shown.push_back(banner().isShowed);
        FramesUntilSettled();
    }
    // Calls 1 and 10 ask for the interstitial, hiding the banner first; the ones between bring it back.
    EXPECT_EQ(turns, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true, true, true, true, true, true, true, false}));
    EXPECT_EQ(manager().adscount, 10);
    // Each interstitial turn without an ad started a load of its own.
    EXPECT_EQ(Count("Loading the interstitial ad.", LogLevel::Info), 2);
    // The banner reappeared through Show on the same view, without another request.
    EXPECT_EQ(banner().banner->loadRequests(), 1);
}

TEST_F(AdsManagerTest, HideBannerThenTheNextOffTurnCallShowsItAgain) {
    manager().ShowInterstitial();  // interstitial turn
    manager().ShowInterstitial();  // banner turn: shown again
    ASSERT_TRUE(banner().isShowed);
    manager().HideBanner();
    EXPECT_FALSE(banner().isShowed);
    EXPECT_FALSE(banner().banner->visible());
    manager().HideBanner();  // on a hidden banner: nothing
    EXPECT_FALSE(banner().isShowed);
    manager().ShowInterstitial();
    EXPECT_TRUE(banner().isShowed);
    EXPECT_TRUE(banner().banner->visible());
}

TEST_F(AdsManagerTest, DirectGecisShowShiftsNoTurn) {
    manager().ShowInterstitial();
    manager().ShowInterstitial();
    ASSERT_TRUE(banner().isShowed);
    int before = NotReady();
    manager().DirectGecisShow();
    EXPECT_EQ(NotReady(), before + 1);
    EXPECT_FALSE(banner().isShowed);  // hidden for the full-screen ad
    EXPECT_EQ(manager().adscount, 2);
    for (int call = 3; call <= 9; ++call) manager().ShowInterstitial();
    EXPECT_EQ(NotReady(), before + 1);
    manager().ShowInterstitial();  // the 10th
    EXPECT_EQ(NotReady(), before + 2);
}

TEST_F(AdsManagerTest, ShowBannerBringsBackAHiddenBanner) {
    manager().HideBanner();
    ASSERT_FALSE(banner().isShowed);
    manager().ShowBanner();
    EXPECT_TRUE(banner().isShowed);
    EXPECT_TRUE(banner().banner->visible());
    manager().ShowBanner();
    EXPECT_TRUE(banner().isShowed);
    EXPECT_EQ(banner().banner->loadRequests(), 1);
}

TEST_F(AdsManagerTest, AReloadedSceneStartsCountingAgain) {
    manager().ShowInterstitial();
    manager().ShowInterstitial();
    manager().ShowInterstitial();
    ASSERT_EQ(manager().adscount, 3);
    LoadFile("ads.json");
    EXPECT_EQ(manager().adscount, 0);
    int before = NotReady();
    manager().ShowInterstitial();
    EXPECT_EQ(NotReady(), before + 1);
}

class AdsManagerStartTest : public AdsTest {};

TEST_F(AdsManagerStartTest, TheBannerUnitStartsAfterItsTimeOfGameTime) {
    LoadFile("ads.json");
    Entity& entity = banner().entity();
    Seconds(4.9f);
    EXPECT_FALSE(entity.activeSelf());
    Seconds(0.2f);
    EXPECT_TRUE(entity.activeSelf());
    EXPECT_TRUE(banner().isShowed);
    ASSERT_TRUE(banner().banner);
    EXPECT_EQ(banner().banner->position(), AdPosition::Bottom);
}

TEST_F(AdsManagerStartTest, WithTheTimeScaleAtZeroFromTheStartTheBannerWaits) {
    engine->time().timeScale = 0;
    LoadFile("ads.json");
    Seconds(10);
    EXPECT_FALSE(banner().entity().activeSelf());
    EXPECT_FALSE(banner().banner);
    engine->time().timeScale = 1;
    Seconds(5.1f);
    EXPECT_TRUE(banner().entity().activeSelf());
}

TEST_F(AdsManagerStartTest, WithoutABannerUnitEveryBannerStepDoesNothing) {
    LoadFile("ads_nobanner.json");
    Seconds(6);
    FramesUntilSettled();
    int before = CountLogged(kNotReady, LogLevel::Error);
    for (int i = 0; i < 10; ++i) manager().ShowInterstitial();
    manager().HideBanner();
    manager().ShowBanner();
    manager().DirectGecisShow();
    EXPECT_EQ(CountLogged(kNotReady, LogLevel::Error), before + 3);
}

}  // namespace
}  // namespace th::test
