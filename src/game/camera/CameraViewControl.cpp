/*
 * Sends view changes to whichever rig the scene holds at that moment, looking for a TruckCam first
 * and a Halvor_Camera2 only when there is none. A button's mode passes straight through, while the
 * key works out the next mode from the rig's own `cameraMode`, so no second copy of the current
 * view can fall out of step.
 */
#include "game/camera/CameraViewControl.h"

#include <iterator>

#include "engine/core/Engine.h"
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

namespace {
// The views a player switches between on the run screen, in the order the key steps through them.
constexpr int32_t kCycle[] = {0, 1, 5};

template <class Rig>
int32_t NextView(const Rig& rig) {
    int32_t current = static_cast<int32_t>(rig.cameraMode);
    for (size_t i = 0; i < std::size(kCycle); ++i)
        if (kCycle[i] == current) return kCycle[(i + 1) % std::size(kCycle)];
    // A view outside the cycle, such as 3, enters it at 0. Inside it, 1 leads to 5, and 5 wraps to
    // 0.
    return kCycle[0];
}
}  // namespace

void CameraViewControl::Update() {
    if (!engine().input().GetKeyDown("C")) return;
    if (TruckCam* rig = scene().FindObjectOfType<TruckCam>())
        rig->ChangeCamera(NextView(*rig));
    else if (Halvor_Camera2* second = scene().FindObjectOfType<Halvor_Camera2>())
        second->ChangeCamera(NextView(*second));
}

void CameraViewControl::Register(TypeRegistry& types) {
    types.Register<CameraViewControl>("CameraViewControl")
        .Op("ChangeCamera", &CameraViewControl::ChangeCamera);
}

}  // namespace th
