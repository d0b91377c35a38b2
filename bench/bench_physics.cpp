// One mission's worth of physics, headless: the proving ground's 257 × 257 heightfield, a truck and its
// trailer with 15 logs, driven for a minute at the engine's fixed step. Two runs side by side:
//   Carried: the game as shipped: the logs ride on the trailer (CargoBed) until something disturbs them;
//   FreeLogs: the same scene with the 15 logs as free cylinder bodies, Bullet's default solver settings;
//   FreeSolidLogs: free logs without their trigger cylinders and swept collision, the bare Bullet cost.
// Reported as simulated seconds per wall second ("sim_s_per_s") and microseconds per fixed step.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/CargoBed.h"
#include "engine/vehicle/VehicleController.h"

using namespace th;

namespace {

constexpr float kDriveSeconds = 60;

enum class Logs { Carried, Free, FreeSolid };

void Mission(benchmark::State& state, Logs logs) {
    int64_t steps = 0;
    double simulated = 0;
    int carriedAtEnd = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineConfig c;
        c.assetDir = TIMBERHAUL_ASSET_DIR;
        c.echoLog = false;
        auto engine = CreateGameEngine(c);
        engine->LoadSceneFileNow(std::string(TIMBERHAUL_ASSET_DIR) + "/scenes/physics_test.json", 1);
        Scene& scene = *engine->scene();
        Entity* trailer = scene.FindWithTag("Vagon");
        auto* bed = trailer->GetComponent<CargoBed>();
        if (logs != Logs::Carried) bed->SetEnabled(false);
        if (logs == Logs::FreeSolid)
            for (auto& log : bed->cargo) {
                log->continuousCollision = false;
                for (auto* c : log->entity().GetComponentsInChildren<Collider>())
                    if (c->isTrigger) c->SetEnabled(false);
            }
        auto* truck = scene.FindWithTag("Vehicle")->GetComponent<VehicleController>();
        PhysicsWorld& world = scene.Service<PhysicsWorld>();
        int64_t before = world.stepCount();
        state.ResumeTiming();
        // North out of the yard at about 40 km/h, then round a wide loop over the hills, as a player on
        // the way to a delivery zone.
        const float dt = 1.0f / 60.0f;
        int frames = static_cast<int>(kDriveSeconds / dt);
        for (int i = 0; i < frames; ++i) {
            float steer = i < 600 ? 0.0f : 0.15f;
            engine->input().SetAxis("Vertical", truck->speedKmh() < 40 ? 0.6f : 0.0f);
            engine->input().SetAxis("Horizontal", steer);
            engine->Frame(dt);
        }
        state.PauseTiming();
        steps += world.stepCount() - before;
        carriedAtEnd = trailer->GetComponent<CargoBed>()->carriedCount();
        simulated += kDriveSeconds;
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["us_per_step"] =
        benchmark::Counter(double(steps) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["carried_logs"] = carriedAtEnd;
    state.counters["fixed_hz"] = 1.0 / CreateGameEngine(EngineConfig{})->time().fixedDeltaTime;
}

void BM_MissionCarriedLogs(benchmark::State& state) {
    Mission(state, Logs::Carried);
}
void BM_MissionFreeLogs(benchmark::State& state) {
    Mission(state, Logs::Free);
}
void BM_MissionFreeSolidLogs(benchmark::State& state) {
    Mission(state, Logs::FreeSolid);
}

BENCHMARK(BM_MissionCarriedLogs)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MissionFreeLogs)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MissionFreeSolidLogs)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
