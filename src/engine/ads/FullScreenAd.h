#pragma once
// A loaded interstitial or rewarded ad. Handed over by a load callback on the client's worker thread;
// from then on use it on the main thread only.
//
// A handle is single-use: Show spends it, and CanShowAd answers no from then on (and after Destroy). A
// handle may outlive the client; it then cannot be shown.

#include <functional>
#include <memory>

#include "engine/ads/AdCreative.h"

namespace th {

class AdsClient;

class FullScreenAd {
public:
    // Runs on the client's worker thread when the player has earned the reward: the creative was shown
    // for its whole duration.
    using RewardCallback = std::function<void(const AdReward&)>;

    FullScreenAd(std::weak_ptr<AdsClient> client, std::shared_ptr<const AdCreative> creative);

    AdFormat format() const { return format_; }
    // True only for a loaded ad that has not been shown or destroyed, while its client lives.
    bool CanShowAd() const;
    // Covers the screen with the ad; the handle is spent. False (and nothing shown, the handle not spent)
    // when it cannot be shown or another full-screen ad is on screen.
    bool Show();
    // The same for a rewarded ad, with the callback that reports the earned reward.
    bool Show(RewardCallback onReward);
    // Frees the creative; an ad on screen stays there until it is closed.
    void Destroy();

    const ResponseInfo& GetResponseInfo() const { return info_; }
    bool shown() const { return shown_; }

private:
    std::weak_ptr<AdsClient> client_;
    std::shared_ptr<const AdCreative> creative_;
    AdFormat format_;
    ResponseInfo info_;
    bool shown_ = false;
    bool destroyed_ = false;
};

}  // namespace th
