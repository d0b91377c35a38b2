#pragma once
// GLSL 3.30 sources of the renderer's programs.

#include <string>

namespace th::shaders {

// What the lit programs compute. Each set of features is a program of its own: a software rasteriser
// runs both sides of a branch on a uniform, so work switched off by a uniform would still be paid for.
struct LitFeatures {
    bool shadows = true;      // the sun's shadow map is sampled
    bool localLights = true;  // spot and point lights are added up
    bool fullDetail = true;   // the ground's close-up texture has three noise layers, not one
};

// Instanced lit meshes (entities, full trees, grass). Vertex layout of GpuMesh.
std::string MeshVertex();
std::string MeshFragment(const LitFeatures& features = {});
// The terrain height field: base-map colour per vertex, procedural detail within the base-map distance.
std::string TerrainVertex();
std::string TerrainFragment(const LitFeatures& features = {});
// Camera-facing tree billboards with a baked impostor texture.
std::string BillboardVertex();
std::string BillboardFragment(const LitFeatures& features = {});
// Depth only, for the sun's shadow map.
std::string DepthVertex();
std::string DepthFragment();
// Sky gradient with the sun, drawn behind everything.
std::string SkyVertex();
std::string SkyFragment();
// The 3D view drawn at a lower resolution, stretched over the window (bilinear).
std::string UpscaleVertex();
std::string UpscaleFragment();
// Rain streaks (lines).
std::string LineVertex();
std::string LineFragment();

}  // namespace th::shaders
