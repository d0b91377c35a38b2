#pragma once
// A loaded ad as the client keeps it: the decoded creative and what showing it needs. Made once on the
// client's worker thread and never changed, so a handle and the overlay can share it across threads.

#include <memory>
#include <string>

#include "engine/ads/AdTypes.h"
#include "engine/ads/VastDocument.h"
#include "engine/ui/OverlayLayer.h"

namespace th {

struct AdCreative {
    AdFormat format = AdFormat::Interstitial;
    std::shared_ptr<const OverlayImage> image;
    // How long a full-screen ad must be shown to count as watched (a rewarded ad's reward).
    double durationSeconds = 0;
    // When the close control appears: the skip offset, or the default, and never after the duration.
    double closeAfterSeconds = 0;
    std::string clickThrough;  // http(s) or empty
    VastTracking tracking;     // the inline ad's and every wrapper's
    ResponseInfo info;
};

}  // namespace th
