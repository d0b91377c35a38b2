// Per-frame engine overhead against a plain loop of virtual calls, the cost of loading a big scene, and
// reading a world pose deep in a hierarchy.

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

// A chain of `depth` entities, each link turned and moved a little against its parent; the deepest one.
Entity& Chain(Scene& s, int depth) {
    Entity* e = &s.CreateEntity("Root");
    for (int i = 1; i < depth; ++i) {
        e = &s.CreateEntity("L" + std::to_string(i), e);
        e->transform().SetLocalPosition({0.1f, 0.2f, 0.3f});
        e->transform().SetLocalRotation(Quat::Euler(1, 2, 3));
    }
    return *e;
}

// Reading the world pose of the deepest entity of a chain, as drawing and game code do many times a frame.
void BM_DeepTransformRead(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    Engine engine(Quiet());
    Entity& deepest = Chain(EmptyScene(engine), depth);
    for (auto _ : state) {
        benchmark::DoNotOptimize(deepest.transform().position());
        benchmark::DoNotOptimize(deepest.transform().rotation());
    }
    state.counters["depth"] = depth;
}
BENCHMARK(BM_DeepTransformRead)->Arg(1)->Arg(16)->Arg(64);

// The same read after the chain's root has moved, so the whole chain is worked out again.
void BM_DeepTransformReadAfterRootMoved(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    Engine engine(Quiet());
    Scene& s = EmptyScene(engine);
    Entity& deepest = Chain(s, depth);
    Transform& root = s.entities().front()->transform();
    float x = 0;
    for (auto _ : state) {
        root.SetPosition({x, 0, 0});
        x += 1e-3f;
        benchmark::DoNotOptimize(deepest.transform().position());
    }
    state.counters["depth"] = depth;
}
BENCHMARK(BM_DeepTransformReadAfterRootMoved)->Arg(1)->Arg(16)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
