// Leaving a scene: the time from asking for the next (empty) scene to having it, which is all teardown, for
// scenes of bare entities, of entities with a collider each, of those with a quarter of them bodies, and of
// those packed so tightly that every body touches its neighbours (many pairs in the broadphase).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/physics/Rigidbody.h"

using namespace th;

namespace {

// The second argument: 0 bare entities, 1 each with a box collider, 2 also a quarter of them bodies, 3 the
// same 0.9 m apart instead of 3 m, so that the boxes overlap. Compare the rows: time proportional to what is
// removed means 8k costs about 8 times 1k.
void BM_SceneTeardown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EngineConfig config;
    config.echoLog = false;
    Engine engine(config);
    RegisterPhysicsTypes(engine.types());
    engine.sceneServices().Install<PhysicsWorld>();
    engine.sceneServices().Install<PhysicsWorld2D>();
    auto dir = std::filesystem::temp_directory_path() / "th_bench_teardown";
    std::filesystem::create_directories(dir);
    const auto file = dir / "empty.json";
    std::ofstream(file) << R"({"entities": []})";
    for (auto _ : state) {
        state.PauseTiming();
        engine.LoadSceneFileNow(file, 1);
        Scene& s = *engine.scene();
        for (int i = 0; i < n; ++i) {
            Entity& e = s.CreateEntity("E" + std::to_string(i));
            float gap = state.range(1) > 2 ? 0.9f : 3.0f;
            e.transform().SetPosition({float(i % 100) * gap, float(i / 100) * gap, 0});
            if (state.range(1) > 0) e.AddComponent<BoxCollider>();
            if (state.range(1) > 1 && i % 4 == 0) e.AddComponent<Rigidbody>().useGravity = false;
        }
        engine.Frame(1.0f / 60);
        state.ResumeTiming();
        engine.LoadSceneFileNow(file, 1);
    }
}
BENCHMARK(BM_SceneTeardown)
    ->ArgsProduct({{1000, 2000, 4000, 8000}, {0, 1, 2, 3}})
    ->ArgNames({"entities", "physics"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
