/*
 * Sets the terrain's instancing flag once at start; an empty reference is skipped.
 */
#include "game/world/TerrainDraw.h"

#include "engine/physics/Terrain.h"

namespace th {

void TerrainDraw::Start() {
    if (ter) ter->drawInstanced = true;
}

void TerrainDraw::Register(TypeRegistry& types) {
    types.Register<TerrainDraw>("TerrainDraw").Field("ter", &TerrainDraw::ter);
}

}  // namespace th
