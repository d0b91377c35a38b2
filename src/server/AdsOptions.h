#pragma once
// The command-line options of the house-ads endpoint (AdsEndpoint), so that tests and developers can make
// ad loads succeed, fail or arrive late, per format:
//
//   --ads-dir DIR                 folder of house_ads.json and the creatives (default: the game's assets/ads)
//   --ads-fill FORMAT=RATE        share of requests answered with an ad, 0 to 1 (default 1)
//   --ads-latency FORMAT=MS       milliseconds before the answer, 0 to 60000 (default 0)
//   --ads-failure FORMAT=KIND     none, error (HTTP 500), close (the connection is dropped mid-answer),
//                                 stall (no answer until the client gives up), malformed (not XML),
//                                 no-creative (VAST without an image)
//   --ads-wrappers N              answers come wrapped in N wrapper documents, 0 to 5 (default 0)
//
// FORMAT is interstitial, rewarded, banner or all; several may be given at once, comma-separated
// ("--ads-fill interstitial=0,banner=0.5"), and an option may be repeated.

#include <filesystem>
#include <string>
#include <string_view>

namespace th::server {

enum class AdFailure { None, Error, Close, Stall, Malformed, NoCreative };

struct AdFormatBehaviour {
    double fill = 1;
    int latencyMs = 0;
    AdFailure failure = AdFailure::None;
};

struct AdsOptions {
    std::filesystem::path dir = TIMBERHAUL_SERVER_ADS_DIR;
    AdFormatBehaviour interstitial, rewarded, banner;
    int wrappers = 0;

    // nullptr for a name that is not a format.
    AdFormatBehaviour* For(std::string_view format);
    const AdFormatBehaviour* For(std::string_view format) const;
};

extern const char* const kAdsUsage;

enum class AdsOptionResult { NotAnAdsOption, Read, Wrong };
// Reads one "--ads-..." option and its value into `ads`; Wrong with `error` naming the option and value.
AdsOptionResult ParseAdsOption(const std::string& name, const std::string& value, AdsOptions& ads,
                               std::string& error);

}  // namespace th::server
