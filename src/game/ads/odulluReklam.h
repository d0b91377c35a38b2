#pragma once
// The rewarded unit: loads one rewarded ad when it starts and shows it on request. A shown ad stays held
// but spent and nothing reloads it, so after one rewarded ad the unit shows nothing more until its scene
// is loaded again. An ad watched to its end pays `odulsayı` dollars through HandleUserEarnedReward; one
// closed early pays nothing. Load results and the reward come back on the ads client's thread and are
// handled on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/FullScreenAd.h"
#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class odulluReklam : public Component {
public:
    // The rewarded ad's unit id (the setting "rewardedAdUnitId" takes its place when given).
    std::string id = "timberhaul-rewarded";
    // Dollars a watched ad pays.
    int32_t odulsayı = 2500;

    // The ad this unit can show, or none.
    std::shared_ptr<FullScreenAd> rewardedAd;

    void Start() override;
    // Drops any held ad and loads a new one.
    void LoadRewardedAd();
    // Shows the held ad if it can be shown; otherwise does nothing (no log line, no load).
    void ShowAd();
    // Pays the reward: "Dolar" + odulsayı (saturating), and the log line "ODULLLL". The arguments, the ad
    // and what it reported, are not used.
    void HandleUserEarnedReward(const FullScreenAd* sender, const AdReward& args);

    static void Register(TypeRegistry& types);

private:
    void OnAdLoaded(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error);
    void OnRewardEarned(AdReward reward);
};

}  // namespace th
