#pragma once
// The ads client: what a phone's mobile-ads SDK offers the game, served by any ad server that speaks
// IAB VAST.
//
// A load is one HTTP GET to the server address (the setting "adServerUrl") with the ad unit id, the
// format and the keywords in the query:
//     <adServerUrl>?unit=<id>&format=interstitial|rewarded|banner&keywords=<k1,k2>
// The answer is a VAST document (see VastDocument): an empty one is no fill; wrappers are followed up to
// three levels; the inline ad's image creative is fetched and decoded. Whatever goes wrong (no address
// set, a server that errs, stalls or closes, an answer that is not a usable ad, an image over 4 MiB or
// 4096 pixels a side) ends the load with an AdError whose text says what; nothing is retried.
//
// Threads. The game calls the client on the main thread. Loads, tracking requests and the reward
// callback run on the client's own worker thread, and load callbacks and the earned reward are delivered
// there, as a phone SDK delivers them on its own thread: the receiver hands them to the main thread
// before it touches game state. The host (AdsSystem) calls Update, HandlePointer and BuildOverlay on
// the main thread once a frame.
//
// Showing. A full-screen ad covers the whole window, drawn above every widget, with a close control after
// its skip offset (5 s when it gives none) and never later than its duration. The host is told when the
// screen is covered and uncovered, and gives the game no input meanwhile. A rewarded ad reports the
// reward once it has been shown for its whole duration; closed earlier it reports nothing. Impressions and
// the start, complete, skip, close and click events go to their tracking addresses; a click on the
// creative opens its click-through address through the host. Where nobody can close it (headless runs,
// SetClosesItself) a full-screen ad closes itself when its duration is over.
//
// Banners (BannerView) are 320 × 50 points, scaled with the interface, at one of seven positions.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/AdTypes.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/FullScreenAd.h"
#include "engine/core/Input.h"
#include "engine/ui/OverlayLayer.h"

namespace th {

class HttpClient;
class Log;

class AdsClient : public std::enable_shared_from_this<AdsClient> {
public:
    struct Options {
        // The ad server's address (http or https; a path and a query of its own may follow). Empty: every
        // load fails at once saying so, and nothing is sent.
        std::string serverUrl;
        long connectTimeoutMs = 5000;
        // Each request (ad document, wrapper, creative); a stalled server fails the load after this.
        long requestTimeoutMs = 10000;
        size_t maxCreativeBytes = 4u << 20;
        int maxImageSide = 4096;
        int maxWrapperLevels = 3;
        // When an ad gives no skip offset.
        double defaultSkipSeconds = 5;
    };

    using InitCallback = std::function<void(const InitializationStatus&)>;
    // Exactly one of the two is set.
    using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error)>;

    // Starts the worker thread. `log` (may be null) gets the client's own lines, on the main thread only.
    static std::shared_ptr<AdsClient> Create(Options options, Log* log = nullptr);
    // Stops the worker: transfers in flight are dropped and their callbacks never run.
    ~AdsClient();
    AdsClient(const AdsClient&) = delete;
    AdsClient& operator=(const AdsClient&) = delete;

    // Points later loads at another server (settings read after start-up, tests). Loads already asked for
    // keep the address they were asked with. Main thread.
    void SetServerUrl(const std::string& url);

