#pragma once
// The top banner unit, driven by scene controls only: when it starts it creates a banner view at the top
// edge and loads it. `isShowed` as in BannerReklam. The view ends with the unit.

#include <memory>
#include <string>

#include "engine/ads/BannerView.h"
#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class BannerRaklam2 : public Component {
public:
    // The banner's ad unit id (the setting "topBannerAdUnitId" takes its place when given).
    std::string idAndroid = "timberhaul-banner-top";
    bool isShowed = false;

    std::shared_ptr<BannerView> banner;

    void Start() override;
    void OnDestroy() override;
    void showBannerr();
    void hideBanner();

    static void Register(TypeRegistry& types);
};

}  // namespace th
