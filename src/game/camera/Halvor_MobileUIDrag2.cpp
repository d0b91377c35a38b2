/*
 * Forwards drags to the referenced TruckCam and records whether one is in progress. Start
 * schedules the lookup by name, with the same string that Register binds to the method, so the two
 * must change together.
 */
#include "game/camera/Halvor_MobileUIDrag2.h"

#include "engine/core/Scene.h"
#include "engine/ui/PointerEventData.h"
#include "game/camera/TruckCam.h"

namespace th {

void Halvor_MobileUIDrag2::Start() {
    Invoke("cagır", 2);
}

void Halvor_MobileUIDrag2::OnDrag(const PointerEventData& data) {
    isPressing = true;
    // Without a rig the movement is dropped, though the pad still counts as pressed.
    if (TruckCam* rig = halvorcamera.Get()) rig->OnDrag(data);
}

void Halvor_MobileUIDrag2::OnEndDrag(const PointerEventData& /*data*/) {
    isPressing = false;
}

void Halvor_MobileUIDrag2::cagır() {
    halvorcamera = RefTo(scene().FindObjectOfType<TruckCam>());
}

void Halvor_MobileUIDrag2::Register(TypeRegistry& types) {
    types.Register<Halvor_MobileUIDrag2>("Halvor_MobileUIDrag2")
        .State("isPressing", &Halvor_MobileUIDrag2::isPressing)
        .Field("halvorcamera", &Halvor_MobileUIDrag2::halvorcamera)
        .Op("cagır", &Halvor_MobileUIDrag2::cagır);
}

}  // namespace th
