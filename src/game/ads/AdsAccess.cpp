/*
 * Looks up the optional ads client and chooses between a configured ad unit id and the scene's
 * own, so callers also work in an engine lacking either system.
 */
#include "game/ads/AdsAccess.h"

#include "engine/ads/AdsClient.h"
#include "engine/ads/AdsSystem.h"
#include "engine/net/Settings.h"

namespace th {

AdsClient* FindAdsClient(Engine& engine) {
    AdsSystem* ads = engine.systems().Find<AdsSystem>();
    return ads ? &ads->client() : nullptr;
}

std::string AdUnitId(Engine& engine, std::string_view settingKey, const std::string& sceneId) {
    if (const Settings* settings = engine.systems().Find<Settings>(); settings && settings->Has(settingKey))
        return settings->Get(settingKey);
    return sceneId;
}

}  // namespace th
