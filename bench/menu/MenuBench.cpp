// The menu scene's per-frame cost once it has booted (the settings panel saves "Sound" and
// "QualityIndex" and hands the engine its quality level every frame, the garage refreshes the money, the
// profile its six labels), and the cost of entering the menu (scene load, first frame with the trucks).

#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"

using namespace th;

namespace {

std::unique_ptr<Engine> MenuEngine() {
    EngineConfig c;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    c.echoLog = false;
    auto engine = CreateGameEngine(c);
    PrefStore::Of(*engine).SetInt("isCompCreated", 2);
    PrefStore::Of(*engine).SetInt("Dolar", 25000);
    return engine;
}

void BM_MenuFrame(benchmark::State& state) {
    auto engine = MenuEngine();
    engine->LoadSceneNow(0);
    for (int i = 0; i < 200; ++i) engine->Frame(1.0f / 60.0f);
    for (auto _ : state) {
        engine->Frame(1.0f / 60.0f);
        engine->log().TakeCaptured();
    }
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_EnterMenu(benchmark::State& state) {
    auto engine = MenuEngine();
    for (auto _ : state) {
        engine->LoadSceneNow(0);
        engine->Frame(1.0f / 60.0f);
        engine->log().TakeCaptured();
    }
}
BENCHMARK(BM_EnterMenu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
