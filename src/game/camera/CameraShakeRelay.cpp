/*
 * Holds one collision subscription from enable to disable and looks the rig up afresh for each
 * collision, TruckCam first. The controller subscribed to is remembered beside the listener id,
 * since `vehicle` may point to another truck by the time the component is disabled.
 */
#include "game/camera/CameraShakeRelay.h"

#include "engine/core/TypeRegistry.h"
#include "engine/vehicle/VehicleController.h"
#include "game/camera/Halvor_Camera2.h"
#include "game/camera/TruckCam.h"

namespace th {

void CameraShakeRelay::OnEnable() {
    VehicleController* truck = vehicle.Get();
    if (!truck) return;
    // The controller drops the listener when this component ends, so `this` never outlives it.
    listener_ = truck->AddCollisionListener(*this, [this](const th::Collision& c) { Pass(c); });
    listening_ = vehicle;
}

void CameraShakeRelay::OnDisable() {
    // Empty when OnEnable found no truck, in which case there is no listener to remove.
    if (VehicleController* truck = listening_.Get()) truck->RemoveCollisionListener(listener_);
    listening_.Reset();
    listener_ = 0;
}

void CameraShakeRelay::Pass(const th::Collision& collision) {
    if (TruckCam* rig = entity().GetComponent<TruckCam>())
        rig->Collision(collision);
    else if (Halvor_Camera2* second = entity().GetComponent<Halvor_Camera2>())
        second->Collision(collision);
}

void CameraShakeRelay::Register(TypeRegistry& types) {
    types.Register<CameraShakeRelay>("CameraShakeRelay").Field("vehicle", &CameraShakeRelay::vehicle);
}

}  // namespace th
