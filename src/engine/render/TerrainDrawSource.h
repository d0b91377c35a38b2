#pragma once
// What the renderer needs to draw one terrain: its height field, its tree instances and prototypes, and
// its drawing settings. The terrain component fills one in each frame; benchmarks and tests can build
// one by hand.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/render/TerrainSurface.h"

namespace th {

struct TreeInstanceData {
    Vec3 position;  // world, at the foot of the trunk
    int prototype = 0;
    float widthScale = 1;
    float heightScale = 1;
    float rotation = 0;  // degrees about y
    Color tint = Color::White();
};

// The drawing settings of a terrain (the game's quality levels change most of them).
struct TerrainDrawSettings {
    float treeDistance = 5000;         // metres; trees beyond are not drawn
    float treeBillboardDistance = 50;  // metres; trees beyond are billboards
    float treeCrossFadeLength = 5;     // metres of blend before the billboard distance
    int treeMaximumFullLODCount = 50;  // trees at full detail at most
    float detailObjectDistance = 80;   // metres; grass beyond is not drawn
    float detailObjectDensity = 1;     // 0 to 1: the share of the grass tufts that are drawn
    float heightmapPixelError = 5;     // screen pixels; higher is coarser
    int heightmapMaximumLOD = 0;       // 0 allows the finest mesh, 1 leaves out the finest level
    float basemapDistance = 1000;      // metres; beyond, the low-resolution base map only
    bool drawTreesAndFoliage = true;
    // Trees and grass with one instanced draw per tree kind and pass; otherwise one draw per tree and per
    // grass tuft, as a renderer without instancing would submit them.
    bool drawInstanced = false;
};

struct TerrainDrawSource {
    // Identity for the renderer's caches (the terrain component, usually).
    const void* key = nullptr;
    const TerrainSurface* surface = nullptr;
    const std::vector<TreeInstanceData>* trees = nullptr;
    // Changes whenever the trees do (the renderer's tree cells are built again); 0 for a list that never
    // changes.
    uint64_t treesVersion = 0;
    // Mesh names of the tree prototypes, indexed by TreeInstanceData::prototype.
    std::vector<std::string> treePrototypes;
    TerrainDrawSettings settings;
    int layer = layers::kTerrain;
};

}  // namespace th
