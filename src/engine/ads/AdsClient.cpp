/*
 * Loads VAST ads, shows one full-screen ad at a time beside any banners, and sends their tracking
 * pings. Calls queue jobs under `mutex_`, and a single worker thread runs them with its own HTTP
 * client, following wrappers to an inline ad and then fetching its image. Load and reward
 * callbacks run on that worker, while a banner's creative waits in `toMain_` for the next Update.
 * The presentation, the banner list and the pressed banner belong to the main thread and are used
 * without the lock. `inFlight_` rises when counted work is requested, and a matching Done must
 * lower it on every path.
 */
#include "engine/ads/AdsClient.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/ads/CreativeImage.h"
#include "engine/core/Log.h"
#include "engine/core/WebAddress.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"

namespace th {

namespace {

using Clock = std::chrono::steady_clock;

// Interface points of the full-screen controls.
constexpr float kControlPoints = 48;
// Like the other point sizes, multiplied by `scale_` before it is used on screen.
constexpr float kMarginPoints = 16;
constexpr float kLabelPoints = 22;
const Color kPanel{0.05f, 0.05f, 0.05f, 0.78f};

// The separator goes in only once `out` holds text: {"cats", "dogs"} gives "cats,dogs", and an
// empty list gives an empty string.
std::string Join(const std::vector<std::string>& words, char sep) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty()) out += sep;
        out += w;
    }
    return out;
}

// The macros of tracking addresses that this client fills in; others are sent as they are.
std::string FillMacros(std::string url) {
    // The search resumes behind the inserted value, so a value that contained its own macro could
    // not loop forever.
    auto replace = [&url](const std::string& macro, const std::string& value) {
        for (size_t at = url.find(macro); at != std::string::npos; at = url.find(macro, at + value.size()))
            url.replace(at, macro.size(), value);
    };
    // Both macros begin with a bracket, so an address without one skips the clock work.
    if (url.find('[') == std::string::npos) return url;
    auto now = std::chrono::system_clock::now();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // The remainder lies in 0 to 89999999, so the sum has exactly eight digits: 90000005
    // microseconds give 10000005.
    replace("[CACHEBUSTING]", std::to_string(10000000 + micros % 90000000));
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    // Writes into the local `utc`; plain gmtime would use a static buffer that other threads may
    // overwrite.
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // The stamp contains colons, so it is encoded before it goes into an address.
    replace("[TIMESTAMP]", UrlEncode(stamp));
    return url;
}

// Only whole mebibytes are shortened: 8388608 gives "8 MiB", 1500000 stays "1500000 bytes".
std::string SizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// `inner` of `iw` × `ih` pixels fitted into `box`, centred, keeping its proportions.
Rect Fit(const Rect& box, int iw, int ih) {
    // Without a positive size on both sides there is no ratio to compute, and a zero image side
    // would divide by zero; the box is returned unchanged.
    if (iw <= 0 || ih <= 0 || box.width() <= 0 || box.height() <= 0) return box;
    // The smaller ratio makes both sides fit: 640 × 360 in a 320 × 50 box gives min(0.5, 0.139),
    // so the picture becomes about 89 × 50.
    float s = std::min(box.width() / float(iw), box.height() / float(ih));
    Vec2 size{iw * s, ih * s};
    Vec2 min = box.center() - size * 0.5f;
    return Rect{min, min + size};
}

OverlayItem Fill(const Rect& r, Color c, std::string name) {
    OverlayItem item;
    item.kind = OverlayItem::Kind::Fill;
    item.rect = r;
    item.color = c;
    item.name = std::move(name);
    return item;
}

// The text colour keeps the item's default; a caller that needs another sets it on the result, as
// the ad badge does.
OverlayItem Label(const Rect& r, std::string text, float size, std::string name) {
    OverlayItem item;
    item.kind = OverlayItem::Kind::Label;
    item.rect = r;
    item.text = std::move(text);
    item.fontSize = size;
    item.name = std::move(name);
    return item;
}

