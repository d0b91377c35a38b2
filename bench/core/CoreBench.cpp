// Per-frame engine overhead against a plain loop of virtual calls, and the cost of loading a big scene.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"

using namespace th;

namespace {

class Empty : public Component {
public:
    int32_t n = 0;
    void Update() override { benchmark::DoNotOptimize(this); }
    static void Register(TypeRegistry& t) { t.Register<Empty>("Empty").Field("n", &Empty::n); }
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct Plain : PlainBase {
    void Update() override { benchmark::DoNotOptimize(this); }
};

constexpr int kEntities = 1000;

// An engine with the benchmark's component type and an empty scene loaded.
Scene& EmptyScene(Engine& engine) {
    Empty::Register(engine.types());
    auto dir = std::filesystem::temp_directory_path() / "th_bench_scene";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "empty.json") << R"({"entities": []})";
    engine.LoadSceneFileNow(dir / "empty.json", 1);
    return *engine.scene();
}

EngineConfig Quiet() {
    EngineConfig c;
    c.echoLog = false;
    return c;
}

// A plain loop of virtual calls over freshly allocated objects (the best case for the hardware).
void BM_PlainVirtualLoopFreshObjects(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < kEntities; ++i) objects.push_back(std::make_unique<Plain>());
    for (auto _ : state)
        for (auto& o : objects) o->Update();
}
BENCHMARK(BM_PlainVirtualLoopFreshObjects);

// The baseline of the goal: a plain loop of virtual Update calls over the very same component objects
// the engine updates, so the ratio measures what the engine adds and not where the objects live.
void BM_PlainVirtualLoopSameObjects(benchmark::State& state) {
    Engine engine(Quiet());
    Scene& s = EmptyScene(engine);
    std::vector<Component*> objects;
    for (int i = 0; i < kEntities; ++i)
        objects.push_back(&s.CreateEntity("E" + std::to_string(i)).AddComponent<Empty>());
    for (auto _ : state)
        for (Component* o : objects) o->Update();
}
BENCHMARK(BM_PlainVirtualLoopSameObjects);

// The engine's Update phase for 1,000 entities with one empty Update each.
void BM_EngineUpdatePhase(benchmark::State& state) {
    Engine engine(Quiet());
    Scene& s = EmptyScene(engine);
    for (int i = 0; i < kEntities; ++i) s.CreateEntity("E" + std::to_string(i)).AddComponent<Empty>();
    engine.Frame(1.0f / 60);
    for (auto _ : state) s.RunUpdate();
}
BENCHMARK(BM_EngineUpdatePhase);

// A whole engine frame (all phases, no physics) for the same scene.
void BM_EngineWholeFrame(benchmark::State& state) {
    Engine engine(Quiet());
    Scene& s = EmptyScene(engine);
    for (int i = 0; i < kEntities; ++i) s.CreateEntity("E" + std::to_string(i)).AddComponent<Empty>();
    for (auto _ : state) engine.Frame(1.0f / 60);
}
BENCHMARK(BM_EngineWholeFrame);

// Reading, validating and waking a scene of 2,000 entities.
void BM_LoadScene2000(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "th_bench_scene";
    std::filesystem::create_directories(dir);
    {
        Json j;
        j["entities"] = Json::array();
        for (int i = 0; i < 2000; ++i)
            j["entities"].push_back({{"name", "E" + std::to_string(i)},
                                     {"position", {i, 0, 0}},
                                     {"components", Json::array({{{"type", "Empty"}, {"n", i}}})}});
        std::ofstream(dir / "big.json") << j.dump();
    }
    Engine engine(Quiet());
    Empty::Register(engine.types());
    for (auto _ : state) {
        engine.LoadSceneFileNow(dir / "big.json", 1);
        engine.Frame(1.0f / 60);
    }
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
