/*
 * Looks the terrain up once at start and rewrites its detail distance from then on, so a value
 * written by other code lasts only until the next update.
 */
#include "game/world/ForceGrassDistanceInEditor.h"

#include "engine/physics/Terrain.h"

namespace th {

void ForceGrassDistanceInEditor::Start() {
    terrain = RefTo(entity().GetComponent<Terrain>());
    if (!terrain) {
        LogError("ForceGrassDistanceInEditor: '" + entity().Path() +
                 "' is not a terrain; switching the forced detail distance off");
        SetEnabled(false);
    }
}

void ForceGrassDistanceInEditor::Update() {
    // Reading the field each time lets a changed distance take effect on the next frame.
    if (terrain) terrain->detailObjectDistance = distance;
}

void ForceGrassDistanceInEditor::Register(TypeRegistry& types) {
    types.Register<ForceGrassDistanceInEditor>("ForceGrassDistanceInEditor")
        .Field("distance", &ForceGrassDistanceInEditor::distance)
        .State("terrain", &ForceGrassDistanceInEditor::terrain);
}

}  // namespace th