OverlayItem Picture(const Rect& r, std::shared_ptr<const OverlayImage> image, std::string name) {
    OverlayItem item;
    item.kind = OverlayItem::Kind::Image;
    item.rect = r;
    item.image = std::move(image);
    item.name = std::move(name);
    return item;
}

}  // namespace

// The state of one load, carried from request to request by the HTTP callbacks that hold it.
// RequestLoad fills it before posting; from then on the worker alone works on it, so it needs no
// lock.
struct AdsClient::Load {
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    AdRequest request;
    LoadCallback onLoaded;
    // Set for banner loads. Being weak, it lets the caller drop the view while the load is still
    // running.
    std::weak_ptr<BannerView> banner;
    Clock::time_point started;
    // Wrappers followed so far: checked against the limit, used to name the server in errors, and
    // reported in the response info.
    int wrappers = 0;
    VastTracking tracking;
    VastDocument ad;
};

// The thread starts once the object is fully built and owned by a shared_ptr, which weak_from_this
// needs. It gets a raw pointer because a shared one would keep the client alive and its
// destructor, which stops the thread, would not run.
std::shared_ptr<AdsClient> AdsClient::Create(Options options, Log* log) {
    std::shared_ptr<AdsClient> client(new AdsClient(std::move(options), log));
    client->worker_ = std::thread([raw = client.get()] { raw->Run(); });
    return client;
}

AdsClient::AdsClient(Options options, Log* log) : options_(std::move(options)), log_(log) {}

