#include "game/camera/CameraMount.h"

#include "engine/core/Entity.h"
#include "engine/core/TypeRegistry.h"
#include "game/camera/Halvor_Camera2.h"
#include "game/camera/TruckCam.h"

namespace th {

void CameraMount::Start() {
    FindRig();
}

void CameraMount::FindRig() {
    const Entity* top = &entity();
    while (top->parent()) top = top->parent();
    if (auto* rig = top->GetComponentInChildren<TruckCam>(true)) rig_ = RefOf(*rig);
    if (auto* rig = top->GetComponentInChildren<Halvor_Camera2>(true)) secondRig_ = RefOf(*rig);
}

void CameraMount::LateUpdate() {
    // The view runs in the rig's own late update and sets only the rotation, so the order of the two
    // late updates does not matter: the position set here is the one the frame is drawn from.
    if (TruckCam* rig = rig_.Get(); rig && static_cast<int32_t>(rig->cameraMode) == view)
        rig->transform().SetPosition(transform().position());
    if (Halvor_Camera2* rig = secondRig_.Get(); rig && static_cast<int32_t>(rig->cameraMode) == view)
        rig->transform().SetPosition(transform().position());
}

void CameraMount::Register(TypeRegistry& types) {
    types.Register<CameraMount>("CameraMount").Field("view", &CameraMount::view);
}

}  // namespace th
