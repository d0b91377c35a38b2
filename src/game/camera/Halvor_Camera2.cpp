/*
 * Ties the rig's engine callbacks and public operations to the shared steps in RigSteps, which
 * call back into the private view methods here. Awake finds the lens, Update refreshes the truck's
 * speed and eases the field of view, and LateUpdate then places the rig from those values. The
 * views only set `targetFieldOfView`; the lens itself is changed in Update.
 */
#include "game/camera/Halvor_Camera2.h"

#include "engine/core/Engine.h"
#include "engine/render/Lens.h"
#include "engine/ui/PointerEventData.h"
#include "game/camera/RigSteps.h"

namespace th {

using Steps = RigSteps<Halvor_Camera2>;

CameraSpawnEvent Halvor_Camera2::OnQuorvCameraSpawned;

void Halvor_Camera2::Awake() {
    Steps::Create(*this);
}

void Halvor_Camera2::OnEnable() {
    Steps::Spawned(*this);
}

// Follow returns false without a visible lens or a complete target, and the field of view then
// stays as it is. At a 0.02 s frame the factor is 0.1, so a gap of 10 degrees closes by 1; the
// clamp prevents overshoot on frames longer than 0.2 s.
void Halvor_Camera2::Update() {
    // The lens eases toward what the current view asks for.
    if (Steps::Follow(*this))
        thisCam->fieldOfView +=
            (targetFieldOfView - thisCam->fieldOfView) * Clamp01(5 * engine().time().deltaTime);
}

void Halvor_Camera2::LateUpdate() {
    Steps::LateUpdate(*this);
}

void Halvor_Camera2::SetTarget(Entity* /*player*/) {
    GetTarget();
}

void Halvor_Camera2::RemoveTarget() {
    Steps::RemoveTarget(*this);
}

void Halvor_Camera2::ChangeCamera(int32_t mode) {
    cameraMode = static_cast<CameraMode>(mode);
}

void Halvor_Camera2::ChangeCamera() {
    Steps::AdvanceSwitchCount(*this);
}

void Halvor_Camera2::ToggleCamera(bool state) {
    isRendering = state;
}

void Halvor_Camera2::OnDrag(const PointerEventData& pointerData) {
    // Pixels are divided by 250 and axis values by 10, so 25 pixels turn the orbit as far as an
    // axis value of 1.
    Steps::Drag(*this, pointerData.delta.x, pointerData.delta.y, 250);
}

void Halvor_Camera2::OnDrag(float x, float y) {
    Steps::Drag(*this, x, y, 10);
}

void Halvor_Camera2::Collision(const th::Collision& collision) {
    Steps::Collision(*this, collision);
}

Routine Halvor_Camera2::AutoFocus() {
    return Steps::FocusCountdown(engine().time(), 3);
}
Routine Halvor_Camera2::AutoFocus(Transform& /*bounds*/) {
    return Steps::FocusCountdown(engine().time(), 3);
}
Routine Halvor_Camera2::AutoFocus(Transform& /*bounds1*/, Transform& /*bounds2*/) {
    return Steps::FocusCountdown(engine().time(), 3);
}
Routine Halvor_Camera2::AutoFocus(Transform& /*bounds1*/, Transform& /*bounds2*/, Transform& /*bounds3*/) {
    return Steps::FocusCountdown(engine().time(), 5);
}

void Halvor_Camera2::GetTarget() {
    Steps::GetTarget(*this);
}
void Halvor_Camera2::ResetCamera() {
    Steps::ResetCamera(*this);
}
void Halvor_Camera2::TPS() {
    Steps::TPS(*this);
}
void Halvor_Camera2::FPS() {
    Steps::FPS(*this);
}
void Halvor_Camera2::WHEEL() {}
void Halvor_Camera2::FIXED() {}
void Halvor_Camera2::CINEMATIC() {}
void Halvor_Camera2::TOP() {
    Steps::TOP(*this);
}
void Halvor_Camera2::ORBIT() {
    Steps::ORBIT(*this);
}
void Halvor_Camera2::OccludeRay(const Vec3& targetFollow) {
    Steps::OccludeRay(*this, targetFollow);
}
bool Halvor_Camera2::Occluding(const Vec3& /*targetFollow*/) {
    return false;
}

void Halvor_Camera2::Register(TypeRegistry& types) {
    auto type = types.Register<Halvor_Camera2>("Halvor_Camera2");
    RegisterFields(type, true);
    Steps::RegisterOperations(type);
}

}  // namespace th
