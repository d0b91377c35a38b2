#pragma once
// Reads one IAB VAST document (versions 2 to 4) as the ad server sends it: an empty document (no fill),
// a wrapper that points at another document, or an inline ad with its impression addresses, tracking
// events, click-through address, one static PNG or JPEG creative, a duration and a skip offset.
//
// The creative is the first that is an image: a linear creative's media file of type image/png or
// image/jpeg, or a non-linear creative's static resource of those types. Video media files are passed
// over. Durations are "HH:MM:SS" or "HH:MM:SS.mmm"; a skip offset is a time or a percentage of the
// duration.
//
// Every reader of this is outside data: text that is not XML, not VAST, or whose numbers are out of range
// gives an error that says what and where, never an exception. Addresses that are not http:// or
// https:// are left out (tracking) or refused (creative, wrapper target). Texts are cut to a sane length
// and stripped of control characters, since they end up in log lines.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace th {

struct VastTracking {
    std::vector<std::string> impressions;
    // Event name as written ("start", "complete", "closeLinear", ...) to its addresses.
    std::map<std::string, std::vector<std::string>> events;
    std::vector<std::string> clickTracking;

    // Adds another document's tracking (a wrapper's, which fires as well as the inline ad's).
    void Merge(const VastTracking& other);
    size_t AddressCount() const;
};

struct VastDocument {
    enum class Kind { NoFill, Inline, Wrapper };
    Kind kind = Kind::NoFill;

    std::string adId;
    std::string adSystem;
    std::string adTitle;
    VastTracking tracking;

    // Inline ads.
    std::string creativeUrl;
    std::string creativeType;  // "image/png" or "image/jpeg"
    std::string clickThrough;  // empty when the ad gives none that is http(s)
    std::optional<double> durationSeconds;
    std::optional<double> skipOffsetSeconds;

    // Wrappers.
    std::string adTagUri;
};

// Longest duration or skip offset accepted, in seconds.
inline constexpr double kMaxVastSeconds = 600;
// Most addresses kept per list, and most bytes of a kept text.
inline constexpr size_t kMaxVastAddresses = 32;
inline constexpr size_t kMaxVastText = 200;

struct VastReadResult {
    bool ok = false;
    std::string error;  // when !ok
    VastDocument document;
};

VastReadResult ReadVast(std::string_view text);

// Seconds of a VAST time "HH:MM:SS" or "HH:MM:SS.mmm"; nullopt when it is not one or is out of range.
std::optional<double> ParseVastTime(std::string_view text);

}  // namespace th