// Ends the worker before the members it uses go away. Jobs still queued are dropped and unfinished
// loads get no callback. The last reference has to be released off the worker, since a thread
// cannot join itself.
AdsClient::~AdsClient() {
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// ---- worker thread ----

void AdsClient::Run() {
    // The worker's own HTTP client: its callbacks run in its Poll, that is, on this thread. It logs only
    // refused addresses, which the loads report themselves, so its lines go to a log nobody reads.
    Log quiet(false);
    HttpClient::Options httpOptions;
    httpOptions.connectTimeoutMs = options_.connectTimeoutMs;
    httpOptions.totalTimeoutMs = options_.requestTimeoutMs;
    // One client fetches everything, so the creative's size limit also bounds the VAST documents.
    httpOptions.maxBodyBytes = options_.maxCreativeBytes;
    HttpClient http(quiet, httpOptions);
    for (;;) {
        std::vector<Job> jobs;
        {
            std::unique_lock lock(mutex_);
            // Sleeps only when no transfer is running; otherwise the loop has to go on polling.
            // The condition is tested again after each wake-up, because Done signals the same
            // variable.
            if (http.InFlight() == 0) changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            // Takes the whole queue so that jobs run without the lock. Jobs and HTTP callbacks
            // call Post, PostToMain and Done, which lock `mutex_` themselves and would deadlock
            // here.
            jobs.swap(jobs_);
        }
        for (auto& job : jobs) job(http);
        jobs.clear();
        http.Poll();
        // Short waits while transfers run, so that a new job is never kept waiting for long.
        if (http.InFlight() > 0) http.WaitForResults(std::chrono::milliseconds(2));
    }
    // `http` goes here: transfers still running are aborted and their callbacks never run.
}

// Hands a job to the worker; jobs start in the order they were posted. All waiters are woken
// because WaitUntilIdle shares `changed_`, and a single wake-up could go to it instead of the
// worker.
void AdsClient::Post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

// Ends `count` pieces of work and wakes WaitUntilIdle. The minimum stops the unsigned counter from
// wrapping: ending 3 with 2 in flight leaves 0.
void AdsClient::Done(size_t count) {
    {
        std::lock_guard lock(mutex_);
        inFlight_ -= std::min(count, inFlight_);
    }
    changed_.notify_all();
}

// No wake-up is needed, since Update collects the steps on its next call.
void AdsClient::PostToMain(std::function<void()> step) {
    std::lock_guard lock(mutex_);
    toMain_.push_back(std::move(step));
}

// Checks what can be checked without the network, then builds the request address. Each refusal
// goes through Finish, so the receiver hears of it and the in-flight count comes down.
void AdsClient::StartLoad(std::shared_ptr<Load> load, HttpClient& http) {
    if (options_.serverUrl.empty()) {
        Finish(load, nullptr,
               AdError{AdError::Code::InvalidRequest, "no adServerUrl is set, so no ad request was sent"});
        return;
    }
    if (std::string problem = WebAddressProblem(options_.serverUrl); !problem.empty()) {
        Finish(load, nullptr,
               AdError{AdError::Code::InvalidRequest,
                       "adServerUrl refused (" + problem + "), so no ad request was sent"});
        return;
    }
    if (load->unitId.empty()) {
        Finish(load, nullptr, AdError{AdError::Code::InvalidRequest, "the ad unit id is empty"});
        return;
    }
    std::string url = options_.serverUrl;
    // The configured address may already carry a query: "ad?x=1" continues with "&unit=", plain
    // "ad" with "?unit=".
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += "unit=" + UrlEncode(load->unitId) + "&format=" + AdFormatName(load->format);
    // Encoded after joining, so the whole list travels as one query value.
    if (!load->request.keywords.empty()) url += "&keywords=" + UrlEncode(Join(load->request.keywords, ','));
    FetchDocument(std::move(load), url, http);
}

// Fetches one VAST document and acts on its kind, calling itself for a wrapper's target. The
// callback holds `load`, which keeps it alive between requests; `http` can be held by reference
// because its callbacks run inside its own Poll.
void AdsClient::FetchDocument(std::shared_ptr<Load> load, const std::string& url, HttpClient& http) {
    http.Get(url, [this, load, &http](const HttpResult& r) {
        // Tells which hop failed: with no wrapper followed it is the ad server, after two it is
        // "the server of wrapper 2".
        std::string server = load->wrappers == 0 ? std::string("the ad server")
                                                 : "the server of wrapper " + std::to_string(load->wrappers);
        if (!r.ok) {
            // An HTTP status tells more than the transfer's error text, so it is reported when
            // there is one.
            if (r.status >= 400)
                Finish(load, nullptr,
                       AdError{AdError::Code::Network,
                               server + " answered HTTP error " + std::to_string(r.status)});
            else
                Finish(load, nullptr,
                       AdError{AdError::Code::Network, server + " could not be read: " + r.error});
            return;
        }
        // 204 means success without a body, so it is settled before parsing and counts as no fill
        // rather than as a bad answer.
        if (r.status == 204) {
            Finish(load, nullptr,
                   AdError{AdError::Code::NoFill, "no fill: " + server + " had no ad for this request"});
            return;
        }
        VastReadResult read = ReadVast(r.body);
        if (!read.ok) {
            Finish(
                load, nullptr,
                AdError{AdError::Code::InvalidResponse, server + " sent no usable VAST ad: " + read.error});
            return;
        }
        VastDocument& doc = read.document;
        switch (doc.kind) {
            case VastDocument::Kind::NoFill:
                Finish(load, nullptr,
                       AdError{AdError::Code::NoFill, "no fill: " + server + " had no ad for this request"});
                return;
            case VastDocument::Kind::Wrapper:
                // Tested before counting: with a limit of 2, two wrappers are followed and a third
                // fails the load. This also ends a chain of wrappers that point at each other.
                if (load->wrappers >= options_.maxWrapperLevels) {
                    Finish(load, nullptr,
                           AdError{AdError::Code::InvalidResponse,
                                   "more than " + std::to_string(options_.maxWrapperLevels) +
                                       " wrapper levels; the ad is not followed further"});
                    return;
                }
                ++load->wrappers;
                // Collected at every hop, because the wrapper document is gone once the next one
                // is fetched.
                load->tracking.Merge(doc.tracking);
                FetchDocument(load, doc.adTagUri, http);
                return;
            case VastDocument::Kind::Inline:
                // The duration decides when a full-screen ad is complete. Without this check it
                // would become 0 in FetchCreative, and a rewarded ad would pay out on its first
                // Update. Banners have no use for it.
                if (load->format != AdFormat::Banner && !doc.durationSeconds) {
                    Finish(
                        load, nullptr,
                        AdError{AdError::Code::InvalidResponse, server + " sent an ad without a duration"});
                    return;
                }
                load->tracking.Merge(doc.tracking);
                // Moved last, since the merge above still reads the document.
                load->ad = std::move(doc);
                FetchCreative(load, http);
                return;
        }
    });
}

// The last step of a load: fetches the image, decodes it on the worker so that the main thread is
// not held up, and assembles the AdCreative.
void AdsClient::FetchCreative(std::shared_ptr<Load> load, HttpClient& http) {
    http.Get(load->ad.creativeUrl, [this, load](const HttpResult& r) {
        if (!r.ok) {
            // Tested first because an oversized image is a property of the ad, so it is an invalid
            // response and not a network error.
            if (r.tooLong)
                Finish(load, nullptr,
                       AdError{AdError::Code::InvalidResponse,
                               "the creative is larger than " + SizeText(options_.maxCreativeBytes)});
            else if (r.status >= 400)
                Finish(load, nullptr,
                       AdError{AdError::Code::Network,
                               "the creative could not be fetched: HTTP error " + std::to_string(r.status)});
            else
                Finish(load, nullptr,
                       AdError{AdError::Code::Network, "the creative could not be fetched: " + r.error});
            return;
        }
        std::string error;
        std::shared_ptr<const OverlayImage> image = DecodeCreative(r.body, error, options_.maxImageSide);
        if (!image) {
            Finish(load, nullptr, AdError{AdError::Code::InvalidResponse, error});
            return;
        }
        auto creative = std::make_shared<AdCreative>();
        creative->format = load->format;
        creative->image = image;
        creative->durationSeconds = load->ad.durationSeconds.value_or(0);
        double skip = load->ad.skipOffsetSeconds.value_or(options_.defaultSkipSeconds);
        // Keeps the close time within the ad and needs a duration of at least 0. With a default
        // skip of 5, a 15-second ad closes after 5 and a 3-second ad after 3; a banner without a
        // duration gets 0.
        creative->closeAfterSeconds = std::clamp(skip, 0.0, creative->durationSeconds);
        creative->clickThrough = load->ad.clickThrough;
        // Taken from the load, which has the wrappers' tracking merged in; `load->ad` holds just
        // the inline document's own.
        creative->tracking = load->tracking;
        creative->info.adId = load->ad.adId;
        creative->info.adSystem = load->ad.adSystem;
        creative->info.adTitle = load->ad.adTitle;
        creative->info.wrappers = load->wrappers;
        creative->info.width = image->width;
        creative->info.height = image->height;
        creative->info.loadMilliseconds =
            std::chrono::duration<double, std::milli>(Clock::now() - load->started).count();
        Finish(load, std::move(creative), std::nullopt);
    });
}

// The common end of a load, called with either a creative or an error. A full-screen result goes
// to its callback on the worker, wrapped in a FullScreenAd that refers to the client weakly. A
// banner has no callback, so its error is dropped here.
void AdsClient::Finish(const std::shared_ptr<Load>& load, std::shared_ptr<const AdCreative> creative,
                       std::optional<AdError> error) {
    if (load->format == AdFormat::Banner) {
        // The view is the main thread's: it takes the banner in the next Update, which also ends the load.
        std::weak_ptr<BannerView> view = load->banner;
        // Posted after a failure too, because Update ends one load per step; without it the count
        // would stay raised.
        PostToMain([view, creative = std::move(creative)] {
            std::shared_ptr<BannerView> v = view.lock();
            // The view may have been dropped or destroyed since the request, and a failed load
            // leaves the creative it already shows.
            if (v && creative && !v->destroyed_) v->creative_ = creative;
        });
        return;
    }
    std::shared_ptr<FullScreenAd> ad;
    if (creative) ad = std::make_shared<FullScreenAd>(weak_from_this(), std::move(creative));
    LoadCallback callback = std::move(load->onLoaded);
    // A moved-from std::function is in an unspecified state, so it is cleared explicitly.
    load->onLoaded = nullptr;
    // A receiver that throws must not take the worker down; the load is over either way.
    try {
        if (callback) callback(std::move(ad), std::move(error));
    } catch (...) {
    }
    // Counted as finished after the callback, so WaitUntilIdle returns only once the receiver has
    // run.
    Done();
}

// ---- main thread ----

void AdsClient::SetServerUrl(const std::string& url) {
    // The worker reads the options; taking the change as a job keeps it in order with the loads.
    Post([this, url](HttpClient&) { options_.serverUrl = url; });
}

// Answers from the worker without touching the network. As a queued job it sees a server address
// set by an earlier SetServerUrl. It tests only that an address is present; StartLoad checks its
// form.
void AdsClient::Initialize(InitCallback onComplete) {
    {
        std::lock_guard lock(mutex_);
        // Raised before posting; otherwise a WaitUntilIdle right after this call could find the
        // client idle.
        ++inFlight_;
    }
    Post([this, onComplete = std::move(onComplete)](HttpClient&) {
        InitializationStatus status;
        status.serverConfigured = !options_.serverUrl.empty();
        status.description = status.serverConfigured ? "ready" : "ready, but no adServerUrl is set";
        try {
            if (onComplete) onComplete(status);
        } catch (...) {
        }
        Done();
    });
}

void AdsClient::LoadInterstitial(const std::string& unitId, const AdRequest& request, LoadCallback onLoaded) {
    RequestLoad(AdFormat::Interstitial, unitId, request, std::move(onLoaded), {});
}

void AdsClient::LoadRewarded(const std::string& unitId, const AdRequest& request, LoadCallback onLoaded) {
    RequestLoad(AdFormat::Rewarded, unitId, request, std::move(onLoaded), {});
}

// The caller owns the view and the client keeps a weak reference, so a banner disappears when its
// owner lets go. Creation order is also drawing order.
std::shared_ptr<BannerView> AdsClient::CreateBannerView(const std::string& unitId, AdSize size,
                                                        AdPosition position) {
    auto view = std::make_shared<BannerView>(weak_from_this(), unitId, size, position);
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& b) { return b.expired(); });
    banners_.push_back(view);
    return view;
}

