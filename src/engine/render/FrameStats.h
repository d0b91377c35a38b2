#pragma once
// What the renderer drew in the last frame (every lens together).

#include <cstdint>

namespace th {

// The renderer's passes, in drawing order, for per-pass timing.
enum class FramePass {
    Setup,
    Shadows,
    Sky,
    Terrain,
    Meshes,
    Vegetation,
    Transparent,
    Particles,
    Upscale,
    Count
};
inline constexpr const char* kFramePassNames[] = {
    "setup", "shadows", "sky", "terrain", "meshes", "vegetation", "transparent", "particles", "upscale"};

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
    // Share of the window's side the 3D view was drawn at (RenderQuality).
    float renderScale = 1;
    // Milliseconds each pass took, waiting for the GPU after each; only with Renderer::SetPassTiming.
    float passMs[int(FramePass::Count)] = {};
};

}  // namespace th
