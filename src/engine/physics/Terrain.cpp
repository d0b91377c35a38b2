/*
 * Holds a square grid of heights, stored as fractions of `size.y`, and the trees standing on it.
 * Heights come from an image file or, without a usable one, from seeded hills and flat areas; they
 * are made on first need, so a query may arrive before Awake. Trees are scattered after that, as
 * their placing reads the heights. Later changes replace the data, raise a version counter and put
 * the matching collider back into the physics world.
 */
#include "engine/physics/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/TerrainImage.h"
#include "engine/physics/TerrainTreeCollider.h"

namespace th {

namespace {

// A small deterministic generator (splitmix64): the same seed gives the same terrain everywhere, and
// terrain generation never draws from the game's own random source.
class Mix {
public:
    explicit Mix(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Takes the top 24 bits, as many as a float holds exactly, so the fraction runs from 0 to just
    // under 1. A draw of 2^23 is 0.5, which makes Range(0.3, 1.0) give 0.65.
    float Range(float lo, float hi) { return lo + (hi - lo) * float(Next() >> 40) / float(1u << 24); }

private:
    uint64_t s_;
};

// Eases from 0 at `e0` to 1 at `e1`, level at both ends. The two edges must differ, or it divides
// by zero.
float SmoothStep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// The work of generating a terrain at wake, in steps of one hill or flat area at one sample and one tree
// try against every flat area, and the most a scene may ask for: about a second's work, which every
// shipped terrain is far below (the physics test scene: 1.1 M).
constexpr double kMaxTerrainWork = double(1 << 28);

// Counted in double, since the largest allowed fields overflow a 32-bit int. For 257² samples, 50
// hills, 2 flat areas and 1000 trees: 66049 × 52 + 20 × 1000 × 8 = 3,594,548. The 20 is the number
// of tries per tree in ScatterTrees and must change along with it.
double TerrainWork(const Terrain& t) {
    double samples = double(t.heightmapResolution) * double(t.heightmapResolution);
    double flats = double(t.flatAreas.size());
    return samples * (double(std::max(0, t.hillCount)) + flats) +
           20.0 * double(std::max(0, t.randomTreeCount)) * (flats + 6);
}

}  // namespace

Terrain* Terrain::Active(const Scene& scene) {
    return scene.FindObjectOfType<Terrain>();
}

void Terrain::Awake() {
    // Must come before ScatterTrees, which takes its slope step from `res_`.
    EnsureHeights();
    LoadMaps();
    ScatterTrees();
}

int Terrain::resolution() const {
    EnsureHeights();
    return res_;
}

const std::vector<float>& Terrain::heights() const {
    EnsureHeights();
    return heights_;
}

void Terrain::SetHeights(std::vector<float> normalised, int resolution) {
    // Two samples a side are the least that make one cell, which SampleHeight needs.
    if (resolution < 2 || normalised.size() != size_t(resolution) * size_t(resolution)) {
        LogError("Terrain '" + entity().Path() + "': SetHeights needs resolution² samples (resolution " +
                 std::to_string(resolution) + ", got " + std::to_string(normalised.size()) +
                 "); heights unchanged");
        return;
    }
    for (float& h : normalised) h = Clamp01(h);
    heights_ = std::move(normalised);
    res_ = resolution;
    ++heightsVersion_;
    RebuildCollider<TerrainCollider>();
}

// Takes the collider out of the world and adds it again, so that the world picks up the changed
// terrain. Does nothing without a physics world or an active collider of that type.
template <class C>
void Terrain::RebuildCollider() {
    if (auto* w = scene().FindService<PhysicsWorld>())
        if (auto* c = entity().GetComponent<C>(); c && c->isActiveAndEnabled()) {
            w->RemoveCollider(*c);
            w->AddCollider(*c);
        }
}

void Terrain::EnsureHeights() const {
    // A positive `res_` marks the heights as present, so they are made once, and heights given
    // through SetHeights are not generated over.
    if (res_ > 0) return;
    std::vector<float> h;
    int res = 0;
    if (!heightmapFile.empty() && LoadHeightmap(h, res)) {
        heights_ = std::move(h);
        res_ = res;
        return;
    }
    res = heightmapResolution;
    if (res < 2 || res > 4097) {
        LogError("Terrain '" + entity().Path() + "': heightmapResolution " + std::to_string(res) +
                 " is outside 2..4097; using 257");
        res = 257;
    }
    Generate(h, res);
    heights_ = std::move(h);
    res_ = res;
}

// A file named by scene data, inside the asset folder; empty (and logged) when the name would leave it.
std::filesystem::path Terrain::AssetFile(const std::string& name, const std::string& where) const {
    // The path is judged by its text after folding: "a/../b" becomes "b" and passes, while
    // "a/../../b" becomes "../b" and is refused. The test is on the first two characters, so a
    // name such as "..b" is refused too.
    std::filesystem::path rel = name;
    // Scene data names a file inside the asset folder, never a path out of it.
    if (rel.is_absolute() || rel.lexically_normal().string().rfind("..", 0) == 0) {
        LogError(where + " must stay inside the asset folder");
        return {};
    }
    return engine().library().assetDir() / rel;
}

bool Terrain::LoadHeightmap(std::vector<float>& out, int& res) const {
    std::string where = "Terrain '" + entity().Path() + "': heightmapFile '" + heightmapFile + "'";
    std::filesystem::path file = AssetFile(heightmapFile, where);
    TerrainImage image;
    std::string error;
    // AssetFile has already logged the reason; this line adds what happens instead.
    if (file.empty()) {
        LogError(where + ": generating heights instead");
        return false;
    }
    if (!TerrainImage::Read(file, 1, image, error)) {
        LogError(where + " " + error + "; generating heights instead");
        return false;
    }
    // The outputs are written only on success. The grid takes the image's side, so
    // `heightmapResolution` plays no part for a file.
    out = std::move(image.values);
    res = image.side;
    return true;
}

void Terrain::LoadMaps() {
    auto load = [&](const std::string& name, const char* field, int channels, TerrainImage& into) {
        // Emptied first, so that an empty name or a failed load leaves no earlier map behind.
        into = TerrainImage{};
        if (name.empty()) return;
        std::string where = "Terrain '" + entity().Path() + "': " + field + " '" + name + "'";
        std::filesystem::path file = AssetFile(name, where);
        std::string error;
        if (file.empty()) {
            LogError(where + ": drawing without it");
        } else if (!TerrainImage::Read(file, channels, into, error)) {
            LogError(where + " " + error + "; drawing without it");
            // Drops whatever a failed read may have left in the image.
            into = TerrainImage{};
        }
    };
    load(groundColorFile, "groundColorFile", 3, groundColors_);
    load(grassDensityFile, "grassDensityFile", 1, grassDensity_);
    ++heightsVersion_;  // the maps are drawn with the height field
}

// Sums bell-shaped hills over `baseHeight`, then blends in the flat areas. The result depends on
// the order of the random draws: adding, removing or moving one changes the terrain that each seed
// gives.
void Terrain::Generate(std::vector<float>& out, int res) const {
    struct Hill {
        float x, z, sigma2, height;
    };
    // Through uint32_t a negative seed is not sign-extended: -1 becomes 4294967295.
    Mix rng(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
    std::vector<Hill> hills;
    // Radii are at least 1 m. With a maximum below the minimum, the maximum is used throughout: 50
    // and 20 give a range of 20 to 20.
    float rlo = std::max(1.0f, std::min(minHillRadius, maxHillRadius)), rhi = std::max(rlo, maxHillRadius);
    for (int i = 0; i < std::max(0, hillCount); ++i) {
        Hill h;
        h.x = rng.Range(0, size.x);
        h.z = rng.Range(0, size.z);
        float r = rng.Range(rlo, rhi);
        // Holds 2σ² with σ = half the radius, so a hill falls to e^-2, about 14% of its height, at
        // its radius. For 40 m: σ = 20, 2σ² = 800, and 40² / 800 = 2.
        h.sigma2 = 2 * (r * 0.5f) * (r * 0.5f);
        h.height = hillHeight * rng.Range(0.3f, 1.0f);
        // About a quarter of the hills become hollows of half the depth: 12 m turns into -6 m.
        if (rng.Range(0, 1) < 0.25f) h.height *= -0.5f;
        hills.push_back(h);
    }
    float top = std::max(size.y, 1e-3f);
    out.assign(size_t(res) * size_t(res), 0);
    for (int zi = 0; zi < res; ++zi) {
        // Dividing by res - 1 puts the first and last samples exactly on the terrain's edges.
        float z = size.z * float(zi) / float(res - 1);
        for (int xi = 0; xi < res; ++xi) {
            float x = size.x * float(xi) / float(res - 1);
            float h = baseHeight;
            for (const Hill& hill : hills) {
                float dx = x - hill.x, dz = z - hill.z;
                h += hill.height * std::exp(-(dx * dx + dz * dz) / hill.sigma2);
            }
            for (const Vec3& f : flatAreas) {
                // A flat area packs x, z and radius into a Vec3, so `f.y` is the z coordinate and
                // `f.z` the radius.
                float d = std::sqrt((x - f.x) * (x - f.x) + (z - f.y) * (z - f.y));
                float r = std::max(f.z, 1e-3f);
                // Fully flat within 0.6 of the radius, untouched from the radius on. With radius
                // 10 and d = 8 the weight is 0.5, so ground at 12 m and a `flatHeight` of 4 give
                // 8. Where areas overlap, later ones act on the result of earlier ones.
                float w = 1.0f - SmoothStep(0.6f * r, r, d);
                h = h + (flatHeight - h) * w;
            }
            // Rows run along x, one per z. Ground below 0 or above `size.y` is cut off, so a
            // hollow cannot reach below the terrain's corner.
            out[size_t(zi) * res + xi] = Clamp01(h / top);
        }
    }
}

// Metres above the terrain's corner, not world height; indices outside the grid take the nearest
// edge sample.
float Terrain::GetHeight(int x, int z) const {
    EnsureHeights();
    x = ClampInt(x, 0, res_ - 1);
    z = ClampInt(z, 0, res_ - 1);
    return heights_[size_t(z) * res_ + x] * size.y;
}

float Terrain::SampleHeight(const Vec3& worldPos) const {
    EnsureHeights();
    Vec3 corner = transform().position();
    float cells = float(res_ - 1);
    // The transform's position is the terrain's low x, low z corner; its rotation and scale are
    // not used. Points outside take the height at the nearest edge.
    float gx = Clamp((worldPos.x - corner.x) / size.x, 0, 1) * cells;
    float gz = Clamp((worldPos.z - corner.z) / size.z, 0, 1) * cells;
    // On the far edge `gx` equals the cell count; holding the cell at res - 2 makes `fx` 1 there
    // and keeps x + 1 inside the grid.
    int x = std::min(int(gx), res_ - 2), z = std::min(int(gz), res_ - 2);
    float fx = gx - float(x), fz = gz - float(z);
    // With corners h00 = 0, h10 = 2, h01 = 4 and h11 = 10, the point (0.75, 0.75) lies in the far
    // triangle: 10 - 6 × 0.25 - 8 × 0.25 = 6.5.
    float h00 = GetHeight(x, z), h10 = GetHeight(x + 1, z), h01 = GetHeight(x, z + 1),
          h11 = GetHeight(x + 1, z + 1);
    // Each cell is split along its (x + 1, z) - (x, z + 1) diagonal, as the heightfield collider does.
    float h = fx + fz <= 1 ? h00 + (h10 - h00) * fx + (h01 - h00) * fz
                           : h11 + (h01 - h11) * (1 - fx) + (h10 - h11) * (1 - fz);
    return corner.y + h;
}

void Terrain::SetTreeInstances(std::vector<TreeInstance> trees) {
    treeInstances_ = std::move(trees);
    ++treesVersion_;
    RebuildCollider<TerrainTreeCollider>();
}

// `places` must be in ascending order, as both lists are walked once together: {3, 1} would leave
// tree 1 standing. Duplicates and places past the end do no harm. Of five trees, {1, 3} keeps 0, 2
// and 4, which move to 0, 1 and 2, so places noted earlier no longer fit.
void Terrain::RemoveTreeInstances(const std::vector<uint32_t>& places) {
    size_t kept = 0, next = 0;
    for (size_t i = 0; i < treeInstances_.size(); ++i) {
        while (next < places.size() && places[next] < i) ++next;
        if (next < places.size() && places[next] == i) continue;
        if (kept != i) treeInstances_[kept] = treeInstances_[i];
        ++kept;
    }
    treeInstances_.resize(kept);
    ++treesVersion_;
    RebuildCollider<TerrainTreeCollider>();
}

// Adds random trees after those already in the list. Spots on flat areas or steep ground are
// refused, and after 20 tries per wanted tree it stops, so fewer may be placed.
void Terrain::ScatterTrees() {
    if (randomTreeCount <= 0) return;
    Mix rng(static_cast<uint64_t>(static_cast<uint32_t>(treeSeed)) + 0x51ED);
    // At least 1, so that the modulo below never divides by zero; without prototypes each index is
    // 0.
    int kinds = std::max<int>(1, static_cast<int>(treePrototypes.size()));
    Vec3 corner = transform().position();
    int placed = 0;
    for (int attempt = 0; attempt < randomTreeCount * 20 && placed < randomTreeCount; ++attempt) {
        float nx = rng.Range(0.01f, 0.99f), nz = rng.Range(0.01f, 0.99f);
        float x = nx * size.x, z = nz * size.z;
        bool onFlat = false;
        for (const Vec3& f : flatAreas)
            if ((x - f.x) * (x - f.x) + (z - f.y) * (z - f.y) < f.z * f.z) onFlat = true;
        if (onFlat) continue;
        Vec3 w{corner.x + x, 0, corner.z + z};
        float step = size.x / float(std::max(1, res_ - 1));
        float dx = SampleHeight(w + Vec3(step, 0, 0)) - SampleHeight(w - Vec3(step, 0, 0));
        float dz = SampleHeight(w + Vec3(0, 0, step)) - SampleHeight(w - Vec3(0, 0, step));
        // The height differences span two steps, hence the division by 2 × step. With a step of 1
        // m, a difference of 1.2 m along x alone gives 0.6 and the spot is refused.
        float slope = std::sqrt(dx * dx + dz * dz) / (2 * step);
        if (slope > 0.577f) continue;  // tan 30°
        TreeInstance t;
        // Stored as fractions of the terrain's size, with y measured from the corner.
        t.position = {nx, (SampleHeight(w) - corner.y) / std::max(size.y, 1e-3f), nz};
        // Drawn only for accepted spots, from the same stream as the positions, so a change to the
        // refusal rules also changes the trees that follow.
        t.widthScale = rng.Range(0.8f, 1.2f);
        t.heightScale = rng.Range(0.8f, 1.3f);
        t.rotation = rng.Range(0, 360);
        float shade = rng.Range(0.85f, 1.0f);
        t.color = {shade, shade, shade, 1};
        t.prototypeIndex = static_cast<int32_t>(rng.Next() % uint64_t(kinds));
        treeInstances_.push_back(t);
        ++placed;
    }
    ++treesVersion_;
}

void Terrain::Register(TypeRegistry& types) {
    // Bounds far beyond what a level needs, so that a typo is refused at load instead of taking the
    // machine's memory or minutes of generation: the sizes in metres, the counts in units.
    constexpr double kMetres = 100000;
    types.Register<Terrain>("Terrain")
        .Field("size", &Terrain::size)
        .Within(0.1, kMetres)
        .Field("heightmapResolution", &Terrain::heightmapResolution)
        .Within(2, 4097)
        .Field("heightmapFile", &Terrain::heightmapFile)
        .Field("groundColorFile", &Terrain::groundColorFile)
        .Field("grassDensityFile", &Terrain::grassDensityFile)
        .Field("seed", &Terrain::seed)
        .Field("baseHeight", &Terrain::baseHeight)
        .Within(-kMetres, kMetres)
        .Field("hillCount", &Terrain::hillCount)
        .Within(0, 1000)
        .Field("hillHeight", &Terrain::hillHeight)
        .Within(-kMetres, kMetres)
        .Field("minHillRadius", &Terrain::minHillRadius)
        .Within(0, kMetres)
        .Field("maxHillRadius", &Terrain::maxHillRadius)
        .Within(0, kMetres)
        .Field("flatAreas", &Terrain::flatAreas)
        .MaxEntries(256)
        .Within(-kMetres, kMetres)
        .Field("flatHeight", &Terrain::flatHeight)
        .Within(-kMetres, kMetres)
        .Field("treePrototypes", &Terrain::treePrototypes)
        .MaxEntries(64)
        .Field("treeInstances", &Terrain::treeInstances_)
        .MaxEntries(1000000)
        .Field("randomTreeCount", &Terrain::randomTreeCount)
        .Within(0, 1000000)
        .Field("treeSeed", &Terrain::treeSeed)
        .Field("heightmapPixelError", &Terrain::heightmapPixelError)
        .Within(0, 1000)
        .Field("heightmapMaximumLOD", &Terrain::heightmapMaximumLOD)
        .Within(0, 16)
        .Field("basemapDistance", &Terrain::basemapDistance)
        .Within(0, kMetres)
        .Field("treeDistance", &Terrain::treeDistance)
        .Within(0, kMetres)
        .Field("treeBillboardDistance", &Terrain::treeBillboardDistance)
        .Within(0, kMetres)
        .Field("treeCrossFadeLength", &Terrain::treeCrossFadeLength)
        .Within(0, kMetres)
        .Field("treeMaximumFullLODCount", &Terrain::treeMaximumFullLODCount)
        .Within(0, 1000000)
        .Field("detailObjectDistance", &Terrain::detailObjectDistance)
        .Within(0, 1000)
        .Field("detailObjectDensity", &Terrain::detailObjectDensity)
        .Within(0, 1)
        .Field("drawTreesAndFoliage", &Terrain::drawTreesAndFoliage)
        .Field("drawInstanced", &Terrain::drawInstanced)
        .ContentRule([](const Terrain& t) -> std::string {
            // The limits on single fields are not enough: together they would allow about 21
            // billion steps. At 4097² samples and no random trees, 15 hills and flat areas pass
            // and 16 are refused (268,566,544 against 268,435,456). An empty string means
            // accepted.
            double work = TerrainWork(t);
            if (work <= kMaxTerrainWork) return "";
            return "generating this terrain takes " + std::to_string(static_cast<int64_t>(work)) +
                   " steps (heightmapResolution² × (hillCount + flatAreas) + 20 × randomTreeCount × "
                   "(flatAreas + 6)), more than " +
                   std::to_string(static_cast<int64_t>(kMaxTerrainWork)) +
                   ": lower the resolution, the hills, the flat areas or the random trees";
        });
}

}  // namespace th