// Shared by all formats. The id and the request are copied because the worker reads them after the
// caller has moved on.
void AdsClient::RequestLoad(AdFormat format, const std::string& unitId, const AdRequest& request,
                            LoadCallback onLoaded, std::weak_ptr<BannerView> banner) {
    auto load = std::make_shared<Load>();
    load->format = format;
    load->unitId = unitId;
    load->request = request;
    load->onLoaded = std::move(onLoaded);
    load->banner = std::move(banner);
    // Taken before queueing, so the reported load time includes the wait for the worker.
    load->started = Clock::now();
    {
        std::lock_guard lock(mutex_);
        ++inFlight_;
    }
    Post([this, load](HttpClient& http) { StartLoad(load, http); });
}

size_t AdsClient::InFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

// Returns false on timeout. Banner loads end in Update, so a main thread that waits here while one
// is pending runs into the timeout.
bool AdsClient::WaitUntilIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return inFlight_ == 0; });
}

// Queues one counted request per address. Macros are filled in now, so the time stamp is that of
// the event and not of the transfer.
void AdsClient::SendPings(const std::vector<std::string>& urls) {
    for (const std::string& raw : urls) {
        std::string url = FillMacros(raw);
        {
            std::lock_guard lock(mutex_);
            ++inFlight_;
        }
        // Fire and forget: the answer is not read, a failure changes nothing.
        Post([this, url](HttpClient& http) { http.Get(url, [this](const HttpResult&) { Done(); }); });
    }
}

