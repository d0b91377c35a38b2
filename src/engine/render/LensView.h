#pragma once
// Everything about one lens that the drawing passes need, worked out once per lens and frame.

#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/render/RenderMath.h"
#include "engine/render/TerrainLod.h"

namespace th {

struct LensView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    Vec3 eye;
    Vec3 forward{0, 0, 1};
    Frustum frustum{glm::mat4(1.0f)};
    LodView lod;
    LayerMask mask = kAllLayers;
    bool orthographic = false;
    float farClip = 1000;
};

// Sun, local lights, ambient and fog as the lit programs take them.
struct SceneLighting {
    glm::vec3 sunDirection{0.3f, -0.8f, 0.5f};  // the way the light travels
    glm::vec3 sunColor{0, 0, 0};
    glm::vec3 ambientSky{0.42f, 0.47f, 0.55f};
    glm::vec3 ambientGround{0.25f, 0.22f, 0.18f};
    glm::vec3 zenith{0.55f, 0.7f, 0.9f};
    // The scene's own zenith colour, used instead of each lens's clear colour when set.
    bool zenithOverride = false;
    glm::vec3 zenithColor{0, 0, 0};
    glm::vec3 horizon{0.78f, 0.84f, 0.9f};
    float fogDensity = 0.0025f;
    static constexpr int kMaxLights = 8;
    int lightCount = 0;
    glm::vec4 lightPosition[kMaxLights]{};   // xyz, w 1 spot / 2 point
    glm::vec4 lightDirection[kMaxLights]{};  // xyz, w cosine of the half cone
    glm::vec4 lightColor[kMaxLights]{};      // rgb × intensity, w range
    bool shadowsOn = false;
    glm::mat4 lightViewProjection{1.0f};
};

}  // namespace th
