#include "engine/net/Settings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/net/Url.h"

namespace th {

namespace {

enum class Kind {
    Text,
    HttpAddress,    // an http(s) base address: validated, trailing slashes removed
    BrokerAddress,  // mqtt://host:port; the push client checks the rest and says what is wrong
};

struct KnownKey {
    std::string_view name;
    std::string_view defaultValue;
    Kind kind;
};

// Adding a setting is one line here.
constexpr KnownKey kKnownKeys[] = {
    {"registrationBaseUrl", "", Kind::HttpAddress},
    {"appStoreUrl", "https://play.google.com", Kind::HttpAddress},
    {"notificationServerUrl", "", Kind::HttpAddress},
    {"adServerUrl", "", Kind::HttpAddress},
    {"pushBrokerUrl", "", Kind::BrokerAddress},
    {"interstitialAdUnitId", "", Kind::Text},
    {"rewardedAdUnitId", "", Kind::Text},
    {"bannerAdUnitId", "", Kind::Text},
    {"topBannerAdUnitId", "", Kind::Text},
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}
// A settings file holds a handful of short strings.
constexpr size_t kMaxSettingsBytes = 1 << 20;

const KnownKey* FindKey(std::string_view name) {
    for (const auto& key : kKnownKeys)
        if (key.name == name) return &key;
    return nullptr;
}

const char* JsonTypeName(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        default:
            return "not a string";
    }
}

// Line and column (both from 1) of the character at `offset`, the one the parser stopped on.
std::pair<size_t, size_t> LineAndColumn(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return {line, offset - lineStart + 1};
}

// The parser's own words without its exception prefix and position ("syntax error while parsing ...").
std::string ParseErrorDetail(const std::string& what) {
    size_t column = what.find("column ");
    size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

Settings Settings::Load(const std::filesystem::path& file, Log& log) {
    Settings settings;
    const std::string where = file.string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (ec)
            log.Error(where + ": cannot be read (" + ec.message() + "); using the defaults");
        else
            log.Info("settings: " + where + " not found; using the defaults");
        return settings;
    }
    std::string text, why;
    if (!ReadTextFile(file, text, why, kMaxSettingsBytes)) {
        log.Error(where + ": cannot be read (" + why + "); using the defaults");
        return settings;
    }

    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        // `byte` counts the characters read, the offending one included.
        auto [line, column] = LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1);
        log.Error(where + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                  ParseErrorDetail(e.what()) + "; using the defaults");
        return settings;
    }
    if (!root.is_object()) {
        log.Error(where + ": expected an object of settings, found " + std::string(JsonTypeName(root)) +
                  "; using the defaults");
        return settings;
    }

    for (const auto& [name, value] : root.items()) {
        const KnownKey* key = FindKey(name);
        if (!key) {
            log.Warning(where + ": unknown key \"" + name + "\" ignored");
            continue;
        }
        if (!value.is_string()) {
            log.Warning(where + ": \"" + name + "\" must be a string, found " + JsonTypeName(value) +
                        "; using its default");
            continue;
        }
        std::string setting = value.get<std::string>();
        if (key->kind == Kind::HttpAddress) {
            while (!setting.empty() && setting.back() == '/') setting.pop_back();
            if (!setting.empty() && !IsSafeHttpUrl(setting)) {
                log.Warning(where + ": \"" + name +
                            "\" must be an http:// or https:// address with a host; using its default");
                continue;
            }
        } else if (key->kind == Kind::BrokerAddress) {
            if (!setting.empty() && (!StartsWithNoCase(setting, "mqtt://") || setting.size() == 7)) {
                log.Warning(where + ": \"" + name +
                            "\" must be an mqtt://host:port address; using its default");
                continue;
            }
        }
        if (setting.empty()) continue;  // an empty value reads as unset
        settings.values_[name] = std::move(setting);
    }
    log.Info("settings: loaded " + where);
    return settings;
}

void Settings::Apply(const Settings& over) {
    for (const auto& [key, value] : over.values_) values_[key] = value;
}

std::string Settings::Get(std::string_view key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    const KnownKey* known = FindKey(key);
    return known ? std::string(known->defaultValue) : std::string();
}

bool Settings::Has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::vector<std::string_view> Settings::Keys() {
    std::vector<std::string_view> names;
    for (const auto& key : kKnownKeys) names.push_back(key.name);
    return names;
}

}  // namespace th