// An event the ad does not track sends nothing.
void AdsClient::SendEvent(const AdCreative& creative, const std::string& event) {
    auto it = creative.tracking.events.find(event);
    if (it != creative.tracking.events.end()) SendPings(it->second);
}

// The click is reported even when the ad has no address to open.
void AdsClient::Click(const AdCreative& creative) {
    SendPings(creative.tracking.clickTracking);
    if (!creative.clickThrough.empty() && urlOpener_) urlOpener_(creative.clickThrough);
}

void AdsClient::SetCovering(bool covering) {
    if (coveringListener_) coveringListener_(covering);
}

// Puts a loaded ad on screen, or returns false and leaves the current one alone. `creative` must
// not be null. The impression and "start" go out once, here; the listener is told last, when
// `showing_` is already set.
bool AdsClient::BeginShow(std::shared_ptr<const AdCreative> creative, FullScreenAd::RewardCallback onReward) {
    if (showing_) {
        if (log_) log_->Warning("ads: a full-screen ad is already on screen; another is not shown over it");
        return false;
    }
    showing_ = Presentation{};
    showing_->creative = creative;
    showing_->onReward = std::move(onReward);
    SendPings(creative->tracking.impressions);
    SendEvent(*creative, "start");
    SetCovering(true);
    return true;
}

