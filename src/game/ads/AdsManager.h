#pragma once
// The ad pacing controller of a scene: the scene's controls ask it for the interstitial, the rewarded ad
// and the bottom banner; it loads and shows nothing itself, the units do.
//
// ShowInterstitial is paced by `adscount` % 9: on a fresh controller calls 1, 10, 19 ... are interstitial
// turns (hide a shown banner, ask the interstitial unit to show), the calls between only bring back a
// hidden banner. A turn is spent even when no ad is ready. `adscount` lives in memory only, so every load
// of the scene starts again with an interstitial turn. `time` seconds of game time after the scene starts
// the banner unit's entity is activated, which starts the banner. Nothing brings the banner back after a
// full-screen ad closes but a later banner turn (or ShowBanner).
//
// Every banner step does nothing while `bannerReklam` is unset.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/ads/AdsGecis.h"
#include "game/ads/BannerReklam.h"
#include "game/ads/odulluReklam.h"

namespace th {

class TypeRegistry;

class AdsManager : public Component {
public:
    Ref<AdsGecis> adsGecis;
    // Named after its type; the type is written th::odulluReklam inside this class.
    Ref<th::odulluReklam> odulluReklam;
    Ref<BannerReklam> bannerReklam;
    // Seconds of game time from the scene's start to the banner unit's activation.
    float time = 5.0f;
    // ShowInterstitial calls since the controller was created.
    int32_t adscount = 0;

    void Start() override;

    void ShowInterstitial();
    // Unpaced: hides a shown banner and asks the interstitial unit to show; `adscount` is left alone.
    void DirectGecisShow();
    void ShowRewardedVideo();
    // Shows the banner again, hidden or not (on a shown banner this changes nothing on screen).
    void ShowBanner();
    void HideBanner();
    // Started when the scene starts: waits `time` game seconds, then activates the banner unit.
    Routine OpenBannerObject();

    static void Register(TypeRegistry& types);
};

}  // namespace th
