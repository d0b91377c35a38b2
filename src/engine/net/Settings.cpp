/*
 * Reads named text settings from a JSON file and answers lookups, falling back to each key's
 * default. Load takes the list of known keys, checks every entry by its key's kind and stores only
 * accepted, non-empty values in values_. A bad file or entry is logged and leaves the defaults in
 * force instead of failing the load. Apply lays one set of values over another, and Get looks in
 * values_ first, then at the default.
 */
#include "engine/net/Settings.h"

#include <cctype>
#include <system_error>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/WebAddress.h"

namespace th {

namespace {

// The prefix must be given in lower case, since only the text's characters are lowered before
// comparing.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

Settings Settings::Load(const std::filesystem::path& file, std::vector<SettingKey> keys, Log& log) {
    Settings settings(std::move(keys));
    const std::string where = file.string();
    std::error_code ec;
    // The error_code form does not throw. A file that is simply absent leaves ec clear and is
    // logged as information; a failed lookup sets it and is logged as an error.
    if (!std::filesystem::exists(file, ec)) {
        if (ec)
            log.Error(where + ": cannot be read (" + ec.message() + "); using the defaults");
        else
            log.Info("settings: " + where + " not found; using the defaults");
        return settings;
    }
    Json root;
    try {
        // A settings file holds a handful of short strings.
        JsonLimits limits;
        limits.maxBytes = 1 << 20;
        root = ReadJsonFile(file, limits);
    } catch (const DataError& e) {
        log.Error(std::string(e.what()) + "; using the defaults");
        return settings;
    }
    if (!root.is_object()) {
        log.Error(where + ": expected an object of settings, got " + JsonKindName(root) +
                  "; using the defaults");
        return settings;
    }

    for (const auto& [name, value] : root.items()) {
        const SettingKey* key = settings.Find(name);
        if (!key) {
            log.Warning(where + ": unknown key \"" + OutsideText(name, 120) + "\" ignored");
            continue;
        }
        if (!value.is_string()) {
            log.Warning(where + ": \"" + name + "\" must be a string, got " + JsonKindName(value) +
                        "; using its default");
            continue;
        }
        std::string setting = value.get<std::string>();
        if (key->kind == SettingKey::Kind::BrokerAddress) {
            if (!setting.empty() && (!StartsWithNoCase(setting, "mqtt://") || setting.size() == 7)) {
                log.Warning(where + ": \"" + name +
                            "\" must be an mqtt://host:port address; using its default");
                continue;
            }
        } else if (key->kind != SettingKey::Kind::Text) {
            if (setting.find_first_of("?#") == std::string::npos)
                while (!setting.empty() && setting.back() == '/') setting.pop_back();
            const auto rule =
                key->kind == SettingKey::Kind::BaseAddress ? AddressKind::Base : AddressKind::Full;
            std::string problem = setting.empty() ? "" : WebAddressProblem(setting, rule);
            if (!problem.empty()) {
                log.Warning(where + ": \"" + name + "\" refused: " + problem + "; using its default");
                continue;
            }
        }
        // Not storing it keeps Has false, lets Get return the default, and stops Apply from
        // replacing another set's value with nothing.
        if (setting.empty()) continue;  // an empty value reads as unset
        settings.values_[name] = std::move(setting);
    }
    log.Info("settings: loaded " + where);
    return settings;
}

// Only values set in `over` are copied; its defaults stay behind, so a key it leaves unset keeps
// the value held here.
void Settings::Apply(const Settings& over) {
    for (const auto& [key, value] : over.values_) values_[key] = value;
}

// The pointer leads into keys_ and holds only while that list is unchanged. Null means the name is
// not a known key.
const SettingKey* Settings::Find(std::string_view name) const {
    for (const auto& key : keys_)
        if (key.name == name) return &key;
    return nullptr;
}

// A name that is neither set nor known yields empty text, not an error.
std::string Settings::Get(std::string_view key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    const SettingKey* known = Find(key);
    return known ? known->defaultValue : std::string();
}

bool Settings::Has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// Lists every known key in its given order, set or not. The entries are views, not copies, so they
// must not outlive the names they refer to.
std::vector<std::string_view> Settings::Keys() const {
    std::vector<std::string_view> names;
    for (const auto& key : keys_) names.push_back(key.name);
    return names;
}

}  // namespace th
