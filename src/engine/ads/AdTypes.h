#pragma once
// The small values of the ads client: formats, banner positions and sizes, requests, load errors,
// response info and rewards. Errors and response info have a text form for log lines.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace th {

enum class AdFormat { Interstitial, Rewarded, Banner };
// "interstitial", "rewarded", "banner": the names sent to the ad server.
const char* AdFormatName(AdFormat format);

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

template <>
struct EnumNames<AdPosition> {
    using P = AdPosition;
    static constexpr EnumEntry kEntries[] = {EnumEntry::Of("Top", P::Top),
                                             EnumEntry::Of("Bottom", P::Bottom),
                                             EnumEntry::Of("TopLeft", P::TopLeft),
                                             EnumEntry::Of("TopRight", P::TopRight),
                                             EnumEntry::Of("BottomLeft", P::BottomLeft),
                                             EnumEntry::Of("BottomRight", P::BottomRight),
                                             EnumEntry::Of("Center", P::Center)};
    static constexpr bool kDumpedByName = true;
};

// A banner's size in points (reference pixels of the interface, scaled with it on screen).
struct AdSize {
    int width = 320;
    int height = 50;
    // The standard banner.
    static constexpr AdSize Banner() { return {320, 50}; }
};

struct AdRequest {
    // Sent to the ad server joined by commas.
    std::vector<std::string> keywords;
};

struct AdError {
    enum class Code {
        Internal = 0,
        InvalidRequest = 1,   // no server address, no ad unit id
        Network = 2,          // the server or the creative could not be fetched
        NoFill = 3,           // the server had no ad for this request
        InvalidResponse = 4,  // the answer is not a usable ad
    };
    Code code = Code::Internal;
    std::string message;

    // "Code: 3, Message: no fill: the ad server had no ad for this request"
    std::string ToString() const;
};

// What the ad server said about a loaded ad. The strings come from outside and are cleaned for logs.
struct ResponseInfo {
    std::string adId;
    std::string adSystem;
    std::string adTitle;
    int wrappers = 0;             // wrapper documents followed before the inline ad
    double loadMilliseconds = 0;  // from the load request to the decoded creative
    int width = 0, height = 0;    // creative pixels

    // "Ad id: ..., ad system: ..., title: ..., wrappers: 0, creative: 640x360, loaded in 12 ms"
    std::string ToString() const;
};

// What a rewarded ad reports when the player has earned its reward.
struct AdReward {
    std::string type = "reward";
    int amount = 1;
};

// Answer of initialisation.
struct InitializationStatus {
    bool serverConfigured = false;
    std::string description;
};

}  // namespace th
