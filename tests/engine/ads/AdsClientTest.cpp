// The ads client against a loopback VAST server: loads and their errors, the callbacks' thread, showing
// full-screen ads and banners, tracking and clicks.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "AdTestServer.h"
#include "engine/ads/AdsClient.h"

namespace th::test {
namespace {

using namespace std::chrono_literals;

struct Loaded {
    std::shared_ptr<FullScreenAd> ad;
    std::optional<AdError> error;
    std::thread::id thread;
    int calls = 0;
};

bool Has(const std::vector<OverlayItem>& items, const std::string& name) {
    for (const auto& i : items)
        if (i.name == name) return true;
    return false;
}

// The pointer leads into items and dangles once that vector is cleared or rebuilt. It is null when
// no item has the name.
const OverlayItem* Find(const std::vector<OverlayItem>& items, const std::string& name) {
    for (const auto& i : items)
        if (i.name == name) return &i;
    return nullptr;
}

// Locals of a test body are destroyed before the fixture's members, so a client held only by a
// test's local is gone before server stops.
class AdsClientTest : public testing::Test {
protected:
    std::shared_ptr<AdsClient> MakeClient(const std::string& url,
                                          const std::function<void(AdsClient::Options&)>& adjust = {}) {
        AdsClient::Options o;
        o.serverUrl = url;
        // Generous: CI runs these next to other builds, and a slow answer must not read as a failed load.
        // The cases that wait for a timeout on purpose set their own.
        o.connectTimeoutMs = 10000;
        o.requestTimeoutMs = 10000;
        if (adjust) adjust(o);
        return AdsClient::Create(o);
    }

    // Loads and waits for the callback to have returned.
    Loaded Load(AdsClient& client, AdFormat format = AdFormat::Interstitial,
                AdRequest request = AdRequest{{"zelpo-ordane-sample"}}) {
        // Shared with the callback, so the state stays valid should the wait below run out while a
        // load is still going. The mutex is needed because the callback writes on another thread.
        auto result = std::make_shared<std::pair<std::mutex, Loaded>>();
        auto callback = [result](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            std::lock_guard lock(result->first);
            result->second.ad = std::move(ad);
            result->second.error = std::move(error);
            result->second.thread = std::this_thread::get_id();
            ++result->second.calls;
        };
        if (format == AdFormat::Rewarded)
            client.LoadRewarded("unit-1", request, callback);
        else
            client.LoadInterstitial("unit-1", request, callback);
        // EXPECT rather than ASSERT: the ASSERT macros return without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(client.WaitUntilIdle(30s));
        std::lock_guard lock(result->first);
        EXPECT_EQ(result->second.calls, 1);
        return result->second;
    }

    // Runs the client's frame work until nothing is in flight (banners reach their views in Update).
    void Settle(AdsClient& client) {
        // Update(0) passes no time, so settling does not move a shown ad towards its skip offset
        // or its end. The loop runs Update at least once, and the 10 s deadline turns a hang into
        // a failure. The ASSERT below leaves only this helper; the calling test goes on.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        do {
            client.Update(0);
        } while (!client.WaitUntilIdle(2ms) && std::chrono::steady_clock::now() < deadline);
        ASSERT_EQ(client.InFlight(), 0u);
    }

