#include "game/ads/AdsAccess.h"

#include "engine/ads/AdsClient.h"
#include "engine/net/Settings.h"

namespace th {

AdsClient* FindAdsClient(Engine& engine) {
    return engine.GetService<AdsClient>();
}

std::string AdUnitId(Engine& engine, std::string_view settingKey, const std::string& sceneId) {
    if (const Settings* settings = engine.GetService<Settings>(); settings && settings->Has(settingKey))
        return settings->Get(settingKey);
    return sceneId;
}

}  // namespace th
