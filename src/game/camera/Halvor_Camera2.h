#pragma once
// A second vehicle camera rig that a scene can use instead of TruckCam: the same views and reactions
// (see TruckCam.h), with a closer chase position that the scene may set, a lens whose field of view
// eases toward what the views ask for, and a pointer drag 14 times as sensitive. It has its own event,
// separate from TruckCam's, and the drag pad never looks for it.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Routine.h"
#include "game/camera/CameraSpawnEvent.h"

namespace th {

class Lens;
class Rigidbody;
class TypeRegistry;
struct Collision;
struct PointerEventData;
template <class Rig>
class RigSteps;

class Halvor_Camera2 : public Component {
public:
    // The views; stored as 32-bit integers in scene files.
    enum class CameraMode : int32_t { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, CINEMATIC = 4, TOP = 5 };
    using onQuorvCameraSpawned = CameraSpawnEvent::Listener;

    // Shared by every Halvor_Camera2 (not by TruckCam); told each time a rig is enabled.
    static CameraSpawnEvent OnQuorvCameraSpawned;

    bool isRendering = true;
    Ref<Entity> playerCar;
    Ref<Rigidbody> playerRigid;
    // Smoothed world z component of the truck's velocity, m/s.
    float playerSpeed = 0;
    // The truck's velocity in its own axes (x right, y up, z forward), m/s.
    Vec3 playerVelocity;
    Ref<Lens> thisCam;
    Ref<Entity> pivot;
    CameraMode cameraMode = CameraMode::TPS;
    CameraMode lastCameraMode = CameraMode::TPS;
    bool useTopCameraMode = false;
    bool useHoodCameraMode = true;
    bool useOrbitInTPSCameraMode = true;
    bool useOrbitInHoodCameraMode = true;
    bool useWheelCameraMode = true;
    bool useFixedCameraMode = true;
    bool useCinematicCameraMode = true;
    bool useOrthoForTopCamera = false;
    bool useOcclusion = true;
    LayerMask occlusionLayerMask = kAllLayers;
    bool useAutoChangeCamera = false;
    float autoChangeCameraTimer = 0;
    // World Euler angles of the top view, degrees.
    Vec3 topCameraAngle{45, 45, 0};
    float distanceOffset = 0;
    float maximumZDistanceOffset = 10;
    float topCameraDistance = 100;
    Vec3 targetPosition;
    int32_t direction = 1;
    int32_t lastDirection = 1;
    // Chase distance behind and height above the truck, m; scene settings on this rig.
    float TPSDistance = 6;
    float TPSHeight = 2;
    float TPSHeightDamping = 10;
    float TPSRotationDamping = 5;
    float TPSTiltMaximum = 15;
    float TPSTiltMultiplier = 2;
    float TPSTiltAngle = 0;
    float TPSYawAngle = 0;
    float TPSPitchAngle = 7;
    float TPSOffsetX = 0;
    float TPSOffsetY = 0.5f;
    bool TPSAutoFocus = true;
    bool TPSAutoReverse = true;
    bool TPSCollision = true;
    // Aim point in the truck's axes, m.
    Vec3 TPSOffset{0, 0, 0.25f};
    // Start orbit in degrees (x pitch, y yaw); the first reset consumes it.
    Vec3 TPSStartRotation;
    float targetFieldOfView = 60;
    float TPSMinimumFOV = 50;
    float TPSMaximumFOV = 70;
    float hoodCameraFOV = 60;
    float wheelCameraFOV = 60;
    float minimumOrtSize = 10;
    float maximumOrtSize = 20;
    int32_t cameraSwitchCount = 0;
    Vec3 collisionVector;
    Vec3 collisionPos;
    Quat collisionRot;
    Quat orbitRotation;
    float orbitX = 0;
    float orbitY = 0;
    float minOrbitY = -20;
    float maxOrbitY = 80;
    float orbitXSpeed = 500;
    float orbitYSpeed = 500;
    float orbitSmooth = 10;
    bool orbitReset = false;
    float orbitResetTimer = 0;
    float oldOrbitX = 0;
    float oldOrbitY = 0;
    Quat currentRotation;
    Quat wantedRotation;
    float currentHeight = 0;
    float wantedHeight = 0;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

    // Takes the target wired in `playerCar`; the argument is not used.
    void SetTarget(Entity* player);
    // Detaches the rig from its parent (keeping its world pose) and drops the target.
    void RemoveTarget();
    // The new view runs from the next late update; no range check.
    void ChangeCamera(int32_t mode);
    // Advances cameraSwitchCount (0 to 5); does not change the view.
    void ChangeCamera();
    // Shows or hides the lens from the next frame.
    void ToggleCamera(bool state);

    // A pointer drag: its movement since the previous drag event, in screen pixels (x right, y up).
    void OnDrag(const PointerEventData& pointerData);
    // Two axis values, for inputs that deliver axes instead of pixels.
    void OnDrag(float x, float y);
    // One of the followed truck's collisions; shakes the lens in the chase view.
    void Collision(const th::Collision& collision);

    // Framing routines: countdowns of 3 s (the first three) and 5 s; the bounds are not kept.
    Routine AutoFocus();
    Routine AutoFocus(Transform& bounds);
    Routine AutoFocus(Transform& bounds1, Transform& bounds2);
    Routine AutoFocus(Transform& bounds1, Transform& bounds2, Transform& bounds3);

    static void Register(TypeRegistry& types);

private:
    friend class RigSteps<Halvor_Camera2>;

    void GetTarget();
    void ResetCamera();
    void TPS();
    void FPS();
    void WHEEL();
    void FIXED();
    void CINEMATIC();
    void TOP();
    void ORBIT();
    void OccludeRay(const Vec3& targetFollow);
    bool Occluding(const Vec3& targetFollow);
};

}  // namespace th
