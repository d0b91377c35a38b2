/*
 * Puts the game's component types into the engine's type registry. RegisterGameTypes keeps no data
 * of its own: it hands one registry from class to class, and the static Register of each class
 * describes that type, as AdsGecis::Register does with its id_Android field and its Show
 * operation. A new component therefore needs two edits here, an include for its header and a call
 * in the list.
 */
#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/ads/AdsGecis.h"
#include "game/ads/AdsManager.h"
#include "game/ads/BannerRaklam2.h"
#include "game/ads/BannerReklam.h"
#include "game/ads/odulluReklam.h"
#include "game/camera/CameraMount.h"
#include "game/camera/CameraShakeRelay.h"
#include "game/camera/CameraViewControl.h"
#include "game/camera/Halvor_Camera2.h"
#include "game/camera/Halvor_MobileUIDrag2.h"
#include "game/camera/SimpleLookAt.h"
#include "game/camera/TruckCam.h"
#include "game/menu/CarSelect.h"
#include "game/menu/GameManager.h"
#include "game/menu/GetSocialFree.h"
#include "game/menu/Loading.h"
#include "game/menu/MissionKilit.h"
#include "game/menu/MissionPanelKontrol.h"
#include "game/menu/Networking.h"
#include "game/menu/OnbinBeles.h"
#include "game/menu/SettingMenu.h"
#include "game/online/CmpnyDrvr.h"
#include "game/online/EnterCompInput.h"
#include "game/online/PellumNotificationController.h"
#include "game/run/CanvasControl.h"
#include "game/run/CarLight.h"
#include "game/run/DeliveryMarker.h"
#include "game/run/Finish.h"
#include "game/run/MapManager.h"
#include "game/run/MiniMap.h"
#include "game/run/MissionRoute.h"
#include "game/run/RainFallow.h"
#include "game/run/RunGauges.h"
#include "game/run/RunOutcome.h"
#include "game/run/TruckSounds.h"
#include "game/run/Woods.h"
#include "game/run/toRotate.h"
#include "game/run/waterGameOver.h"
#include "game/world/BlastEffect.h"
#include "game/world/CircleMoverSample.h"
#include "game/world/ForceGrassDistanceInEditor.h"
#include "game/world/FreeRoamControl.h"
#include "game/world/KeepOnSurface.h"
#include "game/world/PlaceOnSurfaceAtStart.h"
#include "game/world/PlayerHoverController.h"
#include "game/world/RotateCamera.h"
#include "game/world/SpawnInArea.h"
#include "game/world/TerrainDraw.h"
#include "game/world/TerrainQualitySettings.h"
#include "game/world/TreeExplosion.h"

namespace th {

// The registry comes in by reference and is passed on, so the calls fill one shared table. A type
// whose call is left out still compiles, because its header is included, but this function does
// not register it.
void RegisterGameTypes(TypeRegistry& types) {
    // The calls are grouped by subsystem and do not follow the alphabetical order of the includes;
    // this first group is the game/run folder, down to waterGameOver.
    CanvasControl::Register(types);
    CarLight::Register(types);
    Finish::Register(types);
    MapManager::Register(types);
    MiniMap::Register(types);
    MissionRoute::Register(types);
    DeliveryMarker::Register(types);
    RunGauges::Register(types);
    RunOutcome::Register(types);
    TruckSounds::Register(types);
    RainFallow::Register(types);
    Woods::Register(types);
    toRotate::Register(types);
    waterGameOver::Register(types);
    Loading::Register(types);
    CarSelect::Register(types);
    GameManager::Register(types);
    OnbinBeles::Register(types);
    MissionPanelKontrol::Register(types);
    MissionKilit::Register(types);
    SettingMenu::Register(types);
    GetSocialFree::Register(types);
    Networking::Register(types);
    CmpnyDrvr::Register(types);
    EnterCompInput::Register(types);
    PellumNotificationController::Register(types);
    // TruckCam and Halvor_Camera2 inherit their common fields from the CameraRigFields template.
    // That template is not a component, so it has no call of its own.
    TruckCam::Register(types);
    Halvor_Camera2::Register(types);
    Halvor_MobileUIDrag2::Register(types);
    SimpleLookAt::Register(types);
    CameraViewControl::Register(types);
    CameraShakeRelay::Register(types);
    // AdsManager refers to the first three of these units; BannerRaklam2 is not among its
    // references. The helpers in AdsAccess are free functions and need no entry.
    AdsGecis::Register(types);
    odulluReklam::Register(types);
    BannerReklam::Register(types);
    BannerRaklam2::Register(types);
    AdsManager::Register(types);
    TreeExplosion::Register(types);
    TerrainQualitySettings::Register(types);
    TerrainDraw::Register(types);
    ForceGrassDistanceInEditor::Register(types);
    SpawnInArea::Register(types);
    KeepOnSurface::Register(types);
    PlaceOnSurfaceAtStart::Register(types);
    PlayerHoverController::Register(types);
    CircleMoverSample::Register(types);
    RotateCamera::Register(types);
    BlastEffect::Register(types);
    FreeRoamControl::Register(types);
    // CameraMount belongs to the camera folder but stands apart from the other camera calls, so
    // look here before adding it to that group.
    CameraMount::Register(types);
}

}  // namespace th
