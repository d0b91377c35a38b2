/*
 * Runs a top-edge banner from creation to destruction, checking for a missing view at each step so
 * that the unit also runs in an engine without an ads client.
 */
#include "game/ads/BannerRaklam2.h"

#include "engine/ads/AdsClient.h"
#include "engine/core/TypeRegistry.h"
#include "game/ads/AdsAccess.h"
#include "game/state/SettingKeys.h"

namespace th {

void BannerRaklam2::Start() {
    isShowed = false;
    if (AdsClient* client = FindAdsClient(engine())) {
        banner = client->CreateBannerView(AdUnitId(engine(), settings::kTopBannerAdUnitId, idAndroid),
                                          AdSize::Banner(), AdPosition::Top);
        banner->LoadAd(AdRequest{});
    }
    // Set with or without a client, so true does not prove that a view exists.
    isShowed = true;
}

void BannerRaklam2::OnDestroy() {
    if (banner) banner->Destroy();
    // Clearing the pointer makes a later show or hide skip the destroyed view.
    banner.reset();
}

void BannerRaklam2::showBannerr() {
    if (banner) banner->Show();
    isShowed = true;
}

void BannerRaklam2::hideBanner() {
    if (banner) banner->Hide();
    isShowed = false;
}

void BannerRaklam2::Register(TypeRegistry& types) {
    types.Register<BannerRaklam2>("BannerRaklam2")
        .Field("idAndroid", &BannerRaklam2::idAndroid)
        .State("isShowed", &BannerRaklam2::isShowed)
        .Op("showBannerr", &BannerRaklam2::showBannerr)
        .Op("hideBanner", &BannerRaklam2::hideBanner);
}

}  // namespace th
