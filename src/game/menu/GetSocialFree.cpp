/*
 * Opens a link through the engine, then pays a reward through a delayed call on the same
 * component. The balance and the paid flag both live in the preference store.
 */
#include "game/menu/GetSocialFree.h"

#include <algorithm>
#include <climits>

#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "game/state/Keys.h"

namespace th {

namespace {

constexpr int32_t kReward = 5000;
constexpr float kRewardDelaySeconds = 5;

}  // namespace

void GetSocialFree::Openurl() {
    engine().OpenURL(url);
    // The delayed call goes by name, so this string has to match the operation name in Register.
    Invoke("cagır", kRewardDelaySeconds);
}

void GetSocialFree::cagır() {
    PrefStore& prefs = PrefStore::Of(engine());
    std::string key = entity().name() + keys::kRewardSuffix;
    // Checked at payout, not at the press, so repeated presses still pay once.
    if (prefs.GetInt(key) != 0) return;
    // A balance near the top of the range saturates instead of wrapping to a negative amount.
    int64_t money = static_cast<int64_t>(prefs.GetInt(keys::kDolar)) + kReward;
    prefs.SetInt(keys::kDolar, static_cast<int32_t>(std::min<int64_t>(money, INT32_MAX)));
    prefs.SetInt(key, 1);
}

void GetSocialFree::Register(TypeRegistry& types) {
    types.Register<GetSocialFree>("GetSocialFree")
        .Field("url", &GetSocialFree::url)
        .Op("Openurl", &GetSocialFree::Openurl)
        .Op("cagır", &GetSocialFree::cagır);
}

}  // namespace th
