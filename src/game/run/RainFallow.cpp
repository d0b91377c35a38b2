/*
 * Schedules one lookup of the truck and hangs the effect under it, so the transform hierarchy
 * carries the effect along without any per-frame code.
 */
#include "game/run/RainFallow.h"

#include "engine/core/Scene.h"
#include "game/state/Keys.h"

namespace th {

void RainFallow::Start() {
    Invoke("Rain", 0.5f);
}

void RainFallow::Rain() {
    truck = RefTo(scene().FindWithTag(tags::kVehicle));
    // There is no retry: with either one missing at this moment, the effect keeps its old parent.
    if (!truck || !Effect) {
        LogError("RainFallow: no truck tagged Vehicle or no Effect to attach");
        return;
    }
    Effect->transform().SetParent(&truck->transform(), true);
}

void RainFallow::Register(TypeRegistry& types) {
    types.Register<RainFallow>("RainFallow")
        .LooksUpTag(tags::kVehicle)
        .State("truck", &RainFallow::truck)
        .Field("Effect", &RainFallow::Effect)
        .Op("Rain", &RainFallow::Rain);
}

}  // namespace th
