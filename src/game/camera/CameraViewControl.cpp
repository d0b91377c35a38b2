#include "game/camera/CameraViewControl.h"

#include "engine/core/Scene.h"
#include "game/camera/Halvor_Camera2.h"
#include "game/camera/TruckCam.h"

namespace th {

void CameraViewControl::ChangeCamera(int32_t mode) {
    if (TruckCam* rig = scene().FindObjectOfType<TruckCam>()) {
        rig->ChangeCamera(mode);
    } else if (Halvor_Camera2* second = scene().FindObjectOfType<Halvor_Camera2>()) {
        second->ChangeCamera(mode);
    } else {
        LogWarning("CameraViewControl on '" + entity().Path() + "': no active camera rig to switch");
    }
}

void CameraViewControl::Register(TypeRegistry& types) {
    types.Register<CameraViewControl>("CameraViewControl")
        .Op("ChangeCamera", &CameraViewControl::ChangeCamera);
}

}  // namespace th
