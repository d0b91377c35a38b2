/*
 * Takes one interstitial ad through request, arrival and display. Start, and a Show that finds
 * nothing to show, both lead to LoadInterstitialAd; its result travels through OnMainThread to
 * OnAdLoaded, which puts the ad into interstitialAd for a later Show.
 */
#include "game/ads/AdsGecis.h"

#include "engine/ads/AdsClient.h"
#include "engine/core/TypeRegistry.h"
#include "game/ads/AdsAccess.h"
#include "game/state/SettingKeys.h"

namespace th {

namespace {
constexpr const char* kKeyword = "zelpo-ordane-sample";
}  // namespace

void AdsGecis::Start() {
    // Initialisation is not waited for: its callback is empty and the load is requested straight
    // after.
    if (AdsClient* client = FindAdsClient(engine())) client->Initialize([](const InitializationStatus&) {});
    LoadInterstitialAd();
}

void AdsGecis::LoadInterstitialAd() {
    // The old ad goes before the new one is requested, so a Show made in between finds nothing and
    // requests another load.
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
    LogInfo("Loading the interstitial ad.");
    AdsClient* client = FindAdsClient(engine());
    if (!client) {
        LogError("interstitial ad failed to load an ad with error : this game has no ads client");
        return;
    }
    AdRequest request;
    request.keywords = {kKeyword};
    client->LoadInterstitial(AdUnitId(engine(), settings::kInterstitialAdUnitId, id_Android), request,
                             OnMainThread(*this, &AdsGecis::OnAdLoaded));
}

void AdsGecis::OnAdLoaded(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
    if (!ad || error) {
        // A failure leaves whatever is held as it is: when two loads overlap, a late failure must not
        // throw away the ad the other one brought.
        LogError("interstitial ad failed to load an ad with error : " +
                 (error ? error->ToString() : std::string("no ad")));
        return;
    }
    LogInfo("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
    // The later arrival wins: if A is held when B arrives, A is destroyed and B kept. The pointer
    // comparison stops a repeated delivery of the same ad from destroying it.
    if (interstitialAd && interstitialAd != ad) interstitialAd->Destroy();
    interstitialAd = std::move(ad);
}

void AdsGecis::Show() {
    if (interstitialAd && interstitialAd->CanShowAd()) {
        LogInfo("Showing interstitial ad.");
        interstitialAd->Show();
        return;
    }
    // The ad requested here is not shown when it arrives; that takes another Show.
    LogError("Interstitial ad is not ready yet.");
    LoadInterstitialAd();
}

void AdsGecis::Register(TypeRegistry& types) {
    types.Register<AdsGecis>("AdsGecis")
        .Field("id_Android", &AdsGecis::id_Android)
        .Op("LoadInterstitialAd", &AdsGecis::LoadInterstitialAd)
        .Op("Show", &AdsGecis::Show);
}

}  // namespace th
