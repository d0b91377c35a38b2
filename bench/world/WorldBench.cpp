// One blast over 1,000,000 terrain trees with 100 of them in range, beside a plain copy of the same
// list, with the memory the blast needs on top of the list; the renderer's tree work at one view with
// 10,000 and with 1,000,000 trees; and one frame of a forest of 100,000 trees at quality levels 0 and 4,
// instanced and not (draw calls, frame time under whatever GL the machine has;
// Mesa's software renderer on the project's machines).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <malloc.h>

#include "DrawingEngine.h"
#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/physics/Terrain.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Renderer.h"
#include "game/world/TreeExplosion.h"

// Heap use of the whole program, for the blast's peak above the list it works on.
namespace {
std::atomic<int64_t> gLive{0}, gPeak{0};
}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    int64_t live = gLive.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
    int64_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return p;
}
// The replacement operator new above allocates with malloc, which gcc cannot see from here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (!p) return;
    gLive.fetch_sub(int64_t(malloc_usable_size(p)));
    std::free(p);
}
#pragma GCC diagnostic pop
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace th {
namespace {

constexpr int kTrees = 1000000;
constexpr int kInRange = 100;

// A million trees over the 4 km terrain, none within 60 m of the origin but the 100 on a ring 20 m out.
std::vector<TreeInstance> MillionTrees() {
    std::vector<TreeInstance> trees;
    trees.reserve(kTrees);
    uint64_t s = 12345;
    auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return float(s >> 40) / float(1u << 24);
    };
    for (int i = 0; i < kTrees; ++i) {
        TreeInstance t;
        if (i % (kTrees / kInRange) == 0) {
            float a = float(i) * 0.0001f;
            t.position = {(2000 + 20 * std::cos(a)) / 4000, 0, (2000 + 20 * std::sin(a)) / 4000};
        } else {
            do {
                t.position = {next(), 0, next()};
            } while (std::hypot(t.position.x * 4000 - 2000, t.position.z * 4000 - 2000) < 60);
        }
        t.prototypeIndex = i % 2;
        t.widthScale = 0.8f + 0.4f * next();
        trees.push_back(t);
    }
    return trees;
}

const std::vector<TreeInstance>& Trees() {
    static const std::vector<TreeInstance> trees = MillionTrees();
    return trees;
}

void BM_CopyTreeList(benchmark::State& state) {
    const auto& trees = Trees();
    for (auto _ : state) {
        std::vector<TreeInstance> copy = trees;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["listMB"] = double(trees.size() * sizeof(TreeInstance)) / 1e6;
}
BENCHMARK(BM_CopyTreeList)->Unit(benchmark::kMillisecond);

void BM_BlastOverAMillionTrees(benchmark::State& state) {
    EngineConfig c;
    c.echoLog = false;
    c.assetDir = TIMBERHAUL_BENCH_DATA;
    auto engine = CreateGameEngine(c);
    engine->LoadSceneFileNow(std::string(TIMBERHAUL_BENCH_DATA) + "/scenes/blast.json", 1);
    engine->Frame(1.0f / 60);
    Scene& scene = *engine->scene();
    Terrain& terrain = *scene.FindObjectOfType<Terrain>();
    TreeExplosion& blaster = *scene.FindObjectOfType<TreeExplosion>();
    int64_t peakExtra = 0;
    size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        terrain.SetTreeInstances(Trees());
        for (Entity* e : scene.roots())
            if (e->name() == "DeadTree" || e->name() == "Boom") scene.Destroy(*e);
        scene.ProcessDestroys();
        int64_t before = gLive.load();
        gPeak.store(before);
        state.ResumeTiming();
        blaster.Explode();
        state.PauseTiming();
        peakExtra = std::max(peakExtra, gPeak.load() - before);
        kept = terrain.treeInstances().size();
        state.ResumeTiming();
    }
    state.counters["felled"] = double(kTrees - int(kept));
    state.counters["listMB"] = double(kTrees * sizeof(TreeInstance)) / 1e6;
    state.counters["peakExtraMB"] = double(peakExtra) / 1e6;
}
BENCHMARK(BM_BlastOverAMillionTrees)->Unit(benchmark::kMillisecond);

// Arguments: the quality level, and 1 for instanced drawing (as TerrainDraw sets it) or 0 for one draw
// per tree.
void BM_ForestOf100kTrees(benchmark::State& state) {
    auto drawing = bench::DrawingEngine::Make(TIMBERHAUL_ASSET_DIR);
    auto& engine = drawing.engine;
    Renderer& renderer = drawing.renderer;
    engine->SetQualityLevel(int(state.range(0)));
    engine->LoadSceneFileNow(std::string(TIMBERHAUL_BENCH_DATA) + "/scenes/forest100k.json", 1);
    engine->Frame(1.0f / 60);
    Terrain& terrain = *engine->scene()->FindObjectOfType<Terrain>();
    terrain.drawInstanced = state.range(1) != 0;
    for (int i = 0; i < 3; ++i) engine->Frame(1.0f / 60);
    glFinish();
    for (auto _ : state) {
        engine->Frame(1.0f / 60);
        glFinish();
    }
    const FrameStats& s = renderer.stats();
    state.counters["trees"] = terrain.treeInstanceCount();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["treesFull"] = s.treesFull;
    state.counters["treesBillboard"] = s.treesBillboard;
    state.counters["grass"] = s.grassTufts;
    state.counters["terrainChunks"] = s.terrainChunks;
}
// The renderer's per-frame tree work at one view, quality level 4 (trees to 1,000 m): the same 10,000 trees
// within 300 m of the lens, alone or among 990,000 more that stand farther off than the trees are drawn.
// The frames draw the same; the main thread's time (CPU) is the renderer's work, "treesExamined" the trees
// it looked at one by one.
void BM_TreeWorkAtOneView(benchmark::State& state) {
    auto drawing = bench::DrawingEngine::Make(TIMBERHAUL_BENCH_DATA);
    auto& engine = drawing.engine;
    Renderer& renderer = drawing.renderer;
    engine->SetQualityLevel(4);
    engine->LoadSceneFileNow(std::string(TIMBERHAUL_BENCH_DATA) + "/scenes/treework.json", 1);
    Terrain& terrain = *engine->scene()->FindObjectOfType<Terrain>();
    const int total = int(state.range(0));
    std::vector<TreeInstance> trees;
    trees.reserve(size_t(total));
    uint64_t s = 777;
    auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return float(s >> 40) / float(1u << 24);
    };
    // Terrain-normalised positions; the lens stands at the terrain's middle.
    while (trees.size() < size_t(std::min(total, 10000))) {
        float x = next() * 600 - 300, z = next() * 600 - 300;
        if (x * x + z * z > 300 * 300) continue;
        TreeInstance t;
        t.position = {(x + 2000) / 4000, 0, (z + 2000) / 4000};
        t.prototypeIndex = int(trees.size() % 2);
        trees.push_back(t);
    }
    while (trees.size() < size_t(total)) {
        float x = next() * 4000 - 2000, z = next() * 4000 - 2000;
        if (x * x + z * z < 1100 * 1100) continue;
        TreeInstance t;
        t.position = {(x + 2000) / 4000, 0, (z + 2000) / 4000};
        t.prototypeIndex = int(trees.size() % 2);
        trees.push_back(t);
    }
    terrain.SetTreeInstances(std::move(trees));
    for (int i = 0; i < 5; ++i) engine->Frame(1.0f / 60);
    glFinish();
    for (auto _ : state) {
        engine->Frame(1.0f / 60);
        glFinish();
    }
    const FrameStats& st = renderer.stats();
    state.counters["trees"] = terrain.treeInstanceCount();
    state.counters["treesFull"] = st.treesFull;
    state.counters["treesBillboard"] = st.treesBillboard;
    state.counters["treesExamined"] = st.treesExamined;
}
BENCHMARK(BM_TreeWorkAtOneView)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK(BM_ForestOf100kTrees)->Args({0, 1})->Args({4, 1})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ForestOf100kTrees)->Args({0, 0})->Args({4, 0})->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();
