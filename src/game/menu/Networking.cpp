/*
 * Builds store links from a configurable base address and a fixed path, and opens them through the
 * engine. Both public operations go through OpenStore, so the address lookup and the empty check
 * exist once.
 */
#include "game/menu/Networking.h"

#include "engine/core/Engine.h"
#include "engine/net/Settings.h"
#include "game/state/SettingKeys.h"

namespace th {

namespace {

constexpr const char* kRatePath = "/store/apps/details?id=com.Velmora.Zorvane&hl=en_US&gl=US";
constexpr const char* kMorePath = "/store/apps/developer?id=Velmora&hl=en_US&gl=US";

}  // namespace

void Networking::Rate() {
    OpenStore(kRatePath);
}

void Networking::More() {
    OpenStore(kMorePath);
}

void Networking::OpenStore(const std::string& pathAndQuery) {
    // An engine without the settings service (a bare test engine) uses the settings' defaults.
    const Settings* given = engine().systems().Find<Settings>();
    std::string store = given ? given->Get(settings::kAppStoreUrl) : settings::kAppStoreDefault;
    // An empty address leaves only a path, so nothing is opened and the log names the setting.
    if (store.empty()) {
        LogWarning(std::string("Store link not opened: no ") + settings::kAppStoreUrl + " in settings.json");
        return;
    }
    // Joined as they are; the path brings its own leading slash.
    engine().OpenURL(store + pathAndQuery);
}

void Networking::Register(TypeRegistry& types) {
    types.Register<Networking>("Networking").Op("Rate", &Networking::Rate).Op("More", &Networking::More);
}

}  // namespace th
