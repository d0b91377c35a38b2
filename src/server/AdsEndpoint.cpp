/*
 * Serves house ads as VAST XML over HTTP and records what players report back. An ad request is
 * checked, delayed or failed on demand, then goes through the fill count and the rotation to an
 * inline ad or a chain of wrappers ending in one. The XML carries links back to this server for
 * the creative and for tracking, and the tracking handler writes those reports to the database.
 * Handlers share the counters and the stop flag under one mutex, and stopping the server wakes
 * requests that are still waiting.
 */
#include "server/AdsEndpoint.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

#include "server/ServerCore.h"

namespace th::server {

namespace {

// The event names the tracking handler accepts. A name used in a generated tracking link has to be
// in this list, or its report is rejected.
const char* const kEvents[] = {"impression", "start", "complete", "skip", "close", "closeLinear", "click"};

bool IsFormat(const std::string& f) {
    return f == "interstitial" || f == "rewarded" || f == "banner";
}

// An ad unit id: 1 to 128 printable ASCII characters.
bool IsUnit(const std::string& u) {
    // The bounds leave out the space (0x20) and DEL (0x7f). Bytes from 0x80 up fail whether char
    // is signed or not: they are either negative or above the limit.
    return !u.empty() && u.size() <= 128 &&
           std::all_of(u.begin(), u.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// Percent-encodes every byte outside the unreserved URL characters, so a value cannot end its
// query parameter: "a&b" becomes "a%26b".
std::string Encode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char shifted right would index before the start of
    // the digit table.
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Replaces quotes as well as the markup characters, so the result fits both element text and
// attribute values.
std::string Xml(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Addresses go in CDATA sections; ours never hold "]]>", since every value in them is percent-encoded.
std::string Cdata(const std::string& url) {
    return "<![CDATA[" + url + "]]>";
}

// Formats as HH:MM:SS.mmm. Rounding to whole milliseconds before splitting lets the carry run
// through: 59.9996 s becomes 60000 ms and prints as 00:01:00.000, not as 60 seconds.
std::string VastTime(double seconds) {
    int ms = static_cast<int>(std::lround(seconds * 1000));
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

// A VAST document without an Ad element is the regular answer for "no ad", so a request left
// unfilled still gets a valid response.
const char* const kEmptyVast =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VAST version=\"4.1\" "
    "xmlns=\"http://www.iab.com/VAST\"/>\n";

}  // namespace

// Creates the table before the routes, since the tracking handler inserts into it. The handlers
// keep a pointer to this object, so it has to outlive their use by the server core.
AdsEndpoint::AdsEndpoint(ServerCore& core) : core_(core), ads_(HouseAds::Load(core.options().ads.dir)) {
    core_.database().Exec(
        "CREATE TABLE IF NOT EXISTS ad_events ("
        "id INTEGER PRIMARY KEY, time TEXT NOT NULL, ad TEXT NOT NULL, format TEXT NOT NULL, "
        "unit TEXT NOT NULL, event TEXT NOT NULL)");
    core_.Get(kVastPath,
              [this](const httplib::Request& req, httplib::Response& res) { HandleVast(req, res); });
    core_.Get(kWrapperPath,
              [this](const httplib::Request& req, httplib::Response& res) { HandleWrapper(req, res); });
    core_.Get(kTrackPath,
              [this](const httplib::Request& req, httplib::Response& res) { HandleTrack(req, res); });
    for (const HouseAd& ad : ads_.ads()) {
        // The handler keeps its own copies of the name and type. One route per loaded ad means
        // that the lookup never uses a file name taken from the request.
        std::string file = ad.creative, type = ad.mimeType;
        core_.Get(kCreativePath + file, [this, file, type](const httplib::Request&, httplib::Response& res) {
            res.set_content(*ads_.Creative(file), type);
        });
    }
    core_.OnStop([this] {
        {
            // Setting the flag under the mutex keeps a waiter from missing the stop between
            // testing the flag and going to sleep.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
    });
    core_.log().info("ads: {} house ads from {}", ads_.ads().size(), core.options().ads.dir.string());
}

// Sleeps for up to ms milliseconds but ends early when the server stops; returns false in that
// case, so the caller can give up. The predicate also sends the thread back to sleep after a
// spurious wake-up.
bool AdsEndpoint::Wait(int ms) {
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
    return !stopping_;
}

bool AdsEndpoint::Fills(const std::string& format, double rate) {
    std::lock_guard lock(mutex_);
    uint64_t n = requests_[format]++;
    // The n-th request is filled when it takes the filled count past the next whole number.
    return std::floor((n + 1) * rate + 1e-9) > std::floor(n * rate + 1e-9);
}

// Takes turns among the ads that serve the format: with two of them, A, B, A. The result points
// into ads_, so it holds only while that list stays unchanged.
const HouseAd* AdsEndpoint::Next(const std::string& format) {
    std::vector<const HouseAd*> serving;
    for (const HouseAd& ad : ads_.ads())
        if (ad.Serves(format)) serving.push_back(&ad);
    // Returning here also keeps the modulo below from dividing by zero.
    if (serving.empty()) return nullptr;
    std::lock_guard lock(mutex_);
    return serving[turn_[format]++ % serving.size()];
}

// Builds links from the host the client itself used, so that they work from where it sits. The
// header is client input that ends up in CDATA sections, so only host, port and IPv6 bracket
// characters pass; with ">" excluded it cannot close a section. Otherwise the core's own base
// address is used.
std::string AdsEndpoint::BaseUrl(const httplib::Request& req) const {
    std::string host = req.get_header_value("Host");
    bool plain = !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == ':' || c == '[' || c == ']';
    });
    return plain ? "http://" + host : core_.BaseUrl();
}

// Builds the final ad document: a NonLinear creative for a banner, a Linear one for the two other
// formats. With withCreative false the structure and the tracking stay, but the ad's own creative
// is not linked.
std::string AdsEndpoint::Inline(const HouseAd& ad, const std::string& format, const std::string& unit,
                                const std::string& base, bool withCreative) {
    uint64_t serving;
    {
        std::lock_guard lock(mutex_);
        // Incremented before use, so the first serving is number 1; the lock gives parallel
        // requests different numbers.
        serving = ++servings_;
    }
    // The format goes in unencoded because the handlers let through only the three plain words; ad
    // id and unit can hold reserved characters.
    auto track = [&](const std::string& event) {
        return base + kTrackPath + "?ad=" + Encode(ad.id) + "&format=" + format + "&unit=" + Encode(unit) +
               "&event=" + event;
    };
    auto tracking = [&](std::initializer_list<const char*> events) {
        std::string out = "<TrackingEvents>";
        for (const char* e : events)
            out += "<Tracking event=\"" + std::string(e) + "\">" + Cdata(track(e)) + "</Tracking>";
        return out + "</TrackingEvents>";
    };
    std::string creativeUrl = base + kCreativePath + ad.creative;
    std::string size =
        " width=\"" + std::to_string(ad.width) + "\" height=\"" + std::to_string(ad.height) + "\"";
    std::string creative;
    if (format == "banner") {
        // Without the creative, the title stands in as a small HTML snippet. It is escaped even
        // inside CDATA, because the player reads the content as HTML, and an escaped ">" cannot
        // end the section.
        creative =
            "<NonLinearAds>" + tracking({"close"}) + "<NonLinear" + size + ">" +
            (withCreative ? "<StaticResource creativeType=\"" + ad.mimeType + "\">" + Cdata(creativeUrl) +
                                "</StaticResource>"
                          : "<HTMLResource>" + Cdata("<p>" + Xml(ad.title) + "</p>") + "</HTMLResource>") +
            "<NonLinearClickThrough>" + Cdata(ad.clickThrough) + "</NonLinearClickThrough>" +
            "<NonLinearClickTracking>" + Cdata(track("click")) + "</NonLinearClickTracking>" +
            "</NonLinear></NonLinearAds>";
    } else {
        // Only an interstitial can be skipped; a rewarded ad gets no skipoffset. An ad without its
        // own offset uses 5 seconds, written 00:00:05.000.
        std::string skip;
        if (format == "interstitial")
            skip = " skipoffset=\"" + VastTime(ad.skipOffsetSeconds.value_or(5)) + "\"";
        std::string media = withCreative ? "<MediaFile delivery=\"progressive\" type=\"" + ad.mimeType +
                                               "\"" + size + ">" + Cdata(creativeUrl) + "</MediaFile>"
                                         : "<MediaFile delivery=\"progressive\" type=\"video/mp4\"" + size +
                                               ">" + Cdata(base + "/ads/none.mp4") + "</MediaFile>";
        creative = "<Linear" + skip + "><Duration>" + VastTime(ad.durationSeconds) + "</Duration>" +
                   tracking({"start", "complete", "skip", "closeLinear"}) + "<VideoClicks><ClickThrough>" +
                   Cdata(ad.clickThrough) + "</ClickThrough><ClickTracking>" + Cdata(track("click")) +
                   "</ClickTracking></VideoClicks><MediaFiles>" + media + "</MediaFiles></Linear>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<VAST version=\"4.1\" xmlns=\"http://www.iab.com/VAST\">\n"
           " <Ad id=\"" +
           Xml(ad.id) +
           "\">\n  <InLine>\n"
           "   <AdSystem version=\"1\">timberhaul-server house ads</AdSystem>\n"
           "   <AdServingId>" +
           std::to_string(serving) +
           "</AdServingId>\n"
           "   <AdTitle>" +
           Xml(ad.title) +
           "</AdTitle>\n"
           "   <Impression id=\"house\">" +
           Cdata(track("impression")) +
           "</Impression>\n"
           "   <Creatives><Creative id=\"" +
           Xml(ad.id) + "-" + format + "\" adId=\"" + Xml(ad.id) + "\">" + creative +
           "</Creative></Creatives>\n  </InLine>\n </Ad>\n</VAST>\n";
}

// The level is the number of wrappers still to follow this one. With two wrappers configured, the
// first links to level=1 and is named wrapper-2, the second links to level=0 and is named
// wrapper-1, and level 0 returns the inline ad. The link carries the chosen ad along, so the chain
// neither counts as further requests nor moves the rotation on.
std::string AdsEndpoint::Wrapper(int level, const HouseAd& ad, const std::string& format,
                                 const std::string& unit, const std::string& base) {
    std::string next = base + kWrapperPath + "?level=" + std::to_string(level) + "&ad=" + Encode(ad.id) +
                       "&format=" + format + "&unit=" + Encode(unit);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<VAST version=\"4.1\" xmlns=\"http://www.iab.com/VAST\">\n"
           " <Ad id=\"" +
           Xml(ad.id) + "-wrapper-" + std::to_string(level + 1) +
           "\">\n  <Wrapper>\n"
           "   <AdSystem version=\"1\">timberhaul-server wrapper</AdSystem>\n"
           "   <VASTAdTagURI>" +
           Cdata(next) + "</VASTAdTagURI>\n  </Wrapper>\n </Ad>\n</VAST>\n";
}

void AdsEndpoint::HandleVast(const httplib::Request& req, httplib::Response& res) {
    std::string format = req.get_param_value("format");
    std::string unit = req.get_param_value("unit");
    if (!IsFormat(format))
        return ServerCore::Reject(res, 400, "format must be interstitial, rewarded or banner");
    if (!IsUnit(unit)) return ServerCore::Reject(res, 400, "unit must be 1 to 128 printable characters");
    if (req.get_param_value("keywords").size() > 512)
        return ServerCore::Reject(res, 400, "keywords are longer than 512 bytes");
    // The dereference relies on the format check above.
    const AdFormatBehaviour& behaviour = *core_.options().ads.For(format);
    // The delay comes before the failure switch, so latency and a failure can be combined.
    if (behaviour.latencyMs > 0 && !Wait(behaviour.latencyMs))
        return ServerCore::Reject(res, 503, "the server is stopping");
    switch (behaviour.failure) {
        case AdFailure::None:
            break;
        case AdFailure::Error:
            return ServerCore::Reject(res, 500, "ad server failure (as --ads-failure asks)");
        case AdFailure::Close:
            // The headers promise a body that never comes: the connection drops mid-answer.
            res.set_content_provider(4096, "application/xml",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        case AdFailure::Stall:
            // Holds the request for up to ten minutes (600000 ms), or until the server stops,
            // before answering.
            Wait(10 * 60 * 1000);
            return ServerCore::Reject(res, 503, "the server is stopping");
        case AdFailure::Malformed:
            res.set_content("<VAST version=\"4.1\"><Ad id=\"broken\"><InLine><AdTitle>cut off",
                            "application/xml");
            return;
        // Goes on to the normal path, where the answer is built without its creative.
        case AdFailure::NoCreative:
            break;
    }
    // Requests that failed above never reach the fill count. Next runs only for a filled request,
    // so an unfilled one does not use up an ad's turn.
    const HouseAd* ad = Fills(format, behaviour.fill) ? Next(format) : nullptr;
    if (!ad) {
        res.set_content(kEmptyVast, "application/xml");
        return;
    }
    std::string base = BaseUrl(req);
    int wrappers = core_.options().ads.wrappers;
    // A missing creative skips the wrappers, because their links do not carry the failure and the
    // wrapper handler always ends in an ad with its creative. The first wrapper takes one off the
    // count, hence wrappers - 1.
    if (wrappers > 0 && behaviour.failure != AdFailure::NoCreative)
        res.set_content(Wrapper(wrappers - 1, *ad, format, unit, base), "application/xml");
    else
        res.set_content(Inline(*ad, format, unit, base, behaviour.failure != AdFailure::NoCreative),
                        "application/xml");
}

void AdsEndpoint::HandleWrapper(const httplib::Request& req, httplib::Response& res) {
    std::string format = req.get_param_value("format");
    std::string unit = req.get_param_value("unit");
    const HouseAd* ad = ads_.Find(req.get_param_value("ad"));
    std::string levelText = req.get_param_value("level");
    // from_chars leaves the value alone when it finds no number, so a missing or non-numeric level
    // stays -1 and is rejected below.
    int level = -1;
    std::from_chars(levelText.data(), levelText.data() + levelText.size(), level);
    // The null test on ad has to come before Serves. The upper limit bounds the chain: a request
    // at level 5 leads through at most five more wrappers.
    if (!IsFormat(format) || !IsUnit(unit) || !ad || !ad->Serves(format) || level < 0 || level > 5)
        return ServerCore::Reject(res, 400,
                                  "a wrapper needs level 0 to 5, a house ad, its format and a unit");
    std::string base = BaseUrl(req);
    res.set_content(
        level > 0 ? Wrapper(level - 1, *ad, format, unit, base) : Inline(*ad, format, unit, base, true),
        "application/xml");
}

// Checks event, format, unit and ad before writing, so a rejected report leaves no row.
void AdsEndpoint::HandleTrack(const httplib::Request& req, httplib::Response& res) {
    std::string event = req.get_param_value("event");
    std::string format = req.get_param_value("format");
    std::string unit = req.get_param_value("unit");
    std::string adId = req.get_param_value("ad");
    if (std::find(std::begin(kEvents), std::end(kEvents), event) == std::end(kEvents))
        return ServerCore::Reject(res, 400, "unknown tracking event");
    if (!IsFormat(format) || !IsUnit(unit) || !ads_.Find(adId))
        return ServerCore::Reject(res, 400, "a tracking event needs a house ad, its format and a unit");
    // The values are bound to placeholders rather than joined into the SQL text, since the unit is
    // free text from the client.
    core_.database().Insert("INSERT INTO ad_events (time, ad, format, unit, event) VALUES (?, ?, ?, ?, ?)",
                            {ServerCore::UtcNow(), adId, format, unit, event});
    ServerCore::Answer(res, "");
}

}  // namespace th::server
