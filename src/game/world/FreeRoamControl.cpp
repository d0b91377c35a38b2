/*
 * Turns sideways drags into a heading change of the walker and Escape into a return to the menu,
 * which is also registered as an operation.
 */
#include "game/world/FreeRoamControl.h"

#include "engine/core/Engine.h"
#include "engine/ui/PointerEventData.h"
#include "game/menu/Loading.h"
#include "game/state/Keys.h"

namespace th {

void FreeRoamControl::OnPointerDrag(const PointerEventData& data) {
    // Uses the world's up axis, so a tilted walker still turns level; 100 pixels at 0.25 make 25
    // degrees.
    if (walker) walker->transform().Rotate(Vec3::Up(), data.delta.x * degreesPerPixel, Space::World);
}

void FreeRoamControl::Update() {
    if (engine().input().GetKeyDown("Escape")) Geri();
}

void FreeRoamControl::Geri() {
    engine().LoadScene(scenes::kMenu);
    Loading::isloading = true;
    Loading::fillCount = 0;
}

void FreeRoamControl::Register(TypeRegistry& types) {
    types.Register<FreeRoamControl>("FreeRoamControl")
        .Field("walker", &FreeRoamControl::walker)
        .Field("degreesPerPixel", &FreeRoamControl::degreesPerPixel)
        .Op("Geri", &FreeRoamControl::Geri);
}

}  // namespace th