// The main thread's regular step: delivers finished banners, then advances the full-screen ad by
// `seconds`.
void AdsClient::Update(double seconds) {
    std::vector<std::function<void()>> steps;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that the steps run without the lock and the worker can go on posting.
        steps.swap(toMain_);
    }
    for (auto& step : steps) step();
    // After the steps, so an idle client means its banners have received their creatives.
    if (!steps.empty()) Done(steps.size());
    steps.clear();
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& b) { return b.expired(); });

    if (!showing_) return;
    Presentation& p = *showing_;
    // Negative, NaN and infinite steps are ignored; one infinite step would complete the ad at
    // once.
    if (seconds > 0 && std::isfinite(seconds)) p.elapsed += seconds;
    // `completed` latches, so "complete" and the reward happen once per showing.
    if (!p.completed && p.elapsed >= p.creative->durationSeconds) {
        p.completed = true;
        SendEvent(*p.creative, "complete");
        if (p.creative->format == AdFormat::Rewarded && p.onReward) {
            {
                std::lock_guard lock(mutex_);
                ++inFlight_;
            }
            // The reward runs on the worker, like the load callbacks, and is counted so that
            // WaitUntilIdle covers it.
            Post([this, onReward = std::move(p.onReward)](HttpClient&) {
                try {
                    onReward(AdReward{});
                } catch (...) {
                }
                Done();
            });
            p.onReward = nullptr;
        }
    }
    // Must stay last: closing resets `showing_`, and `p` refers into it.
    if (p.completed && closesItself_) CloseFullScreenAd();
}

// "skip" is sent only when the ad closes before completion. Both close events go out, so an ad
// that tracks either name gets its ping.
void AdsClient::CloseFullScreenAd() {
    if (!showing_) return;
    std::shared_ptr<const AdCreative> creative = showing_->creative;
    if (!showing_->completed) SendEvent(*creative, "skip");
    SendEvent(*creative, "close");
    SendEvent(*creative, "closeLinear");
    // A rewarded ad closed before its end drops its reward callback here, unrun.
    showing_.reset();
    // Told after the reset, so a listener that starts another ad from here is not refused.
    SetCovering(false);
}