    AdTestServer server;
    Vec2 screen{1280, 720};
};

TEST_F(AdsClientTest, LoadAsksTheServerAndDeliversOnceOnTheWorkerThread) {
    auto client = MakeClient(server.Url("/vast"));
    Loaded r = Load(*client, AdFormat::Interstitial, AdRequest{{"zelpo-ordane-sample", "a b&c"}});
    ASSERT_TRUE(r.ad) << (r.error ? r.error->ToString() : "");
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.calls, 1);
    EXPECT_NE(r.thread, std::this_thread::get_id());
    EXPECT_TRUE(r.ad->CanShowAd());
    EXPECT_EQ(r.ad->format(), AdFormat::Interstitial);
    const ResponseInfo& info = r.ad->GetResponseInfo();
    EXPECT_EQ(info.adId, "test-ad");
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 36);
    EXPECT_NE(info.ToString().find("Ad id: test-ad, ad system: Loopback"), std::string::npos)
        << info.ToString();
    // Load waits for the client to be idle, so both requests are already logged: the ad document
    // first, then the creative it names.
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The two keywords are joined by a comma and then escaped as one value: the comma becomes %2C,
    // the space %20 and the & %26, which would otherwise start a new parameter.
    EXPECT_EQ(requests[0], "/vast?unit=unit-1&format=interstitial&keywords=zelpo-ordane-sample%2Ca%20b%26c");
    EXPECT_EQ(requests[1], "/creative.png");
    EXPECT_EQ(Load(*client, AdFormat::Rewarded).ad->format(), AdFormat::Rewarded);
    EXPECT_NE(server.Requests()[2].find("format=rewarded"), std::string::npos);
}

TEST_F(AdsClientTest, WithoutAServerAddressEveryLoadFailsAndNothingIsSent) {
    auto client = MakeClient("");
    Loaded r = Load(*client);
    EXPECT_FALSE(r.ad);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, AdError::Code::InvalidRequest);
    EXPECT_EQ(r.error->ToString(), "Code: 1, Message: no adServerUrl is set, so no ad request was sent");
    // Even a failure known at once is reported from another thread, not from inside the
    // LoadInterstitial call.
    EXPECT_NE(r.thread, std::this_thread::get_id());
    EXPECT_TRUE(server.Requests().empty());

    auto banner = client->CreateBannerView("b", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd({});
    Settle(*client);
    EXPECT_FALSE(banner->loaded());
    EXPECT_TRUE(server.Requests().empty());

    // Pointed at a server later, the next load goes there.
    client->SetServerUrl(server.Url("/vast"));
    EXPECT_TRUE(Load(*client).ad);
}

// One answer and the result it must give. A null message marks a load that has to succeed, and
// code is then not looked at; an empty arrange leaves the server's default answers.
struct LoadCase {
    const char* name;
    std::function<void(AdTestServer&)> arrange;
    std::string path;  // the address the client is given
    AdError::Code code;
    const char* message;  // part of the error text
    int requestTimeoutMs = 10000;
};

