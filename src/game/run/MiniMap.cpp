/*
 * A delayed lookup stores the truck and sets isFinded; until both are there, LateUpdate leaves the
 * camera where it stands.
 */
#include "game/run/MiniMap.h"

#include "engine/core/Scene.h"
#include "game/state/Keys.h"

namespace th {

void MiniMap::Start() {
    Invoke("findTruck", 2.0f);
}

void MiniMap::findTruck() {
    Truck = RefTo(scene().FindWithTag(tags::kTruck));
    isFinded = true;
}

void MiniMap::LateUpdate() {
    if (!isFinded || !Truck) return;
    const Transform& t = Truck->transform();
    // The truck's pitch and roll are dropped, so hills do not tilt the map: a truck at (10, 1, 20)
    // with ofset (0, 50, 0) puts the camera at (10, 51, 20).
    transform().SetPositionAndRotation(t.position() + ofset, Quat::Euler({90.0f, t.eulerAngles().y, 0.0f}));
}

void MiniMap::Register(TypeRegistry& types) {
    types.Register<MiniMap>("MiniMap")
        .LooksUpTag(tags::kTruck)
        .State("Truck", &MiniMap::Truck)
        .Field("ofset", &MiniMap::ofset)
        .State("isFinded", &MiniMap::isFinded)
        .Op("findTruck", &MiniMap::findTruck);
}

}  // namespace th
