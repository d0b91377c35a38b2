#pragma once
// The settings the game's maker supplies: web service addresses and ad unit ids, read from
// `settings.json` in the data directory. Every key is optional; a file may look like
//
//     {
//       "registrationBaseUrl": "https://example.com",
//       "appStoreUrl": "https://play.google.com",
//       "notificationServerUrl": "https://example.com",
//       "adServerUrl": "https://example.com/ads/vast",
//       "pushBrokerUrl": "mqtt://127.0.0.1:1883",
//       "interstitialAdUnitId": "...", "rewardedAdUnitId": "...", "bannerAdUnitId": "...",
//       "topBannerAdUnitId": "..."
//     }
//
// The web addresses (the *Url keys but pushBrokerUrl) are kept without a trailing slash and must be
// http:// or https://. The registration, notification and store addresses are scheme and host, so that
// paths can be appended; adServerUrl is the whole address of the ad server's VAST endpoint. pushBrokerUrl
// is the push broker's mqtt://host:port. Defaults: appStoreUrl "https://play.google.com", all others
// empty (an empty registration, notification or ad server address means "do not send"; no broker means no
// push; an empty ad unit id leaves the one the scene gives).
//
// Comments (// and /* */) are allowed.
//
// Bad input never stops the game: a missing file gives the defaults (one info line); a file that is not
// JSON is reported at error level as "<file>:LINE:COLUMN: what" and gives the defaults; an unknown key, a
// value that is not a string or an address that is not http(s) is reported as a warning naming the key,
// and the other keys still apply.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SystemRegistry.h"

namespace th {

class Log;

// Installed by the app as an engine system (it has no hooks); game code reads it with
// engine().systems().Find<Settings>().
class Settings : public EngineSystem {
public:
    // Every key at its default.
    Settings() = default;

    static Settings Load(const std::filesystem::path& file, Log& log);

    // Takes every key that `over` sets; the others keep their values.
    void Apply(const Settings& over);

    // The value the file gave, else the key's default; "" for a key that is not known.
    std::string Get(std::string_view key) const;
    // True when the file gave the key a usable, non-empty value.
    bool Has(std::string_view key) const;

    // Every known key, in the order of the table.
    static std::vector<std::string_view> Keys();

private:
    std::map<std::string, std::string, std::less<>> values_;  // only the keys the file set
};

}  // namespace th
