#pragma once
// The OpenGL 3.3 renderer. Each frame it draws the scene through every active, enabled lens in depth
// order — into the window, or into the lens's named target texture — with a sun that casts shadows around
// what the main lens looks at, up to eight spot and point lights, shared material colours, fog and sky,
// the terrains with their trees and grass, and particle effects. Everything of one mesh goes out in one
// instanced draw per pass.
//
// Needs a current GL 3.3 core context from construction to destruction. Widgets are drawn afterwards by
// the widget layer (a separate engine system), which shows target textures through FindTexture.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/FrameStats.h"
#include "engine/render/GlProgram.h"
#include "engine/render/LensView.h"
#include "engine/render/MeshCache.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SceneTerrains.h"
#include "engine/render/Shaders.h"
#include "engine/render/TerrainDrawSource.h"
#include "engine/render/TerrainMesh.h"
#include "engine/render/VegetationRenderer.h"

namespace th {

class Lens;
class ParticleEmitter;

class Renderer : public EngineSystem {
public:
    // Throws std::runtime_error when a program does not compile (the message has the driver's log).
    explicit Renderer(Log& log);
    ~Renderer() override;

    void Render(Scene& scene) override;
    void OnSceneUnloading(Scene& scene) override;

    // What the last frame drew.
    const FrameStats& stats() const { return stats_; }
    // The colour texture a lens with `targetTexture` == name renders into; 0 until it has drawn once.
    unsigned FindTexture(std::string_view name) const;

    // How the renderer finds the terrains of a scene. Without one it draws the scene's Terrain components
    // with their own drawing settings.
    using TerrainFinder = std::function<void(Scene&, std::vector<TerrainDrawSource>&)>;
    void SetTerrainFinder(TerrainFinder finder) { terrainFinder_ = std::move(finder); }

    // Edge of the square shadow map in texels, and half the width in metres of the area it covers. The map
    // size given here replaces the one of the quality level (RenderQuality).
    void SetShadowQuality(int mapSize, float halfExtent);
    // Times every pass of the frames that follow into stats().passMs, waiting for the GPU after each pass
    // (slower; for benchmarks and tuning).
    void SetPassTiming(bool on) { passTiming_ = on; }
    // Pixels of the lens target textures (the minimap), per side.
    static constexpr int kTargetTextureSize = 256;

private:
    struct DrawItem {
        GpuMesh* mesh = nullptr;
        MeshInstance instance;
        glm::vec3 centre;
        float radius = 0;
        int layer = 0;
        bool transparent = false;
        bool castShadows = true;
    };

    void Gather(Scene& scene);
    void GatherLights(Scene& scene, const LensView* main);
    LensView MakeView(const Lens& lens, int width, int height) const;
    void ShadowPass(const LensView& main, const Lens* mainLens);
    void DrawLens(const Lens& lens, const LensView& view, float time);
    void DrawMeshes(const LensView& view, bool transparent, GlProgram& program);
    void DrawSky(const LensView& view);
    void DrawParticles(Scene& scene, const LensView& view);
    void StepParticles(Scene& scene, float dt);
    void ApplyLighting(GlProgram& p, const LensView& view);
    // Per-pass timing: the time since the last mark goes to the pass that was running.
    void BeginPass(FramePass pass);

    FrameStats stats_;
    MeshCache meshes_;
    // The lit programs of one set of features (shaders::LitFeatures), built when a frame first needs them.
    struct LitPrograms {
        GlProgram mesh, terrain, billboard;
    };
    LitPrograms& Lit(const shaders::LitFeatures& features);
    // The set for the frame being drawn: shadows and local lights only when there are any.
    LitPrograms& FrameLit();
    std::map<int, std::unique_ptr<LitPrograms>> lit_;
    GlProgram depthProgram_, skyProgram_, lineProgram_, upscaleProgram_;
    std::unique_ptr<VegetationRenderer> vegetation_;
    RenderTarget shadowMap_;
    int shadowMapSize_ = 2048;
    bool shadowMapSizeFixed_ = false;
    // The quality level's allowances for the frame being drawn.
    RenderQuality quality_;
    float shadowHalfExtent_ = 45;
    // The window's lenses draw here when the quality level draws fewer pixels, then it is scaled up.
    RenderTarget sceneTarget_;
    bool passTiming_ = false;
    FramePass pass_ = FramePass::Count;
    double passStart_ = 0;
    std::map<std::string, std::unique_ptr<RenderTarget>, std::less<>> targets_;
    std::map<const void*, std::unique_ptr<TerrainMesh>> terrainMeshes_;
    TerrainFinder terrainFinder_;
    SceneTerrains sceneTerrains_;
    std::vector<TerrainDrawSource> terrains_;
    std::vector<DrawItem> items_;
    std::map<GpuMesh*, std::vector<MeshInstance>> batches_;
    SceneLighting lighting_;
    struct Emitter {
        std::weak_ptr<Component> owner;
        ParticleSimulation sim;
    };
    std::map<const ParticleEmitter*, Emitter> emitters_;
    std::vector<float> lineVertices_;
    GLuint emptyVao_ = 0, lineVao_ = 0, lineVbo_ = 0;
};

}  // namespace th
