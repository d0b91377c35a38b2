#pragma once
// Trees and grass of the terrains. For each terrain and lens it buckets the trees (full meshes,
// cross-fading pairs, billboards, culled), looking only at the cells of trees near the lens (TreeCells),
// and gathers the grass tufts, then draws each kind of tree and the
// grass with one instanced call apiece on a terrain switched to instanced drawing, or with one call per
// tree and tuft on one that is not. Billboards use impostor textures baked from the tree meshes.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/FrameStats.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GrassField.h"
#include "engine/render/LensView.h"
#include "engine/render/MeshCache.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/TerrainDrawSource.h"
#include "engine/render/TreeCells.h"
#include "engine/render/TreeLod.h"

namespace th {

class VegetationRenderer {
public:
    VegetationRenderer(MeshCache& meshes, GlProgram& meshProgram, GlProgram& billboardProgram,
                       GlProgram& depthProgram);

    // Works out what `lens` sees of the terrain's trees and grass (kept until the next Prepare of the pair).
    void Prepare(const TerrainDrawSource& terrain, const void* lens, const LensView& view);
    // Full trees and grass with the mesh program, billboards with the billboard program; both programs
    // already carry the lens's and the scene's uniforms.
    void Draw(const TerrainDrawSource& terrain, const void* lens, float time, FrameStats& stats);
    // The full trees of the pair into the bound shadow map (the depth program carries the light's matrix).
    void DrawShadowCasters(const TerrainDrawSource& terrain, const void* lens, FrameStats& stats);
    // The lit programs Draw uses from now on (the renderer picks them by the frame's lights and shadows).
    void UsePrograms(GlProgram& meshProgram, GlProgram& billboardProgram);
    // Forgets every pair not prepared since the last call.
    void EndFrame();

private:
    struct Lists {
        std::vector<std::vector<MeshInstance>> full;       // per prototype
        std::vector<std::vector<MeshInstance>> billboard;  // per prototype
        std::vector<MeshInstance> grass;
        std::vector<GrassInstance> tufts;
        Vec3 grassEye{1e30f, 0, 0};
        float grassDistance = -1;
        float grassDensity = -1;
        uint64_t grassVersion = 0;
        TreeLodResult lod;
        TreeCells::Seen seen;
        int treesFull = 0, treesBillboard = 0, crossFading = 0, treesExamined = 0;
        bool used = false;
    };
    struct Impostor {
        RenderTarget target;
        float width = 1, height = 1;
    };

    // A terrain's trees in cells, built again when its trees or their kinds change.
    struct Forest {
        TreeCells cells;
        const void* trees = nullptr;
        size_t count = 0;
        uint64_t version = 0;
        std::vector<std::string> prototypes;
        bool used = false;
    };

    Impostor& ImpostorFor(const std::string& mesh);
    Forest& ForestFor(const TerrainDrawSource& terrain, const std::vector<const MeshCache::Entry*>& kinds);

    MeshCache& meshes_;
    // The renderer's programs for the frame (UsePrograms); they outlive this object.
    GlProgram* meshProgram_;
    GlProgram* billboardProgram_;
    GlProgram& depthProgram_;
    std::map<std::pair<const void*, const void*>, Lists> lists_;
    std::map<const void*, Forest> forests_;
    std::map<std::string, std::unique_ptr<Impostor>> impostors_;
};

}  // namespace th
