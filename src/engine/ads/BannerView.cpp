/*
 * Forwards banner loads to the client with a weak handle to the view, so a pending request does
 * not keep a dropped banner alive.
 */
#include "engine/ads/BannerView.h"

#include "engine/ads/AdsClient.h"

namespace th {

BannerView::BannerView(std::weak_ptr<AdsClient> client, std::string unitId, AdSize size, AdPosition position)
    : client_(std::move(client)), unitId_(std::move(unitId)), size_(size), position_(position) {}

void BannerView::LoadAd(const AdRequest& request) {
    if (destroyed_) return;
    // Counted even when the client is gone.
    ++loadRequests_;
    if (std::shared_ptr<AdsClient> client = client_.lock())
        client->RequestLoad(AdFormat::Banner, unitId_, request, {}, weak_from_this());
}

void BannerView::Destroy() {
    destroyed_ = true;
    creative_.reset();
}

}  // namespace th
