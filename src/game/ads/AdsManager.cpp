#include "game/ads/AdsManager.h"

#include <climits>

#include "engine/core/TypeRegistry.h"

namespace th {

namespace {
constexpr int32_t kPacing = 9;
}  // namespace

void AdsManager::Start() {
    StartRoutine(OpenBannerObject());
}

Routine AdsManager::OpenBannerObject() {
    co_await WaitSeconds{time};
    if (BannerReklam* banner = bannerReklam.Get()) banner->entity().SetActive(true);
}

void AdsManager::ShowInterstitial() {
    BannerReklam* banner = bannerReklam.Get();
    if (adscount % kPacing == 0) {
        if (banner && banner->isShowed) banner->hideBanner();
        if (AdsGecis* unit = adsGecis.Get()) unit->Show();
    } else if (banner && !banner->isShowed) {
        banner->showBanner();
    }
    // Wraps to 0 instead of overflowing (after two billion calls, or a script's extreme value).
    adscount = adscount == INT32_MAX ? 0 : adscount + 1;
}

void AdsManager::DirectGecisShow() {
    if (BannerReklam* banner = bannerReklam.Get(); banner && banner->isShowed) banner->hideBanner();
    if (AdsGecis* unit = adsGecis.Get()) unit->Show();
}

void AdsManager::ShowRewardedVideo() {
    if (th::odulluReklam* unit = odulluReklam.Get()) unit->ShowAd();
}

void AdsManager::ShowBanner() {
    // A control that asks for the banner means it to be seen, so a hidden banner comes back, as on a
    // banner turn of ShowInterstitial.
    if (BannerReklam* banner = bannerReklam.Get()) banner->showBanner();
}

void AdsManager::HideBanner() {
    if (BannerReklam* banner = bannerReklam.Get(); banner && banner->isShowed) banner->hideBanner();
}

void AdsManager::Register(TypeRegistry& types) {
    types.Register<AdsManager>("AdsManager")
        .Field("adsGecis", &AdsManager::adsGecis)
        .Field("odulluReklam", &AdsManager::odulluReklam)
        .Field("bannerReklam", &AdsManager::bannerReklam)
        .Field("time", &AdsManager::time)
        .State("adscount", &AdsManager::adscount)
        .Op("ShowInterstitial", &AdsManager::ShowInterstitial)
        .Op("DirectGecisShow", &AdsManager::DirectGecisShow)
        .Op("ShowRewardedVideo", &AdsManager::ShowRewardedVideo)
        .Op("ShowBanner", &AdsManager::ShowBanner)
        .Op("HideBanner", &AdsManager::HideBanner);
}

}  // namespace th
