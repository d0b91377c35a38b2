#pragma once
// The house ads as an IAB VAST 4 ad server, for the game's ads client:
//
//   GET /ads/vast?unit=ID&format=interstitial|rewarded|banner[&keywords=K]
//       a VAST document: an inline ad of the house ads serving that format (taken in turn), or an empty
//       document when the fill rate says no fill. Full-screen formats get a linear creative (duration,
//       and for interstitials a skip offset) with the image as its media file; banners a non-linear one
//       with the image as its static resource. With --ads-wrappers N the ad comes inside N wrappers.
//   GET /ads/wrapper?level=N&ad=ID&format=F&unit=U   the wrapper chain's next document
//   GET /ads/creatives/FILE                          a creative image
//   GET /ads/track?ad=ID&format=F&unit=U&event=E     a tracking event: one row of "ad_events"
//       (id, time UTC ISO 8601, ad, format, unit, event); events: impression, start, complete, skip,
//       close, closeLinear, click
//
// Fill rate, latency and failures per format come from the command line (AdsOptions). Requests with a
// missing or malformed unit, format or event are answered 400 with the reason. The addresses inside the
// documents are built from the request's Host header when it is a plain host and port, else from the
// server's own address.

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "server/HouseAds.h"

namespace th::server {

class ServerCore;

class AdsEndpoint {
public:
    static constexpr const char* kVastPath = "/ads/vast";
    static constexpr const char* kWrapperPath = "/ads/wrapper";
    static constexpr const char* kTrackPath = "/ads/track";
    static constexpr const char* kCreativePath = "/ads/creatives/";

    // Reads the house ads (std::runtime_error when they are not valid), makes the table, adds the routes.
    explicit AdsEndpoint(ServerCore& core);

    const HouseAds& houseAds() const { return ads_; }

private:
    void HandleVast(const httplib::Request& req, httplib::Response& res);
    void HandleWrapper(const httplib::Request& req, httplib::Response& res);
    void HandleTrack(const httplib::Request& req, httplib::Response& res);

    // Waits `ms` milliseconds, or less when the server stops; false when it stopped.
    bool Wait(int ms);
    // Whether this request of `format` is filled: exactly the share the fill rate gives, spread evenly.
    bool Fills(const std::string& format, double rate);
    // The next house ad of `format` in turn, or nullptr when none serves it.
    const HouseAd* Next(const std::string& format);
    std::string Inline(const HouseAd& ad, const std::string& format, const std::string& unit,
                       const std::string& base, bool withCreative);
    std::string Wrapper(int level, const HouseAd& ad, const std::string& format, const std::string& unit,
                        const std::string& base);
    std::string BaseUrl(const httplib::Request& req) const;

    ServerCore& core_;
    HouseAds ads_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, uint64_t> requests_;  // per format, for the fill rate
    std::map<std::string, size_t> turn_;        // per format, the next ad
    uint64_t servings_ = 0;
};

}  // namespace th::server
