#pragma once
// The interstitial unit: loads one interstitial when it starts, shows it on request and logs what
// happens. A shown ad stays held but spent, so the next Show only loads a fresh one; nothing reloads after
// an ad closes and nothing retries a failed load. Load results come back on the ads client's thread and
// are handled on the main thread.

#include <memory>
#include <optional>
#include <string>

#include "engine/ads/FullScreenAd.h"
#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class AdsGecis : public Component {
public:
    // The interstitial's ad unit id (the setting "interstitialAdUnitId" takes its place when given).
    std::string id_Android = "timberhaul-interstitial";

    // The ad this unit can show, or none.
    std::shared_ptr<FullScreenAd> interstitialAd;

    void Start() override;
    // Drops any held ad and loads a new one.
    void LoadInterstitialAd();
    // Shows the held ad if it can be shown; otherwise logs and loads a new one.
    void Show();

    static void Register(TypeRegistry& types);

private:
    void OnAdLoaded(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error);
};

}  // namespace th
