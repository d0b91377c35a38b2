#pragma once
// The game's ad tests: a game engine whose ads client asks a loopback VAST server (or no server at all),
// and frame loops that wait for the network in real time.

#include <chrono>
#include <functional>
#include <thread>

#include "AdTestServer.h"
#include "engine/ads/AdsClient.h"
#include "engine/ads/AdsSystem.h"
#include "game/GameTestSupport.h"
#include "game/ads/AdsGecis.h"
#include "game/ads/AdsManager.h"
#include "game/ads/BannerRaklam2.h"
#include "game/ads/BannerReklam.h"
#include "game/ads/odulluReklam.h"

namespace th::test {

class AdsTest : public GameTest {
protected:
    AdsClient& ads() { return engine->systems().Get<AdsSystem>().client(); }
    void UseAdServer(const std::string& url) { ads().SetServerUrl(url); }

    // Frames until `done` holds, sleeping a little between them so that the network can answer; the
    // deadline only keeps a broken build from hanging the run.
    void FramesUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine->Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "gave up waiting";
    }
    // Frames until nothing of the ads is in flight and the hand-overs have run.
    void FramesUntilSettled() {
        FramesUntil([&] { return ads().InFlight() == 0 && engine->mainThread().Pending() == 0; });
        Frames(1);
    }

    AdsManager& manager() { return Single<AdsManager>(); }
    BannerReklam& banner() { return Single<BannerReklam>(); }
    AdsGecis& gecis() { return Single<AdsGecis>(); }
    odulluReklam& odul() { return Single<odulluReklam>(); }
    int Count(const std::string& text, LogLevel level) { return CountLogged(text, level); }
};

}  // namespace th::test
