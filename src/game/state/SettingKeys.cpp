/*
 * Builds the settings table anew on each call, pairing every key with its default and the kind of
 * value it holds.
 */
#include "game/state/SettingKeys.h"

namespace th::settings {

std::vector<SettingKey> GameSettingKeys() {
    using K = SettingKey::Kind;
    // The ad server's kind is Address, not BaseAddress, since its value is a complete endpoint.
    return {
        {kRegistrationBaseUrl, "", K::BaseAddress},
        {kAppStoreUrl, kAppStoreDefault, K::BaseAddress},
        {kNotificationServerUrl, "", K::BaseAddress},
        {kAdServerUrl, "", K::Address},
        {kPushBrokerUrl, "", K::BrokerAddress},
        {kInterstitialAdUnitId, "", K::Text},
        {kRewardedAdUnitId, "", K::Text},
        {kBannerAdUnitId, "", K::Text},
        {kTopBannerAdUnitId, "", K::Text},
    };
}

}  // namespace th::settings
