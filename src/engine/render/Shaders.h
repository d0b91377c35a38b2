#pragma once
// GLSL 3.30 sources of the renderer's programs.

#include <string>

namespace th::shaders {

// Instanced lit meshes (entities, full trees, grass). Vertex layout of GpuMesh.
std::string MeshVertex();
std::string MeshFragment();
// The terrain height field: base-map colour per vertex, procedural detail within the base-map distance.
std::string TerrainVertex();
std::string TerrainFragment();
// Camera-facing tree billboards with a baked impostor texture.
std::string BillboardVertex();
std::string BillboardFragment();
// Depth only, for the sun's shadow map.
std::string DepthVertex();
std::string DepthFragment();
// Sky gradient with the sun, drawn behind everything.
std::string SkyVertex();
std::string SkyFragment();
// Rain streaks (lines).
std::string LineVertex();
std::string LineFragment();

}  // namespace th::shaders
