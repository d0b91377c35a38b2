/*
 * Creates, shows, hides and ends one banner view, and keeps isShowed in step with the last request
 * so that AdsManager can decide what to do next.
 */
#include "game/ads/BannerReklam.h"

#include "engine/ads/AdsClient.h"
#include "engine/core/TypeRegistry.h"
#include "game/ads/AdsAccess.h"
#include "game/state/SettingKeys.h"

namespace th {

void BannerReklam::Start() {
    isShowed = false;
    if (AdsClient* client = FindAdsClient(engine())) {
        banner = client->CreateBannerView(AdUnitId(engine(), settings::kBannerAdUnitId, idAndroid),
                                          AdSize::Banner(), adPos);
        banner->LoadAd(AdRequest{});
    }
    // AdsManager reads this flag: while it is true, an interstitial turn hides the banner and a
    // banner turn leaves it alone.
    isShowed = true;
}

void BannerReklam::OnDestroy() {
    // The banner belongs to this scene: it must not stay on screen over the next one.
    if (banner) banner->Destroy();
    banner.reset();
}

void BannerReklam::showBanner() {
    // Before Start has run there is no view, so a call then changes just the flag, which Start
    // sets afresh.
    if (banner) banner->Show();
    isShowed = true;
}

void BannerReklam::hideBanner() {
    if (banner) banner->Hide();
    isShowed = false;
}

void BannerReklam::Register(TypeRegistry& types) {
    types.Register<BannerReklam>("BannerReklam")
        .Field("idAndroid", &BannerReklam::idAndroid)
        .Field("adPos", &BannerReklam::adPos)
        .State("isShowed", &BannerReklam::isShowed)
        .Op("showBanner", &BannerReklam::showBanner)
        .Op("hideBanner", &BannerReklam::hideBanner);
}

}  // namespace th
