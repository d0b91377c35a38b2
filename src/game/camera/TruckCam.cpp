/*
 * Forwards the truck rig's engine callbacks, input and views to the step templates shared with the
 * other rig, and supplies what is particular to this one: its lens angle, drag divisors and
 * countdown lengths. The rig passes itself to the steps, so state stays in its own fields. Update
 * follows the target and sets the lens; LateUpdate then runs the view chosen by cameraMode.
 */
#include "game/camera/TruckCam.h"

#include "engine/core/Engine.h"
#include "engine/render/Lens.h"
#include "engine/ui/PointerEventData.h"
#include "game/camera/RigSteps.h"

namespace th {

using Steps = RigSteps<TruckCam>;

CameraSpawnEvent TruckCam::OnQuorvCameraSpawned;

void TruckCam::Awake() {
    Steps::Create(*this);
}

void TruckCam::OnEnable() {
    Steps::Spawned(*this);
}

// The lens is written only after Follow returns true, which guarantees a target and active
// rendering. Otherwise it keeps its last angle.
void TruckCam::Update() {
    // This rig holds its lens at 45 degrees whatever the views ask for.
    if (Steps::Follow(*this)) thisCam->fieldOfView = 45;
}

void TruckCam::LateUpdate() {
    Steps::LateUpdate(*this);
}

void TruckCam::SetTarget(Entity* /*player*/) {
    GetTarget();
}

void TruckCam::RemoveTarget() {
    Steps::RemoveTarget(*this);
}

void TruckCam::ChangeCamera(int32_t mode) {
    cameraMode = static_cast<CameraMode>(mode);
}

void TruckCam::ChangeCamera() {
    Steps::AdvanceSwitchCount(*this);
}

void TruckCam::ToggleCamera(bool state) {
    isRendering = state;
}

// Pixel deltas run much larger than axis values, hence the larger divisor: 350 pixels turn the
// orbit as far as an axis value of 1, since 350/3500 = 1/10.
void TruckCam::OnDrag(const PointerEventData& pointerData) {
    Steps::Drag(*this, pointerData.delta.x, pointerData.delta.y, 3500);
}

void TruckCam::OnDrag(float x, float y) {
    Steps::Drag(*this, x, y, 10);
}

void TruckCam::Collision(const th::Collision& collision) {
    Steps::Collision(*this, collision);
}

// The countdown receives the clock but not the rig, so running it moves nothing; at 60 frames a
// second it takes about 180 steps.
Routine TruckCam::AutoFocus() {
    return Steps::FocusCountdown(engine().time(), 3);
}
Routine TruckCam::AutoFocus(Transform& /*bounds*/) {
    return Steps::FocusCountdown(engine().time(), 3);
}
Routine TruckCam::AutoFocus(Transform& /*bounds1*/, Transform& /*bounds2*/) {
    return Steps::FocusCountdown(engine().time(), 3);
}
Routine TruckCam::AutoFocus(Transform& /*bounds1*/, Transform& /*bounds2*/, Transform& /*bounds3*/) {
    return Steps::FocusCountdown(engine().time(), 5);
}

void TruckCam::GetTarget() {
    Steps::GetTarget(*this);
}
void TruckCam::ResetCamera() {
    Steps::ResetCamera(*this);
}
void TruckCam::TPS() {
    Steps::TPS(*this);
}
void TruckCam::FPS() {
    Steps::FPS(*this);
}
void TruckCam::WHEEL() {}
void TruckCam::FIXED() {}
void TruckCam::CINEMATIC() {}
void TruckCam::TOP() {
    Steps::TOP(*this);
}
void TruckCam::ORBIT() {
    Steps::ORBIT(*this);
}
void TruckCam::OccludeRay(const Vec3& targetFollow) {
    Steps::OccludeRay(*this, targetFollow);
}
bool TruckCam::Occluding(const Vec3& /*targetFollow*/) {
    return false;
}

void TruckCam::Register(TypeRegistry& types) {
    auto type = types.Register<TruckCam>("TruckCam");
    RegisterFields(type, false);
    Steps::RegisterOperations(type);
}

}  // namespace th
