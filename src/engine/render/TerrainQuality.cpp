/*
 * Holds one fixed row of drawing settings per quality level and copies the chosen row out. Apply
 * fetches its row through ForLevel, so the range check sits in one place and a refused level
 * leaves the terrain as it was. A further setting needs a member in Row, a column in the table and
 * a line in both methods.
 */
#include "engine/render/TerrainQuality.h"

#include <iterator>

#include "engine/physics/Terrain.h"

namespace th {

namespace {

struct Row {
    float treeDistance, billboardDistance, crossFade;
    int fullTrees;
    float detailDistance, pixelError;
    int maximumLod;
    float basemapDistance;
};

// Filled by position, so the columns must follow the order of Row's members. Level 2 reads as
// treeDistance 650, billboardDistance 75, crossFade 25, fullTrees 20 and so on.
constexpr Row kRows[] = {
    {250, 30, 5, 5, 30, 20, 1, 100},      {500, 50, 10, 10, 40, 10, 1, 250},
    {650, 75, 25, 20, 60, 8, 0, 500},     {800, 100, 40, 30, 75, 5, 0, 800},
    {1000, 150, 50, 50, 100, 5, 0, 1000}, {2000, 250, 50, 100, 200, 5, 0, 1000},
};

}  // namespace

bool TerrainQuality::ForLevel(int level, TerrainDrawSettings& out) {
    if (level < 0 || level >= int(std::size(kRows))) return false;
    const Row& r = kRows[level];
    out.treeDistance = r.treeDistance;
    out.treeBillboardDistance = r.billboardDistance;
    out.treeCrossFadeLength = r.crossFade;
    out.treeMaximumFullLODCount = r.fullTrees;
    out.detailObjectDistance = r.detailDistance;
    out.heightmapPixelError = r.pixelError;
    out.heightmapMaximumLOD = r.maximumLod;
    out.basemapDistance = r.basemapDistance;
    return true;
}

bool TerrainQuality::Apply(Terrain& t, int level) {
    TerrainDrawSettings s;
    if (!ForLevel(level, s)) return false;
    t.treeDistance = s.treeDistance;
    t.treeBillboardDistance = s.treeBillboardDistance;
    t.treeCrossFadeLength = s.treeCrossFadeLength;
    t.treeMaximumFullLODCount = s.treeMaximumFullLODCount;
    t.detailObjectDistance = s.detailObjectDistance;
    t.heightmapPixelError = s.heightmapPixelError;
    t.heightmapMaximumLOD = s.heightmapMaximumLOD;
    t.basemapDistance = s.basemapDistance;
    return true;
}

}  // namespace th
