// Cargo spilled on the ground, headless: mission 1 as the game loads it (HUD, camera rig, the truck at its
// spawn point) with the truck's 15 logs, or those and 105 more of the same kind, dropped from the trailer
// height onto the terrain beside the road and left there for a minute of game time. The logs stay (their
// removal 5 s after touching the ground is switched off), so the figure is what lying cargo costs.
// Counters: simulated seconds per wall second ("x_real_time"); logs asleep at the end; the largest move of
// a sleeping log in one step over the last 30 s, millimetres; the deepest a log's underside lies below the
// ground at the end, millimetres (negative: it rests above).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Terrain.h"
#include "engine/vehicle/CargoBed.h"
#include "game/run/MissionRoute.h"

using namespace th;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kLogRadius = 0.2f;

// A log as the truck templates make it: a solid cylinder, and a slightly larger trigger capsule on a child
// in the cargo sensor layer.
Rigidbody& MakeLog(Scene& scene, int i) {
    Entity& e = scene.CreateEntity("SpareLog" + std::to_string(i));
    e.SetLayer(layers::kCargo);
    auto& rb = e.AddComponent<Rigidbody>();
    rb.mass = 70;
    rb.angularDrag = 0.3f;
    rb.maxAngularVelocity = 30;
    rb.continuousCollision = true;
    rb.stopCreeping = true;
    auto& solid = e.AddComponent<CylinderCollider>();
    solid.radius = kLogRadius;
    solid.height = 5.2f;
    solid.direction = 2;
    solid.friction = 0.8f;
    solid.rollingResistance = 0.04f;
    Entity& sensor = scene.CreateEntity("Sensor", &e);
    sensor.SetLayer(layers::kCargoSensor);
    auto& trigger = sensor.AddComponent<CapsuleCollider>();
    trigger.isTrigger = true;
    trigger.radius = 0.26f;
    trigger.height = 5.3f;
    trigger.direction = 2;
    return rb;
}

// The point `distance` metres along a polyline (ground plane), and the way it heads there.
Vec3 AlongRoute(const std::vector<Vec3>& points, float distance, Vec3& heading) {
    for (size_t i = 1; i < points.size(); ++i) {
        Vec3 d = points[i] - points[i - 1];
        d.y = 0;
        float len = d.Magnitude();
        if (len <= 0) continue;
        heading = d / len;
        if (distance <= len || i + 1 == points.size())
            return points[i - 1] + heading * std::min(distance, len);
        distance -= len;
    }
    heading = Vec3::Forward();
    return points.empty() ? Vec3{} : points.back();
}

struct Spill {
    std::unique_ptr<Engine> engine;
    std::vector<Rigidbody*> logs;
};

enum class Fall {
    Spilled,  // 15 a load, dropped from the bed's height side by side across the road in three rows
    Heaped,   // 15 a load in heaps five abreast and three high, dropped together (a tipped trailer)
};

