#pragma once
// What the renderer drew in the last frame (every lens together).

#include <cstdint>

namespace th {

struct FrameStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int lenses = 0;
    int meshInstances = 0;
    int terrainChunks = 0;
    int treesFull = 0;
    int treesBillboard = 0;
    int treesCrossFading = 0;
    // Trees the lenses looked at one by one (the rest of the forest was taken or left a cell at a time).
    int treesExamined = 0;
    int grassTufts = 0;
    int particles = 0;
    int lights = 0;
    bool shadows = false;
    // Chunks drawn at each terrain level (0 the finest).
    int terrainChunksAtLevel[8] = {};
};

}  // namespace th
