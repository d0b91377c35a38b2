// A whole mission driven by the autopilot, headless: how many simulated seconds run per wall second;
// and what the game logic costs in one frame of that mission: every component but those of physics
// and the vehicle package, and the game's own components alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "app/Autopilot.h"
#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/vehicle/VehicleTypes.h"
#include "game/GameTypes.h"
#include "game/camera/TruckCam.h"
#include "game/run/CanvasControl.h"

using namespace th;

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::unique_ptr<Engine> MissionEngine(int mission) {
    EngineConfig c;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    c.echoLog = false;
    auto engine = CreateGameEngine(c);
    engine->types().ResetAllStatics();
    engine->LoadSceneNow(mission);
    engine->Frame(kDt);
    return engine;
}

// Start to delivery. Counters: simulated seconds of the run, and the same as a rate (simulated seconds per
// wall second, the "× real time" figure). The second argument 0 switches the chase rigs' occlusion test
// off, for the cost of that test (the delivery is the same either way).
void BM_MissionByAutopilot(benchmark::State& state) {
    const int mission = static_cast<int>(state.range(0));
    const bool occlusion = state.range(1) != 0;
    double simulated = 0;
    int64_t frames = 0;
    bool delivered = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = MissionEngine(mission);
        if (!occlusion)
            for (TruckCam* rig : engine->scene()->FindObjectsOfType<TruckCam>(true))
                rig->useOcclusion = false;
        Autopilot pilot(*engine);
        state.ResumeTiming();
        const double start = engine->time().time;
        for (int i = 0; i < 60 * 600; ++i) {
            Autopilot::Status s = pilot.Step(kDt);
            if (s == Autopilot::Status::Delivered || s == Autopilot::Status::Lost) {
                delivered &= s == Autopilot::Status::Delivered;
                break;
            }
            engine->Frame(kDt);
            ++frames;
        }
        simulated += engine->time().time - start;
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    if (!delivered) state.SkipWithError("the autopilot did not deliver the mission");
    state.counters["sim_seconds"] = benchmark::Counter(simulated / state.iterations());
    state.counters["x_real_time"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
}
BENCHMARK(BM_MissionByAutopilot)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 5, 1), {1, 0}})
    ->ArgNames({"mission", "occlusion"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Entering a mission from the menu: the menu ends and the mission's scene is read, built and woken
// (the truck and trailer templates included), as the mission list's button does it.
void BM_LoadMission(benchmark::State& state) {
    const int mission = static_cast<int>(state.range(0));
    EngineConfig c;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    c.echoLog = false;
    auto engine = CreateGameEngine(c);
    engine->types().ResetAllStatics();
    for (auto _ : state) {
        state.PauseTiming();
        engine->LoadSceneNow(0);
        state.ResumeTiming();
        engine->LoadSceneNow(mission);
        state.PauseTiming();
        engine->log().TakeCaptured();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadMission)->Arg(1)->Unit(benchmark::kMillisecond);

// Drives a mission 20 s into the autopilot's run, then collects the active components whose type is in
// (or, with `exclude`, not in) `types`.
std::vector<Component*> ComponentsOfMission(Engine& engine, const std::set<std::string>& types,
                                            bool exclude) {
    Autopilot pilot(engine);
    for (int i = 0; i < 20 * 60; ++i) {
        pilot.Step(kDt);
        engine.Frame(kDt);
    }
    std::vector<Component*> out;
    for (const auto& e : engine.scene()->entities())
        for (const auto& c : e->components())
            if (c->isActiveAndEnabled() && (types.count(c->TypeName()) != 0) != exclude)
                out.push_back(c.get());
    return out;
}

std::set<std::string> TypeNames(void (*registerTypes)(TypeRegistry&)) {
    TypeRegistry types;
    registerTypes(types);
    std::set<std::string> names;
    for (const auto& t : types.All()) names.insert(t->name);
    return names;
}

// The per-frame callbacks of `components` for one frame of the mission: the fixed updates of the frame's
// physics steps, the updates, the late updates, and the scene's routines and delayed calls.
void RunComponentFrames(benchmark::State& state, Engine& engine, const std::vector<Component*>& components) {
    Time& time = engine.time();
    const int fixedSteps = std::max(1, static_cast<int>(kDt / time.fixedDeltaTime + 0.5f));
    // Neither the clock nor the tank may run out while the loop spins: the run stays in full swing.
    CanvasControl::currentTime = 1e9f;
    if (auto* control = engine.scene()->FindObjectOfType<CanvasControl>()) control->FuelCount = 1e9f;
    for (auto _ : state) {
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        for (int s = 0; s < fixedSteps; ++s)
            for (Component* c : components) c->FixedUpdate();
        time.inFixedStep = false;
        time.deltaTime = kDt;
        for (Component* c : components) c->Update();
        engine.scene()->scheduler().ResumeRoutines();
        engine.scene()->scheduler().RunDueInvokes();
        for (Component* c : components) c->LateUpdate();
    }
    state.counters["components"] = static_cast<double>(components.size());
    state.counters["fixed_steps_per_frame"] = fixedSteps;
}

void AddPhysicsTypes(TypeRegistry& types) {
    RegisterPhysicsTypes(types);
    RegisterVehicleTypes(types);
}

// The game logic of a frame: every component of the mission but those of physics and of the vehicle
// package (bodies, colliders, wheels, the truck's and trailer's controllers, the cargo bed).
void BM_GameLogicPerFrame(benchmark::State& state) {
    auto engine = MissionEngine(static_cast<int>(state.range(0)));
    RunComponentFrames(state, *engine, ComponentsOfMission(*engine, TypeNames(&AddPhysicsTypes), true));
}
BENCHMARK(BM_GameLogicPerFrame)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

// Only the game's own components (src/game) of the same frame.
void BM_GameComponentsPerFrame(benchmark::State& state) {
    auto engine = MissionEngine(static_cast<int>(state.range(0)));
    RunComponentFrames(state, *engine, ComponentsOfMission(*engine, TypeNames(&RegisterGameTypes), false));
}
BENCHMARK(BM_GameComponentsPerFrame)->Arg(1)->Unit(benchmark::kMicrosecond);

// The delivery run's components alone (the run controller, lights, minimap, zones, logs), without the
// camera rig that rides in the truck template.
void BM_RunComponentsPerFrame(benchmark::State& state) {
    auto engine = MissionEngine(static_cast<int>(state.range(0)));
    const std::set<std::string> run = {"CanvasControl", "CarLight",     "Finish",     "MapManager",
                                       "MiniMap",       "MissionRoute", "RainFallow", "Woods",
                                       "toRotate",      "waterGameOver"};
    RunComponentFrames(state, *engine, ComponentsOfMission(*engine, run, false));
}
BENCHMARK(BM_RunComponentsPerFrame)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

// For comparison: the physics and vehicle components' own callbacks (wheel rays, drivetrain, cargo
// bed), still without the physics world's step.
void BM_VehicleComponentsPerFrame(benchmark::State& state) {
    auto engine = MissionEngine(static_cast<int>(state.range(0)));
    RunComponentFrames(state, *engine, ComponentsOfMission(*engine, TypeNames(&AddPhysicsTypes), false));
}
BENCHMARK(BM_VehicleComponentsPerFrame)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
