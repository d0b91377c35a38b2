#pragma once
// The bottom banner unit, driven by the pacing controller (AdsManager). Its entity is inactive in the
// scene until the controller activates it; starting then creates the banner view at `adPos` and loads it.
// `isShowed` records whether the banner is meant to be visible: it is set when the load is requested, not
// when the banner arrives, and a banner that fails to load is not noticed. The view ends with the unit.

#include <memory>
#include <string>

#include "engine/ads/BannerView.h"
#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class BannerReklam : public Component {
public:
    // The banner's ad unit id (the setting "bannerAdUnitId" takes its place when given).
    std::string idAndroid = "timberhaul-banner";
    AdPosition adPos = AdPosition::Bottom;
    bool isShowed = false;

    std::shared_ptr<BannerView> banner;

    void Start() override;
    void OnDestroy() override;
    // Neither checks the flag first; the pacing controller does.
    void showBanner();
    void hideBanner();

    static void Register(TypeRegistry& types);
};

}  // namespace th
