/*
 * Copies one row of a fixed table, picked by the engine's quality level, into the active terrain.
 * It runs at start and on request, so a level changed later has no effect here until UpdateQuality
 * is called again.
 */
#include "game/world/TerrainQualitySettings.h"

#include <iterator>

#include "engine/core/Engine.h"
#include "engine/physics/Terrain.h"

namespace th {

namespace {

// The rows below are filled by position, so the order of these fields must match the order of the
// numbers.
struct Row {
    float treeDistance, billboardDistance, crossFade;
    int32_t fullTrees;
    float detailDistance, pixelError;
    int32_t maximumLod;
    float basemapDistance;
};

// The row index is the quality level, lowest first.
constexpr Row kRows[] = {
    {250, 30, 5, 5, 30, 20, 1, 100},      {500, 50, 10, 10, 40, 10, 1, 250},
    {650, 75, 25, 20, 60, 8, 0, 500},     {800, 100, 40, 30, 75, 5, 0, 800},
    {1000, 150, 50, 50, 100, 5, 0, 1000}, {2000, 250, 50, 100, 200, 5, 0, 1000},
};

}  // namespace

void TerrainQualitySettings::Start() {
    UpdateQuality();
}

void TerrainQualitySettings::UpdateQuality() {
    LogInfo("updating terrain quality");
    int level = engine().qualityLevel();
    // The limit comes from the table's size, so an added row is accepted without a change here.
    // Returning before the terrain lookup means an unknown level gives no warning.
    if (level < 0 || level >= int(std::size(kRows))) return;
    Terrain* t = Terrain::Active(scene());
    if (!t) {
        LogWarning("TerrainQualitySettings on '" + entity().Path() + "': no active terrain to set");
        return;
    }
    const Row& r = kRows[level];
    t->treeDistance = r.treeDistance;
    t->treeBillboardDistance = r.billboardDistance;
    t->treeCrossFadeLength = r.crossFade;
    t->treeMaximumFullLODCount = r.fullTrees;
    t->detailObjectDistance = r.detailDistance;
    t->heightmapPixelError = r.pixelError;
    t->heightmapMaximumLOD = r.maximumLod;
    t->basemapDistance = r.basemapDistance;
}

void TerrainQualitySettings::Register(TypeRegistry& types) {
    types.Register<TerrainQualitySettings>("TerrainQualitySettings")
        .Op("UpdateQuality", &TerrainQualitySettings::UpdateQuality);
}

}  // namespace th