TEST_F(AdsClientTest, UnusableAnswersEndTheLoadWithAClearError) {
    // Wrapper depth is tested on both sides of the limit: n=3 passes through w3, w2 and w1 to the
    // inline ad, while n=4 needs one level more than the client follows.
    const LoadCase cases[] = {
        {"three wrappers are followed", {}, "/wrap?n=3", AdError::Code::Internal, nullptr},
        {"a fourth is not", {}, "/wrap?n=4", AdError::Code::InvalidResponse, "more than 3 wrapper levels"},
        {"204 is no fill",
         [](AdTestServer& s) {
             s.AnswerVast([](const httplib::Request&, httplib::Response& res) { res.status = 204; });
         },
         "/vast", AdError::Code::NoFill, "no fill: the ad server had no ad"},
        {"the creative is missing",
         [](AdTestServer& s) {
             s.AnswerCreative([](const httplib::Request&, httplib::Response& res) { res.status = 404; });
         },
         "/vast", AdError::Code::Network, "the creative could not be fetched: HTTP error 404"},
        {"the creative is not an image", [](AdTestServer& s) { s.SetCreative("<html>hello</html>"); },
         "/vast", AdError::Code::InvalidResponse, "neither a PNG nor a JPEG"},
        {"the creative is cut short", [](AdTestServer& s) { s.SetCreative(MakePng(64, 36).substr(0, 60)); },
         "/vast", AdError::Code::InvalidResponse, "cannot be decoded"},
        {"the creative is too wide", [](AdTestServer& s) { s.SetCreative(MakePng(4097, 1)); }, "/vast",
         AdError::Code::InvalidResponse, "4097x1 pixels; at most 4096 a side"},
        {"the creative is over 4 MiB",
         [](AdTestServer& s) { s.SetCreative(std::string((4u << 20) + 1, 'x')); }, "/vast",
         AdError::Code::InvalidResponse, "the creative is larger than 4 MiB"},
        {"the creative's server stalls",
         [](AdTestServer& s) {
             // The 1000 ms timeout of this case is far below the 30 s that Stall can hold, so the
             // client gives up first. Capturing s by reference works because the handler is stored
             // in that same server.
             s.AnswerCreative([&s](const httplib::Request&, httplib::Response&) { s.Stall(); });
         },
         "/vast", AdError::Code::Network, "the creative could not be fetched: Operation timed out", 1000},
        {"the creative is on a file",
         [](AdTestServer& s) {
             // A valid document that names a local file: the client must refuse the scheme instead
             // of reading the file as a creative.
             std::string ad = s.InlineAd("file:///etc/passwd");
             s.AnswerVast(
                 [ad](const httplib::Request&, httplib::Response& res) { res.set_content(ad, "text/xml"); });
         },
         "/vast", AdError::Code::InvalidResponse, "the address is not http(s)"},
        {"a wrapper points nowhere",
         [](AdTestServer& s) {
             // The case counts on nothing listening on port 1, so the first wrapper is read and
             // its target is not.
             std::string w = s.Wrapper("http://127.0.0.1:1/none", "w");
             s.AnswerVast(
                 [w](const httplib::Request&, httplib::Response& res) { res.set_content(w, "text/xml"); });
         },
         "/vast", AdError::Code::Network, "the server of wrapper 1 could not be read"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per case keeps one case's replaced answers out of the next. It is declared
        // before client, so the client goes first at the end of each pass.
        AdTestServer fresh;
        if (c.arrange) c.arrange(fresh);
        auto client = MakeClient(fresh.Url(c.path),
                                 [&c](AdsClient::Options& o) { o.requestTimeoutMs = c.requestTimeoutMs; });
        Loaded r = Load(*client);
        EXPECT_EQ(r.calls, 1);
        if (!c.message) {
            ASSERT_TRUE(r.ad) << (r.error ? r.error->ToString() : "");
            EXPECT_EQ(r.ad->GetResponseInfo().wrappers, 3);
            continue;
        }
        EXPECT_FALSE(r.ad);
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->code, c.code) << r.error->ToString();
        EXPECT_NE(r.error->message.find(c.message), std::string::npos) << r.error->ToString();
    }
}

