#pragma once
// A heightmap terrain. The entity's position is the terrain's corner; the terrain covers `size.x` metres
// along x and `size.z` along z from there, and a sample of 1 is `size.y` metres high. The entity's
// rotation and scale are not used. A TerrainCollider on the same entity makes it solid.
//
// Heights come from `heightmapFile` when one is named, otherwise they are generated from the seed, hills
// and flat areas below, the same on every run. The drawing settings are plain values the renderer honours.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/TerrainImage.h"
#include "engine/physics/TreeInstance.h"

namespace th {

class TypeRegistry;

class Terrain : public Component {
public:
    Vec3 size{500, 60, 500};
    // Samples per side (a 257 × 257 grid spans 256 cells); 2 to 4097.
    int32_t heightmapResolution = 257;

    // A PGM image (8 or 16 bit, "P5" or "P2") in the asset folder; row r is z = r / (rows - 1) of the size,
    // column c is x. Its side sets the resolution.
    std::string heightmapFile;
    // The ground's colour for drawing, a PPM image (P6 or P3) of any square size in the asset folder: road
    // verges, yards, shores, the beds of ponds. Without one the renderer colours the ground itself.
    std::string groundColorFile;
    // Where grass grows, a PGM image: 0 bare (roads, yards, water), 1 full grass. Without one, everywhere.
    std::string grassDensityFile;
    // Generated heights: a base level, hills (a quarter of them hollows) and flattened areas.
    int32_t seed = 1;
    float baseHeight = 5;  // metres
    int32_t hillCount = 12;
    float hillHeight = 20;  // metres, tallest hill
    float minHillRadius = 20;
    float maxHillRadius = 80;
    // (x, z, radius) in metres from the corner: levelled to flatHeight inside 60 % of the radius, blending
    // into the hills by the radius. Roads, yards and delivery zones.
    std::vector<Vec3> flatAreas;
    float flatHeight = 5;

    std::vector<TreePrototype> treePrototypes;
    // Trees scattered when the terrain wakes, in addition to the listed ones (never on flat areas or
    // slopes steeper than 30°).
    int32_t randomTreeCount = 0;
    int32_t treeSeed = 7;

    // Drawing settings.
    float heightmapPixelError = 5;
    int32_t heightmapMaximumLOD = 0;
    float basemapDistance = 1000;
    float treeDistance = 5000;
    float treeBillboardDistance = 50;
    float treeCrossFadeLength = 5;
    int32_t treeMaximumFullLODCount = 50;
    float detailObjectDistance = 80;
    float detailObjectDensity = 1;
    bool drawTreesAndFoliage = true;
    // Trees and grass drawn with one instanced call per kind (a scene switches it on); off, every tree and
    // grass tuft costs a draw call of its own.
    bool drawInstanced = false;

    // The scene's main terrain: the first active and enabled one, or nullptr.
    static Terrain* Active(const Scene& scene);

    // World height of the ground below (or above) a world point, clamped to the terrain's area. It follows
    // the same triangles as the collider.
    float SampleHeight(const Vec3& worldPos) const;
    // Sample at grid index (x along x, z along z), metres above the terrain's base.
    float GetHeight(int x, int z) const;
    int resolution() const;
    // Samples, 0 to 1, row by row along z; replacing them rebuilds the collider.
    const std::vector<float>& heights() const;
    void SetHeights(std::vector<float> normalised, int resolution);
    // Changes each time the heights or the trees are replaced (renderer caches); the other two each time
    // the heights, or the trees, are.
    int version() const { return heightsVersion_ + treesVersion_; }
    int heightsVersion() const { return heightsVersion_; }
    int treesVersion() const { return treesVersion_; }

    const std::vector<TreeInstance>& treeInstances() const { return treeInstances_; }
    // Replaces the whole list at once (a TerrainTreeCollider on the entity follows).
    void SetTreeInstances(std::vector<TreeInstance> trees);
    // Takes out the trees at `places` (ascending places in treeInstances(); others are ignored) and keeps
    // the rest in their order: the same change as SetTreeInstances with the kept trees, made in place, so
    // that felling a few trees of a large forest neither allocates a second list nor holds two.
    void RemoveTreeInstances(const std::vector<uint32_t>& places);
    int treeInstanceCount() const { return static_cast<int>(treeInstances_.size()); }

    // The drawing maps as loaded (empty when not named or not readable).
    const TerrainImage& groundColors() const { return groundColors_; }
    const TerrainImage& grassDensity() const { return grassDensity_; }

    void Awake() override;

    static void Register(TypeRegistry& types);

private:
    void EnsureHeights() const;
    std::filesystem::path AssetFile(const std::string& name, const std::string& where) const;
    bool LoadHeightmap(std::vector<float>& out, int& res) const;
    void LoadMaps();
    void Generate(std::vector<float>& out, int res) const;
    void ScatterTrees();
    template <class C>
    void RebuildCollider();

    std::vector<TreeInstance> treeInstances_;
    TerrainImage groundColors_;
    TerrainImage grassDensity_;
    mutable std::vector<float> heights_;
    mutable int res_ = 0;
    int heightsVersion_ = 0;
    int treesVersion_ = 0;
};

}  // namespace th
