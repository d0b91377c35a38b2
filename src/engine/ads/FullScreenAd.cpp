/*
 * Lets a loaded ad be shown once: Show passes the creative to the client and spends the handle
 * only when the client accepts it.
 */
#include "engine/ads/FullScreenAd.h"

#include "engine/ads/AdsClient.h"

namespace th {

// The creative must not be null. Format and response info are copied from it so they stay readable
// after Destroy.
FullScreenAd::FullScreenAd(std::weak_ptr<AdsClient> client, std::shared_ptr<const AdCreative> creative)
    : client_(std::move(client)),
      creative_(std::move(creative)),
      format_(creative_->format),
      info_(creative_->info) {}

bool FullScreenAd::CanShowAd() const {
    return !shown_ && !destroyed_ && creative_ && !client_.expired();
}

bool FullScreenAd::Show() {
    return Show(RewardCallback{});
}

bool FullScreenAd::Show(RewardCallback onReward) {
    if (!CanShowAd()) return false;
    std::shared_ptr<AdsClient> client = client_.lock();
    if (!client || !client->BeginShow(creative_, std::move(onReward))) return false;
    shown_ = true;
    return true;
}

void FullScreenAd::Destroy() {
    destroyed_ = true;
    creative_.reset();
}

}  // namespace th