// Follows one interstitial through its life: shown, locked for 3 s, closed by the player,
// reported. The ad's clock moves by what Update is given, not by real time, so the times are
// exact.
TEST_F(AdsClientTest, InterstitialCoversTheScreenUntilClosedAfterItsSkipOffset) {
    auto client = MakeClient(server.Url("/vast"));
    std::vector<bool> covering;
    client->SetCoveringListener([&](bool c) { covering.push_back(c); });
    Loaded r = Load(*client);
    ASSERT_TRUE(r.ad);
    EXPECT_TRUE(r.ad->Show());
    EXPECT_FALSE(r.ad->CanShowAd());  // spent
    EXPECT_FALSE(r.ad->Show());
    EXPECT_TRUE(client->IsCoveringScreen());
    EXPECT_EQ(covering, std::vector<bool>{true});

    std::vector<OverlayItem> items;
    client->BuildOverlay(screen, items);
    ASSERT_TRUE(Has(items, "ad.background"));
    const OverlayItem* creative = Find(items, "ad.creative");
    ASSERT_TRUE(creative);
    // 64 × 36 fitted into 1280 × 720: the whole window.
    EXPECT_FLOAT_EQ(creative->rect.width(), 1280);
    // Both 1280 / 64 and 720 / 36 are 20, so fitting leaves no bars on either axis.
    EXPECT_FLOAT_EQ(creative->rect.height(), 720);
    EXPECT_FALSE(Has(items, "ad.close"));
    EXPECT_EQ(Find(items, "ad.countdown.text")->text, "Close in 3 s");

    // Before the skip offset neither the close control nor the back key closes it.
    client->Update(2.9);
    // The rect is available before the control is drawn, so the press lands where the control will
    // be. HandlePointer still returns true: the overlay takes the event although it does not
    // close.
    Rect close = client->CloseControlRect(screen);
    EXPECT_TRUE(client->HandlePointer({PointerEvent::Kind::Down, close.center(), 0}, screen));
    EXPECT_TRUE(client->HandlePointer({PointerEvent::Kind::Up, close.center(), 0}, screen));
    client->HandleBack();
    EXPECT_TRUE(client->IsCoveringScreen());
    EXPECT_FALSE(client->closeControlShown());

    client->Update(0.2);
    EXPECT_TRUE(client->closeControlShown());
    items.clear();
    client->BuildOverlay(screen, items);
    EXPECT_TRUE(Has(items, "ad.close"));
    // Every pointer event is the overlay's while it covers the screen.
    EXPECT_TRUE(client->HandlePointer({PointerEvent::Kind::Move, {5, 5}, 0}, screen));
    EXPECT_TRUE(client->HandlePointer({PointerEvent::Kind::Down, close.center(), 0}, screen));
    EXPECT_TRUE(client->HandlePointer({PointerEvent::Kind::Up, close.center(), 0}, screen));
    EXPECT_FALSE(client->IsCoveringScreen());
    EXPECT_EQ(covering, (std::vector<bool>{true, false}));
    items.clear();
    client->BuildOverlay(screen, items);
    EXPECT_TRUE(items.empty());

    // Tracking goes out over HTTP in the background, so the counts mean something only after the
    // client has settled.
    Settle(*client);
    EXPECT_EQ(server.CountEvent("impression"), 1);
    EXPECT_EQ(server.CountEvent("start"), 1);
    // 3.1 s of 15 s were shown: closing this early reports skip and closeLinear but not complete.
    EXPECT_EQ(server.CountEvent("skip"), 1);
    EXPECT_EQ(server.CountEvent("closeLinear"), 1);
    EXPECT_EQ(server.CountEvent("complete"), 0);
}

TEST_F(AdsClientTest, RewardComesOnTheWorkerOnlyAfterTheWholeDuration) {
    auto client = MakeClient(server.Url("/vast"));
    // Kept in a shared_ptr because the callbacks run on another thread; the mutex orders their
    // writes with the check.
    struct Reward {
        std::mutex mutex;
        int count = 0;
        std::thread::id thread;
    };
    auto reward = std::make_shared<Reward>();
    auto onReward = [reward](const AdReward&) {
        std::lock_guard lock(reward->mutex);
        ++reward->count;
        reward->thread = std::this_thread::get_id();
    };

    // Closed after the skip offset but before the end: no reward.
    Loaded early = Load(*client, AdFormat::Rewarded);
    ASSERT_TRUE(early.ad);
    ASSERT_TRUE(early.ad->Show(onReward));
    // 14.9 s is past the 3 s skip offset, so the back key closes the ad, but 0.1 s short of the
    // reward.
    client->Update(14.9);
    client->HandleBack();
    EXPECT_FALSE(client->IsCoveringScreen());
    Settle(*client);
    EXPECT_EQ(reward->count, 0);

    Loaded watched = Load(*client, AdFormat::Rewarded);
    ASSERT_TRUE(watched.ad->Show(onReward));
    client->Update(10);
    std::vector<OverlayItem> items;
    client->BuildOverlay(screen, items);
    // 15 - 10 = 5 s left; a rewarded ad counts down to its end rather than to the skip offset,
    // which has long passed.
    EXPECT_EQ(Find(items, "ad.countdown.text")->text, "Reward in 5 s");
    client->Update(5);
    Settle(*client);
    {
        std::lock_guard lock(reward->mutex);
        EXPECT_EQ(reward->count, 1);
        EXPECT_NE(reward->thread, std::this_thread::get_id());
    }
    // Watched to the end, it waits for the player to close it.
    EXPECT_TRUE(client->IsCoveringScreen());
    items.clear();
    client->BuildOverlay(screen, items);
    EXPECT_EQ(Find(items, "ad.countdown.text")->text, "Reward earned");
    // Time beyond the end, 45 s in total, must bring neither a second reward nor a second
    // complete.
    client->Update(30);
    client->HandleBack();
    Settle(*client);
    EXPECT_EQ(reward->count, 1);
    EXPECT_EQ(server.CountEvent("complete"), 1);
    EXPECT_EQ(server.CountEvent("skip"), 1);  // the early one only
}

