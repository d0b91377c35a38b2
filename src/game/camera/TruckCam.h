#pragma once
// The camera rig of a delivery run. It follows the truck wired as `playerCar` and renders it through
// one of six views: a chase view behind the truck, a hood view, a top view, and three that leave the rig
// alone. Drags turn an orbit around the chase direction, the truck's collisions shake the lens, and in
// the chase view obstacles between truck and rig pull the rig in front of them.
//
// Its fields are the table in CameraRigFields.h. Assembly: the rig entity (this component) > `pivot` > the
// lens. The views set the rig's world pose; the pivot's local pose carries the shake and the top view's
// pull-back.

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

class TruckCam : public Component, public CameraRigFields<TruckCam> {
public:
    using onQuorvCameraSpawned = CameraSpawnEvent::Listener;

    // Shared by every TruckCam; told each time a rig is enabled.
    static CameraSpawnEvent OnQuorvCameraSpawned;

    // Chase 12 m behind and 6 m above the truck; internal state on this rig, not a scene setting.
    TruckCam() : CameraRigFields(12, 6) {}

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
    friend class RigSteps<TruckCam>;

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
struct EnumNames<TruckCam::CameraMode> : CameraModeNames<TruckCam::CameraMode> {};

}  // namespace th
