#pragma once
// The field table of the two vehicle camera rigs, TruckCam and Halvor_Camera2: their data in declaration
// order with the constructor defaults, and the one function that registers it. Each rig derives from the
// engine's component base and from this table instantiated for itself, so the two share no base class,
// each has its own view enumeration, and each passes its own chase defaults (TruckCam 12 m / 6 m,
// Halvor_Camera2 6 m / 2 m) and decides whether scenes may set them.
//
// Units: metres, metres per second, degrees, seconds. Where a comment gives "typically", that is the
// range a level designer would set; the default is the constructor's value.

#include <cstdint>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Lens;
class Rigidbody;

template <class Rig>
class CameraRigFields {
public:
    // The views; stored as 32-bit integers in scene files (or written by name).
    enum class CameraMode : int32_t { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, CINEMATIC = 4, TOP = 5 };

    // The lens is shown; false hides it from the next frame. Typically true.
    bool isRendering = true;
    // The followed truck entity; typically the spawned truck's root.
    Ref<Entity> playerCar;
    // The truck's rigid body, fetched when the target is taken.
    Ref<Rigidbody> playerRigid;
    // Smoothed world z component of the truck's velocity, m/s.
    float playerSpeed = 0;
    // The truck's velocity in its own axes (x right, y up, z forward), m/s.
    Vec3 playerVelocity;
    // The lens below the rig; replaced by the one found when the rig is created, so typically unset.
    Ref<Lens> thisCam;
    // The entity between rig and lens; carries the shake and the top view's pull-back. Typically the
    // rig's child "Pivot", whose child holds the lens.
    Ref<Entity> pivot;
    // Current view, and the view of the previous late update; a name or its number. Typically TPS.
    CameraMode cameraMode = CameraMode::TPS;
    CameraMode lastCameraMode = CameraMode::TPS;
    // Read by no operation; kept for scenes that set them. Typically left at their defaults.
    bool useTopCameraMode = false;
    bool useHoodCameraMode = true;
    // Run the orbit step after the chase view / after the hood view. Typically true.
    bool useOrbitInTPSCameraMode = true;
    bool useOrbitInHoodCameraMode = true;
    // Read by no operation. Typically true.
    bool useWheelCameraMode = true;
    bool useFixedCameraMode = true;
    bool useCinematicCameraMode = true;
    // The top view switches the lens to orthographic projection. Typically false.
    bool useOrthoForTopCamera = false;
    // The chase view keeps the rig in front of obstacles. Typically true.
    bool useOcclusion = true;
    // Layers whose colliders can occlude; a mask or a list of layer names. Typically all layers.
    LayerMask occlusionLayerMask = kAllLayers;
    // Advance cameraSwitchCount every 10 s. Typically false.
    bool useAutoChangeCamera = false;
    // Time since the last automatic advance, s.
    float autoChangeCameraTimer = 0;
    // World Euler angles of the top view, degrees; typically (30..60, any, 0).
    Vec3 topCameraAngle{45, 45, 0};
    // Current forward lead of the top view, m.
    float distanceOffset = 0;
    // Forward lead of the top view at full speed, m; typically 5 to 20.
    float maximumZDistanceOffset = 10;
    // Pull-back of the lens in the top view, m; typically 50 to 150.
    float topCameraDistance = 100;
    // Rig position computed by the current view, world, m.
    Vec3 targetPosition;
    // Travel direction seen by the chase view (1 forward); no operation changes it.
    int32_t direction = 1;
    int32_t lastDirection = 1;
    // Chase distance behind and height above the truck, m; typically 6 to 12 and 2 to 6. A scene may set
    // them on Halvor_Camera2 only.
    float TPSDistance;
    float TPSHeight;
    // Read by no view, 1/s; typically 10.
    float TPSHeightDamping = 10;
    // Rate at which the chase rotation follows the truck, 1/s; typically 3 to 8.
    float TPSRotationDamping = 5;
    // Limit of the sideways tilt, degrees; typically 10 to 20.
    float TPSTiltMaximum = 15;
    // Scale of the sideways tilt, a factor; typically 1 to 3.
    float TPSTiltMultiplier = 2;
    // Current sideways tilt, degrees.
    float TPSTiltAngle = 0;
    // Constant added to the chase view's roll, degrees; typically 0.
    float TPSYawAngle = 0;
    // Extra downward pitch at standstill, degrees; typically 5 to 10.
    float TPSPitchAngle = 7;
    // Sideways and upward shift of the rig after aiming, m; typically 0 and 0.5.
    float TPSOffsetX = 0;
    float TPSOffsetY = 0.5f;
    // Start the framing routine when the target is taken. Typically true.
    bool TPSAutoFocus = true;
    // Chase from the front while the truck reverses (direction != 1). Typically true.
    bool TPSAutoReverse = true;
    // React to the truck's collisions with a shake. Typically true.
    bool TPSCollision = true;
    // Aim point in the truck's axes, m; typically a little above and ahead of its origin, (0, 0, 0.25).
    Vec3 TPSOffset{0, 0, 0.25f};
    // Start orbit in degrees (x pitch, y yaw), consumed by the first reset; typically zero.
    Vec3 TPSStartRotation;
    // Field of view (or orthographic size in the top view) the current view asks for, degrees.
    float targetFieldOfView = 60;
    // Requested field of view at standstill and at 150 m/s, degrees; typically 50 and 70.
    float TPSMinimumFOV = 50;
    float TPSMaximumFOV = 70;
    // Read by no operation, degrees; typically 60.
    float hoodCameraFOV = 60;
    float wheelCameraFOV = 60;
    // Orthographic size of the top view at standstill and at 100 m/s, m (half the view's height);
    // typically 10 and 20.
    float minimumOrtSize = 10;
    float maximumOrtSize = 20;
    // Counter 0 to 5 advanced by ChangeCamera() and the automatic change.
    int32_t cameraSwitchCount = 0;
    // Last impact vector, the shake offset and rotation the pivot eases toward.
    Vec3 collisionVector;
    Vec3 collisionPos;
    Quat collisionRot;
    // Smoothed orbit rotation, and the orbit yaw and pitch asked for by drags, degrees.
    Quat orbitRotation;
    float orbitX = 0;
    float orbitY = 0;
    // Limits of the orbit pitch, degrees; typically -20 and 80.
    float minOrbitY = -20;
    float maxOrbitY = 80;
    // Drag sensitivity: a drag of one pixel turns the orbit by this over the rig's drag divisor (TruckCam
    // 3500, Halvor_Camera2 250; 10 for axis input), degrees; typically 300 to 700.
    float orbitXSpeed = 500;
    float orbitYSpeed = 500;
    // Rate at which orbitRotation follows the orbit angles, 1/s; typically 5 to 15.
    float orbitSmooth = 10;
    // Let the orbit return to zero after 2 s without change (at 200 m/s and above). Typically false.
    bool orbitReset = false;
    // Time left before the orbit may return to zero, s.
    float orbitResetTimer = 0;
    // The orbit angles at their last change, degrees; scenes may set oldOrbitY (typically 0).
    float oldOrbitX = 0;
    float oldOrbitY = 0;
    // Smoothed chase rotation and its target.
    Quat currentRotation;
    Quat wantedRotation;
    // Read by no view.
    float currentHeight = 0;
    float wantedHeight = 0;

    // Registers every field above, in declaration order. `chaseIsSetting` makes TPSDistance and TPSHeight
    // scene settings instead of internal state.
    static void RegisterFields(TypeBuilder<Rig>& type, bool chaseIsSetting);

protected:
    CameraRigFields(float chaseDistance, float chaseHeight)
        : TPSDistance(chaseDistance), TPSHeight(chaseHeight) {}
};

// The names of both rigs' views, for their EnumNames.
template <class Mode>
struct CameraModeNames {
    static constexpr EnumEntry kEntries[] = {EnumEntry::Of("TPS", Mode::TPS),
                                             EnumEntry::Of("FPS", Mode::FPS),
                                             EnumEntry::Of("WHEEL", Mode::WHEEL),
                                             EnumEntry::Of("FIXED", Mode::FIXED),
                                             EnumEntry::Of("CINEMATIC", Mode::CINEMATIC),
                                             EnumEntry::Of("TOP", Mode::TOP)};
    static constexpr bool kDumpedByName = false;
};

}  // namespace th