// Back works only while the close control is visible, so it cannot end an ad sooner than a tap
// could.
void AdsClient::HandleBack() {
    if (showing_ && CloseVisible(*showing_)) CloseFullScreenAd();
}

// The top right corner, with y growing upwards. At scale 1 on 1920 × 1080 it spans x 1856 to 1904
// and y 1016 to 1064.
Rect AdsClient::CloseControlRect(Vec2 screen) const {
    if (!showing_) return {};
    float size = kControlPoints * scale_, margin = kMarginPoints * scale_;
    return Rect{{screen.x - margin - size, screen.y - margin - size}, {screen.x - margin, screen.y - margin}};
}

// The picture's own area, without the bars around it, so taps on the bars are not clicks.
Rect AdsClient::CreativeRect(Vec2 screen) const {
    if (!showing_ || !showing_->creative->image) return {};
    const OverlayImage& image = *showing_->creative->image;
    return Fit(Rect{{0, 0}, screen}, image.width, image.height);
}

// Converts points to pixels and places the box. A 320 × 50 banner at Top on 1280 × 720 with scale
// 1 starts at x 480, y 670.
Rect AdsClient::BannerRect(const BannerView& view, Vec2 screen) const {
    float w = view.size().width * scale_, h = view.size().height * scale_;
    float left = 0, centreX = (screen.x - w) / 2, right = screen.x - w;
    float bottom = 0, centreY = (screen.y - h) / 2, top = screen.y - h;
    Vec2 at;
    switch (view.position()) {
        case AdPosition::Top:
            at = {centreX, top};
            break;
        case AdPosition::Bottom:
            at = {centreX, bottom};
            break;
        case AdPosition::TopLeft:
            at = {left, top};
            break;
        case AdPosition::TopRight:
            at = {right, top};
            break;
        case AdPosition::BottomLeft:
            at = {left, bottom};
            break;
        case AdPosition::BottomRight:
            at = {right, bottom};
            break;
        case AdPosition::Center:
            at = {centreX, centreY};
            break;
    }
    return Rect{at, at + Vec2{w, h}};
}

// Returns true when the event was used and must not reach the game. A click needs press and
// release on the same target, so the press is remembered in between.
bool AdsClient::HandlePointer(const PointerEvent& event, Vec2 screen) {
    Vec2 pos = event.position;
    if (showing_) {
        Presentation& p = *showing_;
        bool closeShown = CloseVisible(p);
        Rect close = CloseControlRect(screen);
        switch (event.kind) {
            case PointerEvent::Kind::Down:
                // A press made before the control appears does not count, even if the finger lifts
                // after it has.
                p.closePressed = closeShown && close.Contains(pos);
                // The control can lie over the picture, so it takes precedence.
                p.creativePressed = !p.closePressed && CreativeRect(screen).Contains(pos);
                break;
            case PointerEvent::Kind::Up:
                if (p.closePressed && closeShown && close.Contains(pos)) {
                    CloseFullScreenAd();
                    // Leaves at once, because `p` no longer refers to a live presentation.
                    return true;
                }
                if (p.creativePressed && CreativeRect(screen).Contains(pos)) Click(*p.creative);
                p.closePressed = p.creativePressed = false;
                break;
            case PointerEvent::Kind::Move:
                break;
        }
        // Nothing reaches the game while the ad covers it.
        return true;
    }
    if (event.kind == PointerEvent::Kind::Down) {
        // Backwards, because later banners are drawn over earlier ones and the topmost should get
        // the press.
        for (auto it = banners_.rbegin(); it != banners_.rend(); ++it) {
            std::shared_ptr<BannerView> v = it->lock();
            if (v && v->visible() && v->loaded() && BannerRect(*v, screen).Contains(pos)) {
                pressedBanner_ = v;
                return true;
            }
        }
        return false;
    }
    // The pressed banner keeps receiving events until release, even outside its box. If it is gone
    // by then, the events pass to the game.
    std::shared_ptr<BannerView> pressed = pressedBanner_.lock();
    if (!pressed) return false;
    if (event.kind == PointerEvent::Kind::Up) {
        // Checked again because the banner may have been hidden, emptied or moved during the
        // press.
        if (pressed->visible() && pressed->loaded() && BannerRect(*pressed, screen).Contains(pos))
            Click(*pressed->creative_);
        pressedBanner_.reset();
    }
    return true;
}

