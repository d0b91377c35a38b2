// The ads client in the engine's frame: the game gets no input and no game time while a full-screen ad
// covers it; banners take only the presses on them; headless ads close themselves.

#include <gtest/gtest.h>

#include <chrono>

#include "AdTestServer.h"
#include "engine/ads/AdsClient.h"
#include "engine/ads/AdsSystem.h"
#include "engine/core/Engine.h"
#include "engine/ui/OverlayLayer.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiScript.h"
#include "engine/ui/UiTypes.h"

namespace th::test {
namespace {

using namespace std::chrono_literals;
constexpr float kFrame = 1.0f / 60.0f;

class AdsSystemTest : public testing::Test {
protected:
    AdsSystemTest() {
        EngineConfig c;
        c.echoLog = false;
        engine = std::make_unique<Engine>(c);
        RegisterUiTypes(engine->types());
        engine->sceneServices().Install<UiEventSystem>();
        AdsClient::Options o;
        o.serverUrl = server.Url("/vast");
        client = AdsClient::Create(o, &engine->log());
        engine->systems().Install(std::make_unique<AdsSystem>(*engine, client, &overlay));
        engine->LoadSceneFileNow(std::string(TIMBERHAUL_ADS_TEST_DATA) + "/scenes/switch.json", 1);
    }
    ~AdsSystemTest() override {
        // The scene goes before the client, as in the game.
        engine.reset();
    }

    Toggle& Switch() { return *engine->scene()->Find("Canvas/Switch")->GetComponent<Toggle>(); }
    void Tap(Vec2 at) {
        engine->input().PointerDown(at);
        engine->Frame(kFrame);
        engine->input().PointerUp(at);
        engine->Frame(kFrame);
    }
    std::shared_ptr<FullScreenAd> LoadAd() {
        std::shared_ptr<FullScreenAd> loaded;
        client->LoadInterstitial("u", {},
                                 [&loaded](std::shared_ptr<FullScreenAd> ad, std::optional<AdError>) {
                                     loaded = std::move(ad);  // the test thread waits below before reading it
                                 });
        EXPECT_TRUE(client->WaitUntilIdle(10s));
        return loaded;
    }

    AdTestServer server;
    OverlayLayer overlay;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<AdsClient> client;
};

TEST_F(AdsSystemTest, AFullScreenAdTakesAllInputAndPausesTheGame) {
    Tap({640, 360});
    ASSERT_TRUE(Switch().isOn());

    auto ad = LoadAd();
    ASSERT_TRUE(ad);
    engine->input().SetAxis("Vertical", 1);
    engine->input().SetKey("Space", true);
    ASSERT_TRUE(ad->Show());
    EXPECT_TRUE(engine->input().blocked());
    EXPECT_TRUE(engine->time().paused);
    EXPECT_EQ(engine->input().GetAxis("Vertical"), 0);
    EXPECT_FALSE(engine->input().GetKey("Space"));
    EXPECT_FALSE(PressButton(*engine->scene()->Find("Canvas/Switch")));

    double gameTime = engine->time().time;
    Tap({640, 360});
    EXPECT_TRUE(Switch().isOn());
    EXPECT_EQ(engine->time().time, gameTime);
    EXPECT_FALSE(overlay.Collect({1280, 720}).empty());

    // Headless, it closes itself after its 15 s, counted in real frame time.
    for (int i = 0; i < 15 * 60 + 2 && client->IsCoveringScreen(); ++i) engine->Frame(kFrame);
    EXPECT_FALSE(client->IsCoveringScreen());
    EXPECT_FALSE(engine->input().blocked());
    EXPECT_FALSE(engine->time().paused);
    EXPECT_EQ(engine->input().GetAxis("Vertical"), 1);  // still held: it reads again
    EXPECT_TRUE(overlay.Collect({1280, 720}).empty());
    Tap({640, 360});
    EXPECT_FALSE(Switch().isOn());
    EXPECT_GT(engine->time().time, gameTime);
}

TEST_F(AdsSystemTest, TheBackKeyClosesOnceTheCloseControlIsThere) {
    auto ad = LoadAd();
    ASSERT_TRUE(ad->Show());
    engine->input().SetKey("Escape", true);
    engine->Frame(kFrame);
    engine->input().SetKey("Escape", false);
    EXPECT_TRUE(client->IsCoveringScreen());
    for (int i = 0; i < 3 * 60; ++i) engine->Frame(kFrame);
    engine->input().SetKey("Escape", true);
    engine->Frame(kFrame);
    EXPECT_FALSE(client->IsCoveringScreen());
}

TEST_F(AdsSystemTest, ABannerTakesOnlyThePressesOnIt) {
    auto banner = client->CreateBannerView("b", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd({});
    for (int i = 0; i < 600 && !banner->loaded(); ++i) {
        engine->Frame(kFrame);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(banner->loaded());
    Rect r = client->BannerRect(*banner, {1280, 720});
    // 320 × 50 points on a canvas laid out for half this window: two pixels a point.
    EXPECT_EQ(r, (Rect{{320, 0}, {960, 100}}));
    Tap(r.center());
    EXPECT_FALSE(Switch().isOn());
    ASSERT_EQ(engine->openedUrls().size(), 1u);
    EXPECT_EQ(engine->openedUrls()[0], "https://store.test/game");
    Tap({640, 360});
    EXPECT_TRUE(Switch().isOn());
    // Hidden, it lets presses through.
    banner->Hide();
    Tap(r.center());
    EXPECT_FALSE(Switch().isOn());
}

TEST_F(AdsSystemTest, TheInterfaceScaleFollowsTheTopCanvas) {
    EXPECT_FLOAT_EQ(AdsSystem::InterfaceScale(*engine->scene()), 2);
    engine->input().SetScreenSize({2560, 1440});
    EXPECT_FLOAT_EQ(AdsSystem::InterfaceScale(*engine->scene()), 4);
    // Without a canvas: as one laid out for 1280 × 720.
    engine->LoadSceneFileNow(std::string(TIMBERHAUL_ADS_TEST_DATA) + "/scenes/empty.json", 2);
    EXPECT_FLOAT_EQ(AdsSystem::InterfaceScale(*engine->scene()), 2);
}

}  // namespace
}  // namespace th::test