// Mission 1 with `count` logs dropped on the road ahead of the truck, in loads of 15 20 m apart.
Spill SpillMission(int count, Fall fall) {
    Spill s;
    EngineConfig c;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    c.echoLog = false;
    s.engine = CreateGameEngine(c);
    s.engine->types().ResetAllStatics();
    s.engine->LoadSceneNow(1);
    s.engine->Frame(kDt);
    Scene& scene = *s.engine->scene();
    Entity& trailer = *scene.FindWithTag("Vagon");
    auto* bed = trailer.GetComponent<CargoBed>();
    bed->ReleaseAll();
    bed->SetEnabled(false);  // no re-securing of logs that happen to land on the bed
    for (auto& log : bed->cargo)
        if (Rigidbody* rb = log.Get()) s.logs.push_back(rb);
    for (int i = static_cast<int>(s.logs.size()); i < count; ++i) s.logs.push_back(&MakeLog(scene, i));
    s.logs.resize(std::min<size_t>(s.logs.size(), size_t(count)));
    // The logs stay where they fall.
    for (const auto& e : scene.entities())
        for (const auto& comp : e->components())
            if (comp->TypeName() == "Woods") comp->SetEnabled(false);
    auto* route = scene.FindObjectOfType<MissionRoute>();
    const Terrain* ground = Terrain::Active(scene);
    for (size_t i = 0; i < s.logs.size(); ++i) {
        int load = static_cast<int>(i / 15), inLoad = static_cast<int>(i % 15);
        int row = inLoad / 5, column = inLoad % 5;
        bool heaped = fall == Fall::Heaped;
        Vec3 dir;
        Vec3 at =
            AlongRoute(route->points, 25.0f + 20.0f * float(load) + (heaped ? 0.0f : 6.0f * float(row)), dir);
        Vec3 across = Vec3::Cross(Vec3::Up(), dir).Normalized();
        at += across * (float(column) - 2) * (heaped ? 0.5f : 0.7f);
        float drop = heaped ? 0.6f + float(row) * 0.45f : 1.3f;
        at.y = (ground ? ground->SampleHeight(at) : at.y) + drop;
        Quat lying =
            Quat::LookRotation(dir, Vec3::Up()) * Quat::Euler(0, float(row) * 7 + float(column) * 3, 0);
        s.logs[i]->transform().SetPositionAndRotation(at, lying);
    }
    return s;
}

// The deepest underside of a log below the terrain, metres: its lowest cylinder point against the ground
// height there.
float DeepestBelowGround(const Scene& scene, const std::vector<Rigidbody*>& logs) {
    const Terrain* ground = Terrain::Active(scene);
    float deepest = -1e9f;
    if (!ground) return 0;
    for (Rigidbody* rb : logs) {
        const Transform& t = rb->transform();
        for (float along : {-2.5f, 0.0f, 2.5f}) {
            Vec3 p = t.TransformPoint({0, 0, along});
            float underside = p.y - kLogRadius * std::sqrt(std::max(0.0f, 1 - t.forward().y * t.forward().y));
            deepest = std::max(deepest, ground->SampleHeight(p) - underside);
        }
    }
    return deepest;
}

void SpilledLogs(benchmark::State& state, Fall fall) {
    const int count = static_cast<int>(state.range(0));
    constexpr int kFrames = 60 * 60;
    double simulated = 0;
    int asleep = 0;
    float restMove = 0, deepest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Spill s = SpillMission(count, fall);
        std::vector<Vec3> last(s.logs.size());
        restMove = 0;
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) {
            s.engine->Frame(kDt);
            if (f < kFrames / 2) continue;
            state.PauseTiming();
            for (size_t i = 0; i < s.logs.size(); ++i) {
                Vec3 p = s.logs[i]->transform().position();
                if (f > kFrames / 2 && s.logs[i]->IsSleeping())
                    restMove = std::max(restMove, Vec3::Distance(p, last[i]));
                last[i] = p;
            }
            state.ResumeTiming();
        }
        state.PauseTiming();
        simulated += kFrames * kDt;
        asleep = static_cast<int>(
            std::count_if(s.logs.begin(), s.logs.end(), [](Rigidbody* rb) { return rb->IsSleeping(); }));
        deepest = DeepestBelowGround(*s.engine->scene(), s.logs);
        s.engine.reset();
        state.ResumeTiming();
    }
    state.counters["x_real_time"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["logs"] = count;
    state.counters["asleep"] = asleep;
    state.counters["rest_move_mm"] = restMove * 1000;
    state.counters["below_ground_mm"] = deepest * 1000;
}
void BM_SpilledLogs(benchmark::State& state) {
    SpilledLogs(state, Fall::Spilled);
}
void BM_HeapedLogs(benchmark::State& state) {
    SpilledLogs(state, Fall::Heaped);
}
BENCHMARK(BM_SpilledLogs)->Arg(15)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_HeapedLogs)->Arg(15)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
