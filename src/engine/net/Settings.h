#pragma once
// The settings the game's maker supplies (web service addresses, ad unit ids...), read from
// `settings.json` in the data directory. The engine knows no setting by name: the game hands over the
// table of its keys, with their defaults and which of them are web addresses. A file may look like
//
//     {
//       // comments are allowed
//       "registrationBaseUrl": "https://example.com",
//       "bannerAdUnitId": "..."
//     }
//
// Every key is optional. Web address keys follow the address rule (engine/core/WebAddress.h: http or
// https, a host, no user-info); a base address, which paths are appended to, moreover has no query and
// no fragment. Web addresses without a query or fragment are kept without a trailing slash. A broker
// address is mqtt://host[:port] (the push client checks the rest). An empty value reads as unset.
//
// Bad input never stops the game: a missing file gives the defaults (one info line); a file that cannot
// be read ("<file>: cannot be read (why)", larger than 1 MiB included) or is not JSON
// ("<file>:LINE:COLUMN: what") is reported at error level and gives the defaults;
// an unknown key, a value that is not a string or an address that breaks the address rule is reported as
// a warning naming the key, and the other keys still apply.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SystemRegistry.h"

namespace th {

class Log;

struct SettingKey {
    enum class Kind {
        Text,
        BaseAddress,    // a web address that paths are appended to
        Address,        // a whole web address (queries may be appended to it)
        BrokerAddress,  // mqtt://host[:port]
    };
    std::string name;
    std::string defaultValue;
    Kind kind = Kind::Text;
};

// Installed by the app as an engine system (it has no hooks); game code reads it with
// engine().systems().Find<Settings>().
class Settings : public EngineSystem {
public:
    // Knows no keys: every Get reads "".
    Settings() = default;
    // Every key at its default.
    explicit Settings(std::vector<SettingKey> keys) : keys_(std::move(keys)) {}

    static Settings Load(const std::filesystem::path& file, std::vector<SettingKey> keys, Log& log);

    // Takes every key that `over` sets; the others keep their values.
    void Apply(const Settings& over);

    // The value the file gave, else the key's default; "" for a key that is not known.
    std::string Get(std::string_view key) const;
    // True when the file gave the key a usable, non-empty value.
    bool Has(std::string_view key) const;

    // Every known key, in the order of the table.
    std::vector<std::string_view> Keys() const;

private:
    const SettingKey* Find(std::string_view name) const;

    std::vector<SettingKey> keys_;
    std::map<std::string, std::string, std::less<>> values_;  // only the keys the file set
};

}  // namespace th
