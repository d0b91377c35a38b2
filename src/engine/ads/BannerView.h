#pragma once
// A banner: a view of a standard size at one of seven places on the screen, drawn above every widget.
// Created by AdsClient::CreateBannerView; main thread only.
//
// LoadAd asks the server for a banner; once it has arrived the view shows it without a separate Show,
// unless it was hidden meanwhile; of two loads in flight, whichever arrives last is shown. Show and Hide only
// change visibility: they never send a request. A load that fails is not reported; the view then stays empty
// (or keeps the banner it had). Dropping the last handle or Destroy takes the banner off the screen.

#include <memory>
#include <string>

#include "engine/ads/AdCreative.h"

namespace th {

class AdsClient;

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    BannerView(std::weak_ptr<AdsClient> client, std::string unitId, AdSize size, AdPosition position);

    void LoadAd(const AdRequest& request);
    void Show() { visible_ = true; }
    void Hide() { visible_ = false; }
    void Destroy();

    const std::string& unitId() const { return unitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool visible() const { return visible_ && !destroyed_; }
    bool loaded() const { return creative_ != nullptr; }
    bool destroyed() const { return destroyed_; }
    // Loads asked for since the view was made.
    int loadRequests() const { return loadRequests_; }
    const AdCreative* creative() const { return creative_.get(); }

private:
    friend class AdsClient;

    std::weak_ptr<AdsClient> client_;
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    bool visible_ = true;
    bool destroyed_ = false;
    int loadRequests_ = 0;
    std::shared_ptr<const AdCreative> creative_;
};

}  // namespace th
