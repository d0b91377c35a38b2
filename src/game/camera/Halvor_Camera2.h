#pragma once
// A second vehicle camera rig that a scene can use instead of TruckCam: the same views and reactions
// (see TruckCam.h), with a closer chase position that the scene may set, a lens whose field of view
// eases toward what the views ask for, and a pointer drag 14 times as sensitive. It has its own event,
// separate from TruckCam's, and the drag pad never looks for it.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/camera/CameraRigFields.h"
#include "game/camera/CameraSpawnEvent.h"

namespace th {

class TypeRegistry;
struct Collision;
struct PointerEventData;
template <class Rig>
class RigSteps;

class Halvor_Camera2 : public Component, public CameraRigFields<Halvor_Camera2> {
public:
    using onQuorvCameraSpawned = CameraSpawnEvent::Listener;

    // Shared by every Halvor_Camera2 (not by TruckCam); told each time a rig is enabled.
    static CameraSpawnEvent OnQuorvCameraSpawned;

    // Chase 6 m behind and 2 m above the truck; scene settings on this rig.
    Halvor_Camera2() : CameraRigFields(6, 2) {}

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

template <>
struct EnumNames<Halvor_Camera2::CameraMode> : CameraModeNames<Halvor_Camera2::CameraMode> {};

}  // namespace th
