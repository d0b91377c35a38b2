/*
 * Turns the ads client's values into text: formats into their wire names, and errors and response
 * info into one-line strings for logs.
 */
#include "engine/ads/AdTypes.h"

#include <cmath>

namespace th {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Banner:
            return "banner";
    }
    // Reached only by a value outside the enum, which is then named like the default format.
    return "interstitial";
}

std::string AdError::ToString() const {
    return "Code: " + std::to_string(static_cast<int>(code)) + ", Message: " + message;
}

std::string ResponseInfo::ToString() const {
    // Replaces an empty string so that a missing field still shows in the line.
    auto orNone = [](const std::string& s) { return s.empty() ? std::string("(none)") : s; };
    return "Ad id: " + orNone(adId) + ", ad system: " + orNone(adSystem) + ", title: " + orNone(adTitle) +
           ", wrappers: " + std::to_string(wrappers) + ", creative: " + std::to_string(width) + "x" +
           std::to_string(height) + ", loaded in " + std::to_string(std::lround(loadMilliseconds)) + " ms";
}

}  // namespace th
