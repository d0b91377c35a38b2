/*
 * Loads one rewarded ad, shows it on request and adds its reward to the stored balance. Start
 * requests the ad, OnAdLoaded stores it, ShowAd plays it, and the reward passes through
 * OnRewardEarned to HandleUserEarnedReward. Both results arrive through OnMainThread, which drops
 * them if the unit is no longer alive when the posted step runs.
 */
#include "game/ads/odulluReklam.h"

#include <algorithm>
#include <climits>

#include "engine/ads/AdsClient.h"
#include "engine/core/TypeRegistry.h"
#include "engine/store/PrefStore.h"
#include "game/ads/AdsAccess.h"
#include "game/state/Keys.h"
#include "game/state/SettingKeys.h"

namespace th {

namespace {
constexpr const char* kKeyword = "zelpo-ordane-sample";
}  // namespace

void odulluReklam::Start() {
    if (AdsClient* client = FindAdsClient(engine())) client->Initialize([](const InitializationStatus&) {});
    LoadRewardedAd();
}

void odulluReklam::LoadRewardedAd() {
    // From here until a load succeeds the unit holds no ad, and ShowAd returns without doing
    // anything.
    if (rewardedAd) {
        rewardedAd->Destroy();
        rewardedAd.reset();
    }
    LogInfo("Loading the rewarded ad.");
    AdsClient* client = FindAdsClient(engine());
    if (!client) {
        LogError("Rewarded ad failed to load an ad with error : this game has no ads client");
        return;
    }
    AdRequest request;
    request.keywords = {kKeyword};
    client->LoadRewarded(AdUnitId(engine(), settings::kRewardedAdUnitId, id), request,
                         OnMainThread(*this, &odulluReklam::OnAdLoaded));
}

void odulluReklam::OnAdLoaded(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
    // An ad that comes with an error also counts as a failure. rewardedAd is left untouched, so an
    // ad brought by an overlapping load survives.
    if (!ad || error) {
        LogError("Rewarded ad failed to load an ad with error : " +
                 (error ? error->ToString() : std::string("no ad")));
        return;
    }
    LogInfo("Rewarded ad loaded with response : " + ad->GetResponseInfo().ToString());
    // Replaces an ad from an earlier load, but does not destroy the held ad if the same one is
    // delivered twice.
    if (rewardedAd && rewardedAd != ad) rewardedAd->Destroy();
    rewardedAd = std::move(ad);
}

void odulluReklam::ShowAd() {
    if (!rewardedAd || !rewardedAd->CanShowAd()) return;
    rewardedAd->Show(OnMainThread(*this, &odulluReklam::OnRewardEarned));
}

void odulluReklam::OnRewardEarned(AdReward reward) {
    // rewardedAd is read when the posted step runs, so it can be null or a newer ad if a load was
    // requested after the showing began.
    HandleUserEarnedReward(rewardedAd.get(), reward);
}

void odulluReklam::HandleUserEarnedReward(const FullScreenAd* /*sender*/, const AdReward& /*args*/) {
    PrefStore& prefs = PrefStore::Of(engine());
    // A balance near the top of the range saturates instead of wrapping to a negative amount.
    int64_t money = static_cast<int64_t>(prefs.GetInt(keys::kDolar)) + odulsayı;
    // The sum is formed in 64 bits, so it cannot overflow before the clamp: 2147483000 + 2500
    // gives 2147485500, which is stored as 2147483647.
    prefs.SetInt(keys::kDolar, static_cast<int32_t>(std::clamp<int64_t>(money, INT32_MIN, INT32_MAX)));
    LogInfo("ODULLLL");
}

void odulluReklam::Register(TypeRegistry& types) {
    types.Register<odulluReklam>("odulluReklam")
        .Field("id", &odulluReklam::id)
        .Field("odulsayı", &odulluReklam::odulsayı)
        .Op("LoadRewardedAd", &odulluReklam::LoadRewardedAd)
        .Op("ShowAd", &odulluReklam::ShowAd);
}

}  // namespace th