TEST_F(AdsClientTest, WhereNobodyCanCloseItAnAdClosesItselfAfterItsDuration) {
    auto client = MakeClient(server.Url("/vast"));
    // In this mode the end of the duration closes the ad without any input: 14.99 s keeps it open,
    // 15.01 s does not.
    client->SetClosesItself(true);
    Loaded r = Load(*client);
    ASSERT_TRUE(r.ad->Show());
    client->Update(14.99);
    EXPECT_TRUE(client->IsCoveringScreen());
    client->Update(0.02);
    EXPECT_FALSE(client->IsCoveringScreen());
    Settle(*client);
    EXPECT_EQ(server.CountEvent("complete"), 1);
    EXPECT_EQ(server.CountEvent("closeLinear"), 1);
    EXPECT_EQ(server.CountEvent("skip"), 0);
}

TEST_F(AdsClientTest, ClickOnTheCreativeOpensItsAddressAndIsTracked) {
    auto client = MakeClient(server.Url("/vast"));
    std::vector<std::string> opened;
    client->SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    Loaded r = Load(*client);
    ASSERT_TRUE(r.ad->Show());
    Vec2 middle = client->CreativeRect(screen).center();
    client->HandlePointer({PointerEvent::Kind::Down, middle, 0}, screen);
    client->HandlePointer({PointerEvent::Kind::Up, middle, 0}, screen);
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.test/game"});
    EXPECT_TRUE(client->IsCoveringScreen());
    // A press that leaves the creative is no click.
    client->HandlePointer({PointerEvent::Kind::Down, middle, 0}, screen);
    // A click needs press and release both on the creative; this release lies outside the window,
    // which is why two presses give one click event at the end.
    client->HandlePointer({PointerEvent::Kind::Up, {-5, -5}, 0}, screen);
    EXPECT_EQ(opened.size(), 1u);
    Settle(*client);
    EXPECT_EQ(server.CountEvent("click"), 1);
}

TEST_F(AdsClientTest, OnlyOneFullScreenAdAtATime) {
    auto client = MakeClient(server.Url("/vast"));
    Loaded a = Load(*client), b = Load(*client);
    ASSERT_TRUE(a.ad && b.ad) << (a.error ? a.error->ToString() : b.error ? b.error->ToString() : "");
    ASSERT_TRUE(a.ad->Show());
    // Refused because a is on screen. The refusal leaves b usable, which the Show after the close
    // confirms.
    EXPECT_FALSE(b.ad->Show());
    EXPECT_TRUE(b.ad->CanShowAd());  // not spent
    // Closes without regard to the skip offset: no Update has run since a was shown.
    client->CloseFullScreenAd();
    EXPECT_TRUE(b.ad->Show());
    // Destroyed, an ad cannot be shown; a handle outliving its client neither.
    Loaded c = Load(*client);
    ASSERT_TRUE(c.ad) << (c.error ? c.error->ToString() : "");
    c.ad->Destroy();
    EXPECT_FALSE(c.ad->CanShowAd());
    Loaded d = Load(*client);
    ASSERT_TRUE(d.ad) << (d.error ? d.error->ToString() : "");
    // Drops the client while d.ad is still held. The handle itself stays valid memory and must
    // report that it can no longer be shown.
    client.reset();
    EXPECT_FALSE(d.ad->CanShowAd());
    EXPECT_FALSE(d.ad->Show());
}

