/*
 * Turns the truck's entry into a flag on the run controller, which RunOutcome also reads to word
 * the loss.
 */
#include "game/run/waterGameOver.h"

#include "engine/physics/Collider.h"
#include "game/run/CanvasControl.h"
#include "game/state/Keys.h"

namespace th {

void waterGameOver::OnTriggerEnter(Collider& other) {
    if (!other.entity().CompareTag(tags::kTruck)) return;
    LogInfo("Water dedctıom");
    // Being static, it needs no controller lookup, and further entries change nothing.
    CanvasControl::aracTersmi = true;
    LogInfo(CanvasControl::aracTersmi ? "true" : "false");
}

void waterGameOver::Register(TypeRegistry& types) {
    types.Register<waterGameOver>("waterGameOver").LooksUpTag(tags::kTruck);
}

}  // namespace th