    // ---- the SDK's operations (main thread) ----
    // Completes on the worker thread; loads need not wait for it.
    void Initialize(InitCallback onComplete);
    void LoadInterstitial(const std::string& unitId, const AdRequest& request, LoadCallback onLoaded);
    void LoadRewarded(const std::string& unitId, const AdRequest& request, LoadCallback onLoaded);
    std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size, AdPosition position);

    // Loads, tracking requests and callbacks not yet finished (a load counts until its callback has
    // returned, a banner's until the banner is on its view). Any thread.
    size_t InFlight() const;
    // Blocks until nothing is in flight or `timeout` passes; true when idle. Banners are put on their
    // views only by Update, so wait with a frame loop for those. For tests and benchmarks.
    bool WaitUntilIdle(std::chrono::milliseconds timeout) const;

    // ---- the host (main thread) ----
    // Once a frame, with the real (unscaled) seconds since the last: puts arrived banners on their views
    // and runs the clock of the ad on screen.
    void Update(double seconds);
    // Screen pixels per interface point (the interface's scale); banners and controls follow it.
    void SetInterfaceScale(float scale) { scale_ = scale > 0 ? scale : 1; }
    float interfaceScale() const { return scale_; }
    // Makes full-screen ads close themselves when their duration is over (no player to close them).
    void SetClosesItself(bool closes) { closesItself_ = closes; }
    // Told true when a full-screen ad starts covering the screen, false when it has gone.
    void SetCoveringListener(std::function<void(bool)> listener) { coveringListener_ = std::move(listener); }
    // Opens a click-through address (the engine's OpenURL, which takes http and https only).
    void SetUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }
    // A pointer event on a screen of `screen` pixels; true when the overlay took it (every event while a
    // full-screen ad covers the screen, and presses on a banner).
    bool HandlePointer(const PointerEvent& event, Vec2 screen);
    // The device's back key (Escape): closes a full-screen ad once its close control is there.
    void HandleBack();
    // What the overlay draws now, bottom first: banners, then the full-screen ad.
    void BuildOverlay(Vec2 screen, std::vector<OverlayItem>& out) const;

    bool IsCoveringScreen() const { return showing_.has_value(); }
    // Seconds the ad on screen has been shown (0 when none).
    double shownSeconds() const { return showing_ ? showing_->elapsed : 0; }
    bool closeControlShown() const { return showing_ && CloseVisible(*showing_); }
    // Closes the ad on screen as its close control would (also before the control is there: tests).
    void CloseFullScreenAd();
    // Where the close control and the creative are on a screen of `screen` pixels (empty when none).
    Rect CloseControlRect(Vec2 screen) const;
    Rect CreativeRect(Vec2 screen) const;
    Rect BannerRect(const BannerView& view, Vec2 screen) const;

private:
    friend class FullScreenAd;
    friend class BannerView;
    struct Load;
    struct Presentation {
        std::shared_ptr<const AdCreative> creative;
        FullScreenAd::RewardCallback onReward;
        double elapsed = 0;
        bool completed = false;
        bool closePressed = false;
        bool creativePressed = false;
    };
    using Job = std::function<void(HttpClient&)>;

    AdsClient(Options options, Log* log);

    // Worker side.
    void Run();
    void Post(Job job);
    void StartLoad(std::shared_ptr<Load> load, HttpClient& http);
    void FetchDocument(std::shared_ptr<Load> load, const std::string& url, HttpClient& http);
    void FetchCreative(std::shared_ptr<Load> load, HttpClient& http);
    void Finish(const std::shared_ptr<Load>& load, std::shared_ptr<const AdCreative> creative,
                std::optional<AdError> error);
    void Done(size_t count = 1);
    // Main side: hands a step from the worker to the next Update.
    void PostToMain(std::function<void()> step);

    // Main thread.
    void RequestLoad(AdFormat format, const std::string& unitId, const AdRequest& request,
                     LoadCallback onLoaded, std::weak_ptr<BannerView> banner);
    bool BeginShow(std::shared_ptr<const AdCreative> creative, FullScreenAd::RewardCallback onReward);
    void SendPings(const std::vector<std::string>& urls);
    void SendEvent(const AdCreative& creative, const std::string& event);
    void Click(const AdCreative& creative);
    bool CloseVisible(const Presentation& p) const { return p.elapsed >= p.creative->closeAfterSeconds; }
    void SetCovering(bool covering);

    Options options_;  // the worker's after start-up
    Log* log_;

    // Shared between the threads, under mutex_.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Job> jobs_;
    std::vector<std::function<void()>> toMain_;
    size_t inFlight_ = 0;
    bool stopping_ = false;
    std::thread worker_;

    // Main thread only.
    std::vector<std::weak_ptr<BannerView>> banners_;
    std::optional<Presentation> showing_;
    std::weak_ptr<BannerView> pressedBanner_;
    float scale_ = 1;
    bool closesItself_ = false;
    std::function<void(bool)> coveringListener_;
    std::function<void(const std::string&)> urlOpener_;
};

}  // namespace th