TEST_F(AdsClientTest, BannersShowWhenLoadedUnlessHiddenAndNeverAskAgainToReappear) {
    auto client = MakeClient(server.Url("/vast"));
    client->SetInterfaceScale(1.5f);
    auto bottom = client->CreateBannerView("b1", AdSize::Banner(), AdPosition::Bottom);
    auto corner = client->CreateBannerView("b2", AdSize::Banner(), AdPosition::TopRight);
    bottom->LoadAd({});
    corner->LoadAd({});
    // Hiding before the load has finished must not cancel it: corner still becomes loaded, only
    // undrawn.
    corner->Hide();  // before it arrives
    Settle(*client);
    ASSERT_TRUE(bottom->loaded());
    ASSERT_TRUE(corner->loaded());
    std::vector<OverlayItem> items;
    client->BuildOverlay(screen, items);
    ASSERT_TRUE(Find(items, "banner.Bottom"));
    Rect bottomRect = Find(items, "banner.Bottom")->rect;
    // 320 × 1.5 = 480 wide, centred: (1280 - 480) / 2 = 400 to 880. The rect starting at y = 0 for
    // Bottom shows that y grows upwards.
    EXPECT_EQ(bottomRect, (Rect{{400, 0}, {880, 75}}));  // 320 × 50 points at 1.5 pixels a point
    EXPECT_FALSE(Has(items, "banner.TopRight"));
    // BannerRect answers for a hidden banner as well: 1280 - 480 = 800 and 720 - 75 = 645.
    EXPECT_EQ(client->BannerRect(*corner, screen), (Rect{{800, 645}, {1280, 720}}));

    // Taken before the hide and show calls, so equal counts afterwards show that bringing back a
    // loaded banner costs no request.
    size_t asked = server.Requests().size();
    bottom->Hide();
    bottom->Show();
    corner->Show();
    items.clear();
    client->BuildOverlay(screen, items);
    EXPECT_TRUE(Has(items, "banner.Bottom"));
    EXPECT_TRUE(Has(items, "banner.TopRight"));
    EXPECT_EQ(server.Requests().size(), asked);
    EXPECT_EQ(bottom->loadRequests(), 1);
    for (const auto& r : server.Requests()) {
        // rfind with position 0 is a prefix test; it leaves out the /creative.png requests, which
        // carry no format.
        if (r.rfind("/vast", 0) == 0) {
            EXPECT_NE(r.find("format=banner"), std::string::npos) << r;
        }
    }

    // A press on a banner is the banner's; elsewhere it is the game's.
    std::vector<std::string> opened;
    client->SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    Vec2 onBanner = bottomRect.center();
    EXPECT_TRUE(client->HandlePointer({PointerEvent::Kind::Down, onBanner, 0}, screen));
    EXPECT_TRUE(client->HandlePointer({PointerEvent::Kind::Up, onBanner, 0}, screen));
    EXPECT_EQ(opened.size(), 1u);
    // {640, 360} lies between the bottom banner, which ends at y = 75, and the top one, which
    // starts at 645.
    EXPECT_FALSE(client->HandlePointer({PointerEvent::Kind::Down, {640, 360}, 0}, screen));
    EXPECT_FALSE(client->HandlePointer({PointerEvent::Kind::Up, {640, 360}, 0}, screen));

    // Destroyed or dropped, a banner leaves the screen.
    bottom->Destroy();
    corner.reset();
    items.clear();
    client->BuildOverlay(screen, items);
    EXPECT_TRUE(items.empty());
}

TEST_F(AdsClientTest, ShuttingDownWithLoadsInFlightRunsNoCallback) {
    server.AnswerVast([this](const httplib::Request&, httplib::Response&) { server.Stall(); });
    // With 30 s for both the request timeout and Stall, neither can end a load within the 2 s
    // allowed below; only the client's own shutdown can.
    auto client = MakeClient(server.Url("/vast"), [](AdsClient::Options& o) { o.requestTimeoutMs = 30000; });
    auto called = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 3; ++i)
        client->LoadInterstitial(
            "u", {}, [called](std::shared_ptr<FullScreenAd>, std::optional<AdError>) { ++*called; });
    // Gives the loads time to get under way, so that the shutdown meets requests in progress.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(client->InFlight(), 3u);
    auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(called->load(), 0);
}

}  // namespace
}  // namespace th::test