// Appends items from back to front: banners, then the full-screen ad, whose black background
// covers them. Hit testing uses the same rectangle methods, so what is drawn and what can be
// pressed agree.
void AdsClient::BuildOverlay(Vec2 screen, std::vector<OverlayItem>& out) const {
    for (const auto& weak : banners_) {
        std::shared_ptr<BannerView> v = weak.lock();
        if (!v || !v->visible() || !v->loaded()) continue;
        Rect box = BannerRect(*v, screen);
        std::string name = std::string("banner.") + EnumName(v->position());
        out.push_back(Fill(box, {0.08f, 0.08f, 0.08f, 1}, name));
        const OverlayImage& image = *v->creative_->image;
        out.push_back(Picture(Fit(box, image.width, image.height), v->creative_->image, name + ".creative"));
    }
    if (!showing_) return;
    const Presentation& p = *showing_;
    const AdCreative& c = *p.creative;
    out.push_back(Fill(Rect{{0, 0}, screen}, Color::Black(), "ad.background"));
    out.push_back(Picture(CreativeRect(screen), c.image, "ad.creative"));

    float margin = kMarginPoints * scale_, text = kLabelPoints * scale_;
    // 44 × 30 points in the top left corner: x 16 to 60 and y 1034 to 1064 at scale 1 on a
    // 1080-pixel-high screen.
    Rect badge{{margin, screen.y - margin - 30 * scale_}, {margin + 44 * scale_, screen.y - margin}};
    out.push_back(Fill(badge, {0.95f, 0.75f, 0.1f, 1}, "ad.badge"));
    OverlayItem badgeText = Label(badge, "Ad", 18 * scale_, "ad.badge.text");
    badgeText.color = Color::Black();
    out.push_back(badgeText);

    bool closable = CloseVisible(p);
    Rect close = CloseControlRect(screen);
    if (closable) {
        out.push_back(Fill(close, kPanel, "ad.close"));
        out.push_back(Label(close, "\u00d7", 34 * scale_, "ad.close.text"));
    }
    std::string status;
    // Rounds up, so 4.2 seconds show as 5 and 0 appears only at the end. The tiny subtraction
    // keeps rounding noise just above 5 from showing as 6.
    auto secondsLeft = [](double until, double now) {
        return std::to_string(static_cast<int>(std::ceil(std::max(0.0, until - now) - 1e-9)));
    };
    // A rewarded ad keeps its status line beside the close control, while other formats count down
    // only until the control appears.
    if (c.format == AdFormat::Rewarded)
        status =
            p.completed ? "Reward earned" : "Reward in " + secondsLeft(c.durationSeconds, p.elapsed) + " s";
    else if (!closable)
        status = "Close in " + secondsLeft(c.closeAfterSeconds, p.elapsed) + " s";
    if (!status.empty()) {
        float width = 190 * scale_;
        // Makes room for the close control: at scale 1 and width 1920 the box spans x 1658 to 1848
        // beside it, and 1714 to 1904 without it.
        float right = closable ? close.min.x - margin / 2 : screen.x - margin;
        Rect box{{right - width, close.min.y}, {right, close.max.y}};
        out.push_back(Fill(box, kPanel, "ad.countdown"));
        out.push_back(Label(box, status, text, "ad.countdown.text"));
    }
}

}  // namespace th
