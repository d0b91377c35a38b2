#pragma once
// The keys of settings.json the game reads, and the table with their defaults that the app hands to
// Settings::Load. Adding a setting is one name here and one line in the table.

#include <vector>

#include "engine/net/Settings.h"

namespace th::settings {
// Base address of the registration web service (sign-up and progress reports).
inline constexpr const char* kRegistrationBaseUrl = "registrationBaseUrl";
// The app store's web address (scheme and host) for the rate and more-games buttons.
inline constexpr const char* kAppStoreUrl = "appStoreUrl";
inline constexpr const char* kAppStoreDefault = "https://play.google.com";
// Address of the notification web server.
inline constexpr const char* kNotificationServerUrl = "notificationServerUrl";
// The whole address of the ad server's VAST endpoint (it may hold a query); the ads client appends the
// request's parameters.
inline constexpr const char* kAdServerUrl = "adServerUrl";
// The push broker, mqtt://HOST[:PORT]; with none, push is off.
inline constexpr const char* kPushBrokerUrl = "pushBrokerUrl";
// Ad unit ids; each takes the place of the one its scene gives.
inline constexpr const char* kInterstitialAdUnitId = "interstitialAdUnitId";
inline constexpr const char* kRewardedAdUnitId = "rewardedAdUnitId";
inline constexpr const char* kBannerAdUnitId = "bannerAdUnitId";
inline constexpr const char* kTopBannerAdUnitId = "topBannerAdUnitId";

// Every key above, in this order, with its default ("" for all but the app store).
std::vector<SettingKey> GameSettingKeys();
}  // namespace th::settings
